/*
 * Converts multi-line texts to and from a one-line form in which each line break is a marker, and
 * implements the shared position, names and notes of StarBase and the eight-field extra data of a
 * star. One scanner, ForEachLineBreak, drives escaping, normalizing and size counting alike, so
 * all three agree on what counts as a break. The copying and freeing setters of StarBase call
 * NoteChange only when a part actually differs, appears or goes away, and each mutable part is
 * attached to the base's counter whenever it is handed out. StarExtraData keeps every value both
 * as text and as a number; its setters and FromLine write nothing when input is refused.
 */
#include "stardata.h"

#include <limits>

#include "df_strings.h"
#include "fieldsplitter.h"
#include "zb_errors.h"

namespace zb {

// ---- Multi-line texts on one line ------------------------------------------------------

namespace {

// Calls onBreak for every line break (CR LF, lone CR, lone LF) and onText for the runs between.
template <typename Text, typename Break>
void ForEachLineBreak(std::string_view text, Text onText, Break onBreak) {
    // start marks the first character of the current run while i scans ahead; a CR LF pair counts
    // as one break, so "a\r\nb\rc\nd" gives the runs a, b, c and d with three breaks.
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        // The run may be empty, as between two adjacent breaks: "\n\n" yields three empty runs and
        // two breaks.
        onText(text.substr(start, i - start));
        onBreak();
        // Skips both characters of a CR LF pair; a CR at the very end, or one followed by anything
        // but LF, is a lone break.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // The last run is always reported, even when empty, so an empty text gives one empty run and
    // no break.
    onText(text.substr(start));
}

void AppendReplacingLineBreaks(std::string& out, std::string_view text, std::string_view with) {
    ForEachLineBreak(
        text, [&](std::string_view run) { out.append(run); }, [&] { out.append(with); });
}

std::string ReplaceLineBreaks(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size() + 8);
    AppendReplacingLineBreaks(out, text, with);
    return out;
}

}  // namespace

// Every kind of break becomes CR LF, so "a\rb\nc\r\nd" becomes "a\r\nb\r\nc\r\nd".
std::string NormalizeLineBreaks(std::string_view text) { return ReplaceLineBreaks(text, "\r\n"); }

std::string EscapeLineBreaks(std::string_view text) { return ReplaceLineBreaks(text, kLineBreakMarker); }

void AppendEscapedLineBreaks(std::string& out, std::string_view text) {
    AppendReplacingLineBreaks(out, text, kLineBreakMarker);
}

// Adds the marker's size for each break instead of the break's own one or two bytes: "a\r\nb"
// counts 1 + marker size + 1, which matches what EscapeLineBreaks would build.
std::size_t EscapedSize(std::string_view text) {
    std::size_t size = 0;
    ForEachLineBreak(
        text, [&](std::string_view run) { size += run.size(); }, [&] { size += kLineBreakMarker.size(); });
    return size;
}

std::string UnescapeLineBreaks(std::string_view line) {
    // Most lines hold neither a marker nor a break.
    if (line.find_first_of("$\r\n") == std::string_view::npos) return std::string(line);
    std::string out;
    out.reserve(line.size());
    std::size_t start = 0;
    // Each marker found is replaced by CR LF and the next search starts right after it, so markers
    // that touch each other each give one break.
    for (std::size_t at = line.find(kLineBreakMarker); at != std::string_view::npos;
         at = line.find(kLineBreakMarker, start)) {
        out.append(line.substr(start, at - start));
        out.append("\r\n");
        start = at + kLineBreakMarker.size();
    }
    out.append(line.substr(start));
    // A stray CR (an older file) must not survive as a lone break.
    return NormalizeLineBreaks(out);
}

// ---- StarBase --------------------------------------------------------------------------

bool StarBase::SetLocationCopy(const Location* source, bool copiedFromSystem) {
    if (source == nullptr) return false;
    // Copy before replacing: the source may be the location being replaced.
    auto copy = std::make_unique<Location>(*source, copiedFromSystem);
    // The comparison uses the new copy, so it includes the copiedFromSystem flag; a location equal
    // to the current one leaves the change counter alone.
    const bool same = location_ != nullptr && *location_ == *copy;
    location_ = std::move(copy);
    if (!same) NoteChange();
    return true;
}

// Unlike the copying setter, this always counts as a change, even when the new location equals the
// old one.
void StarBase::SetLocation(std::unique_ptr<Location> location) {
    ZB_ASSERT(location != nullptr);
    location_ = std::move(location);
    NoteChange();
}

StarNames& StarBase::NamesOrCreate() {
    // Only the creation counts as a change; a later call that finds a name set counts nothing.
    if (!names_) {
        names_ = std::make_unique<StarNames>();
        NoteChange();
    }
    // The counter is attached on every call, not just on creation, so the reference returned
    // reports changes to Counter().
    names_->AttachCounter(Counter());
    return *names_;
}

bool StarBase::SetNamesCopy(const StarNames* source) {
    if (source == nullptr) return false;
    // Copy before replacing: the source may be the name set being replaced.
    std::unique_ptr<StarNames> copy = StarNames::CreateCopy(source);
    // As for the location, the comparison is made with the new copy, and an equal name set counts
    // no change.
    const bool same = names_ != nullptr && *names_ == *copy;
    names_ = std::move(copy);
    if (!same) NoteChange();
    return true;
}

// Replaces both parts without calling NoteChange, which the header reserves for right after
// construction.
void StarBase::CreateParts(bool withNames, bool withLocation) {
    names_ = withNames ? std::make_unique<StarNames>() : nullptr;
    location_ = withLocation ? std::make_unique<Location>() : nullptr;
}

void StarBase::AddToNotes(std::string_view text, bool onNewLine) {
    // Built in a local copy and assigned once through AssignTracked after breaks are normalized
    // and the whole is trimmed; with empty notes and onNewLine, the leading CR LF is trimmed away
    // again.
    std::string notes = notes_;
    if (onNewLine) notes += "\r\n";
    notes += text;
    AssignTracked(*this, notes_, Trim(NormalizeLineBreaks(notes)));
}

Location* StarBase::GetLocation() {
    if (location_) location_->AttachCounter(Counter());
    return location_.get();
}

std::unique_ptr<Location> StarBase::TakeLocation() {
    // Counts a change only when there was a location; taking from a base without one returns null
    // and counts nothing.
    if (location_) NoteChange();
    return std::move(location_);
}

void StarBase::FreeLocation() {
    // Freeing an absent location is no change.
    if (location_) NoteChange();
    location_.reset();
}

StarNames* StarBase::GetNames() {
    if (names_) names_->AttachCounter(Counter());
    return names_.get();
}

void StarBase::FreeNames() {
    // Freeing an absent name set is no change.
    if (names_) NoteChange();
    names_.reset();
}

// EscapedSize measures the one-line form without building it, so the limit applies to the notes as
// the file holds them, each break counting as the marker's length.
std::string_view StarBase::NotesFault(std::string_view notes) { return TextSizeFault(EscapedSize(notes)); }

bool StarBase::SetNotes(std::string_view notes) {
    // AssignNotes normalizes breaks, so notes accepted here hold only CR LF breaks.
    if (!NotesFault(notes).empty()) return false;
    AssignNotes(notes);
    return true;
}

void StarBase::AssignNotes(std::string_view notes) { AssignTracked(*this, notes_, NormalizeLineBreaks(notes)); }

// The notes read back hold CR LF breaks only, whatever mixture of markers and stray breaks the
// line had; no length check is made.
void StarBase::SetNotesFromLine(std::string_view line) { AssignTracked(*this, notes_, UnescapeLineBreaks(line)); }

bool StarBase::NotesContain(std::string_view text) const {
    // std::string::find finds an empty text in any notes, hence the explicit test for empty.
    return !text.empty() && notes_.find(text) != std::string::npos;
}

// ---- StarExtraData ---------------------------------------------------------------------

namespace {

constexpr double kMaxMass = 300.0;  // solar masses
constexpr double kMaxAge = 15.0;    // billion years

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Older lists held diameters with two decimals; the reader gives them a third. Only a
// plain two-digit fraction is widened, so that a text like 1.e5 keeps its value.
void WidenTwoDecimals(std::string& text) {
    // Examples: "1.25" becomes "1.250"; "1.e5" has the right length but no digit after the dot,
    // and "12.345" already has three decimals, so both stay as they are.
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos && text.size() == dot + 3 && IsDigit(text[dot + 1]) && IsDigit(text[dot + 2])) {
        text += '0';
    }
}

// Both texts non-negative numbers and the value at most maxValue.
bool ReadPair(std::string_view value, std::string_view uncertainty, double maxValue, double& result) {
    double v = 0;
    double u = 0;
    // The uncertainty is parsed and checked, but only the value goes into result, and result is
    // written only on success.
    if (!ParseNonNegativeRealPair(value, uncertainty, v, u)) return false;
    if (v > maxValue) return false;
    result = v;
    return true;
}

// A text that reads the same once trimmed keeps its stored form: the half of a pair the user
// did not change is written back byte for byte.
void KeepOrSet(std::string& stored, std::string_view given) {
    // Example: a stored " 0.000" and a given "0.000" trim alike, so " 0.000" stays; a given "1.5 "
    // stores "1.5".
    if (Trim(stored) != Trim(given)) stored = Trim(given);
}

}  // namespace

bool StarExtraData::SetMass(std::string_view value, std::string_view uncertainty) {
    ChangeGuard guard(*this);
    // ReadPair writes mass_ only on success and the texts are touched only after it, so a refused
    // pair leaves the record as it was.
    if (!ReadPair(value, uncertainty, kMaxMass, mass_)) return false;
    KeepOrSet(massText_, value);
    KeepOrSet(massUncText_, uncertainty);
    return true;
}

bool StarExtraData::SetAge(std::string_view value, std::string_view uncertainty) {
    ChangeGuard guard(*this);
    if (!ReadPair(value, uncertainty, kMaxAge, age_)) return false;
    KeepOrSet(ageText_, value);
    KeepOrSet(ageUncText_, uncertainty);
    return true;
}

bool StarExtraData::SetDiameter(std::string_view value, std::string_view uncertainty) {
    ChangeGuard guard(*this);
    // The bound is the largest double, so only the non-negative check of ReadPair limits the
    // diameter.
    if (!ReadPair(value, uncertainty, std::numeric_limits<double>::max(), diameter_)) return false;
    KeepOrSet(diameterText_, value);
    KeepOrSet(diameterUncText_, uncertainty);
    // Widened after KeepOrSet: a stored "1.250" given "1.25" is first replaced by "1.25" and then
    // widened back to "1.250".
    WidenTwoDecimals(diameterText_);
    WidenTwoDecimals(diameterUncText_);
    return true;
}

bool StarExtraData::SetLuminosity(std::string_view value, std::string_view uncertainty) {
    ChangeGuard guard(*this);
    std::string v = Trim(value);
    std::string u = Trim(uncertainty);
    // Tested after trimming, so a value of blanks only also clears; the uncertainty is not looked
    // at in that case.
    if (v.empty()) {
        luminosity_ = 0;
        luminosityText_.clear();
        luminosityUncText_.clear();
        return true;
    }
    if (!ReadPair(v, u, std::numeric_limits<double>::max(), luminosity_)) return false;
    KeepOrSet(luminosityText_, v);
    KeepOrSet(luminosityUncText_, u);
    return true;
}

// The texts are not consulted: a record whose texts read as zero counts as empty whatever their
// form.
bool StarExtraData::IsEmpty() const { return mass_ == 0 && age_ == 0 && luminosity_ == 0 && diameter_ == 0; }

std::string StarExtraData::ToLine() const {
    std::string line;
    AppendLine(line);
    return line;
}

void StarExtraData::AppendLine(std::string& out) const {
    for (const std::string* text : {&massText_, &massUncText_, &luminosityText_, &luminosityUncText_, &ageText_,
                                    &ageUncText_, &diameterText_, &diameterUncText_}) {
        // A separator before every field but the first gives eight fields and seven semicolons.
        if (text != &massText_) out += ';';
        out += *text;
    }
}

bool StarExtraData::FromLine(std::string_view line) {
    ChangeGuard guard(*this);
    const auto fields = SplitStrictFields<8>(line, ';');
    if (fields.size() < 8) return false;
    // Read into a copy: a refused line leaves this record as it was.
    StarExtraData read = *this;
    read.massText_ = fields[0];
    read.massUncText_ = fields[1];
    read.luminosityText_ = fields[2];
    read.luminosityUncText_ = fields[3];
    read.ageText_ = fields[4];
    read.ageUncText_ = fields[5];
    read.diameterText_ = fields[6];
    read.diameterUncText_ = fields[7];
    // Widened as SetDiameter does, so a diameter entered by hand and one read from a line are
    // stored in the same form.
    WidenTwoDecimals(read.diameterText_);
    WidenTwoDecimals(read.diameterUncText_);
    // Mass and age are read as a pair, then the diameter; the four uncertainty texts are kept as
    // read without being parsed. The record itself changes only after every check has passed, all
    // fields at once.
    if (!ParseRealPair(read.massText_, read.ageText_, read.mass_, read.age_)) return false;
    if (!ParseReal(read.diameterText_, read.diameter_)) return false;
    read.luminosity_ = 0;
    // An empty luminosity text is accepted and means 0, unknown; a non-empty one must parse.
    if (!read.luminosityText_.empty() && !ParseReal(read.luminosityText_, read.luminosity_)) return false;
    *this = std::move(read);
    return true;
}

void StarExtraData::FromLineOrThrow(std::string_view line) {
    if (!FromLine(line)) throw FormatError(std::string(kLineError));
}

}  // namespace zb
