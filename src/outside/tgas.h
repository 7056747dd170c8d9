#pragma once
// TGAS rows (the Tycho-Gaia astrometric solution of Gaia DR1) and their index.
//
// A TGASCollection reads the published TGAS CSV files or its own reduced CSV, keeps the rows
// within the distance and parallax-error limits, optionally corrects the parallaxes for a
// zero-point offset, and finds rows by Hipparcos or Tycho-2 identifier or by J2000 position.
//
// The row parsers are pure functions (no shared state) and may run on any thread. A collection
// itself is not thread-safe: one thread at a time.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "largeblock.h"
#include "newlocation.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

class StarNames;

// Tolerance of a position search, arcseconds.
inline constexpr double kTGASMatchTolerance = 120.0;

// Selection options of an import.
struct TGASAlterParams {
    double maxDistance = 300.0;      // light years; farther rows are dropped
    double maxParallaxError = 5.0;   // mas; rows with a larger error are dropped
    double parallaxOffset = 0.24;    // mas; added in correction mode 1
    // 0 none, 1 add the offset, 2 hemisphere-based (Lindegren), 3 latitude-based (Stassun and
    // Torres), 4 hemisphere-based (Jao). Above 4 is a programming error; below 0 corrects nothing.
    std::int32_t correctionMode = 0;

    // Maximum distance and error must both parse (else neither changes), then the offset;
    // false when a text is not a number (a bad offset leaves the two new limits in place).
    bool SetFromText(std::string_view distance, std::string_view error, std::string_view offset);
};

// One TGAS row. Positions are degrees at the TGAS epoch 2015.0, errors and parallax mas,
// motions mas/yr (pmra includes the cos(dec) factor). The J2000 window is in arcseconds.
class TGASData {
public:
    TGASData() = default;

    bool IsValid() const { return parsed_; }
    std::string GetHipID() const { return std::string(HipView()); }
    std::string GetTycho2ID() const { return std::string(Tycho2View()); }
    std::string_view HipView() const {
        return parsed_ ? text_.View().substr(0, hipLength_) : std::string_view();
    }
    std::string_view Tycho2View() const {
        return parsed_ ? text_.View().substr(hipLength_ + 1u, tychoLength_) : std::string_view();
    }

    double GetRA() const { return ra_; }
    double GetRAError() const { return raError_; }
    double GetDec() const { return dec_; }
    double GetDecError() const { return decError_; }
    double GetParallax() const { return parallax_; }
    double GetParallaxError() const { return parallaxError_; }
    double GetPMRA() const { return pmra_; }
    double GetPMRAError() const { return pmraError_; }
    double GetPMDec() const { return pmdec_; }
    double GetPMDecError() const { return pmdecError_; }

    // RA of epoch 2015.0 split into hours, minutes and seconds of time.
    void GetRAHMS(int& hours, int& minutes, double& seconds) const;
    // Light years.
    double Distance() const { return kLightYearsPerMas / parallax_; }
    // Total motion (mas/yr) and position angle from north through east (0 <= angle < 360).
    // Without an RA motion the angle is 0 for a northward (or no) motion and 180 otherwise.
    void GetProperMotion(double& total, double& angle) const;
    // What a location takes over from this row; nothing for a row that was never read.
    std::optional<TGASAstrometry> Astrometry() const;
    // One-line summary: identifier, distance, J2000 position, parallax and error.
    std::string Describe() const;
    // True when the names hold this row's Hipparcos identifier, or, for a row without one,
    // its Tycho-2 identifier. False for no names.
    bool MatchesStarNames(const StarNames* names) const;

    bool IsUsed() const { return used_; }
    void SetUsed(bool used) { used_ = used; }

    // The leading six fields as read, each followed by ","; and "," followed by the five
    // fields after the parallax, joined by ",".
    std::string_view KeptText1() const { return text_.View().substr(0, kept1Length_); }
    std::string_view KeptText2() const { return text_.View().substr(kept1Length_); }

    // Position moved back to J2000, and the half-widths of its uncertainty window. The RA
    // half-width is in arcseconds of RA (already divided by cos(dec)).
    double J2000RA() const { return j2000RA_; }
    double J2000Dec() const { return j2000Dec_; }
    double J2000RAHalfWidth() const { return raHalfWidth_; }
    double J2000DecHalfWidth() const { return decHalfWidth_; }
    // Whether the J2000 position (ra, dec), arcseconds, lies in this row's window widened by
    // the tolerance. The tolerance is an angle: in RA it is divided by cos(dec); at and near
    // the poles every RA is inside. RA wraps at 0/1296000.
    bool InJ2000Window(double ra, double dec, double tolerance) const;

    // The row's line of the reduced CSV, without the line end.
    std::string ReducedLine() const;

private:
    friend class TGASCollection;
    friend bool ParseTGASRow(std::string_view, const TGASAlterParams&, TGASData&);
    friend bool ParseReducedTGASRow(std::string_view, TGASData&);

    // The kept texts: owned by the row, or a view into the text store of the collection that
    // holds the row (one allocation per many rows instead of one per row). A copy, or a move
    // of a row that does not own its texts, gets its own copy, so no row outlives its texts.
    class Text {
    public:
        Text() = default;
        Text(const Text& other) { Own(other.View()); }
        Text& operator=(const Text& other) {
            if (this != &other) Own(other.View());
            return *this;
        }
        Text(Text&& other) { Take(other); }
        Text& operator=(Text&& other) {
            if (this != &other) Take(other);
            return *this;
        }
        std::string_view View() const { return std::string_view(data_, size_); }
        void Own(std::string_view text);
        // A view of text that outlives this row; frees any owned copy.
        void Refer(const char* data, std::uint16_t size);

    private:
        void Take(Text& other);
        std::unique_ptr<char[]> owned_;
        const char* data_ = nullptr;
        std::uint16_t size_ = 0;
    };

    // Reads a published row (params given) or a reduced row (params null) into row, its kept
    // texts into text (the row's own texts are left alone). False when the row is dropped.
    static bool ReadRow(std::string_view line, const TGASAlterParams* params, TGASData& row, std::string& text);
    // Texts, numbers and J2000 window from checked fields: texts and values of ra, ra_error,
    // dec, dec_error, parallax (text unused), parallax_error, pmra, pmra_error, pmdec,
    // pmdec_error. The kept texts go to text. False when the row cannot be placed.
    bool Fill(std::string_view hip, std::string_view tycho, const std::string_view* texts, const double* values,
              double parallax, std::string& text);

    Text text_;  // kept text 1 followed by kept text 2
    double ra_ = 0.0, raError_ = 0.0, dec_ = 0.0, decError_ = 0.0;
    double parallax_ = 0.0, parallaxError_ = 0.0;
    double pmra_ = 0.0, pmraError_ = 0.0, pmdec_ = 0.0, pmdecError_ = 0.0;
    double j2000RA_ = 0.0, j2000Dec_ = 0.0, raHalfWidth_ = 0.0, decHalfWidth_ = 0.0;
    std::uint16_t kept1Length_ = 0;
    std::uint16_t hipLength_ = 0;
    std::uint16_t tychoLength_ = 0;
    bool parsed_ = false;
    bool used_ = false;
};

// One line of a published TGAS CSV (not the header): the row when it parses and passes the
// options' limits, with the chosen parallax correction applied. False (out unchanged) when the
// row is dropped. Never fails on arbitrary bytes other than by returning false.
bool ParseTGASRow(std::string_view line, const TGASAlterParams& params, TGASData& out);
// One line of a reduced CSV (not the header): the parallax is taken as stored, no limits
// apply beyond a positive parallax. False (out unchanged) when the row is dropped.
bool ParseReducedTGASRow(std::string_view line, TGASData& out);

// Header line of the reduced CSV.
inline constexpr std::string_view kReducedTGASHeader =
    "ihip,tycho2_id,ra,ra_error,dec,dec_error,parallax,parallax_error,pmra,pmra_error,pmdec,"
    "pmdec_error,matched";

// The loaded rows and their indexes by identifier and by J2000 RA.
class TGASCollection {
public:
    TGASCollection();
    TGASCollection(const TGASCollection&) = delete;
    TGASCollection& operator=(const TGASCollection&) = delete;

    // Adds every accepted row of a published TGAS CSV (the first line is its header). A file
    // that cannot be opened or read throws std::ios_base::failure; rows read before a read
    // error stay. A correction mode above 4 is asserted against.
    void LoadTGASFile(const std::string& fileName, const TGASAlterParams& params);
    // Adds every accepted row of a reduced CSV, skipping rows whose Hipparcos or Tycho-2
    // identifier is already loaded. Errors as for LoadTGASFile.
    void LoadReducedCSV(const std::string& fileName);
    // False for an empty name or an empty collection. The file is written through a temporary
    // file; one that cannot be written throws FileWriteError and leaves the old file as it was.
    bool SaveReducedCSV(const std::string& fileName) const;

    // Frees every row: the collection is as new.
    void Clear();

    int Count() const { return static_cast<int>(rowCount_); }
    // Row i of the master list, in load order (0 <= i < Count(), asserted).
    TGASData& At(int index);
    const TGASData& At(int index) const;

    // Rows whose window holds the J2000 position (arcseconds) with the 120 arcsecond
    // tolerance, in load order. Empty for a position outside 0 <= RA < 1296000,
    // -324000 <= Dec <= 324000.
    std::vector<TGASData*> FindByPosition(double ra, double dec);
    // Rows of the identifiers "Hip <number>" and "Tyc <number>" (a word other than exactly
    // "Hip" searches the Tycho-2 identifiers). Empty for an empty list, when any identifier
    // starts with neither "Hip" nor "Tyc", or when nothing was found. An identifier without a
    // space is asserted against.
    std::vector<TGASData*> FindByIDs(const StringList& ids);
    std::vector<TGASData*> FindByIDs(const std::optional<StringList>& ids);
    // Sets the used flag of the row of "Hip <number>" or "Tyc <number>"; false otherwise.
    bool SetUsedByID(std::string_view id, bool flag);

    // Builds the list of unused rows with parallax >= 1000 x the limit (arcseconds), by
    // descending parallax (ties in load order), and resets its cursor. False for a limit <= 0
    // or when no row qualifies.
    bool StartUnmatchedNear(double minParallaxArcsec);
    // The next row of that list whose used flag is still clear; nullptr at the end or
    // without a list.
    TGASData* NextUnmatchedNear();
    // Builds the list as StartUnmatchedNear does and writes its rows as a reduced CSV. The
    // number of rows written: 0 (nothing written) for an empty name or when none qualifies.
    // Written as SaveReducedCSV; a file that cannot be written throws FileWriteError.
    int SaveUnmatchedNearCSV(double minParallaxArcsec, const std::string& fileName);

private:
    friend class TGASFileLoad;

    // Identifiers in their usual spelling (decimal numbers without leading zeros) are keyed by
    // a number: sorting and searching them needs no string compares. Any other spelling is
    // keyed by its text; the two never equal each other, so lookups find exactly what a text
    // compare would.
    struct NumberKey {
        std::uint64_t id;
        std::uint32_t row;
    };
    struct TextKey {
        std::string_view id;
        std::uint32_t row;
    };
    enum class IDKind { hip, tycho };
    template <typename T>
    using Table = std::vector<T, NoInitAllocator<T>>;
    // Keys of one identifier kind, sorted by id and then row; rows counted from base.
    struct Keys {
        Table<NumberKey> numbers;
        Table<TextKey> texts;
        std::uint32_t base = 0;
    };
    // The rows of one identifier kind: sorted, the first row of each id; and the keys of the
    // load in progress, one sorted run per file (later runs hold later rows).
    struct IDMap {
        Keys keys;
        std::vector<Keys> pending;
    };

    // Rows filed by bin: bin b holds rows[start[b]] up to rows[start[b + 1]], in load order;
    // rows counted from base.
    struct Bins {
        Table<std::uint32_t> start;
        Table<std::uint32_t> rows;
        std::vector<std::uint32_t> wide;  // rows whose window spans too much RA
        std::uint32_t base = 0;
    };

    struct FreeBlock {
        void operator()(char* block) const noexcept { FreeLargeBlock(block, kLargeBlockUnit); }
    };
    using TextBlock = std::unique_ptr<char, FreeBlock>;
    using RowChunk = std::vector<TGASData, LargeBlockAllocator<TGASData>>;
    static constexpr std::size_t kChunkRows = kLargeBlockUnit / sizeof(TGASData);
    static constexpr std::size_t kTextChunk = kLargeBlockUnit;

    // The rows of one file, read apart from any collection (on any thread) and then added to
    // one on its thread (Append): rows in the collection's chunk layout, their texts in blocks
    // the collection takes over, each row's place in the position bins, its keys sorted.
    struct Batch {
        std::vector<RowChunk> chunks;
        std::size_t count = 0;
        std::vector<TextBlock> textBlocks;
        char* textFree = nullptr;
        std::size_t textLeft = 0;
        std::size_t textBytes = 0;
        // Per row while reading: 0 for a window too wide to file, else first bin << 5 |
        // number of bins; then the rows by bin.
        Table<std::uint32_t> filing;
        Bins bins;
        Keys keys[2];        // by IDKind, rows counted from the batch's first row
        int known = 0;       // rows skipped because the collection held their identifier
        std::exception_ptr error;  // why reading stopped early (rows before it were kept)

        void Add(TGASData& row, std::string_view text);
    };
    // How a file is read: published rows with params (null: reduced rows); rows whose
    // identifier `known` held are skipped; with skipRepeats, so is a row whose identifier an
    // earlier row of the file had; reading ends early once stop is set.
    struct ReadRule {
        const TGASAlterParams* params = nullptr;
        const TGASCollection* known = nullptr;
        bool skipRepeats = false;
        const std::atomic<bool>* stop = nullptr;
    };
    // The one reading loop of every load. Errors (the file cannot be opened or read) go to
    // batch.error.
    static void ReadFile(const std::string& fileName, const ReadRule& rule, Batch& batch);
    // Adds the batch's rows after the rows held, filing them and queueing their keys; the
    // batch is left empty. The keys join the maps at FinishLoad.
    void Append(Batch& batch);
    // Reads one file with the rule, adds its rows and ends the load; rethrows a read error
    // after keeping the rows read before it.
    void LoadFile(const std::string& fileName, const ReadRule& rule);
    // Files the new rows in the position bins and merges their keys into the maps, on up to
    // `threads` threads.
    void FinishLoad(unsigned threads = 1);

    TGASData& Row(std::uint32_t index);
    const TGASData& Row(std::uint32_t index) const;
    static bool NumberOf(IDKind kind, std::string_view id, std::uint64_t& number);
    bool HasKey(IDKind kind, std::string_view id) const;
    TGASData* Lookup(IDKind kind, std::string_view id);
    void WriteReduced(const std::string& fileName, const std::vector<std::uint32_t>* subset) const;

    // Owned, load order, in chunks that never reallocate: row addresses never move. A file's
    // chunks are taken over as it read them, so a chunk may be partly filled; chunkFirst_
    // holds the index of each chunk's first row.
    std::vector<RowChunk> rowChunks_;
    std::vector<std::uint32_t> chunkFirst_;
    std::size_t rowCount_ = 0;
    // The kept texts of the rows, packed into large blocks; free space at the end of the last.
    std::vector<TextBlock> textChunks_;
    char* textFree_ = nullptr;
    std::size_t textLeft_ = 0;
    // 3600 bins of 360 arcseconds of J2000 RA.
    Bins bins_;
    // The bins of the batches of the load in progress.
    std::vector<Bins> pendingBins_;
    IDMap hipMap_, tychoMap_;
    std::optional<std::vector<std::uint32_t>> near_;
    std::size_t cursor_ = 0;
};

}  // namespace zb
