/*
 * Builds the catalogue-identifier frame and carries out its commands against the name set of the
 * object given to SetStarBase or SetSystem. The list widget is only a view. FillList rebuilds it
 * from the name set, and after each change UpdateSelectionButtons sets Rem and Use from the
 * current selection. Adding goes through AddEach, which puts each comma-separated item into the
 * name set and collects the refused ones for TellRefused. The popup commands act on the row
 * recorded by CatalogPopupMenuPopup. Use and Move only call the handler installed by SetUseHandler
 * or SetMoveHandler.
 */
#include "catalogedit.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "boundary.h"
#include "df_strings.h"
#include "namingtables.h"
#include "qtext.h"
#include "star_names.h"
#include "stardata.h"
#include "starsystem.h"
#include "qtprompter.h"

TCatalogIDEditFrame::TCatalogIDEditFrame(zb::Prompter& prompter, ClipboardService& clipboard,
                                         BrowserService& browser, QWidget* owner)
    : QWidget(owner), prompter_(prompter), clipboard_(clipboard), browser_(browser) {
    setObjectName(QStringLiteral("TCatalogIDEditFrame"));

    CatNamesGB = new QGroupBox(QStringLiteral("Catalog Names"), this);
    CatNamesGB->setObjectName(QStringLiteral("CatNamesGB"));
    CatIDListBox = new QListWidget(CatNamesGB);
    CatIDListBox->setObjectName(QStringLiteral("CatIDListBox"));
    CatIDListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    CatIDListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    CatAddBtn = new QPushButton(QStringLiteral("Add"), CatNamesGB);
    CatAddBtn->setObjectName(QStringLiteral("CatAddBtn"));
    RemCatBtn = new QPushButton(QStringLiteral("Rem"), CatNamesGB);
    RemCatBtn->setObjectName(QStringLiteral("RemCatBtn"));
    UseCatBtn = new QPushButton(QStringLiteral("Use"), CatNamesGB);
    UseCatBtn->setObjectName(QStringLiteral("UseCatBtn"));

    CatalogPopupMenu = new QMenu(this);
    CatalogPopupMenu->setObjectName(QStringLiteral("CatalogPopupMenu"));
    CopyIDMI = CatalogPopupMenu->addAction(QStringLiteral("Copy Catalog ID"));
    CopyIDMI->setObjectName(QStringLiteral("CopyIDMI"));
    // The caption is left empty here. SetWebSearchSettings below writes it from the service name.
    LaunchSearchID = CatalogPopupMenu->addAction(QString());
    LaunchSearchID->setObjectName(QStringLiteral("LaunchSearchID"));
    LaunchSimbadID = CatalogPopupMenu->addAction(QStringLiteral("Simbad Search..."));
    LaunchSimbadID->setObjectName(QStringLiteral("LaunchSimbadID"));
    MoveID2Sys = CatalogPopupMenu->addAction(QStringLiteral("Move ID to System"));
    MoveID2Sys->setObjectName(QStringLiteral("MoveID2Sys"));
    // Applies the default-constructed settings, so the search item has a caption before any owner
    // calls SetWebSearchSettings.
    SetWebSearchSettings(webSearch_);

    auto* boxLayout = new QGridLayout(CatNamesGB);
    // The list spans all three columns of row 0 and the buttons share row 1. The row stretch gives
    // any spare height to the list.
    boxLayout->addWidget(CatIDListBox, 0, 0, 1, 3);
    boxLayout->addWidget(CatAddBtn, 1, 0);
    boxLayout->addWidget(RemCatBtn, 1, 1);
    boxLayout->addWidget(UseCatBtn, 1, 2);
    boxLayout->setRowStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CatNamesGB);

    // Neither mode until the owner installs a handler.
    UseCatBtn->setVisible(false);
    MoveID2Sys->setVisible(false);

    // A command that failed part-way shows the identifiers as the name set holds them.
    const auto showHeld = [this] {
        FillList();
        UpdateSelectionButtons();
    };
    ConnectGuarded(prompter_, CatAddBtn, &QPushButton::clicked, this, [this] { CatAddBtnClick(); }, showHeld);
    ConnectGuarded(prompter_, RemCatBtn, &QPushButton::clicked, this, [this] { RemCatBtnClick(); }, showHeld);
    ConnectGuarded(prompter_, UseCatBtn, &QPushButton::clicked, this, [this] { UseCatBtnClick(); }, showHeld);
    // Keys move the selection as well as clicks do.
    ConnectGuarded(prompter_, CatIDListBox, &QListWidget::itemSelectionChanged, this, [this] { CatIDListBoxClick(); });
    // The context menu gets no recovery step: ShowPopup changes no names, it only records the item
    // and opens the menu.
    ConnectGuarded(prompter_, CatIDListBox, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { ShowPopup(pos); });
    ConnectGuarded(prompter_, CopyIDMI, &QAction::triggered, this, [this] { CopyIDMIClick(); }, showHeld);
    ConnectGuarded(prompter_, LaunchSearchID, &QAction::triggered, this, [this] { LaunchSearchIDClick(); }, showHeld);
    ConnectGuarded(prompter_, LaunchSimbadID, &QAction::triggered, this, [this] { LaunchSimbadIDClick(); }, showHeld);
    ConnectGuarded(prompter_, MoveID2Sys, &QAction::triggered, this, [this] { MoveID2SysClick(); }, showHeld);

    // Starts with no object, so the list is cleared and disabled, and Add, Rem and Use are all
    // disabled.
    SetStarBase(nullptr);
}

void TCatalogIDEditFrame::SetWebSearchSettings(const WebSearchSettings& settings) {
    webSearch_ = settings;
    // For example, a serviceName of "Web" gives the caption "Web Search...".
    LaunchSearchID->setText(Q(webSearch_.serviceName + " Search..."));
}

void TCatalogIDEditFrame::SetSimbadSettings(const zb::SimbadSettings& settings) { simbad_ = settings; }

// Entering use mode drops any move handler, so at most one of the two handlers is set. Use is only
// shown here; its enabled state comes from the next UpdateSelectionButtons.
void TCatalogIDEditFrame::SetUseHandler(Handler handler) {
    useMode_ = true;
    useHandler_ = std::move(handler);
    UseCatBtn->setVisible(true);
    moveHandler_ = nullptr;
    MoveID2Sys->setVisible(false);
}

void TCatalogIDEditFrame::SetMoveHandler(Handler handler) {
    useMode_ = false;
    useHandler_ = nullptr;
    UseCatBtn->setVisible(false);
    moveHandler_ = std::move(handler);
    MoveID2Sys->setVisible(true);
}

// Resets every per-object state. The popup's item is forgotten, so a later Copy or Search cannot
// act on the previous object's text. The list is cleared under a signal blocker, so no
// itemSelectionChanged fires during the switch.
void TCatalogIDEditFrame::SetStarBase(zb::StarBase* object, bool holdsNames) {
    object_ = object;
    holdsNames_ = object != nullptr && holdsNames;
    popupIndex_ = -1;
    popupText_.clear();
    {
        const QSignalBlocker blocker(CatIDListBox);
        CatIDListBox->clear();
    }
    UseCatBtn->setEnabled(false);
    RemCatBtn->setEnabled(false);
    // Add here depends only on holdsNames_, so an object without a name set can still get one
    // through Add. ReloadIDs also requires HasNames.
    CatAddBtn->setEnabled(holdsNames_);
    CatIDListBox->setEnabled(object_ != nullptr);
    if (object_ != nullptr) FillList();
}

// A null system still passes holdsNames true, but SetStarBase ands it with object != nullptr, so
// holdsNames_ ends up false.
void TCatalogIDEditFrame::SetSystem(zb::StarSystem* system) { SetStarBase(system, system == nullptr || !system->IsSun()); }

void TCatalogIDEditFrame::FillList() {
    // Blocked so that the clear and the refill do not run CatIDListBoxClick for each change.
    // Callers update the buttons themselves afterwards.
    const QSignalBlocker blocker(CatIDListBox);
    CatIDListBox->clear();
    const zb::StarNames* names = object_ != nullptr ? object_->GetNames() : nullptr;
    if (names == nullptr) return;
    // When IDList yields nothing, the list stays empty.
    if (const auto ids = names->IDList()) {
        for (const std::string& id : *ids) CatIDListBox->addItem(Q(id));
    }
}

void TCatalogIDEditFrame::ReloadIDs() {
    if (object_ == nullptr) return;
    CatAddBtn->setEnabled(holdsNames_ && object_->HasNames());
    FillList();
    UpdateSelectionButtons();
}

int TCatalogIDEditFrame::SelectedRow() const {
    const QList<QListWidgetItem*> selected = CatIDListBox->selectedItems();
    // With single selection there is at most one selected item. The result is -1 when there is
    // none.
    return selected.isEmpty() ? -1 : CatIDListBox->row(selected.front());
}

void TCatalogIDEditFrame::UpdateSelectionButtons() {
    const bool selected = SelectedRow() >= 0;
    RemCatBtn->setEnabled(selected);
    // Use is enabled only in use mode, so in move mode it stays disabled even while hidden.
    UseCatBtn->setEnabled(selected && useMode_);
}

int TCatalogIDEditFrame::AddEach(std::string_view text, bool longNames, std::vector<std::string>& refused) {
    // Splits on commas, so a text with one comma gives two items. Each item is passed whole to Add
    // or AddLongNameList.
    const zb::StringList items = zb::SplitOnChar(text, ',', false, false);
    // Nothing to add: refused is left untouched and no name set is made.
    if (items.empty()) return 0;
    if (!object_->HasNames()) {
        // A name set is made only when it will hold something: making one and freeing it
        // again would mark the list changed when nothing was.
        zb::StarNames trial;
        // any_of stops at the first item the trial set accepts. The trial set is then dropped; it
        // only decides whether NamesOrCreate is worth calling.
        const bool anyTaken = std::any_of(items.begin(), items.end(), [&](const std::string& item) {
            return longNames ? trial.AddLongNameList(item) : trial.Add(item);
        });
        // When every item is refused, all of them go to refused and the object still has no name
        // set.
        if (!anyTaken) {
            refused.insert(refused.end(), items.begin(), items.end());
            return 0;
        }
    }
    // Every item is added again here into the real set, including the one the trial set already
    // accepted.
    zb::StarNames& names = object_->NamesOrCreate();
    int added = 0;
    // One refused item does not cost the ones after it.
    for (const std::string& item : items) {
        const bool taken = longNames ? names.AddLongNameList(item) : names.Add(item);
        if (taken) {
            ++added;
        } else {
            refused.push_back(item);
        }
    }
    return added;
}

void TCatalogIDEditFrame::CatAddBtnClick() {
    // Does nothing without an object, or when the record stores no names.
    if (object_ == nullptr || !holdsNames_) return;
    const std::optional<std::string> text = prompter_.InputQuery(
        "Enter Catalog Names",
        "Please enter a list of catalog designations (abbreviated names only!), separated by commas.", "");
    // A cancelled query adds nothing and shows no message.
    if (!text) return;
    std::vector<std::string> refused;
    const int added = AddEach(*text, false, refused);
    // The list is refilled only when something was taken. TellRefused runs either way and stays
    // silent when refused is empty.
    if (added > 0) {
        FillList();
        UpdateSelectionButtons();
    }
    TellRefused(refused);
}

void TCatalogIDEditFrame::TellRefused(const std::vector<std::string>& refused) {
    if (refused.empty()) return;
    std::string message = "These catalog names could not be read and were not added:";
    // Each refused item goes on its own CR LF line, quoted by QuoteForMessage, so two refused
    // items give a message of three lines.
    for (const std::string& item : refused) message += "\r\n" + zb::QuoteForMessage(item);
    prompter_.Inform(message);
}

bool TCatalogIDEditFrame::AddIDList(std::string_view text, bool longNames) {
    // A blank text returns false before any parsing. Otherwise the result is true even when every
    // item was refused, because the user has been told in the message.
    if (object_ == nullptr || !holdsNames_ || zb::IsBlank(text)) return false;
    std::vector<std::string> refused;
    if (AddEach(text, longNames, refused) > 0) {
        FillList();
        UpdateSelectionButtons();
    }
    TellRefused(refused);
    return true;
}

std::string TCatalogIDEditFrame::RemoveSelectedID() {
    const int row = SelectedRow();
    // With no selection or no object the result is empty and nothing changes.
    if (row < 0 || object_ == nullptr) return {};
    zb::StarNames* names = object_->GetNames();
    // The designation is read from the list row, so the row text must match what the name set
    // stored for RemoveID to find it.
    const std::string removed = CatIDListBox->item(row)->text().toStdString();
    // When the name set refuses, the row stays and the result is empty, so the list and the set
    // still agree.
    if (names == nullptr || !names->RemoveID(removed)) return {};
    {
        const QSignalBlocker blocker(CatIDListBox);
        delete CatIDListBox->takeItem(row);
        // The selection moves to the row above, or stays at the top when row 0 was removed. For
        // example, removing row 3 of 5 selects row 2.
        if (CatIDListBox->count() > 0) CatIDListBox->setCurrentRow(row > 0 ? row - 1 : 0);
    }
    // The popup item may have been the removed row, so it is forgotten. Copy and Search then do
    // nothing until the popup opens again.
    popupIndex_ = -1;
    popupText_.clear();
    // The selection changed while signals were blocked, so the buttons are updated here.
    UpdateSelectionButtons();
    return removed;
}

std::string TCatalogIDEditFrame::SelectedIDLongName() const {
    const int row = SelectedRow();
    if (row < 0 || object_ == nullptr || !object_->HasNames()) return {};
    zb::CatalogID id;
    std::string catalog;
    // A row that does not parse as a catalogue identifier gives an empty result.
    if (!zb::CatalogID::Parse(CatIDListBox->item(row)->text().toStdString(), id, catalog)) return {};
    // Replaces the abbreviation held in catalog with the catalogue's full name, in place.
    zb::ExpandCatalogAbbreviation(catalog);
    std::string text = catalog + " ";
    text += id.IDPart();
    // The component and its blank are appended only when present, so there is no trailing blank
    // without one.
    if (!id.Component().empty()) {
        text += ' ';
        text += id.Component();
    }
    return text;
}

bool TCatalogIDEditFrame::MoveSelectedIDTo(zb::StarBase& system) {
    const int row = SelectedRow();
    // A move onto the object itself is refused, as is a move from an object without a name set.
    if (row < 0 || object_ == nullptr || object_ == &system || !object_->HasNames()) return false;
    const std::string moved = CatIDListBox->item(row)->text().toStdString();
    zb::CatalogID id;
    std::string catalog;
    if (!zb::CatalogID::Parse(moved, id, catalog)) return false;
    // The user is asked only when the system holds a different identifier of the same catalogue.
    // An identical one moves without a question.
    if (const zb::StarNames* held = system.GetNames(); held != nullptr && held->HasCatalog(catalog)) {
        const std::string old = held->GetIDText(catalog);
        if (old != moved &&
            !prompter_.AskYesNo("The system already has the catalog name " + old + ".\r\nReplace it with " + moved +
                                "?")) {
            // Answering No leaves both the system and this object untouched.
            return false;
        }
    }
    // Into the system first: should that fail, the identifier stays where it was.
    const bool made = !system.HasNames();
    if (!system.NamesOrCreate().Add(moved)) {
        // made records whether NamesOrCreate created the system's name set, so a refused Add frees
        // it again and leaves the system as it was.
        if (made) system.FreeNames();
        return false;
    }
    // The identifier leaves this object only after the system has taken it. RemoveSelectedID also
    // updates the list and the buttons.
    RemoveSelectedID();
    return true;
}

bool TCatalogIDEditFrame::CatalogPopupMenuPopup(const QPoint& pos) {
    // itemAt takes viewport coordinates, the same ones the list's customContextMenuRequested
    // delivers.
    QListWidgetItem* item = CatIDListBox->itemAt(pos);
    if (item == nullptr) {
        // Over empty space the previous popup item is forgotten too, so a stale Copy cannot act on
        // it.
        popupIndex_ = -1;
        popupText_.clear();
        return false;
    }
    // Row and text are recorded for Copy and the searches, which use popupText_ rather than the
    // selection. The setCurrentRow below is not signal-blocked, so the buttons follow through
    // CatIDListBoxClick.
    popupIndex_ = CatIDListBox->row(item);
    popupText_ = item->text().toStdString();
    // What the popup names is what a move takes.
    CatIDListBox->setCurrentRow(popupIndex_);
    return true;
}

void TCatalogIDEditFrame::ShowPopup(const QPoint& pos) {
    // No menu opens over empty space. The position is mapped from viewport to screen coordinates.
    if (CatalogPopupMenuPopup(pos)) CatalogPopupMenu->popup(CatIDListBox->viewport()->mapToGlobal(pos));
}

void TCatalogIDEditFrame::RemCatBtnClick() {
    RemoveSelectedID();
}

void TCatalogIDEditFrame::UseCatBtnClick() {
    // Without a handler, as in move mode, the click does nothing. The handler decides what Use
    // means.
    if (useHandler_) useHandler_(*this);
}

void TCatalogIDEditFrame::CatIDListBoxClick() { UpdateSelectionButtons(); }

void TCatalogIDEditFrame::CopyIDMIClick() {
    // Uses the text recorded when the popup opened, not the current selection.
    if (popupIndex_ >= 0) clipboard_.SetText(popupText_);
}

void TCatalogIDEditFrame::LaunchSearchIDClick() {
    // The address is built from the recorded text and the current web-search settings.
    if (popupIndex_ >= 0) browser_.Open(WebSearchAddress(popupText_, webSearch_));
}

void TCatalogIDEditFrame::LaunchSimbadIDClick() {
    // The SIMBAD address is built from the recorded text and the settings given to
    // SetSimbadSettings.
    if (popupIndex_ >= 0) browser_.Open(zb::MakeSimbadIDURL(popupText_, simbad_));
}

void TCatalogIDEditFrame::MoveID2SysClick() {
    // Without a handler, as in use mode, the menu item does nothing.
    if (moveHandler_) moveHandler_(*this);
}

