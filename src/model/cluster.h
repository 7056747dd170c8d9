#pragma once
// Clusters: named groups of star systems kept beside the catalogue. A system is a member of a
// cluster exactly when it records the cluster's name; linked systems are non-members within
// the maximum link distance of some member and never record the name. Cluster names are
// unique without regard to case.
//
// Clusters hold system keys, never pointers. Whatever needs the systems takes a
// SystemDirectory; a key whose system is gone is dropped where it is met, so a cluster never
// reaches a freed system.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "changecounter.h"
#include "systemdirectory.h"
#include "zb_types.h"

namespace zb {

class StarSystem;

class ClusterData {
public:
    explicit ClusterData(std::string name);

    const std::string& Name() const { return name_; }
    // Array lengths; keys of freed systems count until an operation with the directory drops them.
    int MemberCount() const { return static_cast<int>(members_.size()); }
    int LinkedCount() const { return static_cast<int>(linked_.size()); }
    const std::vector<SystemKey>& Members() const { return members_; }
    const std::vector<SystemKey>& Linked() const { return linked_; }

    // The system records this cluster's name.
    bool IsMember(const StarSystem& system) const;
    // False when the system records the name already (or cannot record it); otherwise appends
    // it to the members and makes it record the name. A system without a key is a caller's error.
    bool AddMember(StarSystem& system);
    // For loading: appends the system when it records the name already.
    bool AddNamedMember(StarSystem& system);
    // False when the system does not record the name; otherwise it forgets the name and leaves
    // the members (order kept). Recording the name without being a member is a caller's error.
    bool RemoveMember(StarSystem& system);
    // False for a member or a system linked already; otherwise true, and the system appended to
    // the linked systems, when it lies within distance light years of some member at the year
    // (negative: now).
    bool AddLinked(SystemDirectory& systems, StarSystem& system, double distance, int year);
    void ClearLinks() { linked_.clear(); }
    // True when the system was linked (it is no longer).
    bool RemoveLinked(SystemKey key);

    // Members that record more than one cluster name.
    int SharedMemberCount(SystemDirectory& systems);
    // The smallest number of stars and brown dwarfs over the members.
    int StarCount(SystemDirectory& systems);
    // Members with a component whose spectral type contains text (case-sensitive; an empty
    // text matches nothing).
    int CountSpectralClass(SystemDirectory& systems, std::string_view text);
    // Smallest and largest distance of a member from the Sun now, light years (0 for the Sun);
    // 999999 and 0 without members.
    std::pair<double, double> DistanceRange(SystemDirectory& systems);
    // The largest distance between two members at the year (negative: now); 0 with fewer than two.
    double MaxInternalDistance(SystemDirectory& systems, int year);
    // The cluster report; clusterNames is the cluster list in order, for the linked systems'
    // lines (this cluster's own name is skipped).
    std::string ReportText(SystemDirectory& systems, const StringList& clusterNames);

    // Every member forgets the name; members and links are emptied.
    void Release(SystemDirectory& systems);
    // Members and links are emptied without touching any system (the systems are gone).
    void ForgetSystems();
    // The key leaves the members and the linked systems without touching the system.
    void DropSystem(SystemKey key);
    // Drops the keys whose systems are gone.
    void DropFreed(SystemDirectory& systems);

private:
    std::vector<SystemKey> members_;
    std::vector<SystemKey> linked_;
    std::string name_;
};

// The cluster list in creation order and the maximum link distance; the catalogue owns it.
// Both are saved with the star list, so adding or deleting a cluster and a new distance count
// as changes of the list, which attaches its counter; membership is counted by the systems.
class ClusterList : public ChangeTracked {
public:
    ClusterList() = default;
    ClusterList(const ClusterList&) = delete;
    ClusterList& operator=(const ClusterList&) = delete;

    int Count() const { return static_cast<int>(clusters_.size()); }
    ClusterData& At(int index);
    const ClusterData& At(int index) const;
    // Null when no cluster has the name (compared without regard to case).
    ClusterData* Find(std::string_view name);

    StringList ClusterNameList() const;
    bool ClusterNameExists(std::string_view name) const;
    // Appends a new empty cluster; returns the number of clusters. An empty name, a name
    // holding CR or LF (no system can record it) or one that exists already is refused and
    // the count is unchanged.
    int AddCluster(std::string_view name);
    // Every cluster that the system names takes it as a member; returns how many did.
    int AddSystemToNamedClusters(StarSystem& system);
    // Before the system is freed: it leaves every cluster's members and linked systems.
    void RemoveSystemFromClusters(StarSystem& system);
    // The cluster at index is released (its members forget its name) and removed, order kept.
    void DeleteCluster(int index, SystemDirectory& systems);
    // The report of the cluster at index.
    std::string ReportText(int index, SystemDirectory& systems);

    // A file load: one new empty cluster per name, in order (names refused by AddCluster are
    // skipped); the previous clusters are dropped without touching their systems, which the
    // load frees.
    void Replace(const StringList& names);
    // A file load's clusters, made aside in staged (Replace, the link distance, then each new
    // system's AddSystemToNamedClusters), take the place of these, which staged receives.
    // Allocates nothing, so the old clusters stay whole until the load cannot fail.
    void SwapClusters(ClusterList& staged) noexcept;
    // The whole list of systems was released: every cluster keeps its name and loses its
    // members and links.
    void ForgetSystems();

    double MaxLinkDistance() const { return maxLinkDistance_; }
    // Light years; false (old value kept) for a negative or non-finite distance.
    bool SetMaxLinkDistance(double distance);

private:
    // Adds the cluster without counting a change; false when the name is refused.
    bool Append(std::string_view name);

    // Held by pointer, so a cluster reference stays good while others are added or deleted.
    std::vector<std::unique_ptr<ClusterData>> clusters_;
    // The clusters by folded name: a look-up folds one name, never the whole list.
    std::unordered_map<std::u32string, ClusterData*> byName_;
    double maxLinkDistance_ = 0.0;
};

}  // namespace zb
