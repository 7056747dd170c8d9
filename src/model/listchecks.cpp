#include "listchecks.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "mathlib.h"
#include "newlocation.h"
#include "star_names.h"
#include "starsystem.h"
#include "zb_errors.h"

namespace zb {

namespace {

constexpr std::string_view kDuplicateMarker = " ~~~ HAS A CATALOG ID MATCH IN : \r\n";
constexpr std::string_view kTwinMarker = " ~~~ Is POSITION and PROPER MOTION MATCHED with: \r\n";

// Appends the positions of sorted that lie above i.
void AppendLater(const std::vector<int>& sorted, int i, std::vector<int>& out) {
    out.insert(out.end(), std::upper_bound(sorted.begin(), sorted.end(), i), sorted.end());
}

void AppendAllLater(int count, int i, std::vector<int>& out) {
    for (int j = i + 1; j < count; ++j) out.push_back(j);
}

// The report of system i over its candidates, each confirmed by the pair test in ascending order.
template <typename Matches, typename Describe>
int Report(const std::vector<const StarSystem*>& systems, int i, std::vector<int>& candidates, Matches matches,
           Describe describe, std::string_view marker, std::string& text) {
    text.clear();
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    const StarSystem& first = *systems[static_cast<std::size_t>(i)];
    int count = 0;
    for (const int j : candidates) {
        const StarSystem* other = systems[static_cast<std::size_t>(j)];
        if (!matches(first, other)) continue;
        if (count == 0) text = describe(first);
        text += marker;
        text += describe(*other);
        ++count;
    }
    return count;
}

// Every name set of a system: its own, then each component's.
template <typename Visit>
void ForEachNameSet(const StarSystem& system, Visit visit) {
    for (int n = 0; n <= system.StarCount(); ++n) {
        if (const StarNames* names = system.NamesAt(n)) visit(*names);
    }
}

// Two identifiers can only be the same when their catalogues and identifier parts are equal
// (StarNames::SharesIDWith); the component decides the rest and is left to the pair test.
// False when the set's identifiers cannot all be recovered from their texts; then the system
// must be compared with every other.
bool AddKeys(const StarNames& names, std::vector<std::string>& keys) {
    std::unordered_set<std::string> catalogs;
    for (int k = 0; k < names.IDCount(); ++k) {
        CatalogID id;
        std::string catalog;
        if (!CatalogID::Parse(names.IDText(k), id, catalog)) return false;
        const CatalogID* held = names.FindID(catalog);
        if (held == nullptr || !(*held == id)) return false;
        catalogs.insert(catalog);
        keys.push_back(catalog + '\n' + std::string(id.IDPart()));
    }
    // One catalogue per identifier: every held identifier was reached.
    return static_cast<int>(catalogs.size()) == names.IDCount();
}

// Grid cells are packed as three 21-bit fields; a cell is never smaller than kMinCell, so
// coordinates of the unit sphere stay within +-2^20 cells.
constexpr int kCellBits = 21;
constexpr long long kCellOffset = 1LL << (kCellBits - 1);
constexpr long long kCellMask = (1LL << kCellBits) - 1;
// Also the slack for rounding: far above the error of a direction or of a separation.
constexpr double kMinCell = 1.0e-6;

long long PackCell(long long x, long long y, long long z) {
    return ((x + kCellOffset) << (2 * kCellBits)) | ((y + kCellOffset) << kCellBits) | (z + kCellOffset);
}

long long UnpackCell(long long cell, int shift) { return ((cell >> shift) & kCellMask) - kCellOffset; }

}  // namespace

// ---- Catalogue identifier duplicates -----------------------------------------------------

CatalogIDDuplicateIndex::CatalogIDDuplicateIndex(std::span<const StarSystem* const> systems)
    : systems_(systems.begin(), systems.end()) {
    std::unordered_map<std::string, int> keyNumbers;
    keyStart_.reserve(systems_.size() + 1);
    std::vector<std::string> keys;
    for (std::size_t p = 0; p < systems_.size(); ++p) {
        ZB_ASSERT(systems_[p] != nullptr);
        const int position = static_cast<int>(p);
        keyStart_.push_back(static_cast<int>(keys_.size()));
        keys.clear();
        bool keyed = true;
        ForEachNameSet(*systems_[p], [&](const StarNames& names) { keyed = AddKeys(names, keys) && keyed; });
        if (!keyed) unkeyed_.push_back(position);
        for (std::string& key : keys) {
            const auto [it, added] = keyNumbers.try_emplace(std::move(key), static_cast<int>(holders_.size()));
            if (added) holders_.emplace_back();
            std::vector<int>& holders = holders_[static_cast<std::size_t>(it->second)];
            // The same identifier in two name sets of one system is one key of it.
            if (!holders.empty() && holders.back() == position) continue;
            holders.push_back(position);
            keys_.push_back(it->second);
        }
    }
    keyStart_.push_back(static_cast<int>(keys_.size()));
}

int CatalogIDDuplicateIndex::MatchesText(int i, std::string& text) const {
    ZB_ASSERT(i >= 0 && i < Count());
    std::vector<int> candidates;
    if (std::binary_search(unkeyed_.begin(), unkeyed_.end(), i)) {
        AppendAllLater(Count(), i, candidates);
    } else {
        for (int k = keyStart_[static_cast<std::size_t>(i)]; k < keyStart_[static_cast<std::size_t>(i) + 1]; ++k)
            AppendLater(holders_[static_cast<std::size_t>(keys_[static_cast<std::size_t>(k)])], i, candidates);
        AppendLater(unkeyed_, i, candidates);
    }
    return Report(
        systems_, i, candidates, [](const StarSystem& a, const StarSystem* b) { return a.SharesCatalogID(b); },
        [](const StarSystem& s) { return s.DuplicateIDText(); }, kDuplicateMarker, text);
}

// ---- Position and proper-motion twins ------------------------------------------------------

ProperMotionTwinIndex::ProperMotionTwinIndex(std::span<const StarSystem* const> systems, double maxSeparation,
                                             double maxAngleDifference, double percentTolerance,
                                             double absoluteTolerance)
    : systems_(systems.begin(), systems.end()),
      maxSeparation_(maxSeparation),
      maxAngleDifference_(maxAngleDifference),
      percentTolerance_(percentTolerance),
      absoluteTolerance_(absoluteTolerance) {
    // The pair test refuses such a tolerance too, at the first pair it compares.
    ZB_ASSERT(maxAngleDifference < 180.0);

    // Two directions less than r apart lie less than the chord 2 sin(r/2) apart in space, so
    // with cubes of at least that side a twin is always in one of the 27 cubes around a system.
    // No separation matches when the tolerance is not positive; the whole sky is 180 degrees.
    const double radius = maxSeparation > 0.0 ? std::min(maxSeparation / 3600.0, 180.0) : 0.0;
    cellSize_ = 2.0 * std::sin(radius * kPiOver180 / 2.0) + kMinCell;

    cellOf_.assign(systems_.size(), -1);
    for (std::size_t p = 0; p < systems_.size(); ++p) {
        ZB_ASSERT(systems_[p] != nullptr);
        const Location* at = systems_[p]->GetLocation();
        if (at == nullptr) continue;
        RaDec direction;
        try {
            direction = at->J2000EquinoxPosition();
        } catch (const std::exception&) {
            // The pair test meets the same failure; leaving the pair to it keeps the outcome.
            unplaced_.push_back(static_cast<int>(p));
            continue;
        }
        const double c = CosDeg(direction.dec);
        const double x = c * CosDeg(direction.ra), y = c * SinDeg(direction.ra), z = SinDeg(direction.dec);
        const auto index = [this](double v) { return static_cast<long long>(std::floor(v / cellSize_)); };
        const long long cell = PackCell(index(x), index(y), index(z));
        cellOf_[p] = cell;
        placed_.push_back(Placed{cell, static_cast<int>(p)});
    }
    std::sort(placed_.begin(), placed_.end());
}

int ProperMotionTwinIndex::MatchesText(int i, std::string& text) const {
    ZB_ASSERT(i >= 0 && i < Count());
    std::vector<int> candidates;
    const std::size_t at = static_cast<std::size_t>(i);
    if (std::binary_search(unplaced_.begin(), unplaced_.end(), i)) {
        for (const Placed& p : placed_) {
            if (p.position > i) candidates.push_back(p.position);
        }
        AppendLater(unplaced_, i, candidates);
    } else if (cellOf_[at] >= 0) {
        const long long cell = cellOf_[at];
        const long long x = UnpackCell(cell, 2 * kCellBits), y = UnpackCell(cell, kCellBits), z = UnpackCell(cell, 0);
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                for (long long dz = -1; dz <= 1; ++dz) {
                    const long long near = PackCell(x + dx, y + dy, z + dz);
                    // Within the cell the entries run by position: start past i.
                    auto it = std::upper_bound(placed_.begin(), placed_.end(), Placed{near, i});
                    for (; it != placed_.end() && it->cell == near; ++it) candidates.push_back(it->position);
                }
            }
        }
        AppendLater(unplaced_, i, candidates);
    }
    return Report(
        systems_, i, candidates,
        [this](const StarSystem& a, const StarSystem* b) {
            return a.CommonProperMotion(b, maxSeparation_, maxAngleDifference_, percentTolerance_, absoluteTolerance_);
        },
        [](const StarSystem& s) { return s.ProperMotionMatchText(); }, kTwinMarker, text);
}

}  // namespace zb
