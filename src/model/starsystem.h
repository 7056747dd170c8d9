#pragma once
// One entry of the star list: a system of one or more components with its position, names,
// designations, flags, cluster memberships and free texts, the rules for the name it shows,
// the management of its components, the upkeep of its averaged position and estimates, and
// its record in the list file.
//
// Every value a setter accepts is written so that the reader gives it back unchanged.
//
// Defined in starsystem.cpp, except the sections that name another file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linereader.h"
#include "newstar.h"
#include "posaverager.h"
#include "stardata.h"
#include "zb_types.h"

namespace zb {

// A write of a location's position, given to StarSystem::MovePosition: whether the location took
// what it was given.
using PositionWrite = std::function<bool(Location& location)>;

// Which free text of a system a setter writes (the lines that hold them refuse different marks).
enum class SystemText { MainName, AdditionalNames, FictionalNames, VexlorName, PoliticalStatus, ExtraNotes };

class StarSystem final : public StarBase {
public:
    static constexpr int kSunID = 1;
    static constexpr int kPreferredNameCount = 5;  // main, proper, Bayer, Flamsteed, variable
    static constexpr int kDefaultConstellation = 1;  // Andromeda
    // The Sun's record holds these instead of a names line and a location line.
    static constexpr std::string_view kSunNamesLine = "No Nameset for the Solar System";
    static constexpr std::string_view kSunLocationLine = "All positions are relative to the Solar System";

    // One component (a brown dwarf when asked); the Sun has neither names nor location, every
    // other system an empty name set and a default location.
    StarSystem(int id, bool firstIsBrownDwarf);
    ~StarSystem();

    // ---- Identity ----
    int GetID() const { return id_; }
    void SetID(int id) { id_ = id; }
    bool IsSun() const { return id_ == kSunID; }
    SystemKey Key() const { return key_; }
    void SetKey(SystemKey key) { key_ = key; }

    // ---- Plain fields ----
    // Every text setter: false (old value kept) for a text longer than kMaxTextBytes as the
    // list file writes it.
    // Single-line texts: false for ";", CR or LF; the fictional and Vexlor names also refuse
    // the line-break marker "$#@!#". Stored exactly as given.
    // Why the setter of that text refuses it, in words for the user; empty when it takes it.
    static std::string_view TextFault(SystemText which, std::string_view text);
    const std::string& MainName() const { return mainName_; }
    bool SetMainName(std::string_view text);
    const std::string& AdditionalNames() const { return additionalNames_; }
    bool SetAdditionalNames(std::string_view text);
    const std::string& FictionalNames() const { return fictionalNames_; }
    bool SetFictionalNames(std::string_view text);
    const std::string& VexlorNameText() const { return vexlorName_; }
    bool SetVexlorName(std::string_view text);
    // Multi-line texts: false for ";" or "$#@!#"; line breaks are stored as CR LF.
    const std::string& PoliticalStatus() const { return politicalStatus_; }
    bool SetPoliticalStatus(std::string_view text);
    const std::string& ExtraNotes() const { return extraNotes_; }
    bool SetExtraNotes(std::string_view text);

    int PreferredName() const { return preferred_; }
    bool SetPreferredName(int choice);  // 0..4
    int Constellation() const { return constellation_; }
    // 1..88, as a list file holds it: no choice of the user's (a list file keeps none).
    bool SetConstellation(int number);
    int BayerIndex() const { return bayer_; }
    bool SetBayerIndex(int index);  // 0..67
    int FlamsteedNumber() const { return flamsteed_; }
    bool SetFlamsteedNumber(int number);  // 0 (none) or more

    bool HasPlanets() const { return hasPlanets_; }
    void SetHasPlanets(bool value) { AssignTracked(*this, hasPlanets_, value); }
    bool HasProblems() const { return hasProblems_; }
    void SetHasProblems(bool value) { AssignTracked(*this, hasProblems_, value); }
    bool SpareFlag() const { return spare_; }
    void SetSpareFlag(bool value) { AssignTracked(*this, spare_, value); }
    bool HasSimbadData() const { return hasSimbad_; }
    void SetHasSimbadData(bool value) { AssignTracked(*this, hasSimbad_, value); }

    // ---- Names ----
    std::string DisplayName() const;
    std::string BayerName() const;
    std::string FlamsteedName() const;
    std::string VariableStarName() const;
    std::string VexlorName() const;
    std::string LabelName(bool useVexlorNames) const;
    std::string SpectralTypesText() const;
    std::string AveragedLocationText() const;
    // index is 0-based.
    std::string DistanceToSolText(int index) const;
    // The component's own name set, else the system's (may be null).
    const StarNames* NamesForStar(int index) const;
    // 0: the system's own name set; n (1-based): component n's own. Null when there is none
    // or n is out of range.
    StarNames* NamesAt(int component);
    const StarNames* NamesAt(int component) const;

    // ---- Components (n 1-based, i 0-based) ----
    int StarCount() const { return static_cast<int>(stars_.size()); }
    int HighStarIndex() const { return StarCount() - 1; }
    bool HasSeveralStars() const { return stars_.size() > 1; }
    NewStarBase* GetStar(int n);
    const NewStarBase* GetStar(int n) const;
    bool IsStarBrownDwarf(int n) const;
    int MinStarCount() const;
    int MaxStarCount() const;
    double StarParallax(int i) const;
    // Past the last component letter the appended one gets an empty letter.
    NewStarBase& AppendStar(std::unique_ptr<NewStarBase> star);
    StarInfo& AddStar();
    BrownDwarfInfo& AddBrownDwarf();
    StarInfo& AddStarAtSystemLocation();
    bool InsertStar(int n, NewStarBase*& inserted);
    // Collapses a single remaining component and redoes the averaged position.
    bool RemoveStar(int n);
    bool CollapseToSingleStar();
    bool SwapStarWithNext(int n);
    bool NoStarHasLocation() const;
    bool AllStarsShareSystemPosition() const;
    bool GetStarParts(int n, const Location*& location, const StarNames*& starNames,
                      const StarNames*& systemNames) const;
    double AveragedParallax() const;
    const LocatAverager* Averager() const { return averager_.get(); }

    // ---- Clusters ----
    int ClusterCount() const;
    bool InCluster(std::string_view name) const;
    // A name holding CR or LF is refused (count unchanged).
    int AddCluster(std::string_view name);
    void RemoveCluster(std::string_view name);
    const std::optional<StringList>& ClusterNames() const { return clusters_; }

    // ---- Change counting ----
    // The system and its components report their changes to counter (null: nowhere); the
    // list that holds the system sets it.
    void AttachCounterDeep(ChangeCounter* counter);

    // ---- Edits that keep the estimates and the averages current (n 1-based) ----
    // Every change here also counts as a change of the list holding the system.
    // V of ordinary star n from a typed text; when V changed every estimate is recomputed.
    // True when V changed.
    bool SetStarVisualMagnitudeText(int n, std::string_view text);
    // The spectral type of component n (false: refused, the type kept); then, for an ordinary
    // star, the type is parsed anew and every estimate recomputed, whether the type changed or not.
    bool SetStarSpectralType(int n, std::string_view text);
    // After a change of component n's young flag or white-dwarf atmosphere (newParse), of its
    // magnitudes or of a parallax: every estimate anew. n out of range: no new parse.
    void Reestimate(int n, bool newParse);
    // A scoped edit of component n's photometry: write gets the component and sets its V, its
    // extra photometry or its Gaia magnitudes (and whatever else of it goes with them); when
    // it ends, also by an exception, every estimate is worked out anew. An edit that changes
    // nothing leaves the list unmodified. False, write not called, without component n.
    bool EditPhotometry(int n, const std::function<void(NewStarBase& star)>& write);
    // EditPhotometry after the system's own location was changed: when the write ends, what
    // ParallaxChanged(0) does follows, the estimates worked out once for both.
    bool EditPhotometryAfterSystemParallax(int n, const std::function<void(NewStarBase& star)>& write);
    // After the parallax of the system's location (n = 0) or of component n's own location was
    // typed: components linked to the system take its parallax (n = 0), the averages are
    // worked out anew, then every estimate. True when a linked component took the parallax.
    bool ParallaxChanged(int n);
    // Sets the parallax of the system's location (n = 0) or of component n's own location,
    // then does what ParallaxChanged does. False (nothing changed) without that location or
    // for a parallax the location refuses. A component's location linked to the system's
    // becomes its own by this.
    bool SetLocationParallax(int n, double parallax, double error);
    // Sets the proper motion (mas/yr, angle in degrees) of the system's location (n = 0) or of
    // component n's own location; the averaged motion follows. False (nothing changed) without
    // that location or for a motion the location refuses.
    bool SetLocationProperMotion(int n, double motion, double angle);

    // ---- Upkeep ----
    double StarMassForAverage(int i) const;
    // Calls writeRow for every ordinary star with an estimator; counts the calls that
    // answered true.
    int EstimatorDataRows(const std::function<bool(const StarEstimates&, std::string_view idText)>& writeRow) const;

    // ---- Record ----
    std::string SystemLine() const;
    // Throws FormatError with the field's message; nothing changes then. Returns the star count.
    int ParseSystemLine(std::string_view line);
    std::string ExtraLine() const;
    // Throws FormatError for fewer than three fields; nothing changes then.
    void ParseExtraLine(std::string_view line);
    void WriteToFile(std::string& out) const;
    // Throws FormatError with the reader's message.
    void ReadFromFile(LineSource& lines);
    // A new system read from its record (ReadFromFile without first making the parts a new
    // system has, which the record replaces).
    static std::unique_ptr<StarSystem> FromRecord(LineSource& lines);

    // ---- System checks and summaries (defined in starsystem_checks.cpp) ----
    // None of these changes the system. An empty search text finds nothing.
    // component: 0 for the system, n (1-based) for a component's own name set, -1 when false.
    bool MatchesName(std::string_view text, int& component) const;
    bool MatchesName(const NameQuery& query, int& component) const;
    // Some component's spectral type holds the text (case-sensitive).
    bool HasSpectralType(std::string_view text) const;
    // The system's notes or some component's hold the text, without regard to case
    // (StarBase::NotesContain is the case-sensitive test of one set of notes).
    bool AnyNotesContain(std::string_view text) const;
    // The same with the text folded once (FoldedTextUtf8) for many systems.
    bool AnyNotesContain(const std::u32string& foldedText) const;
    // The system's location's parallax source holds the text, without regard to case.
    bool ParallaxSourceContains(std::string_view text) const;
    bool ParallaxSourceContains(const std::u32string& foldedText) const;
    // Some name set of this system (its own or a component's) shares an identifier with one
    // of the other's, components with components included. False for null.
    bool SharesCatalogID(const StarSystem* other) const;
    std::string DuplicateIDText() const;
    // Both systems located, this id 2 or more, different ids, and the motions and positions
    // agree within the tolerances of Location::ProperMotionMatches (passed in that order).
    bool CommonProperMotion(const StarSystem* other, double maxSeparation, double maxAngleDifference,
                            double percentTolerance, double absoluteTolerance) const;
    std::string ProperMotionMatchText() const;
    // n is 1-based (asserted). The position summary is empty for the Sun, which has no position.
    std::string StarSummaryLine(int n) const;
    std::string StarPositionSummary(int n) const;
    // Filter predicates.
    bool HasUnknownSpectra() const;
    bool HasLuminosityProblems() const;
    bool HasUnresolvedBinary() const;
    bool HasUnknownMassBrownDwarf() const;
    bool HasZeroRadialVelocity() const;
    bool HasLargeRadialVelocity() const;
    bool IsParallaxUncertain() const;
    bool HasDifferingEpochs() const;
    bool HasInternalIDDuplicates() const;
    // distance in light years, now.
    bool HasLargeInternalDistance(double distance) const;
    // Within distance light years of the reference (null: the Sun), now for a negative year,
    // else at that year.
    bool IsCloseTo(const Location* reference, double distance, int year) const;
    bool HasFewCatalogNames(int count) const;

    // ---- Merging, extracting, splitting, converting, Gaia DR2, catalogue renames (defined in
    // starsystem_ops.cpp) ----
    // Appends the source's components (emptied; the caller frees the source) and joins notes,
    // flags and texts. False for the Sun on either side or the same id. Components whose
    // letter is empty or already taken get the first free letter. Name sets move: this
    // system's non-system identifiers go to component 1 when it was single.
    bool MergeFrom(StarSystem& source);
    // Hands every component over with its own location and name set; the system is left with
    // none. The system's identifiers join each name set, except in a catalogue the component
    // already holds its own identifier of. The Sun is a programming error.
    std::vector<std::unique_ptr<NewStarBase>> ExtractStars();
    // Component n (2..count) becomes a new system with the given id; null for other n.
    std::unique_ptr<StarSystem> SplitOffStar(int n, int newID);
    // The ordinary star at index i (0-based) becomes a brown dwarf.
    bool ConvertToBrownDwarf(int i);
    // n 1..count; the Sun, a source that is not loaded and one of which the location would
    // take a value it refuses (Location::GaiaDR2RefusalOf with the same onlyIfBetter) are
    // refused, changing nothing. refused (when given) gets that value's refusal, else None.
    bool ApplyGaiaDR2Match(int n, const GaiaDR2Star& source, bool onlyIfBetter, GaiaDR2Refusal* refused = nullptr);
    bool ApplyGaiaDR2MagsAndIDs(int n, const GaiaDR2Star& source);
    bool NeedsGaiaDR2() const;
    // pairs: old, new, old, new... (an even count, asserted). Returns the identifiers renamed.
    int RenameCatalogs(const StringList& pairs);

    // ---- The position and its constellation (defined in starsystem.cpp) ----
    // Positions are judged as the list file holds them (Location::WrittenPosition), so that a
    // save and reopen changes nothing of what follows.
    //
    // Every move of a listed system's position goes through here: write writes the system's
    // location and answers whether it took what it was given. When the written position (epoch,
    // RA, Dec) differs afterwards, the constellation follows it unless it is a choice of the
    // user's, and so do the names built on it. A constellation found apart from the old position
    // (one read from a list file, which keeps no choice) becomes a choice, unless the system
    // still holds the new system's defaults (Andromeda at 00 00 00 +00). Where no boundary holds
    // the new position the stored one stays. Returns write's answer; false, write not called,
    // without a location (the Sun).
    bool MovePosition(const PositionWrite& write);
    // For a system being made, not yet listed: the constellation of the position it was given
    // (kept where no boundary holds it).
    void TakePositionConstellation();
    // The constellation that holds the written position; -1 without a location, without the
    // boundaries, or where none holds it.
    int PositionConstellation() const;
    // Whether the constellation is the user's choice, which a move keeps. Held in memory only.
    bool ConstellationChosen() const { return constellationChosen_; }
    // The user's pick in the constellation list (1..88): a choice when it is not the position's
    // own or while the system still holds the new system's default position; a pick of the
    // position's own constellation lets it follow the position again.
    bool PickConstellation(int number);
    // Find Constellation's answer about found, the position's own: taken, the constellation
    // follows the position again; declined, the stored one is kept as a choice when it differs.
    bool AcceptFoundConstellation(int found);
    void DeclineFoundConstellation(int found);

private:
    struct RecordTag {};
    // No component, names or location: what FromRecord reads into.
    explicit StarSystem(RecordTag) : id_(0) {}
    void AppendSystemLine(std::string& out) const;
    void AppendExtraLine(std::string& out) const;
    // The upkeep behind the operations above; no caller outside the system needs it.
    // Components marked copied from the system take its parallax; true when one did.
    bool CopyParallaxToLinkedStars();
    // The averaged position anew (none when every component shares the system's); true when
    // there is one.
    bool UpdateAverager();
    // Every ordinary star's estimates with its parallax and the averaged one (no new parse).
    void RecomputeEstimates();
    // Drops or sets up the stars' averaged estimates after the averager changed.
    void SetupStarEstimates(bool setUp);
    // The system's location (n = 0) or component n's own; null when there is none.
    Location* OwnLocation(int n);
    // After the system's position may have moved from before (written, as WrittenPosition): the
    // constellation follows as MovePosition says.
    void FollowPosition(const PositionValue& before);
    // The written position now; the default value without a location.
    PositionValue WrittenPositionNow() const;
    // Both photometry edits; systemParallax adds the upkeep of ParallaxChanged(0).
    bool ScopedPhotometryEdit(int n, const std::function<void(NewStarBase& star)>& write, bool systemParallax);

    int id_;
    SystemKey key_ = SystemKey::None;
    std::vector<std::unique_ptr<NewStarBase>> stars_;
    std::unique_ptr<LocatAverager> averager_;
    std::optional<StringList> clusters_;
    bool clustersSorted_ = false;
    bool spare_ = false;
    bool hasSimbad_ = false;
    std::string mainName_;
    int preferred_ = 0;
    int constellation_ = kDefaultConstellation;
    bool constellationChosen_ = false;
    int bayer_ = 0;
    std::int32_t flamsteed_ = 0;
    std::string additionalNames_;
    bool hasPlanets_ = false;
    bool hasProblems_ = false;
    std::string fictionalNames_;
    std::string politicalStatus_;
    std::string extraNotes_;
    std::string vexlorName_;
};

}  // namespace zb
