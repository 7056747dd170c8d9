#pragma once
// The Gaia DR2 collection: every loaded Gaia DR2 source, indexed by Tycho-2, 2MASS and
// Hipparcos identifier and by position (quarter-degree declination strips cut into
// right-ascension buckets, one bucket for each polar cap), with the candidate searches of the
// matching run and the collection file read and written a chunk of lines per call, so that a
// worker can report progress between chunks.
//
// Not thread-safe: one job at a time uses a collection, and the searches write the separation
// field of the sources they find.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "atomicfile.h"
#include "gaiadr2base.h"
#include "largeblock.h"

namespace zb {

class LineReader;
class Location;
class StarNames;

// Options of a candidate search.
struct DR2SearchOptions {
    bool skipMatched = false;   // leave out sources already used for a system
    bool skipRejected = false;  // leave out sources the user rejected for good
    float maxSeparation = 1.0f; // arcminutes, strictly between 0 and 3.75
};

// What an archive source load reads and how.
struct DR2SourceParams {
    std::string fileName;
    float maxIDDistance = 1.0f;  // arcseconds; identifiers matched farther away are dropped
    double parallaxOffset = 0.0; // mas, added to every source's parallax
};

// Said after a stored collection's load fails on the file's form: which file it reads.
inline constexpr const char* kDR2StoredFileExpected =
    "This is not a stored Gaia DR2 collection (the file that Export, \"Gaia DR2 CSV...\" writes). A Gaia archive "
    "query result is read by Import, \"Import Gaia DR2...\".";
// Said after an archive row with too few columns: the width it needs and the file kind that
// the other load reads.
std::string DR2ArchiveColumnsNote(std::size_t columns);

// Sources by reference; the collection owns them.
using GaiaStarList = std::vector<GaiaDR2Star*>;

// Band (1 .. 7), quarter-degree row (0 .. 720) and cell of a position, degrees.
struct GaiaSkyPlace {
    int band = 0;
    int row = 0;
    int cell = 0;
};
GaiaSkyPlace GaiaSkyCell(double ra, double dec);
// Band of a whole row 1 .. 719 (other rows are a caller's error).
int GaiaBandOfRow(int row);
// Right-ascension buckets of a strip of the band: 1440 / 2^(band - 1) for bands 1 to 6, one
// for a polar cap (band 7).
int GaiaBucketCount(int band);

// Appends each source entry not already in target (same record), leaving out matched and
// rejected ones as asked, in order.
void MergeStarLists(GaiaStarList& target, const GaiaStarList& source, bool skipMatched, bool skipRejected);
// Ascending separation by selection sort: each position in turn takes the first smallest entry
// of the rest by a swap (so equal separations need not keep their order).
void SortStarsBySeparation(GaiaStarList& list);
// Separation of every entry back to 0, then the list emptied.
void ClearCandidateList(GaiaStarList& list);

// Codes of FindMatches.
enum GaiaMatchCode : int {
    kGaiaMatchNone = 0,
    kGaiaMatchStarIDs = 1,
    kGaiaMatchSystemIDs = 2,
    kGaiaMatchPosition = 3,
};

class GaiaDR2Collection {
public:
    enum class IOState : std::int32_t { idle = -1, storing = 0, loading = 1, sourceLoading = 2 };

    GaiaDR2Collection();
    virtual ~GaiaDR2Collection();
    GaiaDR2Collection(const GaiaDR2Collection&) = delete;
    GaiaDR2Collection& operator=(const GaiaDR2Collection&) = delete;

    int StarCount() const { return static_cast<int>(count_); }
    // Source i in load order (0 <= i < StarCount(), asserted). Its address never changes.
    GaiaDR2Star& At(int index);
    const GaiaDR2Star& At(int index) const;
    // The index of a source of this collection; -1 for any other record.
    int IndexOf(const GaiaDR2Star* source) const;
    // Takes a loaded source (asserted) and indexes it by identifiers and position.
    void AddStar(GaiaDR2Star&& source);

    // Candidates for a star: by the star's own identifiers (code 1), else by the system's
    // identifiers (code 2; with addPositional the positional candidates are appended), else
    // by position (code 3); code 0 and an empty list when nothing is found. Any of the three
    // inputs may be null.
    GaiaStarList FindMatches(bool addPositional, const StarNames* starNames, const StarNames* systemNames,
                             const Location* location, const DR2SearchOptions& options, int& code);
    // Sources carrying the names' Tycho-2, 2MASS or Hipparcos identifier, in that order. The
    // separation is neither used nor touched.
    GaiaStarList FindByIDs(const StarNames& names, const DR2SearchOptions& options);
    // Sources within the maximum separation of the location's position at epoch 2015.5,
    // nearest first, each with its separation stored. Null location or a maximum separation
    // outside (0, 3.75) is asserted against.
    GaiaStarList FindByPosition(const Location* location, const DR2SearchOptions& options);
    // The same around (ra, dec), degrees: 0 <= ra <= 360, -90 <= dec <= 90 (asserted).
    GaiaStarList FindByPosition(double ra, double dec, const DR2SearchOptions& options);

    // Exact look-ups; empty when nothing carries the key. Text keys are 1 to 255 bytes.
    GaiaStarList FindTycho2(std::string_view key) const;
    GaiaStarList FindTwoMass(std::string_view key) const;
    GaiaStarList FindHipparcos(std::int32_t number) const;

    // ---- The collection file, a chunk at a time ----
    // Each call returns false with the message in error on failure (error emptied on
    // success). A start while another file operation runs is refused and changes nothing.
    // The file is written to a temporary file beside it that replaces it only once the last
    // line is written: an abandoned or failed store leaves the old file as it was.
    bool StartStore(const std::string& fileName, std::string& error);
    bool StoreNext(int count, bool& finished, std::string& error);
    // A stored file: lines of sources without a parallax or proper motion, or with a parallax
    // the list cannot show, are skipped and counted as the archive reader's rows are.
    bool StartLoad(const std::string& fileName, std::string& error);
    bool LoadNext(int count, bool& finished, std::string& error);
    // An archive query's CSV: its header line skipped, then one source a row. Rows of sources
    // without a parallax or proper motion are skipped (SkippedCount), and so are those with a
    // parallax the list cannot show (BeyondListCount); any other row that does not read ends the
    // load, its line number and start named in the error (and, for a row too narrow,
    // DR2ArchiveColumnsNote).
    bool StartSourceLoad(const DR2SourceParams& params, std::string& error);
    bool SourceLoadNext(int count, bool& finished, std::string& error);
    // Source load progress: the file's size in bytes when sizeWanted, else the bytes read.
    std::int64_t SourceProgress(bool sizeWanted) const { return sizeWanted ? fileSize_ : bytesRead_; }
    // Either load: rows skipped because their source has no parallax, or a parallax but no
    // proper motion; SkippedCount is both.
    std::int64_t WithoutParallaxCount() const { return withoutParallax_; }
    std::int64_t WithoutMotionCount() const { return withoutMotion_; }
    std::int64_t SkippedCount() const { return withoutParallax_ + withoutMotion_; }
    // Either load: rows skipped because their parallax (in a source load, offset added) is
    // larger than the list can show (ParallaxFitsList).
    std::int64_t BeyondListCount() const { return beyondList_; }
    std::int64_t DoneCount() const { return done_; }
    std::int64_t TotalCount() const { return total_; }
    IOState State() const { return state_; }
    const std::string& FileName() const { return fileName_; }
    // Ends any file operation; an unfinished store leaves the old file in place.
    void CloseIO();

    // ---- Matched and rejected marks not yet in a stored file ----
    // Set by whoever changes a source's marks; cleared when a store completes.
    void NoteMarksChanged() { marksUnsaved_ = true; }
    bool MarksUnsaved() const { return marksUnsaved_; }

    // ---- Unmatched sources, for the adding run ----
    void ResetIteration() { cursor_ = -1; }
    // The next source after the cursor whose matched flag is clear, with its index; null
    // after the last.
    GaiaDR2Star* NextUnmatched(int& index);

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Sources live in chunks of huge-page blocks that are reserved once and never grow, so a
    // source never moves and a big load is not dominated by page faults.
    using SourceChunk = std::vector<GaiaDR2Star, LargeBlockAllocator<GaiaDR2Star>>;
    static constexpr std::size_t kChunkSize = kLargeBlockUnit / sizeof(GaiaDR2Star);

    // Identifier index: open addressing over the last source of each key, with the key's hash
    // kept beside it (growing and probing read no source); the sources of one key form a ring
    // through next (the last points back to the first), so appending keeps load order without
    // a list per key.
    enum class KeyKind { tycho2, twoMass, hipparcos };
    struct KeyCell {
        std::uint32_t last = kNone;  // last source of the key, kNone when free
        std::uint32_t hash = 0;
    };
    struct KeyTable {
        std::vector<KeyCell> cells;
        std::vector<std::uint32_t> next;  // per source
        std::size_t used = 0;
    };

    GaiaDR2Star& Source(std::uint32_t index) { return chunks_[index / kChunkSize][index % kChunkSize]; }
    const GaiaDR2Star& Source(std::uint32_t index) const { return chunks_[index / kChunkSize][index % kChunkSize]; }

    // Loads read each row straight into the record it becomes: NewSource gives the place after
    // the last source (a cleared record), IndexNewSource takes it in, DropNewSource gives it up.
    GaiaDR2Star& NewSource();
    void IndexNewSource();
    void DropNewSource();
    // Counts a row skipped for what its source lacks; false (nothing counted) for None.
    bool CountedAsMissing(GaiaDR2Star::MissingAstrometry missing);
    // Room for this many more sources, so that the per-source tables are allocated once.
    void Reserve(std::size_t sources);

    bool KeyOf(KeyKind kind, std::uint32_t index, std::string_view& text, std::int32_t& number) const;
    static bool UsableKey(KeyKind kind, std::string_view text, std::int32_t number);
    static std::uint32_t HashKey(KeyKind kind, std::string_view text, std::int32_t number);
    void AddKey(KeyTable& table, KeyKind kind, std::uint32_t index, std::string_view text, std::int32_t number);
    // At least this many cells (a power of two from 1024); never shrinks.
    static void GrowKeys(KeyTable& table, std::size_t cells);
    // Each identifier table sized for this many sources, by the share of keys so far.
    void SizeKeyTables(std::size_t sources);
    GaiaStarList FindKey(const KeyTable& table, KeyKind kind, std::string_view text, std::int32_t number) const;

    // Strips: 0 the south cap, 1 .. 712 the rows 4 .. 715, 713 the north cap.
    static int StripOfRow(int row);
    static int BucketIn(int strip, double ra);
    void SearchStrip(int strip, double ra, double dec, const DR2SearchOptions& options, double maxSep,
                     GaiaStarList& result);
    void SearchBucket(int strip, int bucket, double ra, double dec, const DR2SearchOptions& options,
                      double maxSep, GaiaStarList& result);

    void Fail(std::string& error, const std::string& message);
    void FinishStore();

    std::vector<SourceChunk> chunks_;
    std::uint32_t count_ = 0;
    KeyTable tycho2_, twoMass_, hipparcos_;
    // All buckets of all strips: the last source of the bucket plus one, 0 when empty. Zero
    // pages straight from the system, so a small collection touches only its own buckets.
    struct TailsDeleter {
        std::size_t bytes = 0;
        void operator()(std::uint32_t* tails) const noexcept { FreeLargeBlock(tails, bytes); }
    };
    std::unique_ptr<std::uint32_t[], TailsDeleter> bucketTails_;
    std::vector<std::uint32_t> skyPrevious_;  // per source: the one before it in its bucket plus one, 0 for none

    IOState state_ = IOState::idle;
    std::string fileName_;
    std::unique_ptr<FileReplacement> output_;  // store: the file being written
    std::unique_ptr<LineReader> input_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    std::int64_t bytesRead_ = 0;
    std::int64_t fileSize_ = 0;
    std::int64_t withoutParallax_ = 0;
    std::int64_t withoutMotion_ = 0;
    std::int64_t beyondList_ = 0;
    bool keysSized_ = false;    // a load: the identifier tables took their estimated size
    std::size_t expected_ = 0;  // stored load: the lines the file announces and can hold
    std::atomic<bool> marksUnsaved_{false};  // read by the main thread while a store runs
    DR2SourceParams sourceParams_;
    int cursor_ = -1;
};

}  // namespace zb
