/*
 * Carries out the list's System, Star and popup commands by checking the current system through
 * the list's proxy, refusing while a background job holds the list, and ordering the frame steps
 * around each change. A change runs in this order: commit edits, detach or save the component
 * frames, change the list, rebuild rows from the first changed one, then show the current system
 * again. Messages go through Inform, which turns the busy indicator off first. A Busy object held
 * for a command turns the indicator on and, unless a message already did, off at the end. Read-out
 * texts are built by const methods that the Show commands only pass on.
 */
#include "listcommands.h"

#include <memory>

#include "df_strings.h"
#include "newlocation.h"
#include "newstar.h"
#include "starlist.h"
#include "starproxy.h"
#include "starsystem.h"
#include "zb_errors.h"

namespace zb {

// The busy indicator for a command's lifetime; a message in between turns it off for good.
class ListCommands::Busy {
public:
    explicit Busy(ListCommands& commands) : commands_(commands) {
        // busy_ is set even when no callback is installed, so Inform and the destructor can still
        // tell whether the indicator counts as on.
        commands_.busy_ = true;
        if (commands_.busy) commands_.busy(true);
    }
    ~Busy() {
        // Inform clears busy_ when it shows a message, so here the indicator is not switched off a
        // second time.
        if (!commands_.busy_) return;
        commands_.busy_ = false;
        if (commands_.busy) commands_.busy(false);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    ListCommands& commands_;
};

ListCommands::ListCommands(StarList& list, Prompter& prompter, EditFrames& frames)
    : list_(list), prompter_(prompter), frames_(frames) {}

bool ListCommands::Selectable() const {
    const StarSystem* system = list_.Proxy().System();
    // Ids at or below kSunID are never selectable, so the Sun is left out of component, merge and
    // catalogue commands.
    return system != nullptr && system->GetID() > StarSystem::kSunID;
}

bool ListCommands::ListIsFree() {
    // An empty jobHoldsList callback counts as a free list.
    if (jobHoldsList && jobHoldsList()) {
        Inform(kJobHoldsList);
        return false;
    }
    return true;
}

void ListCommands::Inform(const std::string& message) {
    if (busy_) {
        // busy_ is cleared as well as the indicator, so a Busy still in scope leaves it alone when
        // it ends.
        busy_ = false;
        if (busy) busy(false);
    }
    prompter_.Inform(message);
}

// ---------------------------------------------------------------------------------------------
// The System menu

void ListCommands::NewSystem() {
    // Edits typed into the frames are written to the current system before a new one is added and
    // shown.
    frames_.CommitEdits();
    list_.AddNewSystem(false);
    frames_.ShowCurrentSystem();
}

void ListCommands::DeleteSystem() {
    if (!ListIsFree()) return;
    Busy busy(*this);
    int row = list_.CurrentIndex();
    // The first shown system is never deleted.
    if (row < 1) return;
    // Frames let go of the current system before it is deleted.
    LeaveSystem();
    if (!list_.DeleteCurrentSystem()) return;
    // Rows from the deleted position on are rebuilt, then the row before becomes current: deleting
    // row 5 makes row 4 current.
    list_.RefreshListFrom(row);
    row = row > 0 ? row - 1 : 0;
    // With no row left shown, no system is made current.
    if (list_.ShownCount() > 0) {
        list_.SetCurrent(row);
        frames_.ShowCurrentSystem();
    }
}

void ListCommands::AddCatalogs(const std::function<void(const std::string&)>& add) {
    if (!Selectable()) return;
    const std::optional<std::string> text = prompter_.InputQuery(
        "Enter Catalog Names", "Please enter a list of catalog designations, ULVO style, separated by commas.", "");
    // Nothing is added when the prompter gives no text or no add function was passed.
    if (text && add) add(*text);
}

std::optional<std::string> ListCommands::DistanceText() const {
    const StarSystem* system = list_.Proxy().System();
    const Location* at = system != nullptr ? system->GetLocation() : nullptr;
    if (at == nullptr) return std::nullopt;
    // The lower and upper estimates are the near and far two-sigma distance limits.
    return "The distance to Sol is : " + at->DistanceText(3, -1, DistanceUnit::LightYears) + " ly." +
           "\r\nThe lower estimate is : " + at->DistanceLimitText(DistanceLimit::Near, Sigma::Two, 2) + " ly." +
           "\r\nThe upper estimate is : " + at->DistanceLimitText(DistanceLimit::Far, Sigma::Two, 2) + " ly.";
}

std::optional<std::string> ListCommands::SpaceVelocitiesText() const {
    const StarSystem* system = list_.Proxy().System();
    const Location* at = system != nullptr ? system->GetLocation() : nullptr;
    if (at == nullptr) return std::nullopt;
    // Both handedness conventions are shown: the first with U towards the galactic centre, the
    // second with U pointing away from it.
    return "Space Velocities are : \r\nRight-handed: " + at->UVWText(UAxis::TowardsGalacticCentre) +
           "\r\nLeft-handed: " + at->UVWText(UAxis::AwayFromGalacticCentre);
}

std::optional<std::string> ListCommands::GalacticText() const {
    const StarSystem* system = list_.Proxy().System();
    const Location* at = system != nullptr ? system->GetLocation() : nullptr;
    if (at == nullptr) return std::nullopt;
    return "The Galactic co-ordinates are : \r\n" + at->GalacticText();
}

std::optional<std::string> ListCommands::DegreesText() const {
    const StarSystem* system = list_.Proxy().System();
    if (system == nullptr) return std::nullopt;
    // The Sun has no location of its own; it is told so rather than shown nothing.
    if (system->IsSun()) return std::string(kNotForSun);
    const Location* at = system->GetLocation();
    if (at == nullptr) return std::nullopt;
    return "The position in decimal degrees is \r\n RA : " + Trim(FormatReal(at->RADegrees(), 5)) +
           "\u00B0\r\nDec : " + Trim(FormatReal(at->DecDegrees(), 5)) + "\u00B0";
}

std::optional<std::string> ListCommands::J2000Text() const {
    const StarSystem* system = list_.Proxy().System();
    if (system == nullptr) return std::nullopt;
    // Same Sun rule as DegreesText: the Sun gets kNotForSun rather than nothing. The distance,
    // velocity and galactic read-outs have no such check.
    if (system->IsSun()) return std::string(kNotForSun);
    const Location* at = system->GetLocation();
    if (at == nullptr) return std::nullopt;
    return at->J2000Text();
}

void ListCommands::ShowReadOut(const std::optional<std::string>& text) {
    // When the read-out gives no text nothing is shown, and the indicator is left to Busy.
    if (text) Inform(*text);
}

void ListCommands::ShowDistance() { ShowReadOut(DistanceText()); }

void ListCommands::ShowSpaceVelocities() {
    Busy busy(*this);
    ShowReadOut(SpaceVelocitiesText());
}

void ListCommands::ShowGalactic() {
    Busy busy(*this);
    ShowReadOut(GalacticText());
}

void ListCommands::ShowDegrees() {
    Busy busy(*this);
    ShowReadOut(DegreesText());
}

void ListCommands::ShowJ2000() {
    Busy busy(*this);
    ShowReadOut(J2000Text());
}

void ListCommands::SetBookmark(int slot) { list_.SetBookmark(slot); }

void ListCommands::GotoBookmark(int slot) {
    frames_.CommitEdits();
    // The page is redrawn only when the list actually moved to the bookmark.
    if (list_.GotoBookmark(slot)) frames_.ShowCurrentSystem();
}

void ListCommands::SetMergeSource() {
    if (!Selectable()) {
        Inform(kNoMergeSource);
        return;
    }
    // Selectable has already guaranteed a current system here.
    list_.SetMergeSource(list_.Proxy().System()->GetID());
}

bool ListCommands::MergeIsValid() const {
    const StarSystem* target = list_.Proxy().System();
    const int d = target != nullptr ? target->GetID() : -1;
    const int s = list_.MergeSource();
    // Source and target must both have ids above kSunID and must differ, and the source must still
    // be found at row 1 or later. For example, source 12 with target 12 fails, and so does a
    // source found only at row 0.
    return s > StarSystem::kSunID && d > StarSystem::kSunID && s != d && list_.FindByID(s) >= 1;
}

void ListCommands::MergeIntoCurrent() {
    if (!ListIsFree()) return;
    if (!MergeIsValid()) {
        Inform(kCannotMerge);
        return;
    }
    // d, s and g are read before the current system changes; g is the source's row, from which
    // rows are rebuilt after the merge.
    const int d = list_.Proxy().System()->GetID();
    const int s = list_.MergeSource();
    const int g = list_.FindByID(s);
    Busy busy(*this);
    frames_.CommitEdits();
    // The page leaves both systems before they change.
    list_.SetCurrent(0);
    frames_.ShowCurrentSystem();
    const bool merged = list_.MergeSystems(d, s);
    // MergeIsValid was checked above, so the merge is asserted to succeed.
    ZB_ASSERT(merged);
    list_.RefreshListFrom(g);
    list_.SetMergeSource(-1);
    // The target is looked up again by id because rows from g on were rebuilt. If it is not found,
    // no system is made current.
    const int l = list_.FindByID(d);
    if (list_.ShownCount() > 0 && l >= 0) {
        list_.SetCurrent(l);
        frames_.ShowCurrentSystem();
    }
}

// ---------------------------------------------------------------------------------------------
// The Star menu

ListCommands::StarMenuState ListCommands::StarMenu() const {
    StarMenuState state;
    if (!Selectable()) return state;
    const StarProxy& proxy = list_.Proxy();
    const StarSystem& system = *proxy.System();
    const int count = system.StarCount();
    const int index = proxy.StarIndex();
    state.addStar = state.addBrownDwarf = state.insertStar = true;
    // Only components from index 1 on that are not already brown dwarfs can be changed.
    state.changeToBrownDwarf = index >= 1 && !system.IsStarBrownDwarf(index);
    state.removeStar = count > 1;
    // Only the second or later component of a system of two or more can become a system of its
    // own, matching the k >= 2 check in MoveStarToNewSystem.
    state.starToSystem = count >= 2 && index >= 2;
    state.addCatalogNames = true;
    return state;
}

ListCommands::SystemMenuState ListCommands::SystemMenu() const {
    SystemMenuState state;
    if (!Selectable()) return state;
    state.setMergeSource = true;
    // Merge is enabled whenever a source id above kSunID is set; MergeIsValid checks the rest when
    // the command runs.
    state.mergeInto = list_.MergeSource() > StarSystem::kSunID;
    state.addCatalogs = true;
    return state;
}

std::vector<std::string> ListCommands::ComponentLabels() const {
    std::vector<std::string> labels;
    const StarSystem* system = list_.Proxy().System();
    if (system == nullptr) return labels;
    // Components are numbered 1 to StarCount: a pair whose second member is a brown dwarf gives
    // "Star 1", "Brown Dwarf 2".
    for (int n = 1; n <= system->StarCount(); ++n)
        labels.push_back((system->IsStarBrownDwarf(n) ? "Brown Dwarf " : "Star ") + FormatInt(n));
    return labels;
}

void ListCommands::LeaveSystem() {
    frames_.DetachStarFrames();
    frames_.DetachSystemLocation();
}

void ListCommands::LeaveComponent() {
    // The component frames are saved into the component before they let go, whereas LeaveSystem
    // detaches without saving.
    frames_.SaveStarFrames();
    frames_.DetachStarFrames();
}

void ListCommands::AddStar(bool brownDwarf) {
    if (!Selectable()) return;
    LeaveComponent();
    StarProxy& proxy = list_.Proxy();
    if (brownDwarf) proxy.AddBrownDwarf();
    else proxy.AddStar();
    // Only the component tabs are rebuilt; the system's own frames stay as they are.
    frames_.ShowComponentTabs();
}

void ListCommands::InsertStar() {
    if (!Selectable()) return;
    LeaveComponent();
    list_.Proxy().InsertStar();
    frames_.ShowComponentTabs();
}

void ListCommands::SwapWithNext() {
    if (!Selectable()) return;
    StarProxy& proxy = list_.Proxy();
    // Any component other than the first is swapped with only the tabs rebuilt.
    if (proxy.StarIndex() != 1) {
        LeaveComponent();
        proxy.SwapStarWithNext();
        frames_.ShowComponentTabs();
        return;
    }
    // Swapping the first component may give the system the next one's location, and with it
    // another constellation and the names built on it: the whole system is shown again, what
    // the user typed written first.
    frames_.CommitEdits();
    frames_.DetachStarFrames();
    frames_.DetachSystemLocation();
    proxy.SwapStarWithNext();
    frames_.ShowCurrentSystem();
}

void ListCommands::ChangeToBrownDwarf() {
    if (!Selectable()) return;
    LeaveComponent();
    list_.Proxy().ChangeStarToBrownDwarf();
    frames_.ShowComponentTabs();
}

void ListCommands::RemoveComponent(int tab) {
    if (!Selectable()) return;
    if (!ListIsFree()) return;
    StarProxy& proxy = list_.Proxy();
    // tab is 0-based and components 1-based: tab 0 is component 1.
    const int n = tab + 1;
    // The only component of a system is never removed.
    if (proxy.System()->StarCount() < 2 || n < 1 || n > proxy.System()->StarCount()) return;
    // The last other component leaving gives its names to the system, and the averaged
    // position changes: the whole system is shown again, what the user typed written first.
    frames_.CommitEdits();
    frames_.DetachStarFrames();
    proxy.RemoveStar(n);
    list_.NoteNamesChanged(*proxy.System());
    frames_.ShowCurrentSystem();
}

void ListCommands::MoveStarToNewSystem() {
    // Refused while a job holds the list; edits are committed before the component index is read.
    if (!ListIsFree()) return;
    frames_.CommitEdits();
    StarProxy& proxy = list_.Proxy();
    StarSystem* system = proxy.System();
    const int k = proxy.StarIndex();
    // k below 2 would split off the first component, so nothing is done.
    if (system == nullptr || k < 2) return;
    // The page leaves the component before it moves.
    frames_.DetachStarFrames();
    // Component 1 is selected before the split, so the proxy no longer points at the component
    // being removed.
    proxy.SelectStar(1);
    frames_.ShowComponentTabs();
    // The new system takes the list's next id, and AddSystem takes ownership of it.
    std::unique_ptr<StarSystem> split = system->SplitOffStar(k, list_.NextSystemID());
    ZB_ASSERT(split != nullptr);
    list_.NoteNamesChanged(*system);
    // The tabs are shown again to reflect the component count after the split.
    frames_.ShowComponentTabs();
    list_.AddSystem(std::move(split));
    frames_.ShowCurrentSystem();
}

void ListCommands::AddCatalogNames(const std::function<void(const std::string&)>& add) {
    // Needs a current component as well as a selectable system.
    if (!Selectable() || list_.Proxy().CurrentStar() == nullptr) return;
    const std::optional<std::string> text = prompter_.InputQuery(
        "Enter Catalog Names", "Please enter a list of catalog designations, separated by commas.", "");
    if (text && add) add(*text);
}

// ---------------------------------------------------------------------------------------------
// The list popup

void ListCommands::DeleteShownSystem(int row) {
    // Row 0, -1 and rows at or past ShownCount are ignored.
    if (row < 1 || row >= list_.ShownCount()) return;
    if (!ListIsFree()) return;
    Busy busy(*this);
    const int current = list_.CurrentIndex();
    // The current system is deleted only after its frames let go. Any other row is taken out of
    // the list directly and dropped from the catalogue's clusters.
    if (row == current) {
        LeaveSystem();
        if (!list_.DeleteCurrentSystem()) return;
    } else {
        std::unique_ptr<StarSystem> removed = list_.RemoveShownSystem(row);
        if (!removed) return;
        list_.GetCatalogue().Clusters().RemoveSystemFromClusters(*removed);
    }
    list_.RefreshListFrom(row);
    // The current system keeps its place when it stood after the removed one; when it was the
    // removed one, the one before it becomes current.
    if (current >= row && list_.ShownCount() > 0) {
        // For example, with current 7 and row 4, system 6 becomes current; with current 4 and row
        // 4, system 3 does.
        list_.SetCurrent(current - 1);
        frames_.ShowCurrentSystem();
    }
}

}  // namespace zb
