/*
 * Reads, writes and edits star and brown-dwarf records in a line format whose fields are separated
 * by ";" and whose lines end in CRLF. NewStarBase holds the parts both kinds share: component,
 * spectral type, and optional names, location, fluxes and Gaia magnitudes. It writes the header
 * line and the shared trailing lines, while StarInfo and BrownDwarfInfo each add their own data
 * line and a ReadBody. ReadStarRecord reads the header, picks the subclass and creates the
 * optional parts the header flags. ReadFromFile then calls ReadBody, which reads lines in the
 * order WriteToFile writes them. Setters store through AssignTracked, or call NoteChange when an
 * optional part is created, replaced or freed.
 */
#include "newstar.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "df_strings.h"
#include "fieldsplitter.h"
#include "namingtables.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Every written line ends with CR LF, whatever the platform.
constexpr std::string_view kLineEnd = "\r\n";

// Past the end of the source a record reads empty lines, which its readers refuse.
std::string_view NextLine(LineSource& lines) {
    std::string_view line;
    if (!lines.Next(line)) return {};
    return line;
}

// The value as the record's text with the given decimals holds it, so that what is stored
// is exactly what reads back.
double RoundedTo(double value, int decimals) {
    // Starts as the input, so the value is only replaced once its formatted text parses.
    double rounded = value;
    // Example: 4.12345 at 3 decimals formats as "4.123", which parses back to 4.123, and that is
    // stored.
    if (!ParseReal(FormatReal(value, decimals), rounded)) throw ArithmeticError("Unreadable rounded value");
    return rounded;
}

// Linear search over any indexable table that compares with a string_view. A duplicate entry
// yields its first position, and a miss yields -1.
int IndexIn(std::string_view text, const auto& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == text) return static_cast<int>(i);
    }
    return -1;
}

// Plain ASCII range test, so the current locale has no effect.
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// ---- Vocabularies ------------------------------------------------------------------------

bool VariableTypeFromPicker(int pickerIndex, int& type) {
    // Picker rows 0 to 4 map to the same type number, and row 5 maps to 6, so type 5 is never
    // picked here. Any other row returns false and leaves type unchanged.
    if (pickerIndex >= 0 && pickerIndex <= 4) {
        type = pickerIndex;
        return true;
    }
    if (pickerIndex == 5) {
        type = 6;
        return true;
    }
    return false;
}

// About 0.753 magnitudes, the difference for half the flux.
double MinFainterMagDiff() { return 2.5 * std::log10(2.0); }

bool PairComponentLetter(std::string_view letter, bool primary, std::string& result) {
    // Any byte of 0x80 or above is refused first, so the size tests below count ASCII characters.
    for (char c : letter) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    // Examples for primary and secondary: "" gives "A" and "B", "A" gives "Aa" and "Ab", "Ab"
    // gives "Ab1" and "Ab2", "AB" gives "A" and "B", and "Aab" gives "Aa" and "Ab". Any other
    // three-or-more-letter text is refused.
    if (letter.empty()) {
        result = primary ? "A" : "B";
    } else if (letter.size() == 1) {
        result = std::string(letter) + (primary ? "a" : "b");
    } else if (letter.size() == 2) {
        if (IsAsciiLower(letter[1])) result = std::string(letter) + (primary ? "1" : "2");
        else result = std::string(1, primary ? letter[0] : letter[1]);
    } else if (letter == "Aab") {
        result = primary ? "Aa" : "Ab";
    } else {
        return false;
    }
    return true;
}


// ---- NewStarBase -------------------------------------------------------------------------

NewStarBase::~NewStarBase() = default;

bool NewStarBase::SetComponent(std::string_view letter) {
    // Only letters listed in ComponentLetters are accepted; a refusal leaves component_ as it was.
    if (IndexIn(letter, ComponentLetters) < 0) return false;
    AssignTracked(*this, component_, letter);
    return true;
}

namespace {

// What no spectral type may hold, read from a file or typed.
std::string_view SpectralTypeCharacterFault(std::string_view text) {
    // ";" splits the header; CR, LF and NEL (U+0085, C2 85 in UTF-8) end a line for some readers.
    if (text.find(';') != std::string_view::npos)
        return "A spectral type cannot hold \";\": it separates the fields of the star's header line.";
    if (text.find_first_of("\r\n") != std::string_view::npos || text.find("\xC2\x85") != std::string_view::npos)
        return "A spectral type cannot hold a line break.";
    // An empty view means no fault.
    return {};
}

}  // namespace

std::string_view NewStarBase::SpectralTypeFault(std::string_view text) {
    // The character test runs on the untrimmed text and the size test on the trimmed one. The
    // first fault found is returned, or an empty view if there is none.
    if (const std::string_view fault = SpectralTypeCharacterFault(text); !fault.empty()) return fault;
    return TextSizeFault(TrimView(text).size());
}

bool NewStarBase::SetSpectralType(std::string_view text) {
    // Trimmed before both the check and the store, so a kept type never has outer whitespace. A
    // fault leaves the old type in place.
    std::string trimmed = Trim(text);
    if (!SpectralTypeFault(trimmed).empty()) return false;
    AssignTracked(*this, spectralType_, std::move(trimmed));
    return true;
}

// NoteChange fires only on creation, and later calls return the same part.
StarFluxPlus& NewStarBase::FluxesOrCreate() {
    if (!fluxes_) {
        fluxes_ = std::make_unique<StarFluxPlus>();
        NoteChange();
    }
    // Attached to this star's Counter() on every call, not only on creation; CopyBaseInto copies
    // the part without attaching it.
    fluxes_->AttachCounter(Counter());
    return *fluxes_;
}

StarFluxPlus* NewStarBase::GetFluxes() {
    // Returns null when there are no fluxes; a part that exists gets the same attach as in
    // FluxesOrCreate.
    if (fluxes_) fluxes_->AttachCounter(Counter());
    return fluxes_.get();
}

void NewStarBase::FreeFluxes() {
    // Freeing a part that does not exist is not a change.
    if (fluxes_) NoteChange();
    fluxes_.reset();
}

bool NewStarBase::SetGaiaMags(const GaiaDR2Mags& mags) {
    // Equal magnitudes return false with no change noted; true means something was stored.
    if (gaiaMags_ && *gaiaMags_ == mags) return false;
    if (gaiaMags_) *gaiaMags_ = mags;
    else gaiaMags_ = std::make_unique<GaiaDR2Mags>(mags);
    NoteChange();
    return true;
}

bool NewStarBase::SetGaiaBand(GaiaDR2Mags::Band band, Fixed4 magnitude, Fixed4 error) {
    // A magnitude at or above kFixedNinety clears the band. The call reports success even when
    // there is no Gaia record to clear.
    if (magnitude >= kFixedNinety) {
        if (!gaiaMags_) return true;
        GaiaDR2Mags cleared = *gaiaMags_;
        cleared.ClearBandValue(band);
        // The return of SetGaiaMags is ignored, so clearing a band that is already clear notes no
        // change.
        SetGaiaMags(cleared);
        return true;
    }
    // Checked on a copy first, so that a refusal does not leave an empty record.
    GaiaDR2Mags trial = gaiaMags_ ? *gaiaMags_ : GaiaDR2Mags();
    // A refused band returns false and leaves the stored record untouched.
    if (!trial.SetBandValue(band, magnitude, error)) return false;
    SetGaiaMags(trial);
    return true;
}

void NewStarBase::DropEmptyGaiaMags() {
    // The record is freed only when G is not known under KnownUpTo90 and there is no BP/RP.
    if (gaiaMags_ && !KnownUpTo90(gaiaMags_->G()) && !gaiaMags_->HasBPRP()) FreeGaiaMags();
}

void NewStarBase::FreeGaiaMags() {
    if (gaiaMags_) NoteChange();
    gaiaMags_.reset();
}

GaiaDR2Mags& NewStarBase::GaiaMagsOrCreate() {
    // Creates an empty record on first use and notes the change; later calls return the same
    // record.
    if (!gaiaMags_) {
        gaiaMags_ = std::make_unique<GaiaDR2Mags>();
        NoteChange();
    }
    return *gaiaMags_;
}

std::string NewStarBase::HeaderLine() const {
    std::string line;
    AppendHeaderLine(line);
    return line;
}

void NewStarBase::AppendHeaderLine(std::string& out) const {
    // Eight fields in a fixed order: "***", kind, component, names flag, location flag, spectral
    // type, fluxes flag, Gaia flag. ReadStarRecord splits them back by ";", which neither the
    // component nor the spectral type may contain.
    out += "***;";
    out += IsBrownDwarf() ? "Brown Dwarf" : "Star";
    out += ';';
    out += component_;
    out += ';';
    out += BoolText(HasNames());
    out += ';';
    out += BoolText(HasLocation());
    out += ';';
    out += spectralType_;
    out += ';';
    out += BoolText(HasFluxes());
    out += ';';
    out += BoolText(HasGaiaMags());
}

int NewStarBase::StarKind() const {
    const std::string_view t = spectralType_;
    // The tests run in order, and the first match wins. "VII" is tested before "VI", which it
    // contains.
    const auto contains = [t](std::string_view part) { return t.find(part) != std::string_view::npos; };
    if (t.empty()) return 0;
    if (t.starts_with("D") || t == "WD") return 2;
    if (contains("VII")) return 2;
    // Examples: "DA" gives 2, "L5" gives 1, "K0IV" gives 6, "M2III" gives 7 because "III" is
    // tested before the leading M, "M5V" gives 4, "G2V" gives 5, and "sdM1" gives 3.
    if (t[0] == 'L' || t[0] == 'Y' || t[0] == 'T') return 1;
    if (contains("VI")) return 3;
    if (contains("IV")) return 6;
    if (contains("III")) return 7;
    if (t[0] == 'M') return 4;
    if (contains("V")) return 5;
    if (t.starts_with("esd") || t.starts_with("sd")) return 3;
    return 0;
}

bool NewStarBase::BayerOrProperName(std::string& name, int defaultConstellation) const {
    // Cleared first, so a false return always leaves name empty.
    name.clear();
    const StarNames* names = GetNames();
    if (names == nullptr) return false;
    std::string proper = Trim(names->ProperName());
    // A non-empty trimmed proper name wins. Otherwise the designation is used, followed by a space
    // and the constellation genitive when one exists.
    if (!proper.empty()) {
        name = std::move(proper);
        return true;
    }
    std::string designation = Trim(names->Designation());
    if (designation.empty()) return false;
    int constellation = defaultConstellation;
    if (const Location* location = GetLocation()) {
        // As the list file holds the position, so an export gives the same after a save and reopen.
        const int found = ConstellationOf(location->WrittenPosition());
        // A position no polygon holds keeps the given constellation.
        if (found >= 1) constellation = found;
    }
    name = std::move(designation);
    const std::string_view genitive = ConstellationGenitive(constellation);
    if (!genitive.empty()) {
        name += ' ';
        name += genitive;
    }
    return true;
}

void NewStarBase::CopyBaseInto(NewStarBase& copy) const {
    // Names and location go through the copy's setters. Component and spectral type are assigned
    // directly, without AssignTracked. Fluxes and Gaia magnitudes are copied deeply, so the two
    // stars share no part.
    if (HasNames()) copy.SetNamesCopy(GetNames());
    if (const Location* location = GetLocation()) copy.SetLocationCopy(location, location->IsCopiedFromSystem());
    copy.AssignNotes(Notes());
    copy.component_ = component_;
    copy.spectralType_ = spectralType_;
    if (fluxes_) copy.fluxes_ = std::make_unique<StarFluxPlus>(*fluxes_);
    if (gaiaMags_) copy.gaiaMags_ = gaiaMags_->Copy();
}

void NewStarBase::WriteNamesAndLocation(std::string& out) const {
    // The names line comes before the location line, each only when the part exists;
    // ReadNamesAndLocation reads the same order.
    if (const StarNames* names = GetNames()) {
        names->AppendLine(out);
        out += kLineEnd;
    }
    if (const Location* location = GetLocation()) {
        location->AppendLine(out);
        out += kLineEnd;
    }
}

void NewStarBase::WritePhotometry(std::string& out) const {
    // Fluxes come before Gaia magnitudes, the order ReadPhotometry expects.
    if (fluxes_) {
        fluxes_->AppendLine(out);
        out += kLineEnd;
    }
    if (gaiaMags_) {
        out += gaiaMags_->ToLine();
        out += kLineEnd;
    }
}

void NewStarBase::ReadNamesAndLocation(LineSource& lines) {
    // The header has already decided, through CreateParts, which parts exist, so a line is read
    // only for a part that is present. A location line that fails throws FormatError, which
    // ReadFromFile turns into a message.
    if (StarNames* names = GetNames()) names->FromLine(NextLine(lines));
    if (Location* location = GetLocation()) {
        if (!location->FromLine(NextLine(lines))) throw FormatError("Unable to convert inputted location data!");
    }
}

void NewStarBase::ReadPhotometry(LineSource& lines) {
    // Each line is read only when the header flagged its part, so the record consumes exactly the
    // lines its writer produced.
    if (fluxes_ && !fluxes_->FromLine(NextLine(lines))) {
        throw FormatError("Unable to convert input fluxes/temperature/FeH!");
    }
    if (gaiaMags_ && !gaiaMags_->FromLine(NextLine(lines))) throw FormatError("Unable to convert Gaia DR2 magnitudes!");
}

// ---- StarInfo ----------------------------------------------------------------------------

StarInfo::~StarInfo() = default;

// Matches only a leading "D", which is narrower than StarKind, where "WD" and "VII" also give 2.
bool StarInfo::IsWhiteDwarf() const { return GetSpectralType().starts_with("D"); }

// An arity of 0 or 1 needs one star, and any other arity needs two.
int StarInfo::MinStarCount() const { return arity_ <= 1 ? 1 : 2; }

int StarInfo::MaxStarCount() const {
    // At most one star for arity 0, three for arity 4, and two otherwise.
    if (arity_ == 0) return 1;
    if (arity_ == 4) return 3;
    return 2;
}

std::string StarInfo::VisualMagnitudeText() const {
    std::string text;
    AppendVisualMagnitudeText(text);
    return text;
}

void StarInfo::AppendVisualMagnitudeText(std::string& out) const {
    if (HasVisualMagnitude()) {
        AppendFixedWidth(out, v_, 3, 2, true, true);
    } else {
        // "N" stands for no magnitude, and ReadBody reads it back as kNoMagnitude.
        out += 'N';
    }
}

namespace {

bool VisualMagnitudeInRange(double value) {
    // Both bounds are inclusive, and NaN or infinity is refused.
    return std::isfinite(value) && value >= StarInfo::kLowestV && value <= StarInfo::kHighestV;
}

}  // namespace

std::string_view StarInfo::VisualMagnitudeFault(std::string_view text) {
    double value = 0;
    // A parse fault is reported before a range fault, and an empty view means acceptable.
    if (!ParseReal(text, value)) return "The visual magnitude is not a number.";
    if (!VisualMagnitudeInRange(value)) return "The visual magnitude must lie between -41 and +36.";
    return {};
}

bool StarInfo::SetVisualMagnitude(double value) {
    if (!VisualMagnitudeInRange(value)) return false;
    // Stored as its three-decimal text reads, so the kept value equals what the record writes
    // back.
    AssignTracked(*this, v_, RoundedTo(value, 3));
    return true;
}

bool StarInfo::SetVisualMagnitudeText(std::string_view text) {
    double value = 0;
    if (!ParseReal(text, value)) return false;
    return SetVisualMagnitude(value);
}

// A value above 90 counts as none and always fits. Otherwise it must be at least MinFainterMagDiff
// fainter: with v_ = 5.0, 5.7 fails and 5.8 fits.
bool StarInfo::FainterMagnitudeFits() const { return fainterV_ > 90.0 || fainterV_ >= v_ + MinFainterMagDiff(); }

// Shown only for an arity of at least 2, a set value of 90 or less, and a fit. WriteToFile writes
// the fainter magnitude only in this case.
bool StarInfo::HasFainterMagnitude() const { return arity_ >= 2 && fainterV_ <= 90.0 && FainterMagnitudeFits(); }

std::string StarInfo::FainterMagnitudeText() const {
    if (fainterV_ > 99.0) return "99.9";
    // One decimal, and a non-negative text shorter than four characters gets a leading "0": 5.8
    // gives "05.8", 12.3 stays "12.3" and -1.2 stays "-1.2".
    std::string text = Trim(FormatReal(fainterV_, 1));
    // Two integer digits for the editor's field; a negative value is shown as it is.
    if (text.front() != '-' && text.size() < 4) text.insert(0, "0");
    return text;
}

void StarInfo::DropFainterMagnitude() {
    // One the file would not write anyway leaves the list as its file reads.
    if (HasFainterMagnitude()) {
        AssignTracked(*this, fainterV_, kNoFainterMagnitude);
    } else {
        fainterV_ = kNoFainterMagnitude;
    }
}

bool StarInfo::SetFainterMagnitudeText(std::string_view text) {
    double value = 0;
    if (!ParseReal(text, value)) return false;
    // Example with v_ = 10.0: "10.7" rounds to 10.7, below 10.753, and is refused, while "10.8" is
    // stored. A rounded value of 90 or more clears the magnitude instead.
    const double rounded = RoundedTo(value, 1);
    if (rounded >= 90.0) {
        AssignTracked(*this, fainterV_, kNoFainterMagnitude);
        return true;
    }
    // Arity is not checked here, but HasFainterMagnitude hides the value while the arity is below
    // 2.
    if (rounded < v_ + MinFainterMagDiff()) return false;
    AssignTracked(*this, fainterV_, rounded);
    return true;
}

bool StarInfo::SetArityIndex(int index) {
    // The index must be a valid label position and is stored in one byte.
    if (index < 0 || index >= kArityLabelCount) return false;
    AssignTracked(*this, arity_, static_cast<std::uint8_t>(index));
    return true;
}

bool StarInfo::SetVariableType(int type) {
    if (type < 0 || type >= kVariableTypeCount) return false;
    AssignTracked(*this, variableType_, static_cast<std::uint8_t>(type));
    return true;
}

bool StarInfo::SetWDAtmosphere(int code) {
    // Accepts codes 0 to 2 only, the same range ReadBody takes from a file.
    if (code < 0 || code > 2) return false;
    AssignTracked(*this, atmosphere_, static_cast<std::uint8_t>(code));
    return true;
}

StarExtraData& StarInfo::ExtraDataOrCreate() {
    // Same pattern as FluxesOrCreate: the change is noted only on creation, and the counter is
    // attached on every call.
    if (!extra_) {
        extra_ = std::make_unique<StarExtraData>();
        NoteChange();
    }
    extra_->AttachCounter(Counter());
    return *extra_;
}

StarExtraData* StarInfo::GetExtraData() {
    if (extra_) extra_->AttachCounter(Counter());
    return extra_.get();
}

void StarInfo::FreeExtraData() {
    if (extra_) NoteChange();
    extra_.reset();
}

void StarInfo::ClearVisualMagnitude() { AssignTracked(*this, v_, kNoMagnitude); }

void StarInfo::SetYoung(bool young) { AssignTracked(*this, young_, young); }

void StarInfo::ExtraMassAndError(double& mass, double& error) const {
    mass = 0;
    error = 0;
    // Both outputs stay 0 when there is no extra data or the trimmed uncertainty text does not
    // parse. The mass is read only after the uncertainty parses.
    if (!extra_) return;
    double uncertainty = 0;
    if (!ParseReal(Trim(extra_->GetMassUncText()), uncertainty)) return;
    mass = extra_->GetMass();
    error = uncertainty;
}

const StarEstimates* StarInfo::GetEstimator(bool averaged) const {
    // Without an averaged estimator the plain one is returned, which may itself be null.
    if (averaged && averagedEstimator_) return averagedEstimator_.get();
    return estimator_.get();
}

StarEstimates* StarInfo::GetEstimator(bool averaged) {
    if (averaged && averagedEstimator_) return averagedEstimator_.get();
    return estimator_.get();
}

bool StarInfo::SetEstimator(StarEstimates& estimator, double parallax) {
    // With fluxes the estimator gets the full star data; otherwise it gets apparent V, spectral
    // type, youth and atmosphere only.
    if (const StarFluxPlus* fluxes = GetFluxes()) {
        return estimator.SetFromStarData(v_, parallax, GetSpectralType(), young_, atmosphere_, fluxes);
    }
    return estimator.SetFromApparentV(v_, parallax, GetSpectralType(), young_, atmosphere_);
}

bool StarInfo::UpdateEstimator(StarEstimates& estimator, double parallax) {
    // Passes only the magnitudes and parallax; the spectral type, youth and atmosphere set earlier
    // stay in the estimator.
    if (const StarFluxPlus* fluxes = GetFluxes()) return estimator.SetMagnitudes(v_, parallax, fluxes);
    return estimator.SetApparentV(v_, parallax);
}

bool StarInfo::SetupEstimates(double parallax, double averagedParallax) {
    // Estimators are created on demand, and the averaged one only when averagedParallax is
    // positive.
    if (!estimator_) estimator_ = MakeStarEstimates();
    if (averagedParallax > 0 && !averagedEstimator_) averagedEstimator_ = MakeStarEstimates();
    bool result = SetEstimator(*estimator_, parallax);
    // When it runs, the averaged result replaces the plain one as the return value.
    if (averagedParallax > 0) result = SetEstimator(*averagedEstimator_, averagedParallax);
    return result;
}

bool StarInfo::UpdateEstimates(double parallax, double averagedParallax) {
    // Fails until SetupEstimates has made the plain estimator. A missing averaged estimator is
    // created and fully set on demand.
    if (!estimator_) return false;
    bool result = UpdateEstimator(*estimator_, parallax);
    if (averagedParallax > 0) {
        if (averagedEstimator_) {
            result = UpdateEstimator(*averagedEstimator_, averagedParallax);
        } else {
            averagedEstimator_ = MakeStarEstimates();
            result = SetEstimator(*averagedEstimator_, averagedParallax);
        }
    }
    return result;
}

std::string StarInfo::MassText(bool averaged) const {
    // A non-zero mass from extra data wins, shown to 3 significant digits. Then comes the
    // estimator's text, and an empty string if there is neither.
    if (extra_ && extra_->GetMass() != 0) return SignificantDigitsText(extra_->GetMass(), 3);
    const StarEstimates* estimator = GetEstimator(averaged);
    return estimator ? estimator->MassValueText() : std::string();
}

std::string StarInfo::LuminosityText(bool averaged) const {
    // Only a positive luminosity from extra data is used; zero or negative falls through to the
    // estimator.
    if (extra_ && extra_->GetLuminosity() > 0) return SignificantDigitsText(extra_->GetLuminosity(), 3);
    const StarEstimates* estimator = GetEstimator(averaged);
    return estimator ? estimator->LuminosityValueText() : std::string();
}

std::string StarInfo::DiameterText(bool averaged) const {
    if (extra_ && extra_->GetDiameter() != 0) return SignificantDigitsText(extra_->GetDiameter(), 3);
    if (const StarEstimates* estimator = GetEstimator(averaged)) return estimator->RadiusValueText();
    // Gives "0" when extra data exists with a zero diameter and there is no estimator, and "" when
    // there is neither.
    return extra_ ? "0" : "";
}

std::string StarInfo::EstimatesTriple(bool averaged) const {
    // An empty part becomes "1", so a star with no data gives "1,1,1".
    const auto orOne = [](std::string text) { return text.empty() ? std::string("1") : text; };
    return orOne(MassText(averaged)) + "," + orOne(DiameterText(averaged)) + "," + orOne(LuminosityText(averaged));
}

std::unique_ptr<NewStarBase> StarInfo::Clone() const {
    auto copy = std::make_unique<StarInfo>();
    // The shared parts are copied first, then every StarInfo field, including deep copies of both
    // estimators.
    CopyBaseInto(*copy);
    copy->v_ = v_;
    copy->fainterV_ = fainterV_;
    copy->arity_ = arity_;
    copy->variableType_ = variableType_;
    if (extra_) copy->extra_ = std::make_unique<StarExtraData>(*extra_);
    copy->young_ = young_;
    copy->atmosphere_ = atmosphere_;
    if (estimator_) copy->estimator_ = estimator_->Clone();
    if (averagedEstimator_) copy->averagedEstimator_ = averagedEstimator_->Clone();
    return copy;
}

void StarInfo::WriteToFile(std::string& out) const {
    // The data line holds V, arity label, young flag, variable type, extra flag, fainter V (empty
    // when not shown) and atmosphere. Then come the notes, names, location, extra and photometry
    // lines, in the order ReadBody reads them.
    AppendHeaderLine(out);
    out += kLineEnd;
    AppendVisualMagnitudeText(out);
    out += ';';
    out += ArityLabel(arity_);
    out += ';';
    out += BoolText(young_);
    out += ';';
    out += VariableTypes[variableType_];
    out += ';';
    out += BoolText(HasExtraData());
    out += ';';
    if (HasFainterMagnitude()) AppendReal(out, fainterV_, 1);
    out += ';';
    AppendInt(out, atmosphere_);
    out += kLineEnd;
    AppendNotesLine(out);
    out += kLineEnd;
    WriteNamesAndLocation(out);
    if (extra_) {
        extra_->AppendLine(out);
        out += kLineEnd;
    }
    WritePhotometry(out);
}


// Only FormatError becomes a message and a false return; an ArithmeticError from RoundedTo
// propagates.
bool NewStarBase::ReadFromFile(LineSource& lines, std::string& message) {
    try {
        ReadBody(lines);
    } catch (const FormatError& e) {
        message = e.what();
        return false;
    }
    return true;
}

void StarInfo::ReadBody(LineSource& lines) {
    std::string_view line = NextLine(lines);
    if (line.empty()) throw FormatError("Star data line is empty");
    // Five fields are required. Fields 6 and 7 are optional, so a shorter line reads with no
    // fainter magnitude and atmosphere 0.
    const auto fields = SplitStrictFields<7>(line, ';');
    if (fields.size() < 5) throw FormatError("Star Data line lacking in fields!");
    if (fields[0] == "N") {
        v_ = kNoMagnitude;
    } else if (!SetVisualMagnitudeText(fields[0])) {
        throw FormatError("Visual luminosty is bad!");
    }
    const int arity = ArityIndexOf(fields[1]);
    if (arity < 0) throw FormatError("Arity Label not recognized!");
    arity_ = static_cast<std::uint8_t>(arity);
    bool young = false;
    if (!ParseYesNo(fields[2], young)) throw FormatError("Young star flag not recognized!");
    young_ = young;
    const int variable = IndexIn(fields[3], VariableTypes);
    if (variable < 0) throw FormatError("Variable star not recognized!");
    variableType_ = static_cast<std::uint8_t>(variable);
    // The extra part is reset and recreated empty when flagged, then filled from its own line
    // after the location.
    extra_.reset();
    if (TextToBool(fields[4])) extra_ = std::make_unique<StarExtraData>();
    fainterV_ = kNoFainterMagnitude;
    double fainter = 0;
    // A missing or unparsable field, or an arity below 2, leaves no fainter magnitude and raises
    // no error.
    if (fields.size() > 5 && arity_ >= 2 && ParseReal(fields[5], fainter)) {
        fainterV_ = RoundedTo(fainter, 1);
        // Kept only when it is one the writer writes, so that the star reads back as it was.
        if (!HasFainterMagnitude()) fainterV_ = kNoFainterMagnitude;
    }
    atmosphere_ = 0;
    std::int32_t code = 0;
    // A missing, unparsable or out-of-range code silently becomes 0.
    if (fields.size() > 6 && ParseInt32(fields[6], code) && code >= 0 && code <= 2) {
        atmosphere_ = static_cast<std::uint8_t>(code);
    }
    // The notes line is always present, even when empty.
    SetNotesFromLine(NextLine(lines));
    ReadNamesAndLocation(lines);
    if (extra_ && !extra_->FromLine(NextLine(lines))) throw FormatError(std::string(StarExtraData::kLineError));
    ReadPhotometry(lines);
}

// ---- BrownDwarfInfo ----------------------------------------------------------------------

BrownDwarfInfo::~BrownDwarfInfo() = default;

namespace {

// A mass text as SetMass keeps it: trimmed, an empty one or "." standing for none.
std::string MassTextKept(std::string_view text) {
    // Example: " 12.5 " is kept as "12.5", and "" or "." becomes "00.0".
    std::string kept = Trim(text);
    if (kept.empty() || kept == ".") kept = "00.0";
    return kept;
}

}  // namespace

std::string_view BrownDwarfInfo::MassFault(std::string_view mass, std::string_view uncertainty) {
    double massValue = 0;
    double uncValue = 0;
    // Both texts are normalised as SetMass keeps them before parsing.
    if (!ParseReal(MassTextKept(mass), massValue)) return "The mass is not a number.";
    if (!ParseReal(MassTextKept(uncertainty), uncValue)) return "The mass uncertainty is not a number.";
    // The mass must lie in [0, 100) and the uncertainty must be at least 0; written as negated
    // tests, so NaN fails both.
    if (!(massValue >= 0.0 && massValue < 100.0)) return "The mass must lie from 0 to below 100 Jupiter masses.";
    if (!(uncValue >= 0.0)) return "The mass uncertainty cannot be negative.";
    return {};
}

bool BrownDwarfInfo::SetMass(std::string_view mass, std::string_view uncertainty) {
    if (!MassFault(mass, uncertainty).empty()) return false;
    std::string massText = MassTextKept(mass);
    std::string uncText = MassTextKept(uncertainty);
    // The change is noted only when either kept text differs; the texts are stored as typed so the
    // file writes them exactly.
    const bool changed = massText_ != massText || massUncText_ != uncText;
    massText_ = std::move(massText);
    massUncText_ = std::move(uncText);
    if (changed) NoteChange();
    return true;
}

double BrownDwarfInfo::SolarMass() const {
    double mass = 0;
    // An unparsable mass text counts as zero.
    if (!ParseReal(massText_, mass)) mass = 0;
    return mass / kJupitersPerSun;
}

bool BrownDwarfInfo::IsMassZero() const { return SolarMass() == 0.0; }

std::string BrownDwarfInfo::SolarMassText() const { return SignificantDigitsText(SolarMass(), 2); }

std::string BrownDwarfInfo::SolarMassTextMin() const {
    const double mass = SolarMass();
    // Mass is floored at 0.011 for display: a zero mass gives "0.011".
    return mass < 0.011 ? std::string("0.011") : SignificantDigitsText(mass, 2);
}

std::unique_ptr<NewStarBase> BrownDwarfInfo::Clone() const {
    auto copy = std::make_unique<BrownDwarfInfo>();
    CopyBaseInto(*copy);
    copy->massText_ = massText_;
    copy->massUncText_ = massUncText_;
    return copy;
}

void BrownDwarfInfo::WriteToFile(std::string& out) const {
    // The mass line is "mass;uncertainty"; unlike a star record, there is no extra-data line
    // before the photometry.
    AppendHeaderLine(out);
    out += kLineEnd;
    out += massText_;
    out += ';';
    out += massUncText_;
    out += kLineEnd;
    AppendNotesLine(out);
    out += kLineEnd;
    WriteNamesAndLocation(out);
    WritePhotometry(out);
}


void BrownDwarfInfo::ReadBody(LineSource& lines) {
    std::string_view line = NextLine(lines);
    if (line.empty()) throw FormatError("Brown Dwarf mass line is empty");
    const auto fields = SplitStrictFields<2>(line, ';');
    // Reading goes through SetMass, so the file's mass texts are validated and normalised as typed
    // ones are.
    if (fields.size() < 2 || !SetMass(fields[0], fields[1])) {
        throw FormatError("Brown Dwarf mass line does not hold valid values!");
    }
    SetNotesFromLine(NextLine(lines));
    ReadNamesAndLocation(lines);
    ReadPhotometry(lines);
}

// ---- The star record ---------------------------------------------------------------------

std::unique_ptr<NewStarBase> ReadStarRecord(LineSource& lines) {
    std::string_view line = NextLine(lines);
    if (line.empty()) throw FormatError("First star/brown dwarf line is empty!");
    // Seven fields are required; the eighth, the Gaia flag, is optional.
    const auto fields = SplitStrictFields<8>(line, ';');
    if (fields.size() < 7) throw FormatError("First star/brown dwarf line is lacking fields!");
    if (fields[0] != "***") throw FormatError("First star/brown dwarf field MUST be *** !");
    std::unique_ptr<NewStarBase> star;
    if (fields[1] == "Star") {
        star = std::make_unique<StarInfo>();
    } else if (fields[1] == "Brown Dwarf") {
        star = std::make_unique<BrownDwarfInfo>();
    } else {
        throw FormatError("First star/brown dwarf line: unknown kind \"" + QuoteForMessage(fields[1]) + "\"!");
    }
    // Kept as written, even when it is not one of ComponentLetters; a field never holds ";".
    star->component_ = fields[2];
    const bool withNames = TextToBool(fields[3]);
    const bool withLocation = TextToBool(fields[4]);
    // The parts are created before the body is read, so ReadNamesAndLocation and ReadPhotometry
    // know which lines follow.
    star->CreateParts(withNames, withLocation);
    // Not held to the length a typed type is: what the file holds reads back.
    if (const std::string_view type = TrimView(fields[5]); SpectralTypeCharacterFault(type).empty()) {
        // A type holding ";" or a line break is not stored, and reading goes on.
        star->spectralType_ = type;
    }
    if (TextToBool(fields[6])) star->FluxesOrCreate();
    if (fields.size() > 7 && TextToBool(fields[7])) star->GaiaMagsOrCreate();
    std::string message;
    // A body error is rethrown with the record's kind, and for a star with its spectral type.
    if (!star->ReadFromFile(lines, message)) {
        if (star->IsBrownDwarf()) throw FormatError("Brown Dwarf read error : " + message);
        throw FormatError("Star reader error for " + star->GetSpectralType() + " + " + message);
    }
    return star;
}

}  // namespace zb
