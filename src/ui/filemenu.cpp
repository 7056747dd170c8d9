#include "filemenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "busycursor.h"
#include "df_strings.h"
#include "globalnotes.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starlist.h"
#include "unstorededits.h"

namespace {

constexpr std::string_view kExtension = ".zbl2";
constexpr std::string_view kSaveChangesQuestion = "Do you want to save the changes to the star list?";
constexpr std::string_view kSavedWithout =
    "The list was saved, but without what these fields hold; each keeps it until it is put right:";
constexpr std::string_view kWouldBeLost =
    "What these fields hold was not stored, and is lost unless you choose Cancel and put it right:";

// The name as typed, with ".zbl2" added unless it already ends so in any letter case.
std::string WithListExtension(std::string name) {
    if (name.size() < kExtension.size() ||
        zb::AsciiLower(std::string_view(name).substr(name.size() - kExtension.size())) != kExtension)
        name += kExtension;
    return name;
}

}  // namespace

FileMenu::FileMenu(QMenuBar* bar, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* owner)
    : list_(list), prompter_(prompter), hooks_(hooks), owner_(owner) {
    Menu = bar->addMenu(QStringLiteral("File"));
    Menu->setObjectName(QStringLiteral("File1"));
    auto add = [this](const char* name, const QString& caption, QKeySequence::StandardKey key) {
        QAction* action = Menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        return action;
    };
    New1 = add("New1", QStringLiteral("New"), QKeySequence::New);
    Open1 = add("Open1", QStringLiteral("Open..."), QKeySequence::Open);
    Menu->addSeparator();
    Save1 = add("Save1", QStringLiteral("Save"), QKeySequence::Save);
    SaveAs1 = add("SaveAs1", QStringLiteral("Save As..."), QKeySequence::SaveAs);
    Menu->addSeparator();
    ShowGlobalNotes1 = add("ShowGlobalNotes1", QStringLiteral("Show Global Notes..."), QKeySequence::UnknownKey);
    Exit1 = add("Exit1", QStringLiteral("Exit"), QKeySequence::Quit);
    Save1->setEnabled(false);

    ConnectGuarded(prompter_, New1, &QAction::triggered, this, [this] { New1Click(); });
    ConnectGuarded(prompter_, Open1, &QAction::triggered, this, [this] { Open1Click(); });
    ConnectGuarded(prompter_, Save1, &QAction::triggered, this, [this] { Save1Click(); });
    ConnectGuarded(prompter_, SaveAs1, &QAction::triggered, this, [this] { SaveAs2MIClick(); });
    ConnectGuarded(prompter_, ShowGlobalNotes1, &QAction::triggered, this, [this] { ShowGlobalNotes1Click(); });
    ConnectGuarded(prompter_, Exit1, &QAction::triggered, this, [this] {
        if (owner_ != nullptr) owner_->close();
    });
}

bool FileMenu::SaveAsChosenFile() {
    const std::optional<std::string> chosen = prompter_.ChooseSaveFile("Save Star List As", kSaveAsFilter, list_.FileName());
    if (!chosen) return false;
    const std::string trimmed = zb::Trim(*chosen);
    if (trimmed.empty()) return false;
    const std::string name = WithListExtension(trimmed);
    if (!ConfirmReplace(prompter_, name)) return false;
    {
        BusyCursor busy;
        list_.SaveToFile(name);
    }
    hooks_.SetCaptionFile(name);
    Save1->setEnabled(true);
    return true;
}

bool FileMenu::SaveCurrent() {
    if (!list_.HasFile()) return SaveAsChosenFile();
    BusyCursor busy;
    list_.Save();
    return true;
}

bool FileMenu::MayReplaceList(std::string_view question, const std::vector<std::string>& buttons) {
    // An open Global Notes dialog is closed first, so that its typed texts reach this list (and
    // count as changes) rather than the one replacing it; a text the list refuses keeps it open
    // and the list stays.
    for (TFileGlobalNotes* notes : GlobalNotes()) {
        if (notes->isVisible() && !notes->close()) return false;
    }
    // Committed first, so that edits still in the controls count as changes; what the list
    // refuses is named in the question, which is its last chance.
    hooks_.CommitEditsUntold();
    const std::string unstored = hooks_.NameUnstored();
    if (!list_.IsModified() && unstored.empty()) return true;
    const std::string lost = unstored.empty() ? std::string() : std::string(kWouldBeLost) + "\r\n\r\n" + unstored;
    bool goes = false;
    if (!list_.IsModified()) {
        // Return keeps what the fields hold: letting it go takes a choice.
        goes = prompter_.AskButtons(lost, {"Discard", "Cancel"}, {}, 1) == 0;
    } else {
        const int answer =
            prompter_.AskButtons(lost.empty() ? std::string(question) : std::string(question) + "\r\n\r\n" + lost,
                                 buttons, {}, 0);
        // A save that fails throws past the replacement: the list stays.
        goes = answer == 1 || (answer == 0 && SaveCurrent());
    }
    return goes;
}

void FileMenu::New1Click() {
    if (!hooks_.ReleaseList()) return;
    if (!MayReplaceList("Do you want to save the current list before makeing a new one?", {"Yes", "No", "Cancel"}))
        return;
    // What the frames refused was named in the question: it goes with the list, without a word.
    hooks_.DropUnstored();
    list_.Reset();
    Save1->setEnabled(false);
    hooks_.SetCaptionFile("");
    hooks_.ShowCurrentSystem();
}

void FileMenu::Open1Click() {
    if (!hooks_.ReleaseList()) return;
    if (!MayReplaceList(kSaveChangesQuestion, {"Save", "Discard", "Cancel"})) return;
    const std::optional<std::string> chosen = prompter_.ChooseOpenFile("Open Star List", kOpenFilter, "");
    if (!chosen) return;
    {
        BusyCursor busy;
        // On failure the list is exactly as it was; the caption and Save stay too.
        list_.LoadFromFile(*chosen);
    }
    // Only now the list is replaced: a cancelled choice or a failed load keeps what the frames
    // refused, still named.
    hooks_.DropUnstored();
    hooks_.SetCaptionFile(*chosen);
    Save1->setEnabled(true);
    hooks_.ShowCurrentSystem();
}

QList<TFileGlobalNotes*> FileMenu::GlobalNotes() const {
    // Each is a child of the window itself: the mark asks at every showing, so no deeper search.
    if (owner_ == nullptr) return {};
    return owner_->findChildren<TFileGlobalNotes*>(QString(), Qt::FindDirectChildrenOnly);
}

std::string FileMenu::TakeGlobalNotes() {
    std::string refused;
    for (TFileGlobalNotes* notes : GlobalNotes()) {
        if (!notes->isVisible()) continue;
        for (const std::string& one : notes->WriteBack()) UnstoredEdits::Join(refused, "Global Notes: " + one);
    }
    return refused;
}

bool FileMenu::GlobalNotesHoldRefused() const {
    const QList<TFileGlobalNotes*> all = GlobalNotes();
    return std::any_of(all.begin(), all.end(), [](const TFileGlobalNotes* notes) { return notes->HoldsRefused(); });
}

void FileMenu::TellSavedWithout(const std::string& notesRefused) {
    std::string text = hooks_.NameUnstored();
    UnstoredEdits::Join(text, notesRefused);
    if (!text.empty()) prompter_.Inform(std::string(kSavedWithout) + "\r\n\r\n" + text);
}

void FileMenu::Save1Click() {
    // Everything the model can hold is written; what it refused is named afterwards, in one box.
    const std::string notesRefused = TakeGlobalNotes();
    hooks_.CommitEditsUntold();
    {
        BusyCursor busy;
        list_.Save();
    }
    TellSavedWithout(notesRefused);
}

void FileMenu::SaveAs2MIClick() {
    const std::string notesRefused = TakeGlobalNotes();
    hooks_.CommitEditsUntold();
    if (SaveAsChosenFile()) TellSavedWithout(notesRefused);
}

void FileMenu::ShowGlobalNotes1Click() {
    // A new modeless dialog on every click; it deletes itself when closed. One that fails to
    // show is not left behind.
    auto dialog = std::make_unique<TFileGlobalNotes>(list_, prompter_, owner_);
    // A text it keeps that the list refused keeps the caption's mark.
    dialog->SetRefusedListener([this] { hooks_.UnstoredChanged(); });
    dialog->show();
    dialog.release();
}

bool FileMenu::ConfirmClose() { return MayReplaceList(kSaveChangesQuestion, {"Save", "Discard", "Cancel"}); }
