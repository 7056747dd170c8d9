/*
 * Keeps clusters as lists of system keys and turns them back into systems through a
 * SystemDirectory each time systems are needed. Every query first drops keys whose system is gone
 * (DropFreed), then maps the rest to pointers with SystemsOf, so no freed system is read.
 * Membership has two records kept in step: the system's own cluster names and the cluster's
 * members_ array. AddMember, RemoveMember and Release change both. ClusterList owns the clusters
 * by unique_ptr in creation order and indexes them by folded name in byName_. Append keeps both
 * containers in step, and adding, deleting and the link distance report changes through NoteChange
 * or AssignTracked.
 */
#include "cluster.h"

#include <algorithm>
#include <cmath>

#include "df_strings.h"
#include "newlocation.h"
#include "starsystem.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Seed for the running minimum in DistanceRange; the first member's distance replaces it.
constexpr double kNoSmallestDistance = 999999.0;

// Light years from the Sun now (negative year) or at the year; the Sun itself has no location.
double DistanceFromSun(const Location* location, int year) {
    // A null location returns 0.0, so the Sun counts as sitting at the origin.
    if (location == nullptr) return 0.0;
    return year < 0 ? location->DistanceLy() : location->DistanceAtYear(DistanceUnit::LightYears, year);
}

// Light years between two systems; a system without a location is the Sun at the origin.
double DistanceBetween(const StarSystem& a, const StarSystem& b, int year) {
    const Location* la = a.GetLocation();
    const Location* lb = b.GetLocation();
    // With either side the Sun, the result is the other system's distance from the origin; two
    // Suns give 0.
    if (la == nullptr) return DistanceFromSun(lb, year);
    if (lb == nullptr) return DistanceFromSun(la, year);
    return la->DistanceTo(lb, year);
}

bool HasSpectralTypeContaining(const StarSystem& system, std::string_view text) {
    if (text.empty()) return false;
    // Components are numbered from 1 through StarCount(); a null component is skipped and the
    // search goes on.
    for (int n = 1; n <= system.StarCount(); ++n) {
        const NewStarBase* star = system.GetStar(n);
        if (star != nullptr && star->GetSpectralType().find(text) != std::string::npos) return true;
    }
    return false;
}

// Two decimals right-aligned in five characters: " 8.60", "999999.00".
std::string ReportDistance(double value) { return FormatFixedWidth(value, 2, 2, false, false); }

void EraseKey(std::vector<SystemKey>& keys, SystemKey key) {
    // Erase-remove takes out every copy of key, not only the first.
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

void DropFreedKeys(std::vector<SystemKey>& keys, SystemDirectory& systems) {
    // Removes in place, order kept, every key the directory no longer resolves. SystemsOf relies
    // on this having run, or it would hand out null pointers.
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](SystemKey key) { return systems.SystemFor(key) == nullptr; }),
               keys.end());
}

// The systems of keys, in order; the caller has dropped the freed ones.
std::vector<StarSystem*> SystemsOf(const std::vector<SystemKey>& keys, SystemDirectory& systems) {
    std::vector<StarSystem*> out;
    out.reserve(keys.size());
    for (SystemKey key : keys) out.push_back(systems.SystemFor(key));
    return out;
}

std::string JoinDisplayNames(const std::vector<StarSystem*>& list) {
    std::string out;
    for (const StarSystem* system : list) {
        // Comma-separated display names in list order; an empty list gives an empty string.
        if (!out.empty()) out += ", ";
        out += system->DisplayName();
    }
    return out;
}

}  // namespace

// ---- ClusterData -------------------------------------------------------------------------

ClusterData::ClusterData(std::string name) : name_(std::move(name)) {}

bool ClusterData::IsMember(const StarSystem& system) const { return system.InCluster(name_); }

bool ClusterData::AddMember(StarSystem& system) {
    ZB_ASSERT(system.Key() != SystemKey::None);
    // Recording the name already means being a member, so no second key is appended.
    if (system.InCluster(name_)) return false;
    system.AddCluster(name_);
    // A name the system refuses would break "member exactly when it records the name".
    if (!system.InCluster(name_)) return false;
    // The key is appended only once the system has been seen to record the name, keeping both
    // records in step.
    members_.push_back(system.Key());
    return true;
}

bool ClusterData::AddNamedMember(StarSystem& system) {
    ZB_ASSERT(system.Key() != SystemKey::None);
    if (!system.InCluster(name_)) return false;
    // The name came with the system, so only the key is added, and only once: meeting the same
    // system twice leaves one entry and still returns true.
    if (std::find(members_.begin(), members_.end(), system.Key()) == members_.end()) members_.push_back(system.Key());
    return true;
}

bool ClusterData::RemoveMember(StarSystem& system) {
    if (!system.InCluster(name_)) return false;
    const auto at = std::find(members_.begin(), members_.end(), system.Key());
    // A system that records the name must have its key here; the two records are kept in step
    // everywhere else.
    ZB_ASSERT(at != members_.end());
    system.RemoveCluster(name_);
    members_.erase(at);
    return true;
}

bool ClusterData::AddLinked(SystemDirectory& systems, StarSystem& system, double distance, int year) {
    ZB_ASSERT(system.Key() != SystemKey::None);
    // A member is never also linked, and a key is linked at most once.
    if (system.InCluster(name_)) return false;
    if (std::find(linked_.begin(), linked_.end(), system.Key()) != linked_.end()) return false;
    // Freed members are dropped first, so only live systems are measured against.
    DropFreed(systems);
    for (const StarSystem* member : SystemsOf(members_, systems)) {
        // Stops at the first member within distance, inclusive: members 3 and 12 ly away with
        // distance 5 link on the first check, and exactly 5 ly also links.
        if (DistanceBetween(*member, system, year) <= distance) {
            linked_.push_back(system.Key());
            return true;
        }
    }
    return false;
}

bool ClusterData::RemoveLinked(SystemKey key) {
    const auto at = std::find(linked_.begin(), linked_.end(), key);
    if (at == linked_.end()) return false;
    linked_.erase(at);
    return true;
}

int ClusterData::SharedMemberCount(SystemDirectory& systems) {
    DropFreed(systems);
    int count = 0;
    for (const StarSystem* member : SystemsOf(members_, systems)) {
        // A member recording this and at least one other cluster name counts once, however many
        // names it records.
        if (member->ClusterCount() > 1) ++count;
    }
    return count;
}

int ClusterData::StarCount(SystemDirectory& systems) {
    DropFreed(systems);
    int count = 0;
    // Sums each member's MinStarCount.
    for (const StarSystem* member : SystemsOf(members_, systems)) count += member->MinStarCount();
    return count;
}

int ClusterData::CountSpectralClass(SystemDirectory& systems, std::string_view text) {
    DropFreed(systems);
    int count = 0;
    for (const StarSystem* member : SystemsOf(members_, systems)) {
        if (HasSpectralTypeContaining(*member, text)) ++count;
    }
    return count;
}

std::pair<double, double> ClusterData::DistanceRange(SystemDirectory& systems) {
    DropFreed(systems);
    double smallest = kNoSmallestDistance;
    double largest = 0.0;
    for (const StarSystem* member : SystemsOf(members_, systems)) {
        // A member that is the Sun gives 0 here and pulls the minimum down. With one member at 8.6
        // ly, smallest and largest both become 8.6.
        const double distance = DistanceFromSun(member->GetLocation(), -1);
        smallest = std::min(smallest, distance);
        largest = std::max(largest, distance);
    }
    return {smallest, largest};
}

double ClusterData::MaxInternalDistance(SystemDirectory& systems, int year) {
    DropFreed(systems);
    const std::vector<StarSystem*> list = SystemsOf(members_, systems);
    double largest = 0.0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each unordered pair is measured once because j starts after i, so n members give
        // n(n−1)/2 distances; 4 members give 6.
        for (std::size_t j = i + 1; j < list.size(); ++j) largest = std::max(largest, DistanceBetween(*list[i], *list[j], year));
    }
    return largest;
}

std::string ClusterData::ReportText(SystemDirectory& systems, const StringList& clusterNames) {
    // Freed keys are dropped once here; StarCount and the other counters below call DropFreed
    // again and find nothing more.
    DropFreed(systems);
    const std::vector<StarSystem*> members = SystemsOf(members_, systems);
    const std::vector<StarSystem*> linked = SystemsOf(linked_, systems);

    std::string out = name_ + "\r\n";
    out += "Systems: " + JoinDisplayNames(members) + "\r\n";
    // MemberCount is the live count here only because DropFreed ran first.
    out += FormatInt(MemberCount()) + " Systems, " + FormatInt(StarCount(systems)) + " Stars/Brown Dwarfs.\r\n";

    std::string classes;
    // Only A, F, G and K are reported, in that order, and a class with no members is left out. The
    // match is by substring, so a member with both a G and a K component counts under both. A
    // count above one takes a plural: "1 G type star, 3 K type stars".
    for (const char* spectralClass : {"A", "F", "G", "K"}) {
        const int n = CountSpectralClass(systems, spectralClass);
        if (n == 0) continue;
        if (!classes.empty()) classes += ", ";
        classes += FormatInt(n) + " " + spectralClass + " type star";
        if (n > 1) classes += "s";
    }
    // The line break is written even when no class matched, leaving an empty line.
    out += classes + "\r\n\r\n";

    out += FormatInt(SharedMemberCount(systems)) + " Systems shared with other clusters.\r\n";
    const auto [smallest, largest] = DistanceRange(systems);
    out += "Minimum Distance: " + ReportDistance(smallest) + " LY\r\n";
    out += "Maximum Distance: " + ReportDistance(largest) + " LY\r\n";
    out += "Maximum intra-cluster distance: " + ReportDistance(MaxInternalDistance(systems, -1)) + " LY\r\n";

    out += "\r\nLinked Systems:\r\n";
    // Each other cluster, in list order, gets one line of the linked systems that record its name.
    // A linked system in several clusters appears on each of their lines.
    for (const std::string& other : clusterNames) {
        if (SameTextUtf8(other, name_)) continue;
        std::vector<StarSystem*> inOther;
        for (StarSystem* system : linked) {
            if (system->InCluster(other)) inOther.push_back(system);
        }
        if (!inOther.empty()) out += other + " : " + JoinDisplayNames(inOther) + "\r\n";
    }
    out += "\r\n";
    std::vector<StarSystem*> unclustered;
    for (StarSystem* system : linked) {
        if (system->ClusterCount() == 0) unclustered.push_back(system);
    }
    // Linked systems in no cluster go last, and this line has no trailing CR LF.
    if (!unclustered.empty()) out += "(No Cluster) : " + JoinDisplayNames(unclustered);
    return out;
}

void ClusterData::Release(SystemDirectory& systems) {
    for (SystemKey key : members_) {
        // Only systems still in the directory are touched; keys of freed systems are forgotten
        // with the rest.
        if (StarSystem* member = systems.SystemFor(key)) member->RemoveCluster(name_);
    }
    ForgetSystems();
}

void ClusterData::ForgetSystems() {
    members_.clear();
    linked_.clear();
}

void ClusterData::DropSystem(SystemKey key) {
    EraseKey(members_, key);
    EraseKey(linked_, key);
}

void ClusterData::DropFreed(SystemDirectory& systems) {
    DropFreedKeys(members_, systems);
    DropFreedKeys(linked_, systems);
}

// ---- ClusterList -------------------------------------------------------------------------

ClusterData& ClusterList::At(int index) {
    ZB_ASSERT(index >= 0 && index < Count());
    return *clusters_[static_cast<std::size_t>(index)];
}

const ClusterData& ClusterList::At(int index) const {
    ZB_ASSERT(index >= 0 && index < Count());
    return *clusters_[static_cast<std::size_t>(index)];
}

ClusterData* ClusterList::Find(std::string_view name) {
    // Looks up by folded name, so any casing of an existing name finds the same cluster.
    const auto found = byName_.find(FoldedTextUtf8(name));
    return found != byName_.end() ? found->second : nullptr;
}

StringList ClusterList::ClusterNameList() const {
    StringList names;
    names.reserve(clusters_.size());
    for (const auto& cluster : clusters_) names.push_back(cluster->Name());
    return names;
}

bool ClusterList::ClusterNameExists(std::string_view name) const { return byName_.count(FoldedTextUtf8(name)) != 0; }

int ClusterList::AddCluster(std::string_view name) {
    // A change is counted only when a cluster was actually appended; a refused name returns the
    // unchanged count.
    if (Append(name)) NoteChange();
    return Count();
}

bool ClusterList::Append(std::string_view name) {
    // The name is checked before anything is allocated.
    if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos) return false;
    auto cluster = std::make_unique<ClusterData>(std::string(name));
    // A folded name that is already present fails the emplace; the new cluster is then discarded
    // without reaching clusters_, so both containers stay in step.
    if (!byName_.emplace(FoldedTextUtf8(name), cluster.get()).second) return false;
    clusters_.push_back(std::move(cluster));
    return true;
}

int ClusterList::AddSystemToNamedClusters(StarSystem& system) {
    if (!system.ClusterNames()) return 0;
    // Through the names the system records: a system names few clusters, a list may hold many.
    std::vector<ClusterData*> named;
    for (const std::string& name : *system.ClusterNames()) {
        ClusterData* cluster = Find(name);
        if (cluster != nullptr && std::find(named.begin(), named.end(), cluster) == named.end()) named.push_back(cluster);
    }
    int count = 0;
    for (ClusterData* cluster : named) {
        if (cluster->AddNamedMember(system)) ++count;
    }
    return count;
}

void ClusterList::RemoveSystemFromClusters(StarSystem& system) {
    for (auto& cluster : clusters_) {
        // Leaves both arrays even when the two records of membership disagree: a freed
        // system must not stay reachable, and its deletion must not stop halfway.
        if (cluster->IsMember(system)) system.RemoveCluster(cluster->Name());
        cluster->DropSystem(system.Key());
    }
}

void ClusterList::DeleteCluster(int index, SystemDirectory& systems) {
    // Release runs while At(index) is valid. The name is erased from byName_ before the unique_ptr
    // in clusters_ is destroyed, because Name() is read from that very cluster.
    At(index).Release(systems);
    byName_.erase(FoldedTextUtf8(At(index).Name()));
    clusters_.erase(clusters_.begin() + index);
    NoteChange();
}

std::string ClusterList::ReportText(int index, SystemDirectory& systems) {
    return At(index).ReportText(systems, ClusterNameList());
}

void ClusterList::Replace(const StringList& names) {
    // The old clusters go without touching their systems, and Append counts no change.
    clusters_.clear();
    byName_.clear();
    byName_.reserve(names.size());
    for (const std::string& name : names) Append(name);
}

void ClusterList::SwapClusters(ClusterList& staged) noexcept {
    // Only containers and a double are swapped, so nothing here allocates or throws.
    clusters_.swap(staged.clusters_);
    byName_.swap(staged.byName_);
    const double distance = staged.maxLinkDistance_;
    staged.maxLinkDistance_ = maxLinkDistance_;
    // This list's new distance goes through AssignTracked, as SetMaxLinkDistance does; staged
    // takes the old value directly.
    AssignTracked(*this, maxLinkDistance_, distance);
}

void ClusterList::ForgetSystems() {
    for (auto& cluster : clusters_) cluster->ForgetSystems();
}

bool ClusterList::SetMaxLinkDistance(double distance) {
    // isfinite rejects NaN and the infinities; NaN alone would slip past distance < 0.0.
    if (!std::isfinite(distance) || distance < 0.0) return false;
    AssignTracked(*this, maxLinkDistance_, distance);
    return true;
}

}  // namespace zb
