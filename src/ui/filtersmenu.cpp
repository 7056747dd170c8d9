/*
 * Builds the "Filters" menu and keeps its check marks in line with the filter the StarList has in
 * force. Each filter item is checkable. Triggering one commits pending edits and runs its apply
 * closure through RunFilter under a busy cursor. On success that item becomes checked_, and the
 * main window shows the current system again. checked_ is the single source for the marks:
 * ShowChecks rebuilds every mark from it, and opening the menu first clears it when the list
 * reports no filter. The Ask helpers read the parameter a filter needs from an input box and
 * refuse bad answers with a message.
 */
#include "filtersmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdint>
#include <optional>

#include "busycursor.h"
#include "df_strings.h"
#include "qtprompter.h"
#include "starlist.h"
#include "starlist_estimates.h"

namespace {

// Messages shown when an answer is refused; each filter picks one in its call, and the choice
// changes only the text shown.
constexpr const char* kNotValid = "The value entered is not valid.";
constexpr const char* kNotValidTooBad = "The value entered is not valid. Too Bad.";
constexpr const char* kEmpty = "The value entered is empty!";

}  // namespace

FiltersMenu::FiltersMenu(QMenuBar* bar, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks)
    : list_(list), prompter_(prompter), hooks_(hooks) {
    Menu = bar->addMenu(QStringLiteral("Filters"));
    Menu->setObjectName(QStringLiteral("Filters1"));
    RemoveFilters1 = Menu->addAction(QStringLiteral("Remove Filters"));
    RemoveFilters1->setObjectName(QStringLiteral("RemoveFilters1"));
    // Opening the menu resyncs the marks, so a filter dropped elsewhere in the list loses its mark
    // before the user sees it.
    ConnectGuarded(prompter_, RemoveFilters1, &QAction::triggered, this, [this] { RemoveFilters1Click(); });
    ConnectGuarded(prompter_, Menu, &QMenu::aboutToShow, this, [this] { ShowFilterInForce(); });
    Menu->addSeparator();

    // The plain filters need no input and always return true, so RunFilter always records them as
    // the filter in force.
    zb::StarList& l = list_;
    BadSpectraMI = AddFilter("BadSpectraMI", "Unknown Spectra", [&l] { l.FilterUnknownSpectra(); return true; });
    LuminosityProbMI = AddFilter("LuminosityProbMI", "Luminosity Problems", [&l] { l.FilterLuminosityProblems(); return true; });
    UnresBinaryMI = AddFilter("UnresBinaryMI", "Unresolved Binaries", [&l] { l.FilterUnresolvedBinaries(); return true; });
    BrownDwarfZMMI = AddFilter("BrownDwarfZMMI", "Unknown Mass Brown Dwarfs", [&l] { l.FilterUnknownMassBrownDwarfs(); return true; });
    ZeroRadialVelocity1 = AddFilter("ZeroRadialVelocity1", "Zero Radial Velocity", [&l] { l.FilterZeroRadialVelocity(); return true; });
    LargeRVMI = AddFilter("LargeRVMI", "Radial Velocity > 150", [&l] { l.FilterLargeRadialVelocity(); return true; });
    LocationUncertian1 = AddFilter("LocationUncertian1", "Parallax Uncertian", [&l] { l.FilterParallaxUncertain(); return true; });
    HasProbMI = AddFilter("HasProbMI", "Has Problems", [&l] { l.FilterHasProblems(); return true; });
    NonDr2PlxMI = AddFilter("NonDr2PlxMI", "Missing Gaia DR2 ID", [&l] { l.FilterMissingGaiaDR2ID(); return true; });
    DiffEpochMI = AddFilter("DiffEpochMI", "Differing Epochs", [&l] { l.FilterDifferingEpochs(); return true; });
    IntDupMI = AddFilter("IntDupMI", "Internal ID Duplicates", [&l] { l.FilterInternalIDDuplicates(); return true; });
    // The default answer is 0.2. AskPositive refuses zero and negatives, so only a distance above
    // 0 reaches the list.
    HiIntDistFMI = AddFilter("HiIntDistFMI", "Large Internal Distance...", [this] {
        double distance = 0.0;
        if (!AskPositive("Distance Data Entry",
                         "Enter the minimum internal distance between system components (in LY).", "0.2", kNotValid,
                         distance))
            return false;
        list_.FilterLargeInternalDistance(distance);
        return true;
    });
    GVmagDiffFMI = AddFilter("GVmagDiffFMI", "Gaia V disagrees...", [this] {
        double difference = 0.0;
        if (!AskPositive("V diff Filter Data Entry",
                         "Enter the min difference between the V mag and the Gaia estimated V mag", "0.2", kNotValid,
                         difference))
            return false;
        zb::FilterGaiaVDisagrees(list_, difference);
        return true;
    });
    Menu->addSeparator();
    ClosetothisSystem1 = AddFilter("ClosetothisSystem1", "Close to this System...", [this] {
        double distance = 0.0;
        if (!AskPositive("Distance Filter Data Entry", "Enter the maximum distance in Light Years from the current system.",
                         "10", kNotValidTooBad, distance))
            return false;
        list_.FilterCloseTo(distance, -1);  // now, not at a target year
        return true;
    });
    FewCatalogNames1 = AddFilter("FewCatalogNames1", "Few Catalog Names...", [this] {
        int count = 0;
        // The answer must read as a whole number of at least 1, so "0" or "2.5" brings up the
        // message.
        if (!AskCount("Distance Filter Data Entry", "Enter the maximum number of category designations.", "10",
                      kNotValidTooBad, count))
            return false;
        list_.FilterFewCatalogNames(count);
        return true;
    });
    HasSpectralType1 = AddFilter("HasSpectralType1", "Search Spectral Classification...", [this] {
        std::string text;
        if (!AskText("Spectral Search Entry", "Enter a string to find in the spectra: ", kNotValidTooBad, text))
            return false;
        list_.FilterSpectralType(text);
        return true;
    });
    SearchNotesMI = AddFilter("SearchNotesMI", "Search Notes...", [this] {
        std::string text;
        if (!AskText("Notes Search Entry", "Enter a string to find in System/Star notes: ", kEmpty, text)) return false;
        list_.FilterNotesText(text);
        return true;
    });
    SearchPlxSrcMI = AddFilter("SearchPlxSrcMI", "Search Parallax Source...", [this] {
        std::string text;
        if (!AskText("Parallax source Search Entry", "Enter a string to find in the parallax source: ", kEmpty, text))
            return false;
        list_.FilterParallaxSource(text);
        return true;
    });
    Menu->addSeparator();
    // Added after the last separator; AddFilter still pushes it onto filterItems_, so ShowChecks
    // treats it like any other filter item.
    NoAssociatedCluster1 = AddFilter("NoAssociatedCluster1", "No Associated Cluster", [&l] { l.FilterNoCluster(); return true; });
}

// Captions are read as UTF-8 and object names as Latin-1. filterItems_ keeps the items in menu
// order, and ShowChecks walks that list. apply is moved into the connection, which keeps it for
// the item's lifetime, and ShowChecks is the second callable given to ConnectGuarded.
QAction* FiltersMenu::AddFilter(const char* name, const char* caption, std::function<bool()> apply) {
    QAction* item = Menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    filterItems_.push_back(item);
    ConnectGuarded(prompter_, item, &QAction::triggered, this,
                   [this, item, apply = std::move(apply)] { RunFilter(item, apply); }, [this] { ShowChecks(); });
    return item;
}

void FiltersMenu::RunFilter(QAction* item, const std::function<bool()>& apply) {
    // What the user typed is written before the view changes: a filter may hide the system or
    // show another first, and the shown one's fields are filled again.
    hooks_.CommitEdits();
    // Qt has already toggled the item's mark; the marks are set again from what is in force
    // (after a failure by the connection's restore step).
    bool applied = false;
    {
        // The busy cursor lasts only for apply, so it is gone before the main window redraws the
        // shown system.
        BusyCursor busy;
        applied = apply();
    }
    // On success only this item stays marked, and the mark of the earlier filter goes. On refusal
    // or cancel checked_ is unchanged, so Qt's toggle is undone. For example, with "Unknown
    // Spectra" in force, cancelling "Close to this System..." leaves "Unknown Spectra" checked and
    // the new item unchecked.
    if (applied) {
        checked_ = item;
        ShowChecks();
        hooks_.ShowCurrentSystem();
    } else {
        ShowChecks();
    }
}

void FiltersMenu::ShowChecks() {
    // At most one item ends up checked, and none when checked_ is null.
    for (QAction* item : filterItems_) item->setChecked(item == checked_);
}

void FiltersMenu::ShowFilterInForce() {
    // checked_ is cleared only when the list has no filter, so an item stays marked while its
    // filter is still in force.
    if (!list_.Filtered()) checked_ = nullptr;
    ShowChecks();
}

void FiltersMenu::UncheckFilterItems() {
    checked_ = nullptr;
    ShowChecks();
}

// Edits are committed before the list is shown whole, and the marks are cleared inside the busy
// section before ShowAll runs.
void FiltersMenu::RemoveFilters1Click() {
    hooks_.CommitEdits();
    {
        BusyCursor busy;
        UncheckFilterItems();
        list_.ShowAll();
    }
    hooks_.ShowCurrentSystem();
}

bool FiltersMenu::AskPositive(const char* caption, const char* prompt, const char* text, const char* refused,
                              double& value) {
    // An empty optional means the box was cancelled: the method returns false without a message
    // and value is untouched.
    const std::optional<std::string> answer = prompter_.InputQuery(caption, prompt, text);
    if (!answer) return false;
    double parsed = 0.0;
    // The test is written as !(parsed > 0.0), so a NaN, for which every comparison is false, is
    // refused just like 0 or -3.
    if (!zb::ParseReal(zb::Trim(*answer), parsed) || !(parsed > 0.0)) {
        prompter_.Inform(refused);
        return false;
    }
    value = parsed;
    return true;
}

bool FiltersMenu::AskCount(const char* caption, const char* prompt, const char* text, const char* refused, int& value) {
    const std::optional<std::string> answer = prompter_.InputQuery(caption, prompt, text);
    if (!answer) return false;
    std::int32_t parsed = 0;
    // Values below 1 are refused. An int32 answer always fits the int out-parameter.
    if (!zb::ParseInt32(zb::Trim(*answer), parsed) || parsed < 1) {
        prompter_.Inform(refused);
        return false;
    }
    value = parsed;
    return true;
}

bool FiltersMenu::AskText(const char* caption, const char* prompt, const char* refused, std::string& value) {
    // The box opens empty. A blank answer or one of only spaces trims to "" and is refused with
    // the given message.
    const std::optional<std::string> answer = prompter_.InputQuery(caption, prompt, "");
    if (!answer) return false;
    std::string trimmed = zb::Trim(*answer);
    if (trimmed.empty()) {
        prompter_.Inform(refused);
        return false;
    }
    value = std::move(trimmed);
    return true;
}
