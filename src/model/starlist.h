#pragma once
// The open star list: every system of the catalogue (the Sun first), the list's header texts,
// three bookmarks, the merge source, the file it came from, and the filtered view that the
// main window's list shows, with its current row and the current selection.
//
// The view, the bookmarks and the merge source hold system keys or ids, never pointers or
// view positions. The clusters and the Gaia DR2 identifier map belong to the catalogue; the
// list keeps them in step whenever systems join, leave or are replaced.
//
// Thread rule: main thread only (see catalogue.h).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boundary.h"
#include "catalogue.h"
#include "listchecks.h"
#include "starproxy.h"
#include "starsystem.h"
#include "systemdirectory.h"

namespace zb {

// A list file that cannot be read, or a save that did not complete. line is the file line the
// reader had reached (0 when the file could not be opened or the failure is not a line's).
class ListFileError : public std::runtime_error {
public:
    ListFileError(const std::string& message, std::size_t line = 0)
        : std::runtime_error(message), line_(line) {}
    std::size_t Line() const { return line_; }

private:
    std::size_t line_;
};

// The Sun's system: id 1, one ordinary star, main name "Sol", also called "The Sun", shown by
// its proper name.
std::unique_ptr<StarSystem> MakeSunSystem();

class StarList final : public ListRowSource, public SystemDirectory, public NameSetDirectory {
public:
    static constexpr int kBookmarkCount = 3;
    // Header lines start with this; lines 3 and 4 carry line breaks as kLineBreakMarker.
    static constexpr std::string_view kHeaderMark = "@@@";

    // A list holding only the Sun, without a file; view shows it, current row 0. view is told
    // of every change to the rows; it must outlive the list.
    StarList(Catalogue& catalogue, ListViewSink& view);
    ~StarList() override;
    StarList(const StarList&) = delete;
    StarList& operator=(const StarList&) = delete;

    // New: only the Sun again, no file, empty header texts, no bookmarks, no merge source. The
    // clusters keep their names and lose their members. The selection object stays the same.
    void Reset();

    // ---- The document ----
    int SystemCount() const { return static_cast<int>(systems_.size()); }
    // 0-based index into the whole list (not the view); null outside it.
    StarSystem* SystemAt(int index);
    const StarSystem* SystemAt(int index) const;
    // The id the next system built elsewhere must carry before AddSystem.
    int NextSystemID() const { return highestID_ + 1; }
    int HighestID() const { return highestID_; }
    StarProxy& Proxy() { return *proxy_; }
    const StarProxy& Proxy() const { return *proxy_; }
    Catalogue& GetCatalogue() { return catalogue_; }

    // Header texts. Name and author are single lines: false (old value kept) for CR or LF.
    // Data sources and notes keep line breaks as CR LF: false for the marker "$#@!#", which
    // would read back as a line break. Each: false for a text longer than kMaxTextBytes as
    // its header line holds it.
    // Why SetListName or SetAuthor refuses a text; empty when it takes it.
    static std::string_view HeaderLineFault(std::string_view text);
    // Why SetDataSources or SetNotes refuses a text; empty when it takes it.
    static std::string_view HeaderTextFault(std::string_view text);
    const std::string& ListName() const { return listName_; }
    bool SetListName(std::string_view text);
    const std::string& Author() const { return author_; }
    bool SetAuthor(std::string_view text);
    const std::string& DataSources() const { return dataSources_; }
    bool SetDataSources(std::string_view text);
    const std::string& Notes() const { return notes_; }
    bool SetNotes(std::string_view text);

    // Something changed since the list was made, read or last saved. Every change counts
    // itself: list operations, the header setters and the setters and operations of the
    // systems the list holds (their components, locations, name sets and photometry included)
    // bump the change counter, and so do the catalogue's cluster list and link distance.
    bool IsModified() const { return changes_.Modified(); }
    // Grows with every change; never goes back, not even when the list is saved.
    std::uint64_t ChangeCount() const { return changes_.Count(); }
    // Called when the modified flag flips: at the first change after the list was saved, read
    // or emptied, and when a save, load or New clears it; never once per system of a change of
    // many. Empty for none; it must not throw.
    void SetChangeListener(std::function<void()> listener) { changes_.SetListener(std::move(listener)); }

    bool HasFile() const { return hasFile_; }
    const std::string& FileName() const { return fileName_; }
    // Id of the system chosen as a merge source, -1 for none.
    int MergeSource() const { return mergeSource_; }
    void SetMergeSource(int id) { mergeSource_ = id; }

    // ---- The list file ----
    // The whole list as the file holds it: six header lines, then one record per system.
    // Throws ListFileError, as SaveToFile does, for a line longer than kMaxListLineBytes.
    std::string FileText() const;
    // Writes the list to a temporary file beside the target and puts it in the target's place;
    // an existing target is first copied to "<name>.old". Throws ListFileError when the file
    // cannot be written or the copy cannot be made, or when a line would be longer than the
    // reader takes (the message names the system): the target is then untouched, the list's
    // file name unchanged and the list still modified.
    void SaveToFile(const std::string& fileName);
    // To the list's own file; throws ListFileError without one.
    void Save();
    // Replaces the whole document by the file's content, or throws ListFileError (with the
    // reader's message) and leaves everything as it was. The merge source is reset.
    void LoadFromFile(const std::string& fileName);
    // As LoadFromFile, from a text held in memory; fileName becomes the list's file name.
    void LoadFromText(std::string text, const std::string& fileName);

    // ---- The view and the current row ----
    int ShownCount() const { return static_cast<int>(shown_.size()); }
    int CurrentIndex() const { return current_; }
    StarSystem* ShownSystem(int i);
    const StarSystem* ShownSystem(int i) const;
    // 0 <= i < shown count (asserted).
    void SetCurrent(int i);
    // Every system in list order; the first current. Ends a filter.
    void ShowAll();
    // The view row of the system, which joins the end of the view when the filter hides it;
    // -1 for a key of no system. The current row stays.
    int ShowSystem(SystemKey key);
    // A filter is in force: the view holds the systems it kept (and those added since).
    bool Filtered() const { return filtered_; }
    void ClearView();
    // The view reset: every row told anew, current row 0 (or -1 when empty).
    void FillListBox();
    // After a removal: rows from i on are told changed. False unless 0 <= i <= shown count.
    bool RefreshListFrom(int i);
    // The shown system is named by its proper, Bayer or Flamsteed name (drawn in bold).
    bool ShownUsesDesignation(int i) const;
    // 0xRRGGBB by the first component's spectral type; 0 past the end.
    std::uint32_t ShownItemColor(int i) const;

    // ---- Adding and removing ----
    void AddNewSystem(bool firstIsBrownDwarf);
    // A system built elsewhere, carrying NextSystemID (asserted); it joins the view whatever
    // the filter, becomes current, and joins the clusters it names.
    void AddSystem(std::unique_ptr<StarSystem> system);
    // Takes shown system i (1 <= i < shown count, never the Sun) out of the view and the list
    // and hands it over; null otherwise. The caller frees or merges it.
    std::unique_ptr<StarSystem> RemoveShownSystem(int i);
    // The current system leaves the clusters and the list and is freed; nothing for the Sun.
    bool DeleteCurrentSystem();

    // ---- Searches over the view (first hit wins; -1 when none) ----
    int FindByName(std::string_view text, int& component) const;
    int FindByID(int id) const;
    int FindByNameList(const StringList* names, int& component) const;

    // ---- Searches over every system, whatever the view shows (first in list order wins) ----
    // The key of the system that holds the name (None when none does); component as for
    // FindByName.
    SystemKey FindKeyByName(std::string_view text, int& component) const;
    // The first name of the list that some system holds.
    SystemKey FindKeyByNameList(const StringList* names, int& component) const;

    // ---- Filters ----
    // Keeps the systems (Sun included) for which keep answers true; the first current.
    void ApplyFilter(const std::function<bool(const StarSystem&)>& keep);
    void FilterZeroRadialVelocity();
    void FilterLargeRadialVelocity();
    // d > 0 (asserted), light years from the current system (the Sun when it or nothing is
    // current), at the year or now when it is negative.
    void FilterCloseTo(double distance, int year);
    void FilterFewCatalogNames(int count);
    void FilterParallaxUncertain();
    void FilterNoCluster();
    void FilterSpectralType(std::string_view text);
    void FilterUnknownSpectra();
    void FilterUnresolvedBinaries();
    void FilterLuminosityProblems();
    void FilterHasProblems();
    void FilterUnknownMassBrownDwarfs();
    void FilterNotesText(std::string_view text);
    void FilterParallaxSource(std::string_view text);
    void FilterMissingGaiaDR2ID();
    void FilterDifferingEpochs();
    void FilterInternalIDDuplicates();
    void FilterLargeInternalDistance(double distance);

    // ---- Whole-list checks (i: 0-based index into the whole list, asserted) ----
    // Later systems sharing a catalogue identifier with system i, and the report text. Asking
    // for system 0 starts a new run: the index is built anew then, and whenever the list has
    // changed since it was built.
    int CatalogIDDuplicatesText(int i, std::string& text);
    // Later systems whose position and proper motion agree with system i's within the
    // tolerances (arcseconds, degrees, percent, mas/yr), and the report text; index as above.
    int PositionPMMatchesText(int i, double maxSeparation, double maxAngleDifference, double percentTolerance,
                              double absoluteTolerance, std::string& text);

    // ---- Whole-list operations ----
    // Merges the source system into the target (both shown, ids above 1 and different); the
    // source is freed. False and nothing changed otherwise.
    bool MergeSystems(int targetID, int sourceID);
    // System k (1-based, list order) gets id k; bookmarks and the merge source follow their
    // systems. The highest id stays, so new systems never reuse an id handed out before.
    void RenumberIDs();
    // The Sun first, the others from nearest to farthest (equal distances keep their order).
    void SortByDistance();
    // The id in the slot; -1 for an unset slot or one outside 0..2.
    int GetBookmark(int slot) const;
    bool SetBookmark(int slot);
    bool GotoBookmark(int slot);
    // "old;new;old;new..." (";" escaped by a backslash does not split). -1 for no items or
    // an odd count, -2 when a new name is not a catalogue name (nothing renamed); otherwise
    // the number of identifiers renamed.
    int RenameCatalogs(std::string_view text);
    // The cluster's linked systems anew: every system within the maximum link distance of a
    // member now. Returns how many were linked.
    int SetClusterLinks(ClusterData& cluster);

    // The NLTT names for the name set that holds the Gaia DR2 identifier (see
    // Catalogue::AddNLTTNames): true when it holds the NLTT name afterwards. The system whose
    // set was found counts as changed: the list is modified.
    bool AddNLTTNames(std::string_view gaiaId, std::string_view nlttNumber, std::string_view secondName,
                      bool* secondNameRefused = nullptr);
    // A name set of the list changed in place: the catalogue learns its identifiers. Told by the
    // name set itself through the change counter.
    void NoteNameSetChanged(const StarNames& names);
    // A name set of the list changed wholesale (merge, delete, load): rebuild the Gaia DR2 map.
    void RebuildGaiaDR2();

    // ---- ListRowSource ----
    int RowCount() const override { return ShownCount(); }
    std::string RowText(int row) const override;
    RowStyle RowStyleOf(int row) const override;
    SystemKey RowKey(int row) const override;

    // ---- SystemDirectory ----
    StarSystem* SystemFor(SystemKey key) override;
    void ForEachSystem(const std::function<void(StarSystem&)>& visit) override;
    // ---- NameSetDirectory ----
    StarNames* NamesAt(const NameHolder& holder) override;
    void ForEachNameSet(const std::function<void(const NameHolder&, const StarNames&)>& visit) const override;

private:
    // The component commands move and remove name sets, which only the list can tell the catalogue.
    friend class ListCommands;

    // After a system's name sets may have changed (an identifier added, a component moved):
    // the catalogue's Gaia DR2 identifiers are brought up to date.
    void NoteNamesChanged(const StarSystem& system);
    struct Loaded;
    // What the writer holds before it hands a piece of the file text on.
    static constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
    static Loaded ReadList(LineSource& source);
    // The file text appended to out; with flush, handed on in pieces of about kWriteChunk
    // bytes (out is emptied after each).
    void WriteText(std::string& out, const std::function<void(std::string&)>& flush) const;
    std::size_t TextSizeGuess() const;
    void Commit(Loaded&& loaded, const std::string& fileName);
    struct Prepared;
    // Keys, key map, view and Gaia DR2 tables for ready's systems; may run out of memory, and
    // touches nothing of the open document.
    void Prepare(Prepared& ready);
    // The prepared document takes the open one's place (ready gets the old one to free);
    // allocates nothing. The caller sets the texts and the selection afterwards.
    void Install(Prepared& ready);
    SystemKey Admit(StarSystem& system);
    void SelectFirstShown();
    void PointProxy();
    int IndexOf(const StarSystem& system) const;
    int FindByKeyRow(SystemKey key) const;
    std::vector<const StarSystem*> SystemsInOrder() const;
    // Systems joined, left, moved or were renamed: indexes built before are stale.
    void Changed() {
        ++revision_;
        changes_.Bump();
    }
    // The list now matches its file (or is new): not modified.
    void MarkUnmodified() { changes_.MarkSaved(); }
    static void ForEachNameSetOf(const StarSystem& system,
                                 const std::function<void(const NameHolder&, const StarNames&)>& visit);

    Catalogue& catalogue_;
    ListViewSink& view_;
    // Declared before the systems, which report to it, so that it outlives them.
    ChangeCounter changes_;
    std::unique_ptr<StarProxy> proxy_;
    std::vector<std::unique_ptr<StarSystem>> systems_;
    std::unordered_map<SystemKey, StarSystem*> byKey_;
    // The system last handed out by key or index, where a changed name set is looked for first.
    mutable SystemKey namesHint_ = SystemKey::None;
    std::vector<SystemKey> shown_;
    bool filtered_ = false;
    std::uint64_t nextKey_ = 1;
    std::uint64_t revision_ = 0;
    std::unique_ptr<CatalogIDDuplicateIndex> idIndex_;
    std::uint64_t idIndexRevision_ = 0;
    std::unique_ptr<ProperMotionTwinIndex> twinIndex_;
    std::uint64_t twinIndexRevision_ = 0;
    std::array<double, 4> twinTolerances_{};
    int highestID_ = 0;
    int current_ = -1;
    std::array<int, kBookmarkCount> bookmarks_{-1, -1, -1};
    int mergeSource_ = -1;
    bool hasFile_ = false;
    std::string fileName_;
    std::string listName_;
    std::string author_;
    std::string dataSources_;
    std::string notes_;
};

// The key for the first of names that find gives a key for (a search by one name); None with
// component -1 when none does. Shared by the list's search and the name index's.
template <class Find>
SystemKey FirstKeyOfNames(const StringList* names, int& component, Find find) {
    component = -1;
    if (names == nullptr) return SystemKey::None;
    for (const std::string& name : *names) {
        const SystemKey key = find(name, component);
        if (key != SystemKey::None) return key;
    }
    return SystemKey::None;
}

}  // namespace zb
