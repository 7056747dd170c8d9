/*
 * Holds Gaia DR2 sources in fixed-size chunks and indexes each one twice: by Tycho-2, 2MASS and
 * Hipparcos identifier in open-addressed hash tables, and by sky position in a grid of declination
 * strips cut into RA buckets. In the hash tables, each cell chains every source that shares a key.
 * In the grid, each bucket is a backward chain through skyPrevious_. A source enters through
 * NewSource, then IndexNewSource, or DropNewSource when its row is refused, so its record,
 * key-table entries and sky-chain entry always share one index. Searches return pointers into the
 * chunks and write each found source's separation on its record. Loading and storing run in steps:
 * a Start call opens the file and sets state_, repeated Next calls move one batch each, and
 * CloseIO or Fail set state_ back to idle.
 */
#include "gaiadr2collection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "df_strings.h"
#include "linereader.h"
#include "mathlib.h"
#include "newlocation.h"
#include "star_names.h"
#include "zb_errors.h"

namespace zb {

namespace {

constexpr int kFirstStripRow = 4;   // rows 0 .. 3 are the south cap
constexpr int kLastStripRow = 715;  // rows 716 .. 720 are the north cap
// 714 strips: one for each of the 712 rows 4..715, plus a cap strip at each pole.
constexpr int kStripCount = kLastStripRow - kFirstStripRow + 3;  // with both caps
constexpr int kSouthCap = 0;
constexpr int kNorthCap = kStripCount - 1;
// A stored or archive line longer than this is refused as a whole, never held in memory.
constexpr std::size_t kMaxLineLength = kMaxCatalogueLineLength;
// Neighbouring strips and buckets are searched a hair early: an extra bucket costs nothing,
// a source sitting on an edge that rounding put on the other side would be lost.
constexpr double kEdgeMargin = 1e-6;  // arcminutes
// Keys that are empty or longer than this are neither filed nor looked up (see UsableKey).
constexpr int kMaxKeyLength = 255;
// No stored line is shorter (42 separators and the thirteen numbers that cannot be empty).
constexpr std::uintmax_t kShortestStoredLine = 55;
// Rows read before the identifier tables are sized for the whole file.
constexpr std::int64_t kRowsBeforeSizing = 1000;
// Archive rows are rarely shorter (most columns empty): an estimate that reserves too much
// costs only address space, one that reserves too little lets the tables grow.
constexpr std::int64_t kShortArchiveRow = 256;

// Band of a whole number of degrees of |dec|, for example 70 gives band 2; the bands narrow
// towards the pole.
constexpr int BandOfWholeDegrees(int t) {
    if (t < 60) return 1;
    if (t < 75) return 2;
    if (t < 82) return 3;
    if (t < 86) return 4;
    if (t < 88) return 5;
    if (t == 88) return 6;
    return 7;
}

// Counts rows from the equator so both hemispheres match: row 360 (dec 0..0.25) and row 359 (dec
// -0.25..0) both give c = 0, while row 4 gives c = 355, 88 whole degrees, band 6.
constexpr int BandOfRowUnchecked(int row) {
    int c = row >= 360 ? row - 360 : 360 - row;
    if (row < 360) --c;
    return BandOfWholeDegrees(c / 4);
}

// Each band halves the bucket count: 1440, 720, 360, 180, 90 and 45 for bands 1..6, so band 1
// buckets are 0.25 degree of RA wide; any other band is a single bucket.
constexpr int BucketCountOfBand(int band) { return band >= 1 && band <= 6 ? 1440 >> (band - 1) : 1; }

// Buckets per strip, and a prefix sum of them giving where each strip's buckets start in the flat
// bucketTails_ array; offset[kStripCount] is the total.
struct StripLayout {
    std::array<int, kStripCount> buckets{};
    std::array<std::size_t, kStripCount + 1> offset{};
};

// Strip s holds row s + 3, so strip 1 is row 4 and the rows beside the caps fall in band 6 with 45
// buckets; the two caps get one bucket each.
constexpr StripLayout MakeLayout() {
    StripLayout layout;
    for (int strip = 0; strip < kStripCount; ++strip) {
        const bool cap = strip == kSouthCap || strip == kNorthCap;
        layout.buckets[strip] = cap ? 1 : BucketCountOfBand(BandOfRowUnchecked(strip - 1 + kFirstStripRow));
        layout.offset[strip + 1] = layout.offset[strip] + static_cast<std::size_t>(layout.buckets[strip]);
    }
    return layout;
}

constexpr StripLayout kLayout = MakeLayout();

// Floors, so a negative dec rounds down: dec -0.1 gives floor(359.6) = 359; dec 90 gives 720, and
// the clamp catches anything outside -90..90.
int RowOf(double dec) {
    const int row = static_cast<int>(std::floor((dec + 90.0) * 4.0));
    return std::clamp(row, 0, 720);
}

// A line that does not read, for a message: "Line <n>: " and its text, cut after a screenful.
std::string LineForMessage(std::size_t number, std::string_view line, bool present, bool tooLong) {
    constexpr std::size_t kShown = 120;
    std::string text = "Line " + std::to_string(number) + ": ";
    if (!present) return text + "(the file ends here)";
    // The limit is shown in KiB, kMaxLineLength shifted right by ten bits.
    if (tooLong) return text + "(longer than " + std::to_string(kMaxLineLength >> 10) + " KiB)";
    text += line.substr(0, kShown);
    if (line.size() > kShown) text += "...";
    return text;
}

}  // namespace

// ---- Sky cells ----

GaiaSkyPlace GaiaSkyCell(double ra, double dec) {
    // Example: ra 100, dec 10 gives band 1, row 400, cell 400 * 4 / 1 = 400; bands 6 and 7 both
    // use 8-degree cells, 45 around the sky.
    GaiaSkyPlace place;
    place.band = BandOfWholeDegrees(static_cast<int>(std::fabs(dec)));
    place.row = static_cast<int>((dec + 90.0) * 4.0);
    place.cell = place.band <= 5 ? static_cast<int>(ra * 4.0 / static_cast<double>(1 << (place.band - 1)))
                                 : static_cast<int>(ra / 8.0);
    return place;
}

int GaiaBandOfRow(int row) {
    // Rows 0 and 720 fail the assert.
    ZB_ASSERT(row >= 1 && row <= 719);
    return BandOfRowUnchecked(row);
}

int GaiaBucketCount(int band) { return BucketCountOfBand(band); }

// ---- Lists ----

void MergeStarLists(GaiaStarList& target, const GaiaStarList& source, bool skipMatched, bool skipRejected) {
    // Appends in source order, skipping nulls, filtered sources and any pointer already in target;
    // each check scans the whole target, so merging grows with both list sizes.
    for (GaiaDR2Star* star : source) {
        if (star == nullptr) continue;
        if (skipRejected && star->PermaReject()) continue;
        if (skipMatched && star->Matched()) continue;
        if (std::find(target.begin(), target.end(), star) != target.end()) continue;
        target.push_back(star);
    }
}

// Selection sort, ascending by the separation the last search wrote on each record; the swap can
// reorder sources with equal separations.
void SortStarsBySeparation(GaiaStarList& list) {
    if (list.size() < 2) return;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (list[j]->Separation() < list[best]->Separation()) best = j;
        }
        if (best != i) std::swap(list[i], list[best]);
    }
}

// Resets each listed source's separation, the value SearchBucket writes, then empties the list;
// the records themselves stay in the collection.
void ClearCandidateList(GaiaStarList& list) {
    for (GaiaDR2Star* star : list) {
        if (star != nullptr) star->SetSeparation(0.0f);
    }
    list.clear();
}

// ---- The collection ----

namespace {
// One 32-bit chain tail per bucket of the whole layout.
constexpr std::size_t kTailsBytes = kLayout.offset[kStripCount] * sizeof(std::uint32_t);
}  // namespace

// bucketTails_ holds, for each bucket, the newest source's index plus one, with 0 meaning an empty
// bucket; it is released through TailsDeleter with its byte count.
GaiaDR2Collection::GaiaDR2Collection()
    : bucketTails_(static_cast<std::uint32_t*>(AllocateLargeBlock(kTailsBytes)), TailsDeleter{kTailsBytes}) {}

// Destruction drops any uncommitted output and the open input.
GaiaDR2Collection::~GaiaDR2Collection() { CloseIO(); }

GaiaDR2Star& GaiaDR2Collection::At(int index) {
    ZB_ASSERT(index >= 0 && static_cast<std::uint32_t>(index) < count_);
    return Source(static_cast<std::uint32_t>(index));
}

const GaiaDR2Star& GaiaDR2Collection::At(int index) const {
    ZB_ASSERT(index >= 0 && static_cast<std::uint32_t>(index) < count_);
    return Source(static_cast<std::uint32_t>(index));
}

// Maps a record's address back to its index by finding the chunk whose block holds it: a record 3
// slots into chunk 2 gives 2 * kChunkSize + 3, and a pointer outside every chunk gives -1.
int GaiaDR2Collection::IndexOf(const GaiaDR2Star* source) const {
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        const SourceChunk& chunk = chunks_[c];
        if (chunk.empty()) continue;
        // Within the chunk's block: compared as addresses, since the pointer may be anywhere.
        const auto first = reinterpret_cast<std::uintptr_t>(chunk.data());
        const auto at = reinterpret_cast<std::uintptr_t>(source);
        if (at < first || at >= first + chunk.size() * sizeof(GaiaDR2Star)) continue;
        return static_cast<int>(c * kChunkSize + (at - first) / sizeof(GaiaDR2Star));
    }
    return -1;
}

// Row 3 maps to the south cap, row 4 to strip 1, row 715 to strip 712 and row 716 to the north
// cap.
int GaiaDR2Collection::StripOfRow(int row) {
    if (row < kFirstStripRow) return kSouthCap;
    if (row > kLastStripRow) return kNorthCap;
    return row - kFirstStripRow + 1;
}

// Filing and searching both go through here, so a source is always found in the bucket a
// search at its own position looks in (RA just below 360 rounds up to the bucket count).
int GaiaDR2Collection::BucketIn(int strip, double ra) {
    // Example: a strip of 1440 buckets at RA 10.1 gives floor(40.4) = 40, and RA 360 gives 1440,
    // clamped to 1439.
    const int buckets = kLayout.buckets[strip];
    if (buckets == 1) return 0;
    const int cell = static_cast<int>(std::floor(ra * buckets / 360.0));
    return std::clamp(cell, 0, buckets - 1);
}

// The record must already be loaded; it is moved into a fresh slot and indexed at once.
void GaiaDR2Collection::AddStar(GaiaDR2Star&& source) {
    ZB_ASSERT(source.IsLoaded());
    NewSource() = std::move(source);
    IndexNewSource();
}

// Each chunk reserves kChunkSize records and never holds more, so emplace_back never moves a
// record and pointers handed out by searches stay valid.
GaiaDR2Star& GaiaDR2Collection::NewSource() {
    ZB_ASSERT(count_ < kNone - 1);
    const std::size_t chunk = count_ / kChunkSize;
    if (chunk == chunks_.size()) {
        chunks_.emplace_back();
        chunks_.back().reserve(kChunkSize);
    }
    SourceChunk& rows = chunks_[chunk];
    // The slot after the last indexed source is either absent, and appended here, or holds a
    // leftover record.
    if (rows.size() == count_ % kChunkSize) return rows.emplace_back();
    // A record left by a row that failed is used again, cleared.
    rows.back() = GaiaDR2Star();
    return rows.back();
}

// Undoes NewSource for a refused row; count_ was never raised, so the refused record leaves no
// trace in the indexes.
void GaiaDR2Collection::DropNewSource() {
    SourceChunk& rows = chunks_[count_ / kChunkSize];
    if (rows.size() > count_ % kChunkSize) rows.pop_back();
}

// Counts a row refused only for missing parallax or proper motion and tells the caller to skip it;
// any other refusal returns false and ends the load.
bool GaiaDR2Collection::CountedAsMissing(GaiaDR2Star::MissingAstrometry missing) {
    switch (missing) {
        case GaiaDR2Star::MissingAstrometry::None:
            return false;
        case GaiaDR2Star::MissingAstrometry::Parallax:
            ++withoutParallax_;
            return true;
        case GaiaDR2Star::MissingAstrometry::ProperMotion:
            ++withoutMotion_;
            return true;
    }
    return false;
}

// Each source pushes one next entry into each key table and one skyPrevious_ entry, in index
// order, so those vectors are indexed by source index.
void GaiaDR2Collection::IndexNewSource() {
    const std::uint32_t index = count_;
    const GaiaDR2Star& source = Source(index);
    ZB_ASSERT(source.IsLoaded());
    ++count_;

    const GaiaDR2IDs& ids = *source.IDs();
    AddKey(tycho2_, KeyKind::tycho2, index, ids.Tycho2(), 0);
    AddKey(hipparcos_, KeyKind::hipparcos, index, {}, ids.hipparcos);
    AddKey(twoMass_, KeyKind::twoMass, index, ids.TwoMass(), 0);

    const GaiaDR2Astrometry& astrometry = *source.Astrometry();
    const int strip = StripOfRow(RowOf(astrometry.dec));
    // The bucket's tail is the newest index plus one and its old value becomes this source's link:
    // sources 5 then 9 in one bucket leave the tail at 10, skyPrevious_[9] = 6 and skyPrevious_[5]
    // = 0.
    std::uint32_t& slot = bucketTails_[kLayout.offset[strip] + static_cast<std::size_t>(BucketIn(strip, astrometry.ra))];
    // Only the new source's own entry is written: no jump to the bucket's last source.
    skyPrevious_.push_back(slot);
    slot = index + 1;
}

void GaiaDR2Collection::Reserve(std::size_t sources) {
    // Capped at the same limit NewSource asserts; chunk records themselves are reserved one chunk
    // at a time.
    const std::size_t total = std::min<std::size_t>(count_ + sources, kNone - 1);
    chunks_.reserve(total / kChunkSize + 1);
    for (KeyTable* table : {&tycho2_, &twoMass_, &hipparcos_}) table->next.reserve(total);
    skyPrevious_.reserve(total);
}

// ---- Identifier index ----

void GaiaDR2Collection::SizeKeyTables(std::size_t sources) {
    // Scales each table's key count by expected over current sources: 300 Tycho-2 keys in 1000
    // sources, with 1,000,000 expected, give 300 * 1000 * 1.1 + 16 = 330016 keys, so 660032 cells
    // are asked and GrowKeys makes 1048576.
    if (count_ == 0 || sources <= count_) return;
    const double scale = static_cast<double>(sources) / static_cast<double>(count_);
    for (KeyTable* table : {&tycho2_, &twoMass_, &hipparcos_}) {
        // A tenth more keys than the share so far promises, at most half the cells used.
        const double keys = static_cast<double>(table->used) * scale * 1.1 + 16.0;
        GrowKeys(*table, static_cast<std::size_t>(keys * 2.0));
    }
}

// Writes only one of text or number, by kind, and returns whether that key passes the same test as
// UsableKey.
bool GaiaDR2Collection::KeyOf(KeyKind kind, std::uint32_t index, std::string_view& text, std::int32_t& number) const {
    const GaiaDR2IDs& ids = *Source(index).IDs();
    switch (kind) {
        case KeyKind::tycho2: text = ids.Tycho2(); break;
        case KeyKind::twoMass: text = ids.TwoMass(); break;
        case KeyKind::hipparcos: number = ids.hipparcos; return number >= 1;
    }
    return !text.empty() && text.size() <= kMaxKeyLength;
}

bool GaiaDR2Collection::UsableKey(KeyKind kind, std::string_view text, std::int32_t number) {
    if (kind == KeyKind::hipparcos) return number >= 1;
    return !text.empty() && text.size() <= kMaxKeyLength;
}

// Eight bytes at a time: identifiers are short, and the table keeps the hash, so it is
// computed once per key.
std::uint32_t GaiaDR2Collection::HashKey(KeyKind kind, std::string_view text, std::int32_t number) {
    constexpr std::uint64_t kMul1 = 0xBF58476D1CE4E5B9ull;
    constexpr std::uint64_t kMul2 = 0x94D049BB133111EBull;
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    if (kind == KeyKind::hipparcos) {
        h ^= static_cast<std::uint32_t>(number);
    } else {
        // The length is mixed in first and the last short word is zero-padded, so keys differing
        // only by trailing zero bytes still hash apart; memcpy reads words whatever their
        // alignment, in the machine's byte order.
        h ^= text.size();
        const char* p = text.data();
        std::size_t left = text.size();
        for (; left >= 8; left -= 8, p += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * kMul1;
            h ^= h >> 31;
        }
        if (left > 0) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, left);
            h = (h ^ word) * kMul1;
            h ^= h >> 31;
        }
    }
    h *= kMul2;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

void GaiaDR2Collection::AddKey(KeyTable& table, KeyKind kind, std::uint32_t index, std::string_view text,
                               std::int32_t number) {
    // next[index] starts as index itself, a one-source ring, whether or not the source has a key;
    // sources sharing a key form a ring whose cell holds the newest (the tail), with next[tail]
    // the oldest.
    table.next.push_back(index);
    if (!UsableKey(kind, text, number)) return;
    // Keeps at most half the cells in use; a table with no cells asks for 0, which GrowKeys turns
    // into 1024.
    if ((table.used + 1) * 2 > table.cells.size()) GrowKeys(table, table.cells.size() * 2);
    const std::uint32_t hash = HashKey(kind, text, number);
    const std::size_t mask = table.cells.size() - 1;
    std::size_t pos = hash & mask;
    for (;;) {
        KeyCell& cell = table.cells[pos];
        if (cell.last == kNone) {
            cell = KeyCell{index, hash};
            ++table.used;
            return;
        }
        // Another source is read only when the hashes agree: nearly always its key is the same.
        if (cell.hash == hash) {
            std::string_view otherText;
            std::int32_t otherNumber = 0;
            KeyOf(kind, cell.last, otherText, otherNumber);
            if (kind == KeyKind::hipparcos ? otherNumber == number : otherText == text) {
                // Splices index in after the old tail: ring 3 -> 7 -> 3 with tail 7, plus source
                // 12, becomes 3 -> 7 -> 12 -> 3 with tail 12, so load order is kept.
                table.next[index] = table.next[cell.last];
                table.next[cell.last] = index;
                cell.last = index;
                return;
            }
        }
        // Linear probing; the mask wraps because the cell count is a power of two.
        pos = (pos + 1) & mask;
    }
}

// Sizes are powers of two from 1024 up, so hash & mask is always a valid start; a size not above
// the current one changes nothing, so tables never shrink, and cells move by their stored hash
// without reading any key again.
void GaiaDR2Collection::GrowKeys(KeyTable& table, std::size_t cells) {
    std::size_t size = 1024;
    while (size < cells) size *= 2;
    if (size <= table.cells.size()) return;
    std::vector<KeyCell> old(size, KeyCell{});
    // After the swap, table.cells is the new empty array and old holds the cells to move.
    old.swap(table.cells);
    const std::size_t mask = table.cells.size() - 1;
    for (const KeyCell& cell : old) {
        if (cell.last == kNone) continue;
        std::size_t pos = cell.hash & mask;
        while (table.cells[pos].last != kNone) pos = (pos + 1) & mask;
        table.cells[pos] = cell;
    }
}

// Probes exactly as AddKey does until an empty cell; on a match it walks the ring from next[tail],
// the oldest source, to the tail, so results come in load order.
GaiaStarList GaiaDR2Collection::FindKey(const KeyTable& table, KeyKind kind, std::string_view text,
                                        std::int32_t number) const {
    GaiaStarList found;
    // A table that never received a key has no cells and finds nothing.
    if (table.cells.empty() || !UsableKey(kind, text, number)) return found;
    const std::uint32_t hash = HashKey(kind, text, number);
    const std::size_t mask = table.cells.size() - 1;
    std::size_t pos = hash & mask;
    for (;;) {
        const KeyCell& cell = table.cells[pos];
        if (cell.last == kNone) return found;
        std::string_view otherText;
        std::int32_t otherNumber = 0;
        if (cell.hash == hash && KeyOf(kind, cell.last, otherText, otherNumber) &&
            (kind == KeyKind::hipparcos ? otherNumber == number : otherText == text)) {
            const std::uint32_t tail = cell.last;
            std::uint32_t i = table.next[tail];
            for (;;) {
                found.push_back(const_cast<GaiaDR2Star*>(&Source(i)));
                if (i == tail) break;
                i = table.next[i];
            }
            return found;
        }
        pos = (pos + 1) & mask;
    }
}

GaiaStarList GaiaDR2Collection::FindTycho2(std::string_view key) const {
    return FindKey(tycho2_, KeyKind::tycho2, key, 0);
}

GaiaStarList GaiaDR2Collection::FindTwoMass(std::string_view key) const {
    return FindKey(twoMass_, KeyKind::twoMass, key, 0);
}

GaiaStarList GaiaDR2Collection::FindHipparcos(std::int32_t number) const {
    if (number < 1) return {};
    return FindKey(hipparcos_, KeyKind::hipparcos, {}, number);
}

// ---- Searches ----

GaiaStarList GaiaDR2Collection::FindByIDs(const StarNames& names, const DR2SearchOptions& options) {
    // Results are Tycho-2 matches, then 2MASS, then Hipparcos, each pointer once; a Hipparcos part
    // that does not parse as a 32-bit integer is ignored.
    GaiaStarList result;
    std::string part;
    if (names.GetIDPart("Tyc", part)) {
        MergeStarLists(result, FindTycho2(part), options.skipMatched, options.skipRejected);
    }
    if (names.GetIDPart("2MASS", part)) {
        MergeStarLists(result, FindTwoMass(part), options.skipMatched, options.skipRejected);
    }
    if (names.GetIDPart("Hip", part)) {
        std::int32_t number = 0;
        if (ParseInt32(part, number)) {
            MergeStarLists(result, FindHipparcos(number), options.skipMatched, options.skipRejected);
        }
    }
    return result;
}

GaiaStarList GaiaDR2Collection::FindMatches(bool addPositional, const StarNames* starNames,
                                            const StarNames* systemNames, const Location* location,
                                            const DR2SearchOptions& options, int& code) {
    // The first rule that yields sources wins: the star's own identifiers, then system
    // identifiers, returned alone unless addPositional, then position; with addPositional,
    // system-ID finds followed by new position finds still report kGaiaMatchSystemIDs, and an
    // empty result leaves kGaiaMatchNone.
    code = kGaiaMatchNone;
    if (starNames != nullptr) {
        GaiaStarList own = FindByIDs(*starNames, options);
        if (!own.empty()) {
            code = kGaiaMatchStarIDs;
            return own;
        }
    }
    GaiaStarList kept;
    if (systemNames != nullptr) {
        kept = FindByIDs(*systemNames, options);
        if (!kept.empty() && !addPositional) {
            code = kGaiaMatchSystemIDs;
            return kept;
        }
    }
    if (location != nullptr) {
        GaiaStarList near = FindByPosition(location, options);
        if (!kept.empty()) {
            MergeStarLists(kept, near, options.skipMatched, options.skipRejected);
            code = kGaiaMatchSystemIDs;
            return kept;
        }
        if (!near.empty()) {
            code = kGaiaMatchPosition;
            return near;
        }
    }
    if (!kept.empty()) code = kGaiaMatchSystemIDs;
    return kept;
}

GaiaStarList GaiaDR2Collection::FindByPosition(const Location* location, const DR2SearchOptions& options) {
    ZB_ASSERT(location != nullptr);
    // Searches around the position the Location gives for epoch J2015.5.
    const RaDec position = location->PositionJ2015_5();
    return FindByPosition(position.ra, position.dec, options);
}

GaiaStarList GaiaDR2Collection::FindByPosition(double ra, double dec, const DR2SearchOptions& options) {
    ZB_ASSERT(options.maxSeparation > 0.0f && options.maxSeparation < 3.75f);
    ZB_ASSERT(ra >= 0.0 && ra <= 360.0 && dec >= -90.0 && dec <= 90.0);
    // At most one strip is visited on each side and one bucket on each side within a strip, so the
    // reach must stay below a strip's 15 arcminutes and a bucket's width; the assert keeps maxSep
    // below 3.75.
    const double maxSep = options.maxSeparation;
    const double reach = maxSep + kEdgeMargin;
    GaiaStarList result;
    const int row = RowOf(dec);
    if (row < kFirstStripRow) {
        SearchStrip(kSouthCap, ra, dec, options, maxSep, result);
        // The south cap ends at dec -89, row 4's lower edge: dec -89.01 with maxSep 2 is 0.6
        // arcmin from it, under the reach, so strip 1 is searched too.
        if ((-89.0 - dec) * 60.0 < reach) SearchStrip(StripOfRow(kFirstStripRow), ra, dec, options, maxSep, result);
    } else if (row > kLastStripRow) {
        SearchStrip(kNorthCap, ra, dec, options, maxSep, result);
        if ((dec - 89.0) * 60.0 < reach) SearchStrip(StripOfRow(kLastStripRow), ra, dec, options, maxSep, result);
    } else {
        SearchStrip(StripOfRow(row), ra, dec, options, maxSep, result);
        // lower and lower + 0.25 are the row's edges: dec 10.02 is row 400 with lower 10.0, and
        // 1.2 arcmin to that edge is under a 2-arcmin reach, so row 399 is searched; rows 4 and
        // 715 reach the caps through StripOfRow.
        const double lower = row / 4.0 - 90.0;
        if ((dec - lower) * 60.0 < reach) SearchStrip(StripOfRow(row - 1), ra, dec, options, maxSep, result);
        if ((lower + 0.25 - dec) * 60.0 < reach) SearchStrip(StripOfRow(row + 1), ra, dec, options, maxSep, result);
    }
    // Each strip's finds arrive in bucket and load order, so sorting is what puts the nearest
    // source first.
    SortStarsBySeparation(result);
    return result;
}

// A bucket next to the position's is searched when the position lies within reach of the
// meridian between them: cos(dec) x the RA difference bounds the distance to that meridian
// from above.
void GaiaDR2Collection::SearchStrip(int strip, double ra, double dec, const DR2SearchOptions& options, double maxSep,
                                    GaiaStarList& result) {
    const int buckets = kLayout.buckets[strip];
    const int bucket = BucketIn(strip, ra);
    SearchBucket(strip, bucket, ra, dec, options, maxSep, result);
    if (buckets == 1) return;
    const double width = 360.0 / buckets;
    const double scale = CosDeg(dec) * 60.0;
    const double reach = maxSep + kEdgeMargin;
    // RA wraps: the bucket before 0 is the last one, and the bucket after the last is 0.
    const int before = bucket == 0 ? buckets - 1 : bucket - 1;
    const int after = bucket == buckets - 1 ? 0 : bucket + 1;
    // Example: 1440 buckets at RA 10.01 is bucket 40, which starts at 10.0; 0.01 * 60 = 0.6 arcmin
    // at the equator, under a 2-arcmin reach, so bucket 39 is searched.
    if ((ra - bucket * width) * scale < reach) SearchBucket(strip, before, ra, dec, options, maxSep, result);
    // Skipped when after equals before, so a two-bucket strip would not be searched twice.
    if (((bucket + 1) * width - ra) * scale < reach && after != before) {
        SearchBucket(strip, after, ra, dec, options, maxSep, result);
    }
}

// Walks the chain from bucketTails_ through skyPrevious_, 1-based, with 0 ending it; each source
// within maxSep that the options do not filter gets its separation written on the shared record
// and is appended.
void GaiaDR2Collection::SearchBucket(int strip, int bucket, double ra, double dec, const DR2SearchOptions& options,
                                     double maxSep, GaiaStarList& result) {
    // The chain runs from the last source back; the bucket's finds are put in load order.
    const std::size_t firstFound = result.size();
    for (std::uint32_t slot = bucketTails_[kLayout.offset[strip] + static_cast<std::size_t>(bucket)]; slot != 0;
         slot = skyPrevious_[slot - 1]) {
        GaiaDR2Star& star = Source(slot - 1);
        if (!(options.skipMatched && star.Matched()) && !(options.skipRejected && star.PermaReject())) {
            const double separation = star.Astrometry()->DistanceArcmin(ra, dec);
            if (separation <= maxSep) {
                star.SetSeparation(static_cast<float>(separation));
                result.push_back(&star);
            }
        }
    }
    // Only the part this bucket appended is reversed, leaving earlier buckets' finds in place.
    std::reverse(result.begin() + static_cast<std::ptrdiff_t>(firstFound), result.end());
}

// ---- Files ----

namespace {

// The columns of an archive row, quoted ones counted as one.
std::size_t ArchiveColumns(std::string_view line) {
    // When SplitDelimited refuses the line, every comma counts as a separator.
    if (std::optional<StringList> items = SplitDelimited(line, ',', 0)) return items->size();
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

}  // namespace

std::string DR2ArchiveColumnsNote(std::size_t columns) {
    return "A Gaia archive query result has " + std::to_string(GaiaDR2Star::kArchiveColumnCount) +
           " columns; this line has " + std::to_string(columns) +
           ". A stored Gaia DR2 collection is read by Import, \"Load GaiaDR2 CSV...\".";
}

void GaiaDR2Collection::CloseIO() {
    output_.reset();  // an uncommitted file is removed, the old one stays
    input_.reset();
    state_ = IOState::idle;
}

// Each caught runtime_error ends the operation: the message is prefixed and both files are closed,
// so the next Start call is accepted.
void GaiaDR2Collection::Fail(std::string& error, const std::string& message) {
    error = "File Error: " + message;
    CloseIO();
}

// Writes the source count and the header, each ending in CRLF, and leaves the rows to StoreNext;
// total_ fixes how many sources this store writes.
bool GaiaDR2Collection::StartStore(const std::string& fileName, std::string& error) {
    error.clear();
    if (state_ != IOState::idle) {
        error = "File I/O already ongoing!";
        return false;
    }
    try {
        output_ = std::make_unique<FileReplacement>(fileName);
        output_->Write(std::to_string(count_) + "\r\n" + GaiaDR2StoredHeader() + "\r\n");
        fileName_ = fileName;
        total_ = count_;
        done_ = 0;
        state_ = IOState::storing;
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

// Writes sources done_ .. done_ + count - 1 in one Write, for example three calls of 1000 for 2500
// sources, the last writing 500; an empty collection still needs one call, which writes nothing
// and commits.
bool GaiaDR2Collection::StoreNext(int count, bool& finished, std::string& error) {
    finished = false;
    error.clear();
    if (state_ != IOState::storing) {
        error = "Not in output mode!";
        return false;
    }
    if (count < 1) {
        error = "Output amount is less than 1!";
        return false;
    }
    try {
        const std::int64_t end = std::min(total_, done_ + count);
        std::string chunk;
        for (std::int64_t i = done_; i < end; ++i) {
            chunk += Source(static_cast<std::uint32_t>(i)).ToLine();
            chunk += "\r\n";
        }
        output_->Write(chunk);
        done_ = end;
        finished = done_ == total_;
        if (finished) FinishStore();
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

void GaiaDR2Collection::FinishStore() {
    // output_ is emptied before Commit, so a throwing Commit is closed by the local pointer and
    // Fail finds nothing left; only a commit that returns clears marksUnsaved_.
    const std::unique_ptr<FileReplacement> output = std::move(output_);
    output->Commit();
    state_ = IOState::idle;
    marksUnsaved_ = false;
}

// Reads a stored collection: a count line, a header line, then one source per line; the early
// returns for a bad first line add no File Error prefix and leave state_ idle.
bool GaiaDR2Collection::StartLoad(const std::string& fileName, std::string& error) {
    error.clear();
    if (state_ != IOState::idle) {
        error = "File I/O already ongoing!";
        return false;
    }
    try {
        auto reader = std::make_unique<LineReader>(fileName, kMaxLineLength);
        std::string_view line;
        std::int32_t announced = 0;
        if (!reader->Next(line) || reader->LastLineTooLong() || !ParseInt32(Trim(line), announced)) {
            error = "First line is not a number!";
            return false;
        }
        // The header line is read and not checked.
        reader->Next(line);  // the header line
        if (announced < 0) {
            error = "First line is negative!";
            return false;
        }
        // The announced count sizes the tables, as far as the file can hold that many lines.
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(fileName, sizeError);
        expected_ = 0;
        // When the size cannot be read, keysSized_ starts true, so LoadNext never resizes the key
        // tables.
        keysSized_ = sizeError.value() != 0;
        if (!sizeError) {
            // Example: 1,000,000 announced in an 11,000,000-byte file gives min(1000000, 11000000
            // / 55 + 1) = 200001.
            expected_ = static_cast<std::size_t>(
                std::min<std::uintmax_t>(static_cast<std::uintmax_t>(announced), size / kShortestStoredLine + 1));
            Reserve(expected_);
        }
        withoutParallax_ = 0;
        withoutMotion_ = 0;
        beyondList_ = 0;
        input_ = std::move(reader);
        fileName_ = fileName;
        total_ = announced;
        done_ = 0;
        state_ = IOState::loading;
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

// Reads at most count rows and never past the announced total; done_ counts rows read, kept or
// skipped, while count_ counts sources kept.
bool GaiaDR2Collection::LoadNext(int count, bool& finished, std::string& error) {
    finished = false;
    error.clear();
    if (state_ != IOState::loading) {
        error = "Not in input mode!";
        return false;
    }
    if (count < 1) {
        error = "Input amount is less than 1!";
        return false;
    }
    try {
        for (int i = 0; i < count && done_ + i < total_; ++i) {
            std::string_view line;
            // A file that ends early reads as an empty line where the next source should be.
            const bool present = input_->Next(line);
            if (!present) line = {};
            GaiaDR2Star& star = NewSource();
            if (input_->LastLineTooLong() || !star.FromLine(line)) {
                DropNewSource();
                // Skipped and counted as the archive reader skips the row it came from.
                if (present && !input_->LastLineTooLong() && CountedAsMissing(GaiaDR2Star::StoredLineMissing(line))) {
                    continue;
                }
                // A missing line is reported as the one after the last line read.
                const std::size_t number = present ? input_->LineNumber() : input_->LineNumber() + 1;
                error = LineForMessage(number, line, present, input_->LastLineTooLong()) +
                        "\r\nCould not be parsed properly.";
                // done_ moves past the i rows read before the failing one.
                done_ += i;
                CloseIO();
                return false;
            }
            // A file stored before the archive reader skipped them may hold sources nearer than
            // any star the list can show: skipped and counted as that reader skips them.
            if (!ParallaxFitsList(star.Astrometry()->parallax)) {
                DropNewSource();
                ++beyondList_;
                continue;
            }
            IndexNewSource();
        }
        // Skipped rows count toward done_ like kept ones.
        done_ = std::min(total_, done_ + count);
        // Sized once, after the first 1000 rows: 200001 expected, 1000 read and 990 kept ask for
        // 990 + 199001 = 199991 sources.
        if (!keysSized_ && done_ >= kRowsBeforeSizing) {
            keysSized_ = true;
            const auto read = static_cast<std::size_t>(done_);
            if (expected_ > read) SizeKeyTables(static_cast<std::size_t>(count_) + expected_ - read);
        }
        finished = done_ == total_;
        if (finished) CloseIO();
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

// Opens an archive query result whose row count is unknown, so total_ is -1 and progress is
// measured in bytes; a file_size failure throws std::filesystem::filesystem_error, a
// runtime_error, and ends in Fail.
bool GaiaDR2Collection::StartSourceLoad(const DR2SourceParams& params, std::string& error) {
    error.clear();
    if (state_ != IOState::idle) {
        error = "File I/O already ongoing!";
        return false;
    }
    try {
        auto reader = std::make_unique<LineReader>(params.fileName, kMaxLineLength);
        const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(params.fileName));
        std::string_view line;
        // The first line is the column header; its length plus one for the newline starts
        // bytesRead_.
        bytesRead_ = reader->Next(line) ? static_cast<std::int64_t>(line.size()) + 1 : 0;
        fileSize_ = size;
        // Example: a 25,600,000-byte file reserves room for 100,000 sources.
        const std::int64_t expected = size / kShortArchiveRow;
        if (expected > 0) Reserve(static_cast<std::size_t>(expected));
        sourceParams_ = params;
        withoutParallax_ = 0;
        withoutMotion_ = 0;
        beyondList_ = 0;
        keysSized_ = false;
        input_ = std::move(reader);
        fileName_ = params.fileName;
        total_ = -1;
        done_ = 0;
        state_ = IOState::sourceLoading;
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

// Reads up to count rows or until the file ends; unlike LoadNext, done_ here counts sources kept,
// not rows read.
bool GaiaDR2Collection::SourceLoadNext(int count, bool& finished, std::string& error) {
    finished = false;
    error.clear();
    if (state_ != IOState::sourceLoading) {
        error = "Not in source mode!";
        return false;
    }
    if (count < 1) {
        error = "Input amount is less than 1!";
        return false;
    }
    try {
        for (int i = 0; i < count; ++i) {
            std::string_view line;
            if (!input_->Next(line)) {
                finished = true;
                break;
            }
            // One byte per line for the newline, as for the header.
            bytesRead_ += static_cast<std::int64_t>(line.size()) + 1;
            if (input_->LastLineTooLong()) {
                error = "Failed to convert line to Star/Brown Dwarf\r\n" +
                        LineForMessage(input_->LineNumber(), line, true, true);
                CloseIO();
                return false;
            }
            GaiaDR2Star& star = NewSource();
            if (!star.FromArchiveLine(line, sourceParams_.maxIDDistance)) {
                DropNewSource();
                // Sources without a parallax are common in any query not cut on parallax;
                // nothing of them can be used, so they do not end the load.
                if (CountedAsMissing(GaiaDR2Star::ArchiveLineMissing(line))) continue;
                error = "Failed to convert line to Star/Brown Dwarf\r\n" +
                        LineForMessage(input_->LineNumber(), line, true, false);
                // Too few columns: most likely a file of another kind.
                if (const std::size_t columns = ArchiveColumns(line); columns < GaiaDR2Star::kArchiveColumnCount) {
                    error += "\r\n" + DR2ArchiveColumnsNote(columns);
                }
                CloseIO();
                return false;
            }
            // The offset is applied before the list check, so a source is kept or skipped by its
            // corrected parallax.
            star.Astrometry()->parallax += sourceParams_.parallaxOffset;
            // A spurious source nearer than any star the list can show: not one to match or add.
            if (!ParallaxFitsList(star.Astrometry()->parallax)) {
                DropNewSource();
                ++beyondList_;
                continue;
            }
            IndexNewSource();
            ++done_;
        }
        // Once the first rows show how many carry each identifier, the tables take their
        // final size in one step instead of doubling through the load.
        if (!keysSized_ && done_ >= kRowsBeforeSizing && bytesRead_ > 0) {
            keysSized_ = true;
            // Example: 1000 kept after 300,000 of 30,000,000 bytes gives 100,000 rows, so the
            // tables are sized for count_ plus 99,000 more.
            const double rows = static_cast<double>(done_) * static_cast<double>(fileSize_) / static_cast<double>(bytesRead_);
            if (rows > static_cast<double>(done_)) SizeKeyTables(count_ + static_cast<std::size_t>(rows - static_cast<double>(done_)));
        }
        // The input is closed only once the file has ended; otherwise the caller calls again.
        if (finished) CloseIO();
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

// ---- Unmatched iteration ----

GaiaDR2Star* GaiaDR2Collection::NextUnmatched(int& index) {
    // Advances cursor_ before reading, so the source at the cursor is not returned again; past the
    // last source it returns null with cursor_ at count_, and a cursor already there returns null
    // unchanged.
    while (cursor_ < static_cast<int>(count_)) {
        ++cursor_;
        if (cursor_ >= static_cast<int>(count_)) break;
        GaiaDR2Star& star = Source(static_cast<std::uint32_t>(cursor_));
        if (!star.Matched()) {
            index = cursor_;
            return &star;
        }
    }
    return nullptr;
}

}  // namespace zb
