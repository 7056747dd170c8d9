#pragma once
// "Global Notes": the list's name, author, data sources and notes. The controls are filled
// once when the dialog is made; the texts go back to the list when it closes.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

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

    // Copies each text edited since it was last shown or copied into the list (a text left
    // alone does not overwrite one the list got meanwhile, say from a file opened since); each
    // one the list refuses stays in its field and is named in the answer, with why.
    std::vector<std::string> WriteBack();
    // The last WriteBack left a text the list refused: the file lacks what the dialog holds.
    bool HoldsRefused() const { return holdsRefused_; }
    // Called when HoldsRefused changes.
    void SetRefusedListener(std::function<void()> listener) { refusedListener_ = std::move(listener); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool WriteBackOrWarn();
    zb::StarList& list_;
    zb::Prompter& prompter_;
    // The texts as the controls were filled, or as last copied into the list.
    QString shownName_, shownAuthor_, shownSources_, shownNotes_;
    bool holdsRefused_ = false;
    std::function<void()> refusedListener_;
};
