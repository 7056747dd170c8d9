#include "gaiadr2collection.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ios>
#include <stdexcept>
#include <system_error>

#include "atomicfile.h"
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
constexpr int kStripCount = kLastStripRow - kFirstStripRow + 3;  // with both caps
constexpr int kSouthCap = 0;
constexpr int kNorthCap = kStripCount - 1;
// A stored or archive line longer than this is refused as a whole, never held in memory.
constexpr std::size_t kMaxLineLength = 1 << 16;
// Neighbouring strips and buckets are searched a hair early: an extra bucket costs nothing,
// a source sitting on an edge that rounding put on the other side would be lost.
constexpr double kEdgeMargin = 1e-6;  // arcminutes
constexpr int kMaxKeyLength = 255;

constexpr int BandOfWholeDegrees(int t) {
    if (t < 60) return 1;
    if (t < 75) return 2;
    if (t < 82) return 3;
    if (t < 86) return 4;
    if (t < 88) return 5;
    if (t == 88) return 6;
    return 7;
}

constexpr int BandOfRowUnchecked(int row) {
    int c = row >= 360 ? row - 360 : 360 - row;
    if (row < 360) --c;
    return BandOfWholeDegrees(c / 4);
}

constexpr int BucketCountOfBand(int band) { return band >= 1 && band <= 6 ? 1440 >> (band - 1) : 1; }

struct StripLayout {
    std::array<int, kStripCount> buckets{};
    std::array<std::size_t, kStripCount + 1> offset{};
};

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

int RowOf(double dec) {
    const int row = static_cast<int>(std::floor((dec + 90.0) * 4.0));
    return std::clamp(row, 0, 720);
}

[[noreturn]] void ThrowIO(const std::string& what) { throw std::ios_base::failure(what); }

}  // namespace

// ---- Sky cells ----

GaiaSkyPlace GaiaSkyCell(double ra, double dec) {
    GaiaSkyPlace place;
    place.band = BandOfWholeDegrees(static_cast<int>(std::fabs(dec)));
    place.row = static_cast<int>((dec + 90.0) * 4.0);
    place.cell = place.band <= 5 ? static_cast<int>(ra * 4.0 / static_cast<double>(1 << (place.band - 1)))
                                 : static_cast<int>(ra / 8.0);
    return place;
}

int GaiaBandOfRow(int row) {
    ZB_ASSERT(row >= 1 && row <= 719);
    return BandOfRowUnchecked(row);
}

int GaiaBucketCount(int band) { return BucketCountOfBand(band); }

// ---- Lists ----

void MergeStarLists(GaiaStarList& target, const GaiaStarList& source, bool skipMatched, bool skipRejected) {
    for (GaiaDR2Star* star : source) {
        if (star == nullptr) continue;
        if (skipRejected && star->PermaReject()) continue;
        if (skipMatched && star->Matched()) continue;
        if (std::find(target.begin(), target.end(), star) != target.end()) continue;
        target.push_back(star);
    }
}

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

void ClearCandidateList(GaiaStarList& list) {
    for (GaiaDR2Star* star : list) {
        if (star != nullptr) star->SetSeparation(0.0f);
    }
    list.clear();
}

// ---- The collection ----

namespace {
constexpr std::size_t kTailsBytes = kLayout.offset[kStripCount] * sizeof(std::uint32_t);
}  // namespace

GaiaDR2Collection::GaiaDR2Collection()
    : bucketTails_(static_cast<std::uint32_t*>(AllocateLargeBlock(kTailsBytes)), TailsDeleter{kTailsBytes}) {}

GaiaDR2Collection::~GaiaDR2Collection() { CloseIO(); }

GaiaDR2Star& GaiaDR2Collection::At(int index) {
    ZB_ASSERT(index >= 0 && static_cast<std::uint32_t>(index) < count_);
    return Source(static_cast<std::uint32_t>(index));
}

const GaiaDR2Star& GaiaDR2Collection::At(int index) const {
    ZB_ASSERT(index >= 0 && static_cast<std::uint32_t>(index) < count_);
    return Source(static_cast<std::uint32_t>(index));
}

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

int GaiaDR2Collection::StripOfRow(int row) {
    if (row < kFirstStripRow) return kSouthCap;
    if (row > kLastStripRow) return kNorthCap;
    return row - kFirstStripRow + 1;
}

// Filing and searching both go through here, so a source is always found in the bucket a
// search at its own position looks in (RA just below 360 rounds up to the bucket count).
int GaiaDR2Collection::BucketIn(int strip, double ra) {
    const int buckets = kLayout.buckets[strip];
    if (buckets == 1) return 0;
    const int cell = static_cast<int>(std::floor(ra * buckets / 360.0));
    return std::clamp(cell, 0, buckets - 1);
}

void GaiaDR2Collection::AddStar(GaiaDR2Star&& source) {
    ZB_ASSERT(source.IsLoaded());
    ZB_ASSERT(source.IDs() != nullptr && source.Astrometry() != nullptr);
    ZB_ASSERT(count_ < kNone - 1);
    const std::uint32_t index = count_;
    if (chunks_.empty() || chunks_.back().size() == kChunkSize) {
        chunks_.emplace_back();
        chunks_.back().reserve(kChunkSize);
    }
    chunks_.back().push_back(std::move(source));
    ++count_;

    AddKey(tycho2_, KeyKind::tycho2, index);
    AddKey(hipparcos_, KeyKind::hipparcos, index);
    AddKey(twoMass_, KeyKind::twoMass, index);

    const GaiaDR2Astrometry& astrometry = *Source(index).Astrometry();
    const int strip = StripOfRow(RowOf(astrometry.dec));
    std::uint32_t& slot = bucketTails_[kLayout.offset[strip] + static_cast<std::size_t>(BucketIn(strip, astrometry.ra))];
    skyNext_.push_back(index);
    if (slot != 0) {
        const std::uint32_t tail = slot - 1;
        skyNext_[index] = skyNext_[tail];
        skyNext_[tail] = index;
    }
    slot = index + 1;
}

// ---- Identifier index ----

bool GaiaDR2Collection::KeyOf(KeyKind kind, std::uint32_t index, std::string_view& text, std::int32_t& number) const {
    const GaiaDR2IDs& ids = *Source(index).IDs();
    switch (kind) {
        case KeyKind::tycho2: text = ids.tycho2; break;
        case KeyKind::twoMass: text = ids.twoMass; break;
        case KeyKind::hipparcos: number = ids.hipparcos; return number >= 1;
    }
    return !text.empty() && text.size() <= kMaxKeyLength;
}

std::size_t GaiaDR2Collection::HashText(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::size_t GaiaDR2Collection::HashNumber(std::int32_t number) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) *
                                     0x9E3779B97F4A7C15ull) >> 29);
}

void GaiaDR2Collection::AddKey(KeyTable& table, KeyKind kind, std::uint32_t index) {
    table.next.push_back(index);
    std::string_view text;
    std::int32_t number = 0;
    if (!KeyOf(kind, index, text, number)) return;
    if ((table.used + 1) * 2 > table.cells.size()) GrowKeys(table, kind);
    const std::size_t mask = table.cells.size() - 1;
    std::size_t pos = (kind == KeyKind::hipparcos ? HashNumber(number) : HashText(text)) & mask;
    for (;;) {
        std::uint32_t& slot = table.cells[pos];
        if (slot == kNone) {
            slot = index;
            ++table.used;
            return;
        }
        std::string_view otherText;
        std::int32_t otherNumber = 0;
        KeyOf(kind, slot, otherText, otherNumber);
        if (kind == KeyKind::hipparcos ? otherNumber == number : otherText == text) {
            table.next[index] = table.next[slot];
            table.next[slot] = index;
            slot = index;
            return;
        }
        pos = (pos + 1) & mask;
    }
}

void GaiaDR2Collection::GrowKeys(KeyTable& table, KeyKind kind) {
    std::vector<std::uint32_t> old(std::max<std::size_t>(1024, table.cells.size() * 2), kNone);
    old.swap(table.cells);
    const std::size_t mask = table.cells.size() - 1;
    for (std::uint32_t tail : old) {
        if (tail == kNone) continue;
        std::string_view text;
        std::int32_t number = 0;
        KeyOf(kind, tail, text, number);
        std::size_t pos = (kind == KeyKind::hipparcos ? HashNumber(number) : HashText(text)) & mask;
        while (table.cells[pos] != kNone) pos = (pos + 1) & mask;
        table.cells[pos] = tail;
    }
}

GaiaStarList GaiaDR2Collection::FindKey(const KeyTable& table, KeyKind kind, std::string_view text,
                                        std::int32_t number) const {
    GaiaStarList found;
    if (table.cells.empty()) return found;
    if (kind != KeyKind::hipparcos && (text.empty() || text.size() > kMaxKeyLength)) return found;
    const std::size_t mask = table.cells.size() - 1;
    std::size_t pos = (kind == KeyKind::hipparcos ? HashNumber(number) : HashText(text)) & mask;
    for (;;) {
        const std::uint32_t tail = table.cells[pos];
        if (tail == kNone) return found;
        std::string_view otherText;
        std::int32_t otherNumber = 0;
        KeyOf(kind, tail, otherText, otherNumber);
        if (kind == KeyKind::hipparcos ? otherNumber == number : otherText == text) {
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
    const RaDec position = location->PositionJ2015_5();
    return FindByPosition(position.ra, position.dec, options);
}

GaiaStarList GaiaDR2Collection::FindByPosition(double ra, double dec, const DR2SearchOptions& options) {
    ZB_ASSERT(options.maxSeparation > 0.0f && options.maxSeparation < 3.75f);
    ZB_ASSERT(ra >= 0.0 && ra <= 360.0 && dec >= -90.0 && dec <= 90.0);
    const double maxSep = options.maxSeparation;
    const double reach = maxSep + kEdgeMargin;
    GaiaStarList result;
    const int row = RowOf(dec);
    if (row < kFirstStripRow) {
        SearchStrip(kSouthCap, ra, dec, options, maxSep, result);
        if ((-89.0 - dec) * 60.0 < reach) SearchStrip(StripOfRow(kFirstStripRow), ra, dec, options, maxSep, result);
    } else if (row > kLastStripRow) {
        SearchStrip(kNorthCap, ra, dec, options, maxSep, result);
        if ((dec - 89.0) * 60.0 < reach) SearchStrip(StripOfRow(kLastStripRow), ra, dec, options, maxSep, result);
    } else {
        SearchStrip(StripOfRow(row), ra, dec, options, maxSep, result);
        const double lower = row / 4.0 - 90.0;
        if ((dec - lower) * 60.0 < reach) SearchStrip(StripOfRow(row - 1), ra, dec, options, maxSep, result);
        if ((lower + 0.25 - dec) * 60.0 < reach) SearchStrip(StripOfRow(row + 1), ra, dec, options, maxSep, result);
    }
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
    const int before = bucket == 0 ? buckets - 1 : bucket - 1;
    const int after = bucket == buckets - 1 ? 0 : bucket + 1;
    if ((ra - bucket * width) * scale < reach) SearchBucket(strip, before, ra, dec, options, maxSep, result);
    if (((bucket + 1) * width - ra) * scale < reach && after != before) {
        SearchBucket(strip, after, ra, dec, options, maxSep, result);
    }
}

void GaiaDR2Collection::SearchBucket(int strip, int bucket, double ra, double dec, const DR2SearchOptions& options,
                                     double maxSep, GaiaStarList& result) {
    const std::uint32_t slot = bucketTails_[kLayout.offset[strip] + static_cast<std::size_t>(bucket)];
    if (slot == 0) return;
    const std::uint32_t tail = slot - 1;
    std::uint32_t i = skyNext_[tail];
    for (;;) {
        GaiaDR2Star& star = Source(i);
        if (!(options.skipMatched && star.Matched()) && !(options.skipRejected && star.PermaReject())) {
            const double separation = star.Astrometry()->DistanceArcmin(ra, dec);
            if (separation <= maxSep) {
                star.SetSeparation(static_cast<float>(separation));
                result.push_back(&star);
            }
        }
        if (i == tail) break;
        i = skyNext_[i];
    }
}

// ---- Files ----

void GaiaDR2Collection::CloseIO() {
    if (output_ != nullptr) {
        std::fclose(output_);
        output_ = nullptr;
    }
    if (!temporaryName_.empty()) {
        ::unlink(temporaryName_.c_str());
        temporaryName_.clear();
    }
    input_.reset();
    state_ = IOState::idle;
}

void GaiaDR2Collection::Fail(std::string& error, const std::string& message) {
    error = "File Error: " + message;
    CloseIO();
}

bool GaiaDR2Collection::StartStore(const std::string& fileName, std::string& error) {
    error.clear();
    if (state_ != IOState::idle) {
        error = "File I/O already ongoing!";
        return false;
    }
    try {
        const std::filesystem::path target = ResolveWriteTarget(fileName);
        const std::string head = std::to_string(count_) + "\r\n" + GaiaDR2StoredHeader() + "\r\n";
        temporaryName_ = WriteTemporaryBeside(target, head);
        output_ = std::fopen(temporaryName_.c_str(), "ab");
        if (output_ == nullptr) ThrowIO("Unable to write " + QuoteForMessage(target.string()) + ": " + std::strerror(errno));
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
        if (!chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), output_) != chunk.size()) {
            ThrowIO("Unable to write " + QuoteForMessage(fileName_) + ": " + std::strerror(errno));
        }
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
    const std::string target = ResolveWriteTarget(fileName_).string();
    const auto failure = [&](int code) {
        return FileWriteError("Unable to write " + QuoteForMessage(target) + ": " + std::strerror(code));
    };
    if (std::fflush(output_) != 0 || ::fsync(::fileno(output_)) != 0) throw failure(errno);
    std::FILE* file = output_;
    output_ = nullptr;
    if (std::fclose(file) != 0) throw failure(errno);
    std::error_code renameError;
    std::filesystem::rename(temporaryName_, target, renameError);
    if (renameError) {
        throw FileWriteError("Unable to write " + QuoteForMessage(target) + ": " + renameError.message());
    }
    temporaryName_.clear();
    state_ = IOState::idle;
    marksUnsaved_ = false;
}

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
        reader->Next(line);  // the header line
        if (announced < 0) {
            error = "First line is negative!";
            return false;
        }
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
            GaiaDR2Star star;
            if (input_->LastLineTooLong() || !star.FromLine(line)) {
                error = "Line :" + std::string(line) + "\r\nCould not be parsed properly.";
                done_ += i;
                CloseIO();
                return false;
            }
            AddStar(std::move(star));
        }
        done_ = std::min(total_, done_ + count);
        finished = done_ == total_;
        if (finished) CloseIO();
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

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
        bytesRead_ = reader->Next(line) ? static_cast<std::int64_t>(line.size()) + 1 : 0;
        fileSize_ = size;
        // About 474 bytes a row after a 661-byte header: a capacity hint only.
        const std::int64_t expected = (size - 661) / 474;
        if (expected > 0) chunks_.reserve(static_cast<std::size_t>(count_ + expected) / kChunkSize + 1);
        sourceParams_ = params;
        skipped_ = 0;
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
            bytesRead_ += static_cast<std::int64_t>(line.size()) + 1;
            GaiaDR2Star star;
            if (input_->LastLineTooLong()) {
                error = "Failed to convert line to Star/Brown Dwarf";
                CloseIO();
                return false;
            }
            if (!star.FromArchiveLine(line, sourceParams_.maxIDDistance)) {
                // Sources without a parallax are common in any query not cut on parallax;
                // nothing of them can be used, so they do not end the load.
                if (GaiaDR2Star::ArchiveLineLacksAstrometry(line)) {
                    ++skipped_;
                    continue;
                }
                constexpr std::size_t kShown = 120;
                error = "Failed to convert line to Star/Brown Dwarf\r\nLine " +
                        std::to_string(input_->LineNumber()) + ": " + std::string(line.substr(0, kShown)) +
                        (line.size() > kShown ? "..." : "");
                CloseIO();
                return false;
            }
            star.Astrometry()->parallax += sourceParams_.parallaxOffset;
            AddStar(std::move(star));
            ++done_;
        }
        if (finished) CloseIO();
        return true;
    } catch (const std::runtime_error& e) {
        Fail(error, e.what());
        return false;
    }
}

// ---- Unmatched iteration ----

GaiaDR2Star* GaiaDR2Collection::NextUnmatched(int& index) {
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
