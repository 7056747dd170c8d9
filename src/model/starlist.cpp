/*
 * Holds the open star list: it owns every system, finds each one by a key that stays fixed while
 * the system lives, and keeps the shown rows (all systems, or those a filter kept) as keys
 * together with the current row, which the proxy and the view sink follow. Loading is done in two
 * stages: ReadList parses a whole file into a Loaded record without touching the open document,
 * and Commit builds a Prepared record and then Install swaps it in. That step cannot fail, so a
 * failed load leaves the open list as it was. WriteText writes six "@@@" header lines and then
 * each system's record, and refuses any line longer than the reader's cap. Changes to name sets
 * reach the catalogue through NoteNameSetChanged, which first looks in the system last handed out
 * (namesHint_).
 */
#include "starlist.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "atomicfile.h"
#include "df_strings.h"
#include "linereader.h"
#include "newlocation.h"
#include "star_names.h"
#include "stardata.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Every header line written ends with CR LF.
constexpr std::string_view kLineEnd = "\r\n";
// The number of "@@@" lines before the first record; ReadHeader requires all of them.
constexpr int kHeaderLines = 6;

// Either CR or LF anywhere counts, so a single-line header text with a lone "\r" is refused too.
bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// "4 MiB": the reader's cap in messages.
std::string LineCapText() { return FormatInt(static_cast<long long>(kMaxListLineBytes >> 20)) + " MiB"; }

// The 1-based number, within text, of the first line longer than the reader's cap; 0 when none is.
std::size_t FirstOverlongLine(std::string_view text) {
    // Numbers are 1-based: the first line is 1, and 0 is kept for "none too long".
    std::size_t number = 1;
    while (!text.empty()) {
        // The measured length excludes the '\n' and one '\r' before it, so only the content is
        // compared with the cap. For example, "ab\r\ncd" gives a first line of length 2, and next
        // skips past the '\n'.
        std::size_t end = text.find('\n');
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        if (end > 0 && text[end - 1] == '\r') --end;
        // Only a line strictly longer than kMaxListLineBytes counts; one of exactly that length is
        // accepted.
        if (end > kMaxListLineBytes) return number;
        text.remove_prefix(next);
        ++number;
    }
    return 0;
}

// Lines of a list file with the number of the last one handed out, and one line of look-ahead
// so the reader can tell whether another record follows. The looked-ahead line stays a view
// into the source: the source is not asked again before that line was handed out.
class CountedLines final : public LineSource {
public:
    // The source must outlive this wrapper, which holds only a reference to it.
    explicit CountedLines(LineSource& source) : source_(source) {}

    // A line already looked ahead is handed out first. number_ grows for each line handed out, so
    // Number() is the line number of the last line returned.
    bool Next(std::string_view& line) override {
        if (peeked_) {
            peeked_ = false;
            line = peekedLine_;
        } else if (!Take(line, number_ + 1)) {
            return false;
        }
        ++number_;
        return true;
    }
    // True when another line follows; it stays unread.
    bool More() {
        // At most one line is looked ahead; calling More again does not read further.
        if (peeked_) return true;
        std::string_view line;
        if (!Take(line, number_ + 1)) return false;
        peekedLine_ = line;
        peeked_ = true;
        return true;
    }
    // The next line without taking it; false at the end.
    bool Peek(std::string_view& line) {
        if (!More()) return false;
        line = peekedLine_;
        return true;
    }
    std::size_t Number() const { return number_; }

private:
    // Checked on every line read, so no line cut short by the source's cap ever reaches a record
    // parser.
    bool Take(std::string_view& line, std::size_t number) {
        if (!source_.Next(line)) return false;
        if (source_.LastLineTooLong()) {
            throw ListFileError("The line is longer than " + LineCapText() + "! It is not a star list.", number);
        }
        return true;
    }

    LineSource& source_;
    std::string_view peekedLine_;
    bool peeked_ = false;
    std::size_t number_ = 0;
};

// The system ids read so far: a bit per id for the usual ids (1 up to a few million), a set for
// the others.
class SeenIDs {
public:
    // False when the id was seen before.
    bool Insert(int id) {
        // Negative ids and ids from 2^24 up go to the hash set. insert().second is false when the
        // id is already there, which reports a duplicate.
        if (id < 0 || id >= kBitLimit) return others_.insert(id).second;
        const auto index = static_cast<std::size_t>(id);
        // The bit vector at least doubles when it grows. Starting empty, id 1 sizes it to 2, id 2
        // to max(3, 4) = 4, and id 3 then fits.
        if (index >= bits_.size()) bits_.resize(std::max(index + 1, bits_.size() * 2));
        if (bits_[index]) return false;
        bits_[index] = true;
        return true;
    }

private:
    // 16777216 bits, so the bit vector never passes 2 MiB.
    static constexpr int kBitLimit = 1 << 24;
    std::vector<bool> bits_;
    std::unordered_set<int> others_;
};

// For example, 5 gives " 5.00" after padding to five characters, while 12.5 gives "12.50"
// unchanged.
std::string MaxLinkDistanceText(double distance) {
    // Two decimals, right-aligned in at least five characters.
    std::string text = FormatReal(distance, 2);
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text;
}

// Spectral-type prefixes and the row colour they give; the first group that matches wins.
struct ColourGroup {
    // Matched with StartsWithAnyOf against the spectral type of the system's first component.
    std::initializer_list<std::string_view> prefixes;
    std::uint32_t rgb;
    bool firstRow;  // also the colour of the first row, whatever its type
};
// Packs 0xRRGGBB; Rgb(255, 140, 0) is 0xFF0000 | 0x8C00 | 0x00 = 0xFF8C00.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace

// ---- The Sun and the list's lifetime ------------------------------------------------------

std::unique_ptr<StarSystem> MakeSunSystem() {
    // The Sun gets kSunID and false, the same flag AddNewSystem passes as firstIsBrownDwarf.
    auto sun = std::make_unique<StarSystem>(StarSystem::kSunID, false);
    sun->SetMainName("Sol");
    sun->SetAdditionalNames("The Sun");
    // Choice 1 lies in the range 1 to 3 that ShownUsesDesignation reports for row styling.
    sun->SetPreferredName(1);
    return sun;
}

// Everything ReadList takes from a file, held apart from the open document until Commit swaps it
// in.
struct StarList::Loaded {
    std::string listName, author, dataSources, notes;
    StringList clusterNames;
    double maxLinkDistance = 0.0;
    std::array<int, kBookmarkCount> bookmarks{-1, -1, -1};
    std::vector<std::unique_ptr<StarSystem>> systems;
    // The largest system id read, so that new systems are numbered after it.
    int highestID = 0;
};

// A whole document (a file's systems, or the Sun of a new list) made ready beside the open one:
// everything that needs memory is done here, so that the open document is let go only when
// putting this one in its place can no longer fail.
struct StarList::Prepared {
    std::vector<std::unique_ptr<StarSystem>> systems;
    std::unordered_map<SystemKey, StarSystem*> byKey;
    std::vector<SystemKey> shown;
    // Continues from the open list's nextKey_, so a key of the old document never names a system
    // of the new one.
    std::uint64_t nextKey = 0;
    // Filled from every name set of every prepared system.
    Catalogue::GaiaDR2Tables gaia;
};

// Every name-set change the counter reports goes to NoteNameSetChanged, which forwards it to the
// catalogue.
StarList::StarList(Catalogue& catalogue, ListViewSink& view)
    : catalogue_(catalogue), view_(view), proxy_(std::make_unique<StarProxy>()) {
    changes_.SetNamesListener([this](const StarNames& names) { NoteNameSetChanged(names); });
    // The cluster names and the link distance are saved with the list.
    catalogue_.Clusters().AttachCounter(&changes_);
    // A new list starts with the Sun alone, so the list is never without systems.
    Reset();
}

// The clusters hold a pointer to changes_, which dies with this list, so they are detached here.
// The proxy is cleared first so it no longer points at any system.
StarList::~StarList() {
    proxy_->Clear();
    catalogue_.Clusters().ForgetSystems();
    catalogue_.Clusters().AttachCounter(nullptr);
}

void StarList::Reset() {
    // Emptied, then new: the listener hears only whether the mark changed.
    const ChangeBatch batch(changes_);
    Prepared ready;
    ready.systems.push_back(MakeSunSystem());
    // Prepare and Install together replace the systems, keys, view and Gaia DR2 tables. The header
    // fields are cleared only after the swap.
    Prepare(ready);
    Install(ready);
    catalogue_.Clusters().ForgetSystems();
    highestID_ = StarSystem::kSunID;
    bookmarks_ = {-1, -1, -1};
    mergeSource_ = -1;
    hasFile_ = false;
    fileName_.clear();
    listName_.clear();
    author_.clear();
    dataSources_.clear();
    notes_.clear();
    // Needs shown_ from Install: it selects the Sun's row and refills the view.
    SelectFirstShown();
    // Last, so the batch ends with the list unmodified.
    MarkUnmodified();
}

// Only memory can run out here. ready.systems must be filled before this is called.
void StarList::Prepare(Prepared& ready) {
    ready.nextKey = nextKey_;
    ready.byKey.reserve(ready.systems.size());
    ready.shown.reserve(ready.systems.size());
    for (const auto& system : ready.systems) {
        const SystemKey key{ready.nextKey++};
        system->SetKey(key);
        ready.byKey.emplace(key, system.get());
        ready.shown.push_back(key);
        // The Gaia DR2 tables are keyed by NameHolder (system key plus component), so the keys
        // must be set first.
        ForEachNameSetOf(*system, [&ready](const NameHolder& holder, const StarNames& names) {
            ready.gaia.NoteNameSet(holder, names);
        });
    }
}

void StarList::Install(Prepared& ready) {
    // Nothing here allocates: the open document's systems, key map, view and Gaia DR2 tables
    // change places with the prepared ones, and go with ready.
    Changed();
    idIndex_.reset();
    twinIndex_.reset();
    ClearView();
    proxy_->Clear();
    namesHint_ = SystemKey::None;
    // The old systems go into ready and are destroyed when the caller's Prepared goes out of
    // scope.
    systems_.swap(ready.systems);
    byKey_.swap(ready.byKey);
    shown_.swap(ready.shown);
    filtered_ = false;
    nextKey_ = ready.nextKey;
    // Attached only after the swap, so edits to installed systems are counted on this list's
    // counter.
    for (const auto& system : systems_) system->AttachCounterDeep(&changes_);
    catalogue_.SwapGaiaDR2(ready.gaia);
}

// Gives a system a new key, attaches it to the counter and registers it in byKey_. The caller must
// still place it in systems_ and shown_ itself, as AddSystem does.
SystemKey StarList::Admit(StarSystem& system) {
    Changed();
    const SystemKey key{nextKey_++};
    system.SetKey(key);
    system.AttachCounterDeep(&changes_);
    byKey_[key] = &system;
    return key;
}

StarSystem* StarList::SystemAt(int index) {
    if (index < 0 || index >= SystemCount()) return nullptr;
    StarSystem* system = systems_[static_cast<std::size_t>(index)].get();
    // The system handed out becomes the hint NoteNameSetChanged searches first.
    namesHint_ = system->Key();
    return system;
}

const StarSystem* StarList::SystemAt(int index) const {
    if (index < 0 || index >= SystemCount()) return nullptr;
    return systems_[static_cast<std::size_t>(index)].get();
}

int StarList::IndexOf(const StarSystem& system) const {
    // A linear search by address; -1 when the system is not in this list.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].get() == &system) return static_cast<int>(i);
    }
    return -1;
}

// ---- Header texts -----------------------------------------------------------------------

std::string_view StarList::HeaderLineFault(std::string_view text) {
    // An empty result means no fault; a line break is checked before the size.
    if (HoldsLineBreak(text)) return kTextWithLineBreak;
    return TextSizeFault(text.size());
}

std::string_view StarList::HeaderTextFault(std::string_view text) {
    // Multi-line texts are stored with line breaks turned into kLineBreakMarker, so a text that
    // already holds the marker would not read back the same. The size is checked on the escaped
    // form, because that is what the file holds.
    if (text.find(kLineBreakMarker) != std::string_view::npos) return kTextWithMarker;
    return TextSizeFault(EscapedSize(text));
}

bool StarList::SetListName(std::string_view text) {
    // A refused text leaves the field and the change count as they were.
    if (!HeaderLineFault(text).empty()) return false;
    if (listName_ != text) changes_.Bump();
    listName_ = text;
    return true;
}

bool StarList::SetAuthor(std::string_view text) {
    if (!HeaderLineFault(text).empty()) return false;
    if (author_ != text) changes_.Bump();
    author_ = text;
    return true;
}

bool StarList::SetDataSources(std::string_view text) {
    if (!HeaderTextFault(text).empty()) return false;
    // Normalized before the comparison, so the same text with other line breaks counts as no
    // change.
    std::string normal = NormalizeLineBreaks(text);
    if (dataSources_ != normal) changes_.Bump();
    dataSources_ = std::move(normal);
    return true;
}

bool StarList::SetNotes(std::string_view text) {
    if (!HeaderTextFault(text).empty()) return false;
    std::string normal = NormalizeLineBreaks(text);
    if (notes_ != normal) changes_.Bump();
    notes_ = std::move(normal);
    return true;
}

// ---- Writing ----------------------------------------------------------------------------

void StarList::WriteText(std::string& out, const std::function<void(std::string&)>& flush) const {
    // What the reader would refuse is never written: texts read from a file, typed ones and
    // identifiers together may still pass its cap. Only a piece longer than the cap can hold
    // such a line, so a usual list is never searched for one.
    const std::size_t headerStart = out.size();
    // Each header line is the mark, the payload and CR LF.
    auto header = [&](std::string_view payload) {
        out += kHeaderMark;
        out += payload;
        out += kLineEnd;
    };
    header(listName_);
    header(author_);
    header(EscapeLineBreaks(dataSources_));
    header(EscapeLineBreaks(notes_));
    const StringList clusterNames = catalogue_.Clusters().ClusterNameList();
    // Cluster names are joined with ';'; no clusters gives an empty payload.
    header(clusterNames.empty() ? std::string() : JoinDelimited(clusterNames, ';'));
    // With three bookmarks, distance 5 and bookmarks -1, 12 and -1 give " 5.00;False;-1;12;-1".
    // The reader skips field 1 ("False") and reads bookmarks from field 2 on.
    std::string line6 = MaxLinkDistanceText(catalogue_.Clusters().MaxLinkDistance()) + ";False";
    for (int bookmark : bookmarks_) line6 += ";" + FormatInt(bookmark);
    header(line6);
    // No single line can pass the cap unless the whole header does, so the line scan runs only in
    // that case.
    if (out.size() - headerStart > kMaxListLineBytes) {
        if (const std::size_t line = FirstOverlongLine(std::string_view(out).substr(headerStart)); line > 0) {
            throw ListFileError("The list was not saved: its header line " + FormatInt(static_cast<long long>(line)) +
                                " would be longer than " + LineCapText() + ", which a star list cannot hold.");
        }
    }
    for (const auto& system : systems_) {
        const std::size_t start = out.size();
        system->WriteToFile(out);
        // The same quick size test applies to a system's record before its lines are scanned. The
        // throw happens before that record is flushed, so a failed save never passes it on.
        if (out.size() - start > kMaxListLineBytes &&
            FirstOverlongLine(std::string_view(out).substr(start)) > 0) {
            throw ListFileError("The list was not saved: a line of the system \"" +
                                QuoteForMessage(system->MainName()) + "\" (id " + FormatInt(system->GetID()) +
                                ") would be longer than " + LineCapText() +
                                ", which a star list cannot hold. Shorten its texts or remove identifiers.");
        }
        // Once the buffer reaches kWriteChunk, it is handed to flush and emptied. Without flush
        // (FileText), all the text stays in out.
        if (flush && out.size() >= kWriteChunk) {
            flush(out);
            out.clear();
        }
    }
    // Hands over the rest, which is smaller than a chunk.
    if (flush && !out.empty()) flush(out);
}

// Used only to reserve space: 450 bytes per system plus 256 for the header.
std::size_t StarList::TextSizeGuess() const { return systems_.size() * 450 + 256; }

std::string StarList::FileText() const {
    std::string text;
    text.reserve(TextSizeGuess());
    WriteText(text, nullptr);
    return text;
}

void StarList::SaveToFile(const std::string& fileName) {
    // A name of only blanks is refused before any file is touched.
    if (Trim(fileName).empty()) throw ListFileError("No file name to save the list to!");
    try {
        // The previous content is kept before the new one takes the name.
        FileReplacement file(fileName);
        // Written in pieces: a large list is never held twice over as one text.
        std::string piece;
        // A chunk can overshoot kWriteChunk by one system's record before it is flushed, hence the
        // extra 64 KiB. A small list reserves only its guessed size.
        piece.reserve(std::min(TextSizeGuess(), kWriteChunk + (std::size_t{64} << 10)));
        WriteText(piece, [&file](std::string& text) { file.Write(text); });
        file.Commit(true);
    } catch (const FileWriteError& e) {
        // Write failures reach the caller as ListFileError, like every other save failure.
        throw ListFileError(e.what());
    }
    // Set only after the commit succeeded: a failed save keeps the old file name and the modified
    // mark.
    fileName_ = fileName;
    hasFile_ = true;
    MarkUnmodified();
}

void StarList::Save() {
    // Save needs a file name from an earlier load or SaveToFile.
    if (!hasFile_) throw ListFileError("The list has no file yet: use Save As.");
    SaveToFile(fileName_);
}

// ---- Reading ----------------------------------------------------------------------------

namespace {

// Reads exactly six lines, each starting with kHeaderMark, and keeps what follows its first three
// characters. A missing line or a wrong mark throws, with the number of the line read last.
void ReadHeader(CountedLines& lines, std::array<std::string, kHeaderLines>& payloads) {
    for (int n = 0; n < kHeaderLines; ++n) {
        std::string_view line;
        if (!lines.Next(line)) {
            throw ListFileError("The file ends before its six header lines! It is not a star list.", lines.Number());
        }
        if (line.substr(0, 3) != StarList::kHeaderMark) {
            throw ListFileError("Header line " + FormatInt(n + 1) + " does not start with @@@ ! It is not a star list.",
                                lines.Number());
        }
        payloads[static_cast<std::size_t>(n)].assign(line.substr(3));
    }
}

}  // namespace

// Reads a whole list file into fresh storage; nothing of the open document is touched.
StarList::Loaded StarList::ReadList(LineSource& source) {
    // The look-ahead lets the loop below see whether a record follows and lets FromRecord read its
    // record's lines.
    CountedLines lines(source);
    Loaded loaded;
    try {
        std::array<std::string, kHeaderLines> payloads;
        ReadHeader(lines, payloads);
        loaded.listName = payloads[0];
        loaded.author = payloads[1];
        // The escaped line breaks of the two multi-line texts are restored.
        loaded.dataSources = UnescapeLineBreaks(payloads[2]);
        loaded.notes = UnescapeLineBreaks(payloads[3]);
        loaded.clusterNames = SplitNameList(payloads[4], ';');
        // Field 0 must be a finite, non-negative number: "-1", "nan" and "inf" are refused.
        const StringList fields = SplitStrict(payloads[5], ';');
        if (fields.empty() || !ParseReal(fields[0], loaded.maxLinkDistance) || !std::isfinite(loaded.maxLinkDistance) ||
            loaded.maxLinkDistance < 0.0) {
            throw ListFileError("The maximum link distance on header line 6 is not a number of light years!",
                                lines.Number());
        }
        for (int slot = 0; slot < kBookmarkCount; ++slot) {
            const std::size_t field = static_cast<std::size_t>(slot) + 2;
            if (fields.size() <= field) break;
            std::int32_t id = 0;
            if (!ParseInt32(fields[field], id)) {
                throw ListFileError("Bookmark " + FormatInt(slot + 1) + " on header line 6 is not a whole number!",
                                    lines.Number());
            }
            loaded.bookmarks[static_cast<std::size_t>(slot)] = id;
        }

        SeenIDs ids;
        std::string_view next;
        while (lines.Peek(next)) {
            // The number the peeked line will have once it is taken, used in errors about the
            // record as a whole.
            const std::size_t recordLine = lines.Number() + 1;
            if (next.empty()) {
                // Empty lines after the last record are tolerated; anywhere else the record
                // reader refuses them.
                while (lines.Peek(next) && next.empty()) lines.Next(next);
                if (!lines.Peek(next)) break;
                throw ListFileError("Line does not start with ### !", recordLine);
            }
            std::unique_ptr<StarSystem> system;
            try {
                // FromRecord takes all of its record's lines from lines.
                system = StarSystem::FromRecord(lines);
            } catch (const FormatError& e) {
                // The line that failed, not where its record starts.
                throw ListFileError(e.what(), lines.Number());
            }
            const int id = system->GetID();
            // Checked on the first record only: a list whose first system is not id 1 is refused.
            if (loaded.systems.empty() && id != StarSystem::kSunID) {
                throw ListFileError("The first system of a star list must be the Sun (id 1), not id " + FormatInt(id) + "!",
                                    recordLine);
            }
            if (id < StarSystem::kSunID) {
                throw ListFileError("The system id " + FormatInt(id) + " is not valid!", recordLine);
            }
            // Ids below 2^24 are tracked in a bit vector, so this test stays cheap for long lists.
            if (!ids.Insert(id)) {
                throw ListFileError("The system id " + FormatInt(id) + " is used twice!", recordLine);
            }
            loaded.highestID = std::max(loaded.highestID, id);
            loaded.systems.push_back(std::move(system));
        }
        if (loaded.systems.empty()) {
            throw ListFileError("The list holds no systems: the first must be the Sun (id 1)!", lines.Number());
        }
    } catch (const std::ios_base::failure& e) {
        // Read failures become ListFileError with the number of the line last handed out.
        throw ListFileError(e.what(), lines.Number());
    }
    return loaded;
}

void StarList::LoadFromFile(const std::string& fileName) {
    // Made before any memory can run short: thrown, it is copied without allocating.
    const ListFileError outOfMemory("There was not enough memory to open \"" + fileName +
                                    "\". The open list was kept.");
    try {
        std::optional<LineReader> reader;
        try {
            reader.emplace(fileName, kMaxListLineBytes);
        } catch (const std::bad_alloc&) {
            // Out of memory passes to the outer handler, which keeps the open list. Any other
            // failure to open becomes a ListFileError without a line number.
            throw;
        } catch (const std::exception& e) {
            throw ListFileError(e.what());
        }
        std::optional<Loaded> loaded;
        try {
            loaded.emplace(ReadList(*reader));
        } catch (const ListFileError& e) {
            // The user learns which file and which line was refused.
            std::string where = "\"" + fileName + "\"";
            if (e.Line() > 0) where += ", line " + FormatInt(static_cast<long long>(e.Line()));
            throw ListFileError(where + ": " + e.what(), e.Line());
        }
        // The reader's buffer is freed before Commit prepares the new document.
        reader.reset();
        Commit(std::move(*loaded), fileName);
    } catch (const std::bad_alloc&) {
        // Whatever ran short, the open list is as it was (Commit is all or nothing).
        throw outOfMemory;
    }
}

// Errors pass on as ReadList throws them, without the file-name prefix.
void StarList::LoadFromText(std::string text, const std::string& fileName) {
    TextLines lines(std::move(text));
    Commit(ReadList(lines), fileName);
}

void StarList::Commit(Loaded&& loaded, const std::string& fileName) {
    // The listener hears only whether the mark changed, not of every system.
    const ChangeBatch batch(changes_);
    Prepared ready;
    ready.systems = std::move(loaded.systems);
    Prepare(ready);
    // The new clusters are built apart from the catalogue's and are swapped in only after Install.
    ClusterList clusters;
    clusters.Replace(loaded.clusterNames);
    clusters.SetMaxLinkDistance(loaded.maxLinkDistance);
    for (const auto& system : ready.systems) clusters.AddSystemToNamedClusters(*system);
    // Copied before Install, because copying may allocate; it is swapped into fileName_
    // afterwards.
    std::string name = fileName;
    // Only memory could fail above, and the open document is untouched so far; nothing below
    // allocates, so the file's document replaces it whole.
    Install(ready);
    catalogue_.Clusters().SwapClusters(clusters);
    highestID_ = loaded.highestID;
    listName_.swap(loaded.listName);
    author_.swap(loaded.author);
    dataSources_.swap(loaded.dataSources);
    notes_.swap(loaded.notes);
    bookmarks_ = loaded.bookmarks;
    mergeSource_ = -1;
    fileName_.swap(name);
    hasFile_ = true;
    SelectFirstShown();
    MarkUnmodified();
}

// ---- The view -----------------------------------------------------------------------------

StarSystem* StarList::ShownSystem(int i) {
    // Goes from row to key to system. SystemFor also moves namesHint_.
    if (i < 0 || i >= ShownCount()) return nullptr;
    return SystemFor(shown_[static_cast<std::size_t>(i)]);
}

const StarSystem* StarList::ShownSystem(int i) const {
    // Shares the mutable lookup, so a const call also moves namesHint_.
    return const_cast<StarList*>(this)->ShownSystem(i);
}

void StarList::PointProxy() {
    // With no current row (-1) or a row out of range, the proxy is cleared.
    if (StarSystem* system = ShownSystem(current_)) {
        proxy_->SetSystem(*system);
    } else {
        proxy_->Clear();
    }
}

void StarList::SetCurrent(int i) {
    // i is a shown row, not an index into systems_.
    ZB_ASSERT(i >= 0 && i < ShownCount());
    current_ = i;
    PointProxy();
    view_.CurrentRowChanged(current_);
}

void StarList::ShowAll() {
    filtered_ = false;
    shown_.clear();
    shown_.reserve(systems_.size());
    // Rows follow the order of systems_, and the current row moves to the first one.
    for (const auto& system : systems_) shown_.push_back(system->Key());
    SelectFirstShown();
}

// Leaves current_ at -1 and tells the view that every row is gone; the proxy is left as it was.
void StarList::ClearView() {
    shown_.clear();
    current_ = -1;
    view_.RowsReset();
    view_.CurrentRowChanged(-1);
}

void StarList::SelectFirstShown() {
    current_ = shown_.empty() ? -1 : 0;
    PointProxy();
    FillListBox();
}

void StarList::FillListBox() {
    view_.RowsReset();
    view_.CurrentRowChanged(current_);
}

bool StarList::RefreshListFrom(int i) {
    // i may equal ShownCount: then no rows are redrawn and only the current row is sent again.
    // With 10 rows, i = 7 redraws rows 7 to 9.
    if (i < 0 || i > ShownCount()) return false;
    if (i < ShownCount()) view_.RowsChanged(i, ShownCount() - i);
    view_.CurrentRowChanged(current_);
    return true;
}

bool StarList::ShownUsesDesignation(int i) const {
    const StarSystem* system = ShownSystem(i);
    if (system == nullptr) return false;
    const int choice = system->PreferredName();
    // Preferred-name choices 1 to 3 count as designations; the Sun's choice 1 is among them.
    return choice >= 1 && choice <= 3;
}

std::uint32_t StarList::ShownItemColor(int i) const {
    const StarSystem* system = ShownSystem(i);
    if (system == nullptr) return 0;
    static const ColourGroup groups[] = {
        {{"M", "sdM", "esdM", "usdM"}, Rgb(220, 20, 60), false},
        {{"K", "sdK"}, Rgb(255, 140, 0), false},
        {{"L", "sdL", "esdL", "usdL"}, Rgb(160, 82, 45), false},
        {{"G", "sdG"}, Rgb(255, 215, 0), true},
        {{"T", "sdT", "esdT"}, Rgb(218, 112, 214), false},
        {{"F", "sdF"}, Rgb(189, 183, 107), false},
        {{"A", "sdA"}, Rgb(100, 149, 237), false},
        {{"O", "B", "W", "sdO", "sdB"}, Rgb(65, 105, 225), false},
        {{"C", "dC", "gC", "R", "N", "S", "MC", "MS", "dS"}, Rgb(178, 34, 34), false},
    };
    // Only the first component's spectral type decides; without it, type is empty and only the
    // firstRow group can match.
    const NewStarBase* first = system->GetStar(1);
    const std::string type = first != nullptr ? first->GetSpectralType() : std::string();
    for (const ColourGroup& group : groups) {
        // Groups are tried in order, so row 0 whose type starts with "K" gets the K colour,
        // because that group comes before the firstRow G group. 0 means no colour.
        if ((group.firstRow && i == 0) || StartsWithAnyOf(type, group.prefixes)) return group.rgb;
    }
    return 0;
}

std::string StarList::RowText(int row) const {
    const StarSystem* system = ShownSystem(row);
    return system != nullptr ? system->DisplayName() : std::string();
}

RowStyle StarList::RowStyleOf(int row) const { return {ShownItemColor(row), ShownUsesDesignation(row)}; }

SystemKey StarList::RowKey(int row) const {
    if (row < 0 || row >= ShownCount()) return SystemKey::None;
    return shown_[static_cast<std::size_t>(row)];
}

// ---- Adding and removing --------------------------------------------------------------------

void StarList::AddNewSystem(bool firstIsBrownDwarf) {
    // The id is always NextSystemID(), which AddSystem asserts.
    auto system = std::make_unique<StarSystem>(NextSystemID(), firstIsBrownDwarf);
    AddSystem(std::move(system));
}

void StarList::AddSystem(std::unique_ptr<StarSystem> system) {
    // Ids grow only at the end: a system with any other id is a precondition failure.
    ZB_ASSERT(system != nullptr && system->GetID() == NextSystemID());
    highestID_ = system->GetID();
    StarSystem& added = *system;
    // Placed in systems_ before Admit gives it a key; shown_ gets the row even while a filter is
    // on.
    systems_.push_back(std::move(system));
    shown_.push_back(Admit(added));
    catalogue_.Clusters().AddSystemToNamedClusters(added);
    // Registers every name set of the new system with the catalogue.
    NoteNamesChanged(added);
    view_.RowsInserted(ShownCount() - 1, 1);
    // The new row becomes current and the proxy points at it.
    SetCurrent(ShownCount() - 1);
}

// i is a shown row. Ownership goes to the caller, which must take the system out of the clusters
// itself (DeleteCurrentSystem and MergeSystems do).
std::unique_ptr<StarSystem> StarList::RemoveShownSystem(int i) {
    StarSystem* system = ShownSystem(i);
    // The Sun is never removed, wherever a filter shows it.
    if (system == nullptr || system->IsSun()) return nullptr;
    const int at = IndexOf(*system);
    ZB_ASSERT(at >= 0);
    Changed();
    std::unique_ptr<StarSystem> removed = std::move(systems_[static_cast<std::size_t>(at)]);
    systems_.erase(systems_.begin() + at);
    byKey_.erase(removed->Key());
    shown_.erase(shown_.begin() + i);
    const bool wasCurrent = i == current_;
    // With 5 rows and row 4 current, removing row 4 leaves current 3. Removing row 1 while row 3
    // is current gives 2. Removing the only shown row 0 gives -1.
    if (i < current_ || (wasCurrent && current_ == ShownCount())) --current_;
    view_.RowsRemoved(i, 1);
    // The selection moves only when its system left; otherwise it keeps its component.
    if (wasCurrent) PointProxy();
    view_.CurrentRowChanged(current_);
    // A merge source that leaves the list is unset.
    if (mergeSource_ == removed->GetID()) mergeSource_ = -1;
    // The removed system's name sets must leave the Gaia DR2 tables.
    RebuildGaiaDR2();
    return removed;
}

bool StarList::DeleteCurrentSystem() {
    // False when nothing is current or the current row is the Sun.
    std::unique_ptr<StarSystem> removed = RemoveShownSystem(current_);
    if (!removed) return false;
    catalogue_.Clusters().RemoveSystemFromClusters(*removed);
    return true;
}

// ---- Searches -------------------------------------------------------------------------------

int StarList::FindByName(std::string_view text, int& component) const {
    // Only shown rows are searched; the result is a row, and component is the match's component or
    // -1.
    component = -1;
    const NameQuery query(text);
    for (int i = 0; i < ShownCount(); ++i) {
        int found = -1;
        if (ShownSystem(i)->MatchesName(query, found)) {
            component = found;
            return i;
        }
    }
    return -1;
}

int StarList::FindByID(int id) const {
    for (int i = 0; i < ShownCount(); ++i) {
        if (ShownSystem(i)->GetID() == id) return i;
    }
    return -1;
}

int StarList::FindByNameList(const StringList* names, int& component) const {
    component = -1;
    // The names are tried in order, and the first that matches any shown row wins.
    if (names == nullptr) return -1;
    for (const std::string& name : *names) {
        const int at = FindByName(name, component);
        if (at >= 0) return at;
    }
    return -1;
}

// Unlike FindByName, this searches every system whatever the filter shows, and returns a key.
SystemKey StarList::FindKeyByName(std::string_view text, int& component) const {
    component = -1;
    const NameQuery query(text);
    for (const auto& system : systems_) {
        int found = -1;
        if (system->MatchesName(query, found)) {
            component = found;
            return system->Key();
        }
    }
    return SystemKey::None;
}

SystemKey StarList::FindKeyByNameList(const StringList* names, int& component) const {
    return FirstKeyOfNames(names, component,
                           [this](const std::string& name, int& found) { return FindKeyByName(name, found); });
}

// ---- Filters --------------------------------------------------------------------------------

void StarList::ApplyFilter(const std::function<bool(const StarSystem&)>& keep) {
    // Kept systems stay in the order of systems_; filtered_ is set even when every system passes.
    ClearView();
    for (const auto& system : systems_) {
        if (keep(*system)) shown_.push_back(system->Key());
    }
    filtered_ = true;
    SelectFirstShown();
}

void StarList::FilterZeroRadialVelocity() {
    ApplyFilter([](const StarSystem& s) { return s.HasZeroRadialVelocity(); });
}
void StarList::FilterLargeRadialVelocity() {
    ApplyFilter([](const StarSystem& s) { return s.HasLargeRadialVelocity(); });
}
void StarList::FilterCloseTo(double distance, int year) {
    ZB_ASSERT(distance > 0.0);
    // Measured from the current system; from the Sun when it or nothing is current.
    const StarSystem* current = proxy_->System();
    const Location* reference = current != nullptr ? current->GetLocation() : nullptr;
    std::optional<Location> copy;
    if (reference != nullptr) copy = *reference;  // the filter must not read a system it may drop
    // copy outlives the filter run, because the lambda is used only during ApplyFilter.
    ApplyFilter([&](const StarSystem& s) { return s.IsCloseTo(copy ? &*copy : nullptr, distance, year); });
}
void StarList::FilterFewCatalogNames(int count) {
    ApplyFilter([count](const StarSystem& s) { return s.HasFewCatalogNames(count); });
}
void StarList::FilterParallaxUncertain() {
    ApplyFilter([](const StarSystem& s) { return s.IsParallaxUncertain(); });
}
void StarList::FilterNoCluster() {
    ApplyFilter([](const StarSystem& s) { return s.ClusterCount() == 0; });
}
void StarList::FilterSpectralType(std::string_view text) {
    ApplyFilter([text](const StarSystem& s) { return s.HasSpectralType(text); });
}
void StarList::FilterUnknownSpectra() {
    ApplyFilter([](const StarSystem& s) { return s.HasUnknownSpectra(); });
}
void StarList::FilterUnresolvedBinaries() {
    ApplyFilter([](const StarSystem& s) { return s.HasUnresolvedBinary(); });
}
void StarList::FilterLuminosityProblems() {
    ApplyFilter([](const StarSystem& s) { return s.HasLuminosityProblems(); });
}
void StarList::FilterHasProblems() {
    ApplyFilter([](const StarSystem& s) { return s.HasProblems(); });
}
void StarList::FilterUnknownMassBrownDwarfs() {
    ApplyFilter([](const StarSystem& s) { return s.HasUnknownMassBrownDwarf(); });
}
void StarList::FilterNotesText(std::string_view text) {
    // The search text is folded once and shared by every test.
    ApplyFilter([folded = FoldedTextUtf8(text)](const StarSystem& s) { return s.AnyNotesContain(folded); });
}
void StarList::FilterParallaxSource(std::string_view text) {
    ApplyFilter([folded = FoldedTextUtf8(text)](const StarSystem& s) { return s.ParallaxSourceContains(folded); });
}
void StarList::FilterMissingGaiaDR2ID() {
    ApplyFilter([](const StarSystem& s) { return s.NeedsGaiaDR2(); });
}
void StarList::FilterDifferingEpochs() {
    ApplyFilter([](const StarSystem& s) { return s.HasDifferingEpochs(); });
}
void StarList::FilterInternalIDDuplicates() {
    ApplyFilter([](const StarSystem& s) { return s.HasInternalIDDuplicates(); });
}
void StarList::FilterLargeInternalDistance(double distance) {
    ApplyFilter([distance](const StarSystem& s) { return s.HasLargeInternalDistance(distance); });
}

// ---- Whole-list operations --------------------------------------------------------------------

bool StarList::MergeSystems(int targetID, int sourceID) {
    // The Sun is never merged either way, and a system cannot merge with itself.
    if (targetID <= StarSystem::kSunID || sourceID <= StarSystem::kSunID || targetID == sourceID) return false;
    // Both systems must be on shown rows, because FindByID searches only those.
    const int t = FindByID(targetID);
    const int s = FindByID(sourceID);
    if (t < 0 || s < 0) return false;
    StarSystem& target = *ShownSystem(t);
    const SystemKey targetKey = target.Key();
    // The source's place in systems_ is kept so that a failed merge can put it back where it was.
    const int sourceAt = IndexOf(*ShownSystem(s));
    // Removing the source can shift the target's row, so the target is then found again by its
    // key.
    std::unique_ptr<StarSystem> source = RemoveShownSystem(s);
    if (!source) return false;
    if (!target.MergeFrom(*source)) {
        // Cannot happen after the checks above; put the source back rather than lose it.
        StarSystem& back = *source;
        systems_.insert(systems_.begin() + sourceAt, std::move(source));
        byKey_[back.Key()] = &back;
        shown_.insert(shown_.begin() + s, back.Key());
        view_.RowsInserted(s, 1);
        RebuildGaiaDR2();
        return false;
    }
    // The source is dropped from the clusters only once its components belong to the target.
    catalogue_.Clusters().RemoveSystemFromClusters(*source);
    source.reset();
    NoteNamesChanged(target);
    const int targetRow = FindByKeyRow(targetKey);
    if (targetRow >= 0) view_.RowsChanged(targetRow, 1);
    // Re-pointed so the proxy sees the target's merged components.
    if (current_ >= 0 && shown_[static_cast<std::size_t>(current_)] == targetKey) PointProxy();
    return true;
}

// The system at index k gets id k + 1. Ids 1, 4 and 7 become 1, 2 and 3; a bookmark on 7 becomes
// 3, and one on 5, which no system holds, becomes -1.
void StarList::RenumberIDs() {
    std::unordered_map<int, int> newIDs;
    newIDs.reserve(systems_.size());
    // Only what the file holds counts: a list numbered in order whose bookmarks stay is not
    // modified by this.
    bool changed = false;
    for (std::size_t k = 0; k < systems_.size(); ++k) {
        const int id = static_cast<int>(k) + 1;
        newIDs[systems_[k]->GetID()] = id;
        // Compares before SetID, so a list already numbered 1 to n reports no id change.
        changed = changed || systems_[k]->GetID() != id;
        systems_[k]->SetID(id);
    }
    // Bookmarks and the merge source follow their systems; one whose system is gone is unset.
    auto remap = [&](int& id) {
        if (id < 0) return;
        const auto found = newIDs.find(id);
        id = found != newIDs.end() ? found->second : -1;
    };
    for (int& bookmark : bookmarks_) {
        const int before = bookmark;
        remap(bookmark);
        changed = changed || bookmark != before;
    }
    remap(mergeSource_);
    // Never lowered here, only raised to the system count.
    highestID_ = std::max(highestID_, SystemCount());
    if (changed) changes_.Bump();
}

void StarList::SortByDistance() {
    // Index 0 always stays in place; with two systems or fewer, nothing is reordered.
    if (systems_.size() > 2) {
        const std::vector<const StarSystem*> order = SystemsInOrder();
        std::vector<std::pair<double, std::unique_ptr<StarSystem>>> byDistance;
        byDistance.reserve(systems_.size() - 1);
        for (std::size_t k = 1; k < systems_.size(); ++k) {
            const Location* at = systems_[k]->GetLocation();
            // A system without a location counts as 0 light years and sorts right after the first.
            double d = at != nullptr ? at->Distance(DistanceUnit::LightYears) : 0.0;
            // NaN would break the ordering the sort relies on, so it becomes infinity and such
            // systems go last.
            if (std::isnan(d)) d = std::numeric_limits<double>::infinity();
            byDistance.emplace_back(d, std::move(systems_[k]));
        }
        // Stable: systems at equal distance keep their order.
        std::stable_sort(byDistance.begin(), byDistance.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        bool moved = false;
        for (std::size_t k = 0; k < byDistance.size(); ++k) {
            // order is the snapshot taken before the sort, so the list counts as changed only when
            // a system really moved.
            moved = moved || byDistance[k].second.get() != order[k + 1];
            systems_[k + 1] = std::move(byDistance[k].second);
        }
        if (moved) Changed();
    }
    // Always drops any filter and selects the first row.
    ShowAll();
}

int StarList::GetBookmark(int slot) const {
    // A slot out of range reads as unset (-1).
    if (slot < 0 || slot >= kBookmarkCount) return -1;
    return bookmarks_[static_cast<std::size_t>(slot)];
}

bool StarList::SetBookmark(int slot) {
    // Takes the id of the system the proxy shows; with nothing current, no bookmark is set.
    if (slot < 0 || slot >= kBookmarkCount || proxy_->System() == nullptr) return false;
    int& held = bookmarks_[static_cast<std::size_t>(slot)];
    const int id = proxy_->System()->GetID();
    if (held != id) {
        held = id;
        changes_.Bump();
    }
    return true;
}

bool StarList::GotoBookmark(int slot) {
    const int id = GetBookmark(slot);
    // Unset (-1) or non-positive ids fail; so does a bookmarked system hidden by the filter.
    if (id <= 0) return false;
    const int at = FindByID(id);
    if (at < 0) return false;
    SetCurrent(at);
    return true;
}

int StarList::RenameCatalogs(std::string_view text) {
    // Pairs "old;new;old;new"; no items or an odd count gives -1, and a refused new name gives -2
    // before anything is renamed.
    const StringList items = SplitOnChar(text, ';', false, false);
    if (items.empty() || items.size() % 2 != 0) return -1;
    for (std::size_t k = 1; k < items.size(); k += 2) {
        // A new name must read back as the catalogue of an identifier, or the renamed
        // identifiers would not load again.
        CatalogID probe;
        std::string catalog;
        // (",", "+", "-" and ";" would cut the names line or the identifier; the probe number
        // is one that the GJ and EGGR number rules leave in the catalogue given.)
        const std::string& name = items[k];
        const bool cuts = std::any_of(name.begin(), name.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || std::strchr(",;+-", ch) != nullptr;
        });
        // The new name followed by " 5000" must parse as an identifier whose catalogue is exactly
        // that name.
        if (cuts || !CatalogID::Parse(name + " 5000", probe, catalog) || catalog != name) return -2;
    }
    // The name sets count their own changes (a system hands them out attached to the list's
    // counter): renaming to the name held already changes nothing.
    const std::uint64_t before = changes_.Count();
    int renamed = 0;
    for (auto& system : systems_) renamed += system->RenameCatalogs(items);
    if (changes_.Count() != before) {
        // A new revision makes the duplicate and twin indexes rebuild on their next use.
        ++revision_;
        RebuildGaiaDR2();
    }
    // The number of identifiers the systems report as renamed.
    return renamed;
}

int StarList::SetClusterLinks(ClusterData& cluster) {
    // Links are rebuilt from scratch over every system, whatever the filter, using the list's
    // maximum link distance.
    cluster.ClearLinks();
    const double distance = catalogue_.Clusters().MaxLinkDistance();
    int linked = 0;
    for (auto& system : systems_) {
        if (cluster.AddLinked(*this, *system, distance, -1)) ++linked;
    }
    return linked;
}

namespace {

// The component of the system whose name set is names (0 the system's own); -1 for none.
int ComponentHolding(const StarSystem& system, const StarNames& names) {
    // Compares addresses for 0 (the system) through StarCount inclusive.
    for (int n = 0; n <= system.StarCount(); ++n) {
        if (system.NamesAt(n) == &names) return n;
    }
    return -1;
}

}  // namespace

void StarList::NoteNameSetChanged(const StarNames& names) {
    // Edits come in runs on the system last handed out: look there first, so that a run of
    // changes over a long list does not walk the whole list for every identifier.
    if (const auto hinted = byKey_.find(namesHint_); hinted != byKey_.end()) {
        // A hit on the hint costs one system's scan and leaves the hint where it is.
        if (const int n = ComponentHolding(*hinted->second, names); n >= 0) {
            catalogue_.NoteNameSet(NameHolder{namesHint_, n}, names);
            return;
        }
    }
    // Otherwise every system is scanned and the one holding the set becomes the hint. A set that
    // no system holds is not passed on.
    for (const auto& system : systems_) {
        if (const int n = ComponentHolding(*system, names); n >= 0) {
            namesHint_ = system->Key();
            catalogue_.NoteNameSet(NameHolder{namesHint_, n}, names);
            return;
        }
    }
}

void StarList::NoteNamesChanged(const StarSystem& system) {
    // Counts a change and then sends every name set of the system to the catalogue again.
    Changed();
    ForEachNameSetOf(system, [this](const NameHolder& holder, const StarNames& names) {
        catalogue_.NoteNameSet(holder, names);
    });
}

bool StarList::AddNLTTNames(std::string_view gaiaId, std::string_view nlttNumber, std::string_view secondName,
                            bool* secondNameRefused) {
    NameHolder holder;
    // The name set counts its own changes: names it holds already change nothing.
    const std::uint64_t before = changes_.Count();
    // The catalogue fills holder with the system it touched, or leaves it at None.
    const bool held = catalogue_.AddNLTTNames(*this, gaiaId, nlttNumber, secondName, &holder, secondNameRefused);
    // The whole system is sent again only when the counter moved, so names already held send
    // nothing.
    if (holder.system != SystemKey::None && changes_.Count() != before) {
        if (StarSystem* system = SystemFor(holder.system); system != nullptr) NoteNamesChanged(*system);
    }
    return held;
}

void StarList::RebuildGaiaDR2() { catalogue_.RebuildGaiaDR2(*this); }

// ---- Directories ------------------------------------------------------------------------------

StarSystem* StarList::SystemFor(SystemKey key) {
    const auto found = byKey_.find(key);
    // An unknown key gives null and leaves the hint unchanged.
    if (found == byKey_.end()) return nullptr;
    namesHint_ = key;
    return found->second;
}

void StarList::ForEachSystem(const std::function<void(StarSystem&)>& visit) {
    for (auto& system : systems_) visit(*system);
}

StarNames* StarList::NamesAt(const NameHolder& holder) {
    StarSystem* system = SystemFor(holder.system);
    return system != nullptr ? system->NamesAt(holder.component) : nullptr;
}

void StarList::ForEachNameSetOf(const StarSystem& system,
                                const std::function<void(const NameHolder&, const StarNames&)>& visit) {
    // Component 0 is the system's own name set; components without a name set are skipped.
    for (int n = 0; n <= system.StarCount(); ++n) {
        if (const StarNames* names = system.NamesAt(n)) visit(NameHolder{system.Key(), n}, *names);
    }
}

void StarList::ForEachNameSet(const std::function<void(const NameHolder&, const StarNames&)>& visit) const {
    for (const auto& system : systems_) ForEachNameSetOf(*system, visit);
}

// A snapshot in the order of systems_; SortByDistance compares against it to tell whether anything
// moved.
std::vector<const StarSystem*> StarList::SystemsInOrder() const {
    std::vector<const StarSystem*> systems;
    systems.reserve(systems_.size());
    for (const auto& system : systems_) systems.push_back(system.get());
    return systems;
}

int StarList::CatalogIDDuplicatesText(int i, std::string& text) {
    // i indexes systems_, not the shown rows.
    ZB_ASSERT(i >= 0 && i < SystemCount());
    // Rebuilt when missing, after a revision change, or whenever i is 0, so asking about the first
    // system always gives a fresh index.
    if (!idIndex_ || i == 0 || idIndexRevision_ != revision_) {
        idIndex_ = std::make_unique<CatalogIDDuplicateIndex>(SystemsInOrder());
        idIndexRevision_ = revision_;
    }
    return idIndex_->MatchesText(i, text);
}

int StarList::PositionPMMatchesText(int i, double maxSeparation, double maxAngleDifference, double percentTolerance,
                                    double absoluteTolerance, std::string& text) {
    ZB_ASSERT(i >= 0 && i < SystemCount());
    const std::array<double, 4> tolerances{maxSeparation, maxAngleDifference, percentTolerance, absoluteTolerance};
    // Besides the same conditions as the duplicate index, a change in any of the four tolerances
    // forces a rebuild.
    if (!twinIndex_ || i == 0 || twinIndexRevision_ != revision_ || twinTolerances_ != tolerances) {
        twinIndex_ = std::make_unique<ProperMotionTwinIndex>(SystemsInOrder(), maxSeparation, maxAngleDifference,
                                                             percentTolerance, absoluteTolerance);
        twinIndexRevision_ = revision_;
        twinTolerances_ = tolerances;
    }
    return twinIndex_->MatchesText(i, text);
}

int StarList::ShowSystem(SystemKey key) {
    // A key already shown returns its row. An unknown key gives -1. Otherwise the system is
    // appended as the last row, even while a filter is on.
    const int row = FindByKeyRow(key);
    if (row >= 0) return row;
    if (SystemFor(key) == nullptr) return -1;
    shown_.push_back(key);
    view_.RowsInserted(ShownCount() - 1, 1);
    return ShownCount() - 1;
}

int StarList::FindByKeyRow(SystemKey key) const {
    // A linear search over shown rows; -1 when the key is not shown.
    for (int i = 0; i < ShownCount(); ++i) {
        if (shown_[static_cast<std::size_t>(i)] == key) return i;
    }
    return -1;
}

}  // namespace zb
