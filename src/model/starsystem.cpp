/*
 * Implements one star-list entry: its components in stars_, its free texts and designations, the
 * names it shows, its constellation tracking and its list-file record. Every text setter runs
 * TextFault before assigning, so a refused text leaves the old value. Edits to components,
 * parallaxes or photometry run the same upkeep chain in a fixed order: linked components copy the
 * system's parallax, then UpdateAverager rebuilds the averaged position, then the stars' estimates
 * are recomputed from it. constellationChosen_ lives only in memory; MovePosition, FollowPosition
 * and the pick and accept calls decide whether the constellation follows the position. WriteToFile
 * and ReadFromFile walk the same line order: the "###" system line, names, location, notes,
 * clusters, extra line, then each component's record.
 */
#include "starsystem.h"

#include <algorithm>
#include <utility>

#include "df_strings.h"
#include "fieldsplitter.h"
#include "namingtables.h"
#include "zb_errors.h"

namespace zb {

namespace {

// True as soon as any single character of chars occurs in text, not only the whole sequence.
bool HoldsAny(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

constexpr std::string_view kTextWithSemicolon =
    "The text cannot hold \";\": it separates the fields of the system's lines.";

// A text on the system line: a ";" would split the field, a line break the record.
std::string_view LineFault(std::string_view text) {
    // The semicolon is tested first, so a text holding both a ";" and a line break is reported as
    // holding a ";".
    if (HoldsAny(text, ";")) return kTextWithSemicolon;
    if (HoldsAny(text, "\r\n")) return kTextWithLineBreak;
    return {};
}

// A text of the extra line also passes through the line-break escape, so it must not hold the
// marker itself (it would come back as a line break).
std::string_view ExtraLineFault(std::string_view text) {
    // The single-line checks come first, so the marker is only reported for a text that is
    // otherwise fine.
    if (const std::string_view fault = LineFault(text); !fault.empty()) return fault;
    if (text.find(kLineBreakMarker) != std::string_view::npos) return kTextWithMarker;
    return {};
}

// CR and LF are allowed here because these texts are escaped on writing; only the separator and
// the escape marker itself are refused.
std::string_view MultiLineFault(std::string_view text) {
    if (HoldsAny(text, ";")) return kTextWithSemicolon;
    if (text.find(kLineBreakMarker) != std::string_view::npos) return kTextWithMarker;
    return {};
}

// The new system's position, 00 00 00 +00, in any epoch.
bool AtDefaultPlace(const PositionValue& position) { return position.raDegrees == 0.0 && position.decDegrees == 0.0; }

// A source that has run out yields an empty view, so a missing line reads like an empty one and
// the caller's own check on the content rejects it.
std::string_view NextLine(LineSource& lines) {
    std::string_view line;
    if (!lines.Next(line)) return {};
    return line;
}

// The range is inclusive on both ends: with low 1, "0" throws and "1" is returned. A text that is
// not an integer throws with the same message.
int ParseField(std::string_view text, int low, int high, const char* message) {
    std::int32_t value = 0;
    if (!ParseInt32(text, value) || value < low || value > high) throw FormatError(message);
    return value;
}

}  // namespace

// The placeholder main name is built from the id, so id 42 gives "[[ System ID: 42 ]]". Only the
// Sun's id skips creating the names and location parts, and every new system starts with exactly
// one component.
StarSystem::StarSystem(int id, bool firstIsBrownDwarf) : id_(id) {
    mainName_ = "[[ System ID: " + FormatInt(id) + " ]]";
    if (id != kSunID) CreateParts(true, true);
    if (firstIsBrownDwarf) {
        stars_.push_back(std::make_unique<BrownDwarfInfo>());
    } else {
        stars_.push_back(std::make_unique<StarInfo>());
    }
}

StarSystem::~StarSystem() = default;

// ---- Plain fields ----------------------------------------------------------------------

std::string_view StarSystem::TextFault(SystemText which, std::string_view text) {
    // Each text kind gets one of the three fault checks, and only the multi-line kinds are
    // measured by their escaped size.
    std::string_view fault;
    bool multiLine = false;
    switch (which) {
        case SystemText::MainName:
        case SystemText::AdditionalNames: fault = LineFault(text); break;
        case SystemText::FictionalNames:
        case SystemText::VexlorName: fault = ExtraLineFault(text); break;
        case SystemText::PoliticalStatus:
        case SystemText::ExtraNotes:
            fault = MultiLineFault(text);
            multiLine = true;
            break;
    }
    // A refusal for a forbidden mark is reported in preference to a size refusal.
    if (!fault.empty()) return fault;
    // The single-line texts hold no line break, so they are written as they are.
    return TextSizeFault(multiLine ? EscapedSize(text) : text.size());
}

// Every text setter here follows the same order: TextFault is checked first, so a refused text
// never reaches the field and the call answers false.
bool StarSystem::SetMainName(std::string_view text) {
    if (!TextFault(SystemText::MainName, text).empty()) return false;
    AssignTracked(*this, mainName_, text);
    return true;
}

bool StarSystem::SetAdditionalNames(std::string_view text) {
    if (!TextFault(SystemText::AdditionalNames, text).empty()) return false;
    AssignTracked(*this, additionalNames_, text);
    return true;
}

bool StarSystem::SetFictionalNames(std::string_view text) {
    if (!TextFault(SystemText::FictionalNames, text).empty()) return false;
    AssignTracked(*this, fictionalNames_, text);
    return true;
}

bool StarSystem::SetVexlorName(std::string_view text) {
    if (!TextFault(SystemText::VexlorName, text).empty()) return false;
    AssignTracked(*this, vexlorName_, text);
    return true;
}

bool StarSystem::SetPoliticalStatus(std::string_view text) {
    if (!TextFault(SystemText::PoliticalStatus, text).empty()) return false;
    // Line breaks are normalized before storing, so the stored text always uses the one form the
    // header promises.
    AssignTracked(*this, politicalStatus_, NormalizeLineBreaks(text));
    return true;
}

bool StarSystem::SetExtraNotes(std::string_view text) {
    if (!TextFault(SystemText::ExtraNotes, text).empty()) return false;
    AssignTracked(*this, extraNotes_, NormalizeLineBreaks(text));
    return true;
}

bool StarSystem::SetPreferredName(int choice) {
    // Accepts 0 through kPreferredNameCount - 1; DisplayName treats 0 as the main name.
    if (choice < 0 || choice >= kPreferredNameCount) return false;
    AssignTracked(*this, preferred_, choice);
    return true;
}

bool StarSystem::SetConstellation(int number) {
    if (number < 1 || number > kConstellationCount) return false;
    AssignTracked(*this, constellation_, number);
    // Every valid set clears the user's-choice flag; PickConstellation sets it again afterwards,
    // so the two steps must stay in this order.
    constellationChosen_ = false;
    return true;
}

bool StarSystem::SetBayerIndex(int index) {
    // Zero means no Bayer letter, and BayerName then returns empty. The upper bound
    // kBayerLetterCount is itself allowed.
    if (index < 0 || index > kBayerLetterCount) return false;
    AssignTracked(*this, bayer_, index);
    return true;
}

bool StarSystem::SetFlamsteedNumber(int number) {
    // Zero means no Flamsteed number, and FlamsteedName then returns empty.
    if (number < 0) return false;
    AssignTracked(*this, flamsteed_, number);
    return true;
}

// ---- Names -----------------------------------------------------------------------------

std::string StarSystem::DisplayName() const {
    // The Sun is named "Sol" whatever preferred_ holds. Any value outside 1..4 falls to the main
    // name.
    if (IsSun()) return "Sol";
    // The chosen form is returned even when empty. With preferred_ 2 and bayer_ 0 the result is
    // "", not the main name.
    switch (preferred_) {
        case 1: return GetNames() ? GetNames()->ProperName() : std::string();
        case 2: return BayerName();
        case 3: return FlamsteedName();
        case 4: return VariableStarName();
        default: return mainName_;
    }
}

std::string StarSystem::BayerName() const {
    if (bayer_ == 0) return {};
    // Built as letter, then a space and the superscript when it is nonzero, then a space and the
    // constellation genitive. With superscript 2 that is letter, " 2", " ", genitive.
    std::string name(BayerLetter(bayer_));
    if (GetNames() && GetNames()->Superscript() != 0) name += " " + FormatInt(GetNames()->Superscript());
    name += ' ';
    name += ConstellationGenitive(constellation_);
    return name;
}

std::string StarSystem::FlamsteedName() const {
    if (flamsteed_ == 0) return {};
    // Number, space, genitive: flamsteed_ 61 gives "61 " followed by the genitive of
    // constellation_.
    return FormatInt(flamsteed_) + " " + std::string(ConstellationGenitive(constellation_));
}

std::string StarSystem::VariableStarName() const {
    // Empty without a name set or without a designation, so no lone genitive is produced.
    if (!GetNames() || GetNames()->Designation().empty()) return {};
    return GetNames()->Designation() + " " + std::string(ConstellationGenitive(constellation_));
}

std::string StarSystem::VexlorName() const {
    // The stored name is used only when it holds more than whitespace. The fallbacks then run in
    // order: Sol, proper name or Bayer name for those preferences, then the first of BD, CD or CPD
    // found (written as "DM " plus its part), then AC, and finally DisplayName.
    std::string trimmed = Trim(vexlorName_);
    if (!trimmed.empty()) return trimmed;
    if (IsSun()) return "Sol";
    if (preferred_ == 1) return GetNames() ? GetNames()->ProperName() : std::string();
    if (preferred_ == 2) return BayerName();
    if (const StarNames* names = GetNames()) {
        std::string idPart;
        for (std::string_view catalog : {"BD", "CD", "CPD"}) {
            if (names->GetIDPart(catalog, idPart)) return "DM " + idPart;
        }
        if (names->GetIDPart("AC", idPart)) return "AC " + idPart;
    }
    return DisplayName();
}

std::string StarSystem::LabelName(bool useVexlorNames) const {
    return useVexlorNames ? VexlorName() : DisplayName();
}

std::string StarSystem::SpectralTypesText() const {
    std::string text;
    // Components are joined in stored order with " | ", so three stars give "X | Y | Z".
    for (std::size_t i = 0; i < stars_.size(); ++i) {
        if (i > 0) text += " | ";
        text += stars_[i]->GetSpectralType();
    }
    return text;
}

std::string StarSystem::AveragedLocationText() const { return averager_ ? averager_->SummaryText() : std::string(); }

// index is 0-based. A component without its own location is measured with the system's, and the
// Sun gets a fixed 0.
std::string StarSystem::DistanceToSolText(int index) const {
    ZB_ASSERT(index >= 0 && index < StarCount());
    std::string text = "Dist to Sol :";
    if (IsSun()) return text + "0 LY ";
    const Location* location = stars_[index]->GetLocation();
    if (!location) location = GetLocation();
    ZB_ASSERT(location != nullptr);
    return text + location->DistanceText(3, -1, DistanceUnit::LightYears) + " LY ";
}

const StarNames* StarSystem::NamesForStar(int index) const {
    ZB_ASSERT(index >= 0 && index < StarCount());
    const StarNames* own = stars_[index]->GetNames();
    return own ? own : GetNames();
}

StarNames* StarSystem::NamesAt(int component) {
    // Component 0 is the system itself, so n here is offset by one from the 0-based index
    // NamesForStar takes.
    if (component == 0) return GetNames();
    NewStarBase* star = GetStar(component);
    return star ? star->GetNames() : nullptr;
}

const StarNames* StarSystem::NamesAt(int component) const {
    // The const overload runs the non-const path, so the component lookup attaches the counter
    // here as well.
    return const_cast<StarSystem*>(this)->NamesAt(component);
}

// ---- Components ------------------------------------------------------------------------

NewStarBase* StarSystem::GetStar(int n) {
    // Out-of-range n, including 0, yields null rather than asserting.
    if (n < 1 || n > StarCount()) return nullptr;
    // Each non-const access reattaches the system's counter, so a component handed out reports its
    // changes to the same counter the system uses.
    stars_[n - 1]->AttachCounter(Counter());
    return stars_[n - 1].get();
}

const NewStarBase* StarSystem::GetStar(int n) const {
    if (n < 1 || n > StarCount()) return nullptr;
    return stars_[n - 1].get();
}

bool StarSystem::IsStarBrownDwarf(int n) const {
    ZB_ASSERT(n >= 1 && n <= StarCount());
    return stars_[n - 1]->IsBrownDwarf();
}

// Sums each component's own minimum, since one component may stand for more than one star;
// MaxStarCount does the same with maxima.
int StarSystem::MinStarCount() const {
    int count = 0;
    for (const auto& star : stars_) count += star->MinStarCount();
    return count;
}

int StarSystem::MaxStarCount() const {
    int count = 0;
    for (const auto& star : stars_) count += star->MaxStarCount();
    return count;
}

// i is 0-based. A component without its own location uses the system's parallax.
double StarSystem::StarParallax(int i) const {
    ZB_ASSERT(i >= 0 && i < StarCount());
    const Location* location = stars_[i]->GetLocation();
    if (!location) location = GetLocation();
    return location ? location->GetParallax() : 0.0;  // the Sun has no location
}

NewStarBase& StarSystem::AppendStar(std::unique_ptr<NewStarBase> star) {
    ZB_ASSERT(star != nullptr);
    // The counter is attached before the push, so the new component reports changes from the
    // moment it is listed.
    star->AttachCounter(Counter());
    stars_.push_back(std::move(star));
    NoteChange();
    const std::size_t count = stars_.size();
    // A single component carries no letter; it gets "A" only when the second arrives.
    if (count == 2) stars_[0]->SetComponent("A");
    // Beyond the table there is no letter to give.
    stars_.back()->SetComponent(count < ComponentLetters.size() ? ComponentLetters[count] : std::string_view());
    return *stars_.back();
}

StarInfo& StarSystem::AddStar() {
    // The cast holds because AppendStar returns the object it was given, which was made as a
    // StarInfo just above.
    return static_cast<StarInfo&>(AppendStar(std::make_unique<StarInfo>()));
}

BrownDwarfInfo& StarSystem::AddBrownDwarf() {
    return static_cast<BrownDwarfInfo&>(AppendStar(std::make_unique<BrownDwarfInfo>()));
}

StarInfo& StarSystem::AddStarAtSystemLocation() {
    StarInfo& star = AddStar();
    // The copy is flagged as taken from the system, so parallax changes reach it through
    // CopyParallaxToLinkedStars and AllStarsShareSystemPosition counts it as sharing.
    star.SetLocationCopy(GetLocation(), true);
    return star;
}

bool StarSystem::InsertStar(int n, NewStarBase*& inserted) {
    // n may be one past the end, which appends through AddStar and so gets the letter handling;
    // any other valid n inserts a plain StarInfo at index n - 1.
    if (n < 1 || n > StarCount() + 1) return false;
    if (n == StarCount() + 1) {
        inserted = &AddStar();
        return true;
    }
    auto at = stars_.insert(stars_.begin() + (n - 1), std::make_unique<StarInfo>());
    inserted = at->get();
    inserted->AttachCounter(Counter());
    NoteChange();
    return true;
}

bool StarSystem::RemoveStar(int n) {
    // The last remaining component can never be removed, so stars_ is never left empty by this
    // call.
    if (StarCount() < 2 || n < 1 || n > StarCount()) return false;
    stars_.erase(stars_.begin() + (n - 1));
    NoteChange();
    // This only acts once a single component remains.
    CollapseToSingleStar();
    // The averages would otherwise still hold the removed component's position, and the
    // stars' averaged estimates would still come from them.
    UpdateAverager();
    RecomputeEstimates();
    return true;
}

bool StarSystem::CollapseToSingleStar() {
    // Refused while more than one component remains; with exactly one it clears the letter and
    // folds that star's own name set into the system's.
    if (stars_.size() > 1) return false;
    NewStarBase& star = *stars_.front();
    star.SetComponent("");
    if (const StarNames* own = star.GetNames(); own && !IsSun()) {
        StarNames& names = NamesOrCreate();
        // Designation and superscript only fill blanks in the system's names. Proper names are
        // joined instead, so system "Foo" plus component "Bar" gives "Foo, Bar".
        if (IsBlank(names.Designation())) names.PutDesignation(own->Designation());
        if (names.Superscript() == 0) names.SetSuperscript(own->Superscript());
        std::string proper = names.ProperName();
        if (!IsBlank(own->ProperName())) {
            if (!IsBlank(proper)) proper += ", ";
            proper += own->ProperName();
            names.PutProperName(proper);
        }
        own->CopyIDsTo(&names, "");
        // Freed only after CopyIDsTo, because own points into the set being freed.
        star.FreeNames();
    }
    return true;
}

PositionValue StarSystem::WrittenPositionNow() const {
    const Location* location = GetLocation();
    return location != nullptr ? location->WrittenPosition() : PositionValue();
}

// -1 without a location, which lets SetConstellation refuse it and keep the stored value.
int StarSystem::PositionConstellation() const { return HasLocation() ? ConstellationOf(WrittenPositionNow()) : -1; }

void StarSystem::TakePositionConstellation() {
    // A position that no boundary holds keeps the stored constellation.
    SetConstellation(PositionConstellation());
}

bool StarSystem::PickConstellation(int number) {
    // A refused number leaves both the constellation and the chosen flag untouched.
    if (!SetConstellation(number)) return false;
    // The default position was never given: whatever its constellation, the pick is the user's.
    const bool defaultPlace = HasLocation() && AtDefaultPlace(WrittenPositionNow());
    // With the position in constellation 5, picking 5 clears the flag and picking 7 sets it; at
    // the default place either pick sets it.
    constellationChosen_ = defaultPlace || number != PositionConstellation();
    return true;
}

// SetConstellation clears the chosen flag, so after acceptance the constellation follows later
// moves.
bool StarSystem::AcceptFoundConstellation(int found) { return SetConstellation(found); }

void StarSystem::DeclineFoundConstellation(int found) {
    // Declining a value equal to the stored one leaves the flag as it was.
    if (found != constellation_) constellationChosen_ = true;
}

bool StarSystem::MovePosition(const PositionWrite& write) {
    Location* location = GetLocation();
    if (location == nullptr) return false;
    // The written form is captured before the write, so the comparison in FollowPosition sees the
    // same rounding a save and reload would.
    const PositionValue before = location->WrittenPosition();
    const bool taken = write(*location);
    // Runs whatever write answered; FollowPosition itself returns when the position did not
    // change.
    FollowPosition(before);
    return taken;
}

void StarSystem::FollowPosition(const PositionValue& before) {
    // A chosen constellation, a missing location or an unchanged written position leaves
    // everything as it is.
    if (constellationChosen_ || !HasLocation() || WrittenPositionNow() == before) return;
    // A new system's constellation and position are both defaults, which no one chose; once
    // either was set they agree, unless the constellation was chosen apart from the position (a
    // designation older than the boundaries) in a run before, which the list file does not keep.
    if (constellation_ != kDefaultConstellation || !AtDefaultPlace(before)) {
        // Trace: stored 3, old position in 3, which agrees, so the new position's constellation is
        // taken; old position in 9, which differs, so 3 becomes a choice and stays.
        const int own = ConstellationOf(before);
        // An old position that no boundary holds cannot tell: the stored one stays.
        if (own < 1) return;
        if (own != constellation_) {
            constellationChosen_ = true;
            return;
        }
    }
    TakePositionConstellation();
}

bool StarSystem::SwapStarWithNext(int n) {
    if (n < 1 || n > StarCount() - 1) return false;
    // Swapping the first two components also swaps which position is the system's, but only when
    // the second has a location of its own.
    if (n == 1 && stars_[1]->HasLocation()) {
        const PositionValue before = WrittenPositionNow();
        std::unique_ptr<Location> systemLocation = TakeLocation();
        std::unique_ptr<Location> moved = stars_[1]->TakeLocation();
        // The copied flag is read before it is cleared. It then passes to the old system location
        // now given to the first component, so that component stays linked exactly when the moved
        // one was.
        const bool movedWasCopied = moved->IsCopiedFromSystem();
        moved->ClearCopiedFlag();
        SetLocation(std::move(moved));
        if (systemLocation) stars_[0]->SetLocationCopy(systemLocation.get(), movedWasCopied);
        // Moving the system's location counts as a move, so the constellation rules apply to it
        // here as well.
        FollowPosition(before);
    }
    // The swap happens after the locations are exchanged, so stars_[0] and stars_[1] above still
    // refer to the pre-swap order.
    std::swap(stars_[n - 1], stars_[n]);
    NoteChange();
    // After a swap involving the first component, linked components take the new system parallax.
    if (n == 1) CopyParallaxToLinkedStars();
    return true;
}

bool StarSystem::NoStarHasLocation() const {
    // A single component counts as having no location of its own even when it has one.
    if (stars_.size() == 1) return true;
    return std::none_of(stars_.begin(), stars_.end(), [](const auto& s) { return s->HasLocation(); });
}

bool StarSystem::AllStarsShareSystemPosition() const {
    if (stars_.size() == 1) return true;
    return std::all_of(stars_.begin(), stars_.end(), [](const auto& s) {
        // A component without a location, or with one copied from the system, counts as sharing;
        // when all do, UpdateAverager drops the averager.
        return !s->HasLocation() || s->GetLocation()->IsCopiedFromSystem();
    });
}

bool StarSystem::GetStarParts(int n, const Location*& location, const StarNames*& starNames,
                              const StarNames*& systemNames) const {
    // Out-of-range n returns false and leaves all three outputs untouched.
    const NewStarBase* star = GetStar(n);
    if (!star) return false;
    // The component's own location when it has one, otherwise the system's.
    location = star->HasLocation() ? star->GetLocation() : GetLocation();
    starNames = star->GetNames();
    systemNames = GetNames();
    return true;
}

double StarSystem::AveragedParallax() const { return averager_ ? averager_->AveragedParallax() : 0.0; }

// ---- Clusters --------------------------------------------------------------------------

int StarSystem::ClusterCount() const { return clusters_ ? static_cast<int>(clusters_->size()) : 0; }

bool StarSystem::InCluster(std::string_view name) const {
    if (!clusters_) return false;
    // Comparison uses SameTextUtf8, which is also the test AddCluster relies on to refuse
    // duplicates.
    return std::any_of(clusters_->begin(), clusters_->end(), [&](const std::string& n) { return SameTextUtf8(n, name); });
}

int StarSystem::AddCluster(std::string_view name) {
    // Refusals return the unchanged count, so the caller cannot tell a refusal from a success by
    // the value alone.
    if (HoldsAny(name, "\r\n") || InCluster(name)) return ClusterCount();
    if (!clusters_) {
        clusters_.emplace();
        // Only a list started here is kept sorted; a list read from a file has the flag false and
        // gets names appended at the end.
        clustersSorted_ = true;
    }
    if (clustersSorted_) {
        // upper_bound places a name after those that compare equal to it, keeping equal names in
        // insertion order.
        auto at = std::upper_bound(clusters_->begin(), clusters_->end(), name, [](std::string_view a, const std::string& b) {
            return CompareTextUtf8(a, b) < 0;
        });
        clusters_->insert(at, std::string(name));
    } else {
        clusters_->emplace_back(name);
    }
    NoteChange();
    return ClusterCount();
}

void StarSystem::RemoveCluster(std::string_view name) {
    if (!clusters_) return;
    auto at = std::find_if(clusters_->begin(), clusters_->end(), [&](const std::string& n) { return SameTextUtf8(n, name); });
    if (at == clusters_->end()) return;
    // Only the first match is removed. An emptied list stays present but empty, so WriteToFile
    // still writes an empty cluster line.
    clusters_->erase(at);
    NoteChange();
}

void StarSystem::AttachCounterDeep(ChangeCounter* counter) {
    AttachCounter(counter);
    for (auto& star : stars_) star->AttachCounter(counter);
}

// ---- Upkeep ----------------------------------------------------------------------------

bool StarSystem::CopyParallaxToLinkedStars() {
    // Only components from index 1 on are checked, and only those with a location flagged as
    // copied. The Sun and single-component systems always answer false.
    if (IsSun() || stars_.size() < 2) return false;
    bool any = false;
    for (std::size_t i = 1; i < stars_.size(); ++i) {
        Location* own = stars_[i]->GetLocation();
        if (own && own->IsCopiedFromSystem() && own->CopyParallaxFrom(GetLocation())) any = true;
    }
    return any;
}

double StarSystem::StarMassForAverage(int i) const {
    ZB_ASSERT(i >= 0 && i < StarCount());
    const NewStarBase& star = *stars_[i];
    // Brown dwarfs and ordinary stars give their mass as text through different accessors; text
    // that does not parse as a number contributes 0.
    const std::string text = star.IsBrownDwarf() ? static_cast<const BrownDwarfInfo&>(star).SolarMassText()
                                                 : static_cast<const StarInfo&>(star).MassText(true);
    double mass = 0;
    return ParseReal(text, mass) ? mass : 0.0;
}

void StarSystem::SetupStarEstimates(bool setUp) {
    const double averaged = AveragedParallax();
    for (std::size_t i = 0; i < stars_.size(); ++i) {
        // Brown dwarfs carry no estimates and are skipped here and in every estimate loop below.
        if (stars_[i]->IsBrownDwarf()) continue;
        auto& star = static_cast<StarInfo&>(*stars_[i]);
        if (setUp) star.SetupEstimates(StarParallax(static_cast<int>(i)), averaged);
        // An estimate from a former averaged parallax would be shown as current.
        if (averaged <= 0) star.DropAveragedEstimator();
    }
}

bool StarSystem::UpdateAverager() {
    bool result = false;
    // When every component shares the system's position there is nothing to average and any old
    // averager is dropped.
    if (AllStarsShareSystemPosition()) {
        averager_.reset();
    } else {
        if (!averager_) averager_ = std::make_unique<LocatAverager>();
        averager_->Clear();
        // The first entry is the system's location, not component 0's own, followed by the own
        // locations of components 1 onward.
        averager_->Add(GetLocation(), StarMassForAverage(0));
        for (int i = 1; i < StarCount(); ++i) averager_->Add(stars_[i]->GetLocation(), StarMassForAverage(i));
        // An average needs at least two entries kept by the averager; with fewer it is dropped and
        // the call answers false.
        if (averager_->Count() > 1) {
            averager_->Compute();
            result = true;
        } else {
            averager_.reset();
        }
    }
    // Runs on every path, so stale averaged estimates are dropped whenever no average remains.
    SetupStarEstimates(false);
    return result;
}

void StarSystem::RecomputeEstimates() {
    const double averaged = AveragedParallax();
    for (std::size_t i = 0; i < stars_.size(); ++i) {
        if (stars_[i]->IsBrownDwarf()) continue;
        auto& star = static_cast<StarInfo&>(*stars_[i]);
        const double parallax = StarParallax(static_cast<int>(i));
        // A star that has no estimator yet is set up instead of updated, so every ordinary star
        // ends with one.
        if (star.GetEstimator(false)) {
            star.UpdateEstimates(parallax, averaged);
        } else {
            star.SetupEstimates(parallax, averaged);
        }
    }
    SetupStarEstimates(false);
}

// ---- Edits that keep the estimates and the averages -------------------------------------

bool StarSystem::SetStarVisualMagnitudeText(int n, std::string_view text) {
    NewStarBase* component = GetStar(n);
    // Brown dwarfs have no visual magnitude here, so they are refused like a missing component.
    if (component == nullptr || component->IsBrownDwarf()) return false;
    auto& star = static_cast<StarInfo&>(*component);
    const double before = star.GetVisualMagnitude();
    star.SetVisualMagnitudeText(text);
    // Text that leaves V unchanged answers false and skips the recomputation.
    if (star.GetVisualMagnitude() == before) return false;
    RecomputeEstimates();
    return true;
}

bool StarSystem::SetStarSpectralType(int n, std::string_view text) {
    NewStarBase* component = GetStar(n);
    if (component == nullptr) return false;
    // Whether or not the type was taken, an ordinary star is re-parsed and everything
    // re-estimated, as the header states.
    const bool taken = component->SetSpectralType(text);
    if (!component->IsBrownDwarf()) Reestimate(n, true);
    return taken;
}

void StarSystem::Reestimate(int n, bool newParse) {
    // The new parse is skipped silently for out-of-range n or a brown dwarf, while the
    // recomputation still runs.
    if (newParse && n >= 1 && n <= StarCount() && !stars_[n - 1]->IsBrownDwarf()) {
        static_cast<StarInfo&>(*stars_[n - 1]).SetupEstimates(StarParallax(n - 1), AveragedParallax());
    }
    RecomputeEstimates();
}

bool StarSystem::EditPhotometry(int n, const std::function<void(NewStarBase& star)>& write) {
    return ScopedPhotometryEdit(n, write, false);
}

bool StarSystem::EditPhotometryAfterSystemParallax(int n, const std::function<void(NewStarBase& star)>& write) {
    return ScopedPhotometryEdit(n, write, true);
}

bool StarSystem::ScopedPhotometryEdit(int n, const std::function<void(NewStarBase& star)>& write,
                                      bool systemParallax) {
    NewStarBase* star = GetStar(n);
    if (star == nullptr) return false;
    // Order matters: linked parallaxes are copied before the averager reads them, and the averager
    // is rebuilt before estimates read its parallax.
    const auto upkeep = [this, systemParallax] {
        if (systemParallax) {
            CopyParallaxToLinkedStars();
            UpdateAverager();
        }
        RecomputeEstimates();
    };
    try {
        write(*star);
    } catch (...) {
        // What was written stays, so the estimates follow it before the failure is reported.
        try {
            // A second failure inside the upkeep is swallowed so that the rethrow reports the
            // write's original exception.
            upkeep();
        } catch (...) {
        }
        throw;
    }
    upkeep();
    return true;
}

bool StarSystem::ParallaxChanged(int n) {
    // Only the system's location (n 0) has linked components; the short-circuit skips the copy for
    // any other n.
    const bool copied = n == 0 && CopyParallaxToLinkedStars();
    UpdateAverager();
    RecomputeEstimates();
    return copied;
}

Location* StarSystem::OwnLocation(int n) {
    if (n == 0) return GetLocation();
    NewStarBase* star = GetStar(n);
    return star != nullptr ? star->GetLocation() : nullptr;
}

bool StarSystem::SetLocationParallax(int n, double parallax, double error) {
    Location* location = OwnLocation(n);
    // A refused parallax returns before any upkeep, so nothing is recomputed.
    if (location == nullptr || !location->SetParallax(parallax, error)) return false;
    ParallaxChanged(n);
    return true;
}

bool StarSystem::SetLocationProperMotion(int n, double motion, double angle) {
    Location* location = OwnLocation(n);
    if (location == nullptr || !location->SetProperMotion(motion, angle)) return false;
    // Only the averager is rebuilt; no estimate recomputation follows a proper-motion change.
    UpdateAverager();
    return true;
}

int StarSystem::EstimatorDataRows(
    const std::function<bool(const StarEstimates&, std::string_view idText)>& writeRow) const {
    int rows = 0;
    for (const auto& component : stars_) {
        if (component->IsBrownDwarf()) continue;
        const auto& star = static_cast<const StarInfo&>(*component);
        const StarEstimates* estimator = star.GetEstimator(false);
        // Stars whose estimator has not been created yet produce no row.
        if (!estimator) continue;
        std::string id = star.GetNames() ? star.GetNames()->PreferredIDText() : std::string();
        // Without a preferred ID the row is labelled with the system's display name and the
        // component letter, such as "Name B".
        if (id.empty()) id = DisplayName() + " " + star.GetComponent();
        if (writeRow(*estimator, id)) ++rows;
    }
    return rows;
}

// ---- Record ----------------------------------------------------------------------------

std::string StarSystem::SystemLine() const {
    std::string line;
    AppendSystemLine(line);
    return line;
}

void StarSystem::AppendSystemLine(std::string& out) const {
    auto field = [&out](std::string_view text) {
        out += text;
        out += ';';
    };
    auto number = [&out](long long value) {
        AppendInt(out, value);
        out += ';';
    };
    // Twelve fields, each followed by ";" including the last, in the order ParseSystemLine reads
    // them by index.
    number(id_);
    number(StarCount());
    field(mainName_);
    number(preferred_);
    number(constellation_);
    number(bayer_);
    number(flamsteed_);
    field(additionalNames_);
    // The planets flag is written as "T" or "F" directly, and the reader tests only for "T".
    field(hasPlanets_ ? "T" : "F");
    field(BoolText(hasProblems_));
    field(BoolText(spare_));
    field(BoolText(hasSimbad_));
}

int StarSystem::ParseSystemLine(std::string_view line) {
    const auto fields = SplitStrictFields<12>(line, ';');
    // Every field is parsed into a local before any member is assigned, so a throw leaves the
    // system unchanged.
    if (fields.size() < 12) throw FormatError("The system line must have 12 fields!");
    std::int32_t id = 0;
    if (!ParseInt32(fields[0], id)) throw FormatError("The id is invalid!");
    // A count of 0 is rejected, which keeps a read system from having no components.
    const int count = ParseField(fields[1], 1, INT32_MAX, "The arity is invalid!");
    const int preferred = ParseField(fields[3], 0, kPreferredNameCount - 1, "The preferred ind is invalid!");
    const int constellation = ParseField(fields[4], 1, kConstellationCount, "The constellation is invalid!");
    const int bayer = ParseField(fields[5], 0, kBayerLetterCount, "The Bayer ID is invalid!");
    std::int32_t flamsteed = 0;
    if (!ParseInt32(fields[6], flamsteed)) throw FormatError("The Flamsteed Number is invalid!");
    const bool problems = TextToBool(fields[9]);
    const bool spare = TextToBool(fields[10]);
    const bool simbad = TextToBool(fields[11]);

    id_ = id;
    mainName_ = fields[2];
    preferred_ = preferred;
    constellation_ = constellation;
    bayer_ = bayer;
    flamsteed_ = flamsteed;
    additionalNames_ = fields[7];
    hasPlanets_ = fields[8] == "T";
    hasProblems_ = problems;
    spare_ = spare;
    hasSimbad_ = simbad;
    return count;
}

std::string StarSystem::ExtraLine() const {
    std::string line;
    AppendExtraLine(line);
    return line;
}

void StarSystem::AppendExtraLine(std::string& out) const {
    // Four fields with no trailing ";"; line breaks in each are escaped so the record stays on one
    // line.
    AppendEscapedLineBreaks(out, fictionalNames_);
    out += ';';
    AppendEscapedLineBreaks(out, politicalStatus_);
    out += ';';
    AppendEscapedLineBreaks(out, extraNotes_);
    out += ';';
    AppendEscapedLineBreaks(out, vexlorName_);
}

void StarSystem::ParseExtraLine(std::string_view line) {
    const auto fields = SplitStrictFields<4>(line, ';');
    // A line of three fields is accepted, and the missing fourth leaves the Vexlor name empty.
    if (fields.size() < 3) throw FormatError("The extra line must have at least 3 fields!");
    fictionalNames_ = UnescapeLineBreaks(fields[0]);
    politicalStatus_ = UnescapeLineBreaks(fields[1]);
    extraNotes_ = UnescapeLineBreaks(fields[2]);
    vexlorName_ = fields.size() == 4 ? UnescapeLineBreaks(fields[3]) : std::string();
}

void StarSystem::WriteToFile(std::string& out) const {
    constexpr std::string_view kEnd = "\r\n";
    out += "###";
    AppendSystemLine(out);
    out += kEnd;
    // The Sun writes fixed lines in place of its names and location and writes no component
    // records.
    if (IsSun()) {
        out += kSunNamesLine;
        out += kEnd;
        out += kSunLocationLine;
    } else {
        // A system missing its names or location writes a default line instead, so the reader
        // always finds a line in that place.
        if (const StarNames* names = GetNames()) {
            names->AppendLine(out);
        } else {
            StarNames().AppendLine(out);
        }
        out += kEnd;
        if (const Location* location = GetLocation()) {
            location->AppendLine(out);
        } else {
            Location().AppendLine(out);
        }
    }
    out += kEnd;
    AppendNotesLine(out);
    out += kEnd;
    if (clusters_) out += JoinDelimited(*clusters_, ';');
    out += kEnd;
    AppendExtraLine(out);
    out += kEnd;
    if (!IsSun()) {
        for (const auto& star : stars_) star->WriteToFile(out);
    }
}

std::unique_ptr<StarSystem> StarSystem::FromRecord(LineSource& lines) {
    // The RecordTag constructor is private, so the object is made with new here rather than with
    // make_unique.
    std::unique_ptr<StarSystem> system(new StarSystem(RecordTag{}));
    system->ReadFromFile(lines);
    return system;
}

void StarSystem::ReadFromFile(LineSource& lines) {
    std::string_view line = NextLine(lines);
    // An empty line from an exhausted source fails this check as well.
    if (line.substr(0, 3) != "###") throw FormatError("Line does not start with ### !");
    const int count = ParseSystemLine(line.substr(3));

    line = NextLine(lines);
    if (IsSun()) {
        // The Sun's parts are freed and its location line is read and discarded.
        FreeNames();
        FreeLocation();
        NextLine(lines);
    } else {
        // Any other system gets fresh parts to read into; a location line that does not parse
        // throws with the main name.
        CreateParts(true, true);
        GetNames()->FromLine(line);
        if (!GetLocation()->FromLine(NextLine(lines))) {
            throw FormatError("Could not read location data! : " + mainName_);
        }
    }
    SetNotesFromLine(NextLine(lines));

    clusters_.reset();
    // A list read from a file is not assumed to be sorted, so later additions are appended.
    clustersSorted_ = false;
    line = NextLine(lines);
    if (StringList names = SplitNameList(line, ';'); !names.empty()) clusters_ = std::move(names);

    ParseExtraLine(NextLine(lines));

    averager_.reset();
    if (!IsSun()) {
        std::vector<std::unique_ptr<NewStarBase>> stars;
        // The count comes from the file: no more room than a real system needs up front.
        stars.reserve(static_cast<std::size_t>(std::min(count, 8)));
        for (int i = 0; i < count; ++i) stars.push_back(ReadStarRecord(lines));
        // The new components replace the old ones only after every record was read, so a throw
        // keeps the old components.
        stars_ = std::move(stars);
        SetupStarEstimates(true);
    } else if (stars_.empty()) {
        // The Sun's record holds no component; it has the one a new system has.
        stars_.push_back(std::make_unique<StarInfo>());
    }
    // Estimates are set up once without an average and once more when UpdateAverager found one, so
    // the averaged parallax reaches them.
    if (UpdateAverager()) SetupStarEstimates(true);
}

}  // namespace zb
