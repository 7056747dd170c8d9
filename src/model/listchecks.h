#pragma once
// The two whole-list checks: systems that share a catalogue identifier, and systems whose
// positions and proper motions agree (common-proper-motion pairs). For system i each check
// reports every later system j > i of the list that matches, so each pair is reported once,
// from its earlier system.
//
// Comparing every system with every later one is quadratic: minutes on a list of 20,000
// systems. Each index is built once over the list and only proposes candidates; every
// candidate is then confirmed by the system's own pair test (StarSystem::SharesCatalogID,
// StarSystem::CommonProperMotion), so counts and texts are those of the pairwise loop, in the
// same order.
//
// An index keeps pointers to the systems it was built over: build it again after any change
// to the list (and never keep one past a change).
#include <span>
#include <string>
#include <vector>

namespace zb {

class StarSystem;

class CatalogIDDuplicateIndex {
public:
    // systems: the whole list in array order; none may be null.
    explicit CatalogIDDuplicateIndex(std::span<const StarSystem* const> systems);

    int Count() const { return static_cast<int>(systems_.size()); }
    // The number of later systems that share a catalogue identifier with system i
    // (0 <= i < Count(), a programming error otherwise) and the report text: system i's
    // StarSystem::DuplicateIDText, then for each match " ~~~ HAS A CATALOG ID MATCH IN : ",
    // CR LF and that system's DuplicateIDText. Empty with no match.
    int MatchesText(int i, std::string& text) const;

private:
    std::vector<const StarSystem*> systems_;
    // Identifier key -> positions of the systems holding it anywhere (own or components'
    // name sets), ascending and without repeats.
    std::vector<std::vector<int>> holders_;
    // Position -> its keys, as ranges into keys_.
    std::vector<int> keyStart_;
    std::vector<int> keys_;
    // Positions whose identifiers could not be keyed safely; each is a candidate of every
    // other system. Ascending; empty in practice.
    std::vector<int> unkeyed_;
};

class ProperMotionTwinIndex {
public:
    // systems: the whole list in array order; none may be null. The tolerances are those of
    // StarSystem::CommonProperMotion: separation in arcseconds, position angle of the motion in
    // degrees (below 180, a programming error otherwise), motion size in percent, or in mas/yr.
    ProperMotionTwinIndex(std::span<const StarSystem* const> systems, double maxSeparation,
                          double maxAngleDifference, double percentTolerance, double absoluteTolerance);

    int Count() const { return static_cast<int>(systems_.size()); }
    // The number of later systems matched with system i (0 <= i < Count(), a programming error
    // otherwise) and the report text: system i's StarSystem::ProperMotionMatchText, then for
    // each match " ~~~ Is POSITION and PROPER MOTION MATCHED with: ", CR LF and that system's
    // ProperMotionMatchText. Empty with no match.
    int MatchesText(int i, std::string& text) const;

private:
    struct Placed {
        long long cell;
        int position;
        bool operator<(const Placed& other) const {
            return cell != other.cell ? cell < other.cell : position < other.position;
        }
    };

    std::vector<const StarSystem*> systems_;
    double maxSeparation_;
    double maxAngleDifference_;
    double percentTolerance_;
    double absoluteTolerance_;
    // Cube side of the grid over the unit sphere of J2000-equinox directions.
    double cellSize_ = 1.0;
    // Located systems by cell, then by position.
    std::vector<Placed> placed_;
    // Position -> its packed cell, or -1 for a system without a location or direction.
    std::vector<long long> cellOf_;
    // Located systems whose direction could not be computed; candidates of every system.
    std::vector<int> unplaced_;
};

}  // namespace zb
