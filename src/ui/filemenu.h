#pragma once
// The "File" menu: a new list, opening and saving list files, the global notes, and leaving
// the program. It edits the session's one StarList in place; the main window supplies the
// commit, the re-show and the caption through MainWindowHooks.
#include <QList>
#include <QObject>

#include <functional>

#include <string>
#include <string_view>
#include <vector>

#include "mainhooks.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TFileGlobalNotes;

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class FileMenu final : public QObject {
    Q_OBJECT
public:
    // Adds the menu to bar. list, prompter and hooks must outlive this object; owner is the main
    // window (it owns the Global Notes dialogs, and Exit closes it). The caller owns the object.
    FileMenu(QMenuBar* bar, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* owner);

    QMenu* Menu;
    QAction* New1;
    QAction* Open1;
    QAction* Save1;
    QAction* SaveAs1;
    QAction* ShowGlobalNotes1;
    QAction* Exit1;

    // For closing the main window: true when it may close. Commits first; with unsaved changes
    // asks whether to save (Save / Discard / Cancel); a save that is cancelled, Cancel, Escape
    // and closing the box all answer false, and a save that fails throws its error for the
    // caller's guard to show (the window stays). Open asks the same before replacing the
    // list; New asks Yes / No / Cancel. What the edit frames hold that the list refused is named
    // in the question, and asked for alone (Discard / Cancel) when nothing else is unsaved; it is
    // dropped without another word when the list really goes (the caller's DropUnstored).
    bool ConfirmClose();

    static constexpr const char* kOpenFilter = "Zorbet Star List 2 (*.zbl2)|*.zbl2|All Files|*.*";
    static constexpr const char* kSaveAsFilter = "Zorbet List 2 (*.zbl2)|*.zbl2";

    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs2MIClick();
    void ShowGlobalNotes1Click();
    // An open Global Notes dialog holds a text the list refused at its last writing back.
    bool GlobalNotesHoldRefused() const;

private:
    // Commits; with unsaved changes asks question with buttons (save, discard, cancel, in
    // this order), naming what the frames refused. True when the list may go: nothing unsaved,
    // saved, or discarded; a failed save throws. The caller drops the refused values when the
    // list goes.
    bool MayReplaceList(std::string_view question, const std::vector<std::string>& buttons);
    // Asks for a name and writes the list there; false when cancelled or blank, and a failed
    // write throws. Does not commit.
    bool SaveAsChosenFile();
    // Writes the list to its own file, or through Save As when it has none; false when that
    // was cancelled, and a failed write throws.
    bool SaveCurrent();
    // The Global Notes dialogs the window owns.
    QList<TFileGlobalNotes*> GlobalNotes() const;
    // The texts of open Global Notes dialogs go to the list; what it refuses stays in its
    // dialog and is answered, one message each (empty when none).
    std::string TakeGlobalNotes();
    // After Save and Save As wrote the list: what the edit frames hold that the list refused,
    // and what the notes dialogs kept, told in one box (none when there is nothing).
    void TellSavedWithout(const std::string& notesRefused);

    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    QWidget* owner_;
};
