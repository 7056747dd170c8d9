/*
 * Builds a non-modal dialog that edits four header texts of a star list: its name, author, data
 * sources and notes. The constructor copies them from the list into the controls once and keeps
 * each as the "shown" text. WriteBack later compares what is typed against that kept copy and
 * hands only changed texts to the list's setters. Closing by the window frame or through done goes
 * through WriteBackOrWarn, which keeps the dialog open and informs the user while any text is
 * refused.
 */
#include "globalnotes.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>
#include <vector>

#include "qtprompter.h"
#include "starlist.h"
#include "unstorededits.h"

namespace {

// The list keeps CR LF breaks; the memo shows plain line feeds.
QString ForMemo(const std::string& text) {
    // Example: "a\r\nb" becomes "a\nb"; the kept shown copy holds this converted form, so
    // WriteBack compares a memo against the same line breaks it displays.
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

TFileGlobalNotes::TFileGlobalNotes(zb::StarList& list, zb::Prompter& prompter, QWidget* owner)
    : QDialog(owner), list_(list), prompter_(prompter) {
    setWindowTitle(QStringLiteral("Global Notes"));
    // An accepted close frees the dialog; closeEvent ignoring the event is what keeps it, with its
    // typed text, alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(487, 394);

    SL_NameEdit = new QLineEdit(this);
    SL_NameEdit->setObjectName(QStringLiteral("SL_NameEdit"));
    SL_AuthorEdit = new QLineEdit(this);
    SL_AuthorEdit->setObjectName(QStringLiteral("SL_AuthorEdit"));
    SL_SourceMemo = new QPlainTextEdit(this);
    SL_SourceMemo->setObjectName(QStringLiteral("SL_SourceMemo"));
    SL_NotesMemo = new QPlainTextEdit(this);
    SL_NotesMemo->setObjectName(QStringLiteral("SL_NotesMemo"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name "), this), 0, 0);
    layout->addWidget(SL_NameEdit, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Author"), this), 0, 2);
    layout->addWidget(SL_AuthorEdit, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Data Sources:"), this), 1, 0, 1, 4);
    layout->addWidget(SL_SourceMemo, 2, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("General Starlist Notes:"), this), 3, 0, 1, 4);
    layout->addWidget(SL_NotesMemo, 4, 0, 1, 4);
    layout->setRowStretch(2, 1);
    layout->setRowStretch(4, 2);

    // Filled once: activating the dialog again never replaces what is being typed.
    shownName_ = QString::fromStdString(list_.ListName());
    shownAuthor_ = QString::fromStdString(list_.Author());
    // The memos' shown copies are kept in converted form, matching what toPlainText gives back for
    // an untouched memo.
    shownSources_ = ForMemo(list_.DataSources());
    shownNotes_ = ForMemo(list_.Notes());
    SL_NameEdit->setText(shownName_);
    SL_AuthorEdit->setText(shownAuthor_);
    SL_SourceMemo->setPlainText(shownSources_);
    SL_NotesMemo->setPlainText(shownNotes_);
}

std::vector<std::string> TFileGlobalNotes::WriteBack() {
    // shown is a reference into the dialog's own member, so a stored text updates the kept copy
    // even though the array is const; set returns false when the list refuses, and fault gives the
    // reason for the same text.
    struct Field {
        QString typed;
        QString& shown;
        const char* caption;
        bool (zb::StarList::*set)(std::string_view);
        std::string_view (*fault)(std::string_view);
    };
    const Field fields[] = {
        {SL_NameEdit->text(), shownName_, "Name", &zb::StarList::SetListName, &zb::StarList::HeaderLineFault},
        {SL_AuthorEdit->text(), shownAuthor_, "Author", &zb::StarList::SetAuthor, &zb::StarList::HeaderLineFault},
        {SL_SourceMemo->toPlainText(), shownSources_, "Data Sources", &zb::StarList::SetDataSources,
         &zb::StarList::HeaderTextFault},
        {SL_NotesMemo->toPlainText(), shownNotes_, "General Starlist Notes", &zb::StarList::SetNotes,
         &zb::StarList::HeaderTextFault},
    };
    // Field by field: a text the list refuses costs none of the others.
    std::vector<std::string> refused;
    for (const Field& field : fields) {
        // Compared with the kept copy, not with the list, so only what the user changed since the
        // last fill or store is sent.
        if (field.typed == field.shown) continue;
        const std::string typed = field.typed.toStdString();
        // On success the kept copy follows the typed text, so the next WriteBack sends it only if
        // it is edited again.
        if ((list_.*field.set)(typed)) {
            field.shown = field.typed;
        } else {
            // The kept copy stays old here, so the same refused text is tried again on the next
            // WriteBack.
            refused.push_back(UnstoredEdits::RefusedText(field.caption, field.fault(typed)));
        }
    }
    // The listener hears only a flip: two refusing calls in a row notify once, and so do two clean
    // ones.
    if (holdsRefused_ != !refused.empty()) {
        holdsRefused_ = !refused.empty();
        if (refusedListener_) refusedListener_();
    }
    return refused;
}

bool TFileGlobalNotes::WriteBackOrWarn() {
    const std::vector<std::string> refused = WriteBack();
    if (refused.empty()) return true;
    std::string text;
    for (const std::string& one : refused) UnstoredEdits::Join(text, one);
    // Example: with two refused texts both reasons are joined and the plural closing sentence is
    // added.
    prompter_.Inform(text + (refused.size() == 1 ? "\r\nPlease change it before closing."
                                                 : "\r\nPlease change them before closing."));
    return false;
}

void TFileGlobalNotes::closeEvent(QCloseEvent* event) {
    // Typed text is never dropped: a text the list cannot hold, or a failure, keeps the dialog open.
    RunGuarded(
        prompter_,
        [&] {
            // accept lets the close and the deletion go ahead; ignore keeps the dialog showing the
            // refused texts.
            if (WriteBackOrWarn()) {
                event->accept();
            } else {
                event->ignore();
            }
        },
        [event] { event->ignore(); });
}

void TFileGlobalNotes::done(int result) {
    // Escape: the texts go back as on any other close.
    RunGuarded(prompter_, [&] {
        // QDialog::done runs only after every text is stored; otherwise the dialog stays open and
        // the result is dropped.
        if (WriteBackOrWarn()) QDialog::done(result);
    });
}
