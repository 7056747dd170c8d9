#pragma once
// "Global Notes": the list's name, author, data sources and notes. The controls are filled
// once when the dialog is made; the texts go back to the list when it closes.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class TFileGlobalNotes final : public QDialog {
    Q_OBJECT
public:
    // list and prompter (which says why a text cannot be stored) must outlive the dialog.
    TFileGlobalNotes(zb::StarList& list, zb::Prompter& prompter, QWidget* owner);

    QLineEdit* SL_NameEdit;
    QLineEdit* SL_AuthorEdit;
    QPlainTextEdit* SL_SourceMemo;
    QPlainTextEdit* SL_NotesMemo;

    // Copies the texts edited since the dialog was made into the list (a text left alone does
    // not overwrite one the list got meanwhile, say from a file opened since); false (nothing
    // copied) when one cannot be stored, with why in problem.
    bool WriteBack(QString& problem);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool WriteBackOrWarn();
    zb::StarList& list_;
    zb::Prompter& prompter_;
    // The texts as the controls were filled.
    QString shownName_, shownAuthor_, shownSources_, shownNotes_;
};
