#pragma once
// The catalogue identifiers of one system or component: a sorted list with Add, Rem and Use,
// and a popup that copies an identifier, searches the web or SIMBAD for it, or moves it from a
// component to its system.
//
// The frame never owns what it edits. Every change goes straight into the name set (there is
// nothing pending to save); the name set tells the list, which keeps the Gaia DR2 identifier map.
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "simbad.h"
#include "uiservices.h"

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QPoint;
class QPushButton;

namespace zb {
class Prompter;
class StarBase;
class StarSystem;
}  // namespace zb

class TCatalogIDEditFrame final : public QWidget {
    Q_OBJECT
public:
    // Called with the frame whose button or menu item was used.
    using Handler = std::function<void(TCatalogIDEditFrame&)>;

    // The services must outlive the frame.
    TCatalogIDEditFrame(zb::Prompter& prompter, ClipboardService& clipboard, BrowserService& browser,
                        QWidget* owner = nullptr);

    QGroupBox* CatNamesGB;
    QListWidget* CatIDListBox;
    QPushButton* CatAddBtn;
    QPushButton* RemCatBtn;
    QPushButton* UseCatBtn;
    QMenu* CatalogPopupMenu;
    QAction* CopyIDMI;
    QAction* LaunchSearchID;
    QAction* LaunchSimbadID;
    QAction* MoveID2Sys;

    // The web search's caption and address, and where SIMBAD pages are.
    void SetWebSearchSettings(const WebSearchSettings& settings);
    void SetSimbadSettings(const zb::SimbadSettings& settings);

    // Use mode: "Use" shown, "Move ID to System" hidden. Move mode: the other way round.
    void SetUseHandler(Handler handler);
    void SetMoveHandler(Handler handler);
    bool UseMode() const { return useMode_; }

    // Edits the identifiers of object (none: blank and nothing to add). holdsNames false for
    // an object whose record stores no names: it is shown, but nothing can be added.
    void SetStarBase(zb::StarBase* object, bool holdsNames = true);
    // The same for a system: the Sun's record stores no names.
    void SetSystem(zb::StarSystem* system);
    zb::StarBase* Object() const { return object_; }

    // Fills the list again from the object's name set; "Add" is enabled only when it has one.
    void ReloadIDs();
    // Adds comma-separated identifiers (longNames: each written "long name (abbreviation)
    // identifier"); every one that parses is taken, the others are named in one message. False
    // without an object that can hold names, or for a blank text.
    bool AddIDList(std::string_view text, bool longNames);
    // Removes the selected identifier; its designation, or empty without a selection.
    std::string RemoveSelectedID();
    // The selected identifier with its catalogue's full name ("Gl 15 A" gives "Gliese 15 A").
    std::string SelectedIDLongName() const;
    // Moves the selected identifier into system's name set (made when it has none). When the
    // system holds another identifier of that catalogue the user is asked first; the
    // identifier leaves this object only once the system holds it. False when nothing moved.
    bool MoveSelectedIDTo(zb::StarBase& system);

    // Prepares the popup for the list position pos (viewport coordinates): the item there
    // becomes the popup's item and the selection. False (no popup) over empty space.
    bool CatalogPopupMenuPopup(const QPoint& pos);
    int PopupIndex() const { return popupIndex_; }
    const std::string& PopupText() const { return popupText_; }

    // Button and menu handlers.
    void CatAddBtnClick();
    void RemCatBtnClick();
    void UseCatBtnClick();
    void CatIDListBoxClick();
    void CopyIDMIClick();
    void LaunchSearchIDClick();
    void LaunchSimbadIDClick();
    void MoveID2SysClick();

private:
    void FillList();
    void UpdateSelectionButtons();
    int SelectedRow() const;
    // Adds each comma-separated item that parses; the refused items go to refused.
    int AddEach(std::string_view text, bool longNames, std::vector<std::string>& refused);
    // One message naming the refused items, shown after the taken ones; none when all were taken.
    void TellRefused(const std::vector<std::string>& refused);
    void ShowPopup(const QPoint& pos);

    zb::Prompter& prompter_;
    ClipboardService& clipboard_;
    BrowserService& browser_;
    WebSearchSettings webSearch_;
    zb::SimbadSettings simbad_;

    zb::StarBase* object_ = nullptr;
    bool holdsNames_ = false;
    bool useMode_ = false;
    Handler useHandler_;
    Handler moveHandler_;
    int popupIndex_ = -1;
    std::string popupText_;
};
