#include "starproxy.h"

#include <cmath>
#include <string>
#include <vector>

#include "df_strings.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starsystem.h"
#include "utilities.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace zb {

namespace {

// A V the component can hold: a star refuses anything outside -41..36, and a brown dwarf's
// note should not carry what a star could not.
bool OfferedV(double v) {
    return std::isfinite(v) && KnownBelow90(v) && v >= StarInfo::kLowestV && v <= StarInfo::kHighestV;
}

// A fixed-point magnitude present and within what the photometry record holds; the stored
// value (rounded to 0.001) is returned in stored.
bool OfferedMagnitude(Fixed4 value, Fixed4& stored) {
    return KnownBelow90(value) && StarFluxPlus::CheckedMagnitude(value, stored);
}

// Three decimals of a value already rounded to 0.001, so the text shows what gets written.
std::string ThreeDecimals(Fixed4 rounded) { return FormatReal(FixedToReal(rounded), 3); }

// The question shared by both confirmations: the listed lines, then the ending by count.
// One band offered for confirmation: its line label, its note letter and its value text.
struct OfferedBand {
    std::string_view label;
    char letter;
    std::string value;
};

// Asks about the offered bands (none: nothing is asked) and gives their letters; false when
// nothing was offered or the answer was not Yes.
bool ConfirmBands(Prompter& prompter, const std::vector<OfferedBand>& bands, std::string& letters) {
    if (bands.empty()) return false;
    std::string question = "The estimates are :\r\n";
    for (const OfferedBand& band : bands) {
        question += band.label;
        question += band.value;
        question += "\r\n";
        letters += band.letter;
    }
    question += bands.size() == 1 ? "Do you want to use this magnitude?" : "Do you want to use these magnitudes?";
    return prompter.AskYesNo(question);
}

// A data command names its source once in the component's notes.
void NoteSource(NewStarBase& star, const std::string& letters, std::string_view source) {
    if (star.NotesContain(source)) return;
    std::string note = " " + letters + " ";
    note += source;
    star.AddToNotes(note, false);
}

}  // namespace

// ---- Selection -------------------------------------------------------------------------

void StarProxy::Clear() {
    system_ = nullptr;
    starIndex_ = 0;
}

void StarProxy::SetSystem(StarSystem& system) {
    system_ = &system;
    starIndex_ = system.IsSun() ? 0 : 1;
}

void StarProxy::SelectStar(int n) {
    if (n == 0) return;
    ZB_ASSERT(system_ != nullptr);
    ZB_ASSERT(n >= 1 && n <= system_->StarCount());
    starIndex_ = system_->IsSun() ? 0 : n;
}

Location* StarProxy::SystemLocation() { return system_ ? system_->GetLocation() : nullptr; }
const Location* StarProxy::SystemLocation() const { return system_ ? system_->GetLocation() : nullptr; }

zb::StarNames* StarProxy::SystemNames() { return system_ ? system_->GetNames() : nullptr; }
const zb::StarNames* StarProxy::SystemNames() const { return system_ ? system_->GetNames() : nullptr; }

NewStarBase* StarProxy::CurrentStar() {
    // GetStar answers null for a position the system no longer has.
    return system_ && starIndex_ > 0 ? system_->GetStar(starIndex_) : nullptr;
}

const NewStarBase* StarProxy::CurrentStar() const {
    return system_ && starIndex_ > 0 ? system_->GetStar(starIndex_) : nullptr;
}

StarInfo* StarProxy::CurrentStarAsStar() {
    NewStarBase* star = CurrentStar();
    return star && !star->IsBrownDwarf() ? static_cast<StarInfo*>(star) : nullptr;
}

const StarInfo* StarProxy::CurrentStarAsStar() const {
    const NewStarBase* star = CurrentStar();
    return star && !star->IsBrownDwarf() ? static_cast<const StarInfo*>(star) : nullptr;
}

Location* StarProxy::StarLocation() {
    NewStarBase* star = CurrentStar();
    return star ? star->GetLocation() : nullptr;
}

const Location* StarProxy::StarLocation() const {
    const NewStarBase* star = CurrentStar();
    return star ? star->GetLocation() : nullptr;
}

zb::StarNames* StarProxy::StarNames() {
    NewStarBase* star = CurrentStar();
    return star ? star->GetNames() : nullptr;
}

const zb::StarNames* StarProxy::StarNames() const {
    const NewStarBase* star = CurrentStar();
    return star ? star->GetNames() : nullptr;
}

// ---- Component commands ----------------------------------------------------------------

int StarProxy::AddStar() {
    // The Sun shows no components, so one added there could never be selected.
    if (!system_ || system_->IsSun()) return 0;
    system_->AddStar();
    starIndex_ = system_->StarCount();
    return starIndex_;
}

int StarProxy::AddBrownDwarf() {
    if (!system_ || system_->IsSun()) return 0;
    system_->AddBrownDwarf();
    starIndex_ = system_->StarCount();
    return starIndex_;
}

bool StarProxy::InsertStar() {
    if (!CurrentStar()) return false;
    NewStarBase* inserted = nullptr;
    return system_->InsertStar(starIndex_, inserted);
}

bool StarProxy::SwapStarWithNext() {
    if (!CurrentStar() || starIndex_ >= system_->StarCount()) return false;
    return system_->SwapStarWithNext(starIndex_);
}

void StarProxy::RemoveStar(int n) {
    ZB_ASSERT(system_ != nullptr);
    ZB_ASSERT(system_->StarCount() != 1);
    ZB_ASSERT(n >= 1 && n <= system_->StarCount());
    system_->RemoveStar(n);
    SelectStar(1);
}

bool StarProxy::ChangeStarToBrownDwarf() {
    if (!CurrentStar()) return false;
    return system_->ConvertToBrownDwarf(starIndex_ - 1);
}

bool StarProxy::EditPhotometry(const std::function<void(NewStarBase& star)>& write) {
    if (!CurrentStar()) return false;
    return system_->EditPhotometry(starIndex_, write);
}

// ---- Read-outs -------------------------------------------------------------------------

double StarProxy::CurrentParallax() const {
    if (const Location* own = StarLocation()) return own->GetParallax();
    if (const Location* location = SystemLocation()) return location->GetParallax();
    return 0.0;
}

int StarProxy::OldParallaxCount() const {
    const Location* location = SystemLocation();
    if (!location || location->OlderParallaxes().empty()) return 0;
    return location->OlderParallaxes().find(',') == std::string::npos ? 1 : 2;
}

int StarProxy::FindConstellation() const {
    const StarSystem* system = System();
    return system != nullptr ? system->PositionConstellation() : -1;
}

// ---- Confirming estimated magnitudes ---------------------------------------------------

bool StarProxy::ConfirmBVRIEstimates(Prompter& prompter, double v, Fixed4 b, Fixed4 rc, Fixed4 ic,
                                     std::string_view source) {
    NewStarBase* star = CurrentStar();
    if (!star) return false;

    Fixed4 storedB = kFixedNone;
    Fixed4 storedRc = kFixedNone;
    Fixed4 storedIc = kFixedNone;
    const bool hasB = OfferedMagnitude(b, storedB);
    const bool hasV = OfferedV(v);
    const bool hasRc = OfferedMagnitude(rc, storedRc);
    const bool hasIc = OfferedMagnitude(ic, storedIc);
    const std::string vText = hasV ? FormatReal(v, 3) : std::string();

    std::vector<OfferedBand> bands;
    if (hasB) bands.push_back({"B : ", 'B', ThreeDecimals(storedB)});
    if (hasV) bands.push_back({"V : ", 'V', vText});
    if (hasRc) bands.push_back({"Rc : ", 'R', ThreeDecimals(storedRc)});
    if (hasIc) bands.push_back({"Ic : ", 'I', ThreeDecimals(storedIc)});
    std::string letters;
    if (!ConfirmBands(prompter, bands, letters)) return false;

    EditPhotometry([&](NewStarBase&) {
        if (hasV || hasB) {
            if (star->IsBrownDwarf()) {
                // A brown dwarf's record has no V, and its B is kept beside the estimate in words.
                // The leading blank parts the note from earlier text; on empty notes it is trimmed.
                std::string note = " ";
                if (hasV) note += "V~" + vText;
                if (hasB) {
                    if (hasV) note += ", ";
                    note += "B~" + ThreeDecimals(storedB);
                }
                star->AddToNotes(note, false);
            } else {
                if (hasV) static_cast<StarInfo*>(star)->SetVisualMagnitude(v);
                if (hasB) star->FluxesOrCreate().SetB(storedB);
            }
        }
        if (hasRc || hasIc) {
            StarFluxPlus& fluxes = star->FluxesOrCreate();
            if (hasRc) fluxes.SetRc(storedRc);
            if (hasIc) fluxes.SetIc(storedIc);
        }
        NoteSource(*star, letters, source);
    });
    return true;
}

bool StarProxy::ConfirmJHKEstimates(Prompter& prompter, Fixed4 j, Fixed4 h, Fixed4 ks, std::string_view source) {
    NewStarBase* star = CurrentStar();
    if (!star) return false;

    Fixed4 storedJ = kFixedNone;
    Fixed4 storedH = kFixedNone;
    Fixed4 storedKs = kFixedNone;
    const bool hasJ = OfferedMagnitude(j, storedJ);
    const bool hasH = OfferedMagnitude(h, storedH);
    const bool hasKs = OfferedMagnitude(ks, storedKs);

    std::vector<OfferedBand> bands;
    if (hasJ) bands.push_back({"J : ", 'J', ThreeDecimals(storedJ)});
    if (hasH) bands.push_back({"H : ", 'H', ThreeDecimals(storedH)});
    if (hasKs) bands.push_back({"Ks: ", 'K', ThreeDecimals(storedKs)});
    std::string letters;
    if (!ConfirmBands(prompter, bands, letters)) return false;

    EditPhotometry([&](NewStarBase&) {
        StarFluxPlus& fluxes = star->FluxesOrCreate();
        if (hasJ) fluxes.SetJ(storedJ);
        if (hasH) fluxes.SetH(storedH);
        if (hasKs) fluxes.SetKs(storedKs);
        NoteSource(*star, letters, source);
    });
    return true;
}

}  // namespace zb
