#pragma once
// Common base of star systems and their components (position, names, notes), the one-line
// form of multi-line texts used by the star-list file, and the extra physical data of a star.
#include <memory>
#include <string>
#include <string_view>

#include "listlimits.h"
#include "newlocation.h"
#include "star_names.h"

namespace zb {

// ---- Multi-line texts on one line ------------------------------------------------------

// The five characters that stand for one line break (CR LF) inside a record line.
inline constexpr std::string_view kLineBreakMarker = "$#@!#";

// Why a setter refuses a text holding the marker (it would read back as a line break), or a
// line break where the file has room for none.
inline constexpr std::string_view kTextWithMarker =
    "The text cannot hold \"$#@!#\": the list file writes its line breaks so.";
inline constexpr std::string_view kTextWithLineBreak = "The text cannot hold a line break.";

// Every lone CR and every lone LF becomes CR LF; CR LF pairs stay as they are.
std::string NormalizeLineBreaks(std::string_view text);

// One-line form of a multi-line text: every line break (CR LF, lone CR or lone LF) becomes
// kLineBreakMarker, so the result never holds CR or LF. The marker itself is not escaped:
// a text that already holds "$#@!#" reads back with a line break in its place.
std::string EscapeLineBreaks(std::string_view text);
// EscapeLineBreaks appended to out.
void AppendEscapedLineBreaks(std::string& out, std::string_view text);
// The size of EscapeLineBreaks(text), without making it.
std::size_t EscapedSize(std::string_view text);

// Inverse of EscapeLineBreaks: every kLineBreakMarker becomes CR LF, and any stray CR or LF
// becomes CR LF as well, so the result only ever holds CR LF breaks.
// UnescapeLineBreaks(EscapeLineBreaks(t)) == NormalizeLineBreaks(t) whenever t does not hold
// the marker; EscapeLineBreaks(UnescapeLineBreaks(l)) == l for any line l without CR or LF.
std::string UnescapeLineBreaks(std::string_view line);

// ---- StarBase --------------------------------------------------------------------------

// What a system and a component both have: an optional position, an optional name set and
// free-text notes. Notes hold CR LF line breaks only (lone CR or LF are converted on entry).
class StarBase : public ChangeTracked {
public:
    StarBase() = default;
    StarBase(const StarBase&) = delete;
    StarBase& operator=(const StarBase&) = delete;

    // Location
    bool HasLocation() const { return location_ != nullptr; }
    // The mutable parts are handed out attached to this base's change counter.
    Location* GetLocation();
    const Location* GetLocation() const { return location_.get(); }
    // Detaches the location; the caller owns it and the field becomes none.
    std::unique_ptr<Location> TakeLocation();
    void FreeLocation();
    // False and no change without a source; otherwise the location becomes a copy of the
    // source with the given copied-from-system flag. The source may be this base's own location.
    bool SetLocationCopy(const Location* source, bool copiedFromSystem);
    // Takes ownership; giving none is a programming error.
    void SetLocation(std::unique_ptr<Location> location);

    // Names
    bool HasNames() const { return names_ != nullptr; }
    StarNames* GetNames();
    const StarNames* GetNames() const { return names_.get(); }
    // The name set, created empty first when there is none.
    StarNames& NamesOrCreate();
    void FreeNames();
    // False and no change without a source; otherwise the names become a copy of the source
    // (which may be this base's own name set).
    bool SetNamesCopy(const StarNames* source);

    // Right after construction: an empty name set and/or a default location, or none.
    void CreateParts(bool withNames, bool withLocation);

    // Notes
    const std::string& Notes() const { return notes_; }
    // False (notes kept) when NotesFault refuses the text.
    bool SetNotes(std::string_view notes);
    // Why SetNotes refuses a text (its notes line would be longer than kMaxTextBytes); empty
    // when it takes it.
    static std::string_view NotesFault(std::string_view notes);
    // The notes as one record line (line breaks as "$#@!#"), and back.
    std::string NotesLine() const { return EscapeLineBreaks(notes_); }
    void AppendNotesLine(std::string& out) const { AppendEscapedLineBreaks(out, notes_); }
    void SetNotesFromLine(std::string_view line);
    // Appends CR LF first when onNewLine, then the text; then trims the whole notes of
    // leading and trailing blanks and control characters.
    void AddToNotes(std::string_view text, bool onNewLine);
    bool NotesEmpty() const { return notes_.empty(); }
    // Case-sensitive; an empty text gives false.
    bool NotesContain(std::string_view text) const;

protected:
    // Subclasses own their parts; a StarBase is never deleted through a base pointer.
    ~StarBase() = default;
    // SetNotes without the length limit, for notes the list already holds (a copy, a
    // conversion): a component read from a file keeps them whole.
    void AssignNotes(std::string_view notes);

private:
    // Converting a component copies its notes.
    friend class StarSystem;

    std::unique_ptr<Location> location_;
    std::unique_ptr<StarNames> names_;
    std::string notes_;
};

// ---- StarExtraData ---------------------------------------------------------------------

// Mass, bolometric luminosity, age and diameter of a star, each with an uncertainty, kept as
// the texts entered and as numbers. Accepted texts are stored trimmed and always read back
// unchanged through the extra-data line.
class StarExtraData : public ChangeTracked {
public:
    bool operator==(const StarExtraData&) const = default;
    // The exact text a star reader reports when the extra-data line is refused.
    static constexpr std::string_view kLineError = "Extra Data not correct!";

    // The texts of a fresh record: none of mass or diameter, and no uncertainty of either.
    static constexpr std::string_view kNoMassText = " 0.000";
    static constexpr std::string_view kNoDiameterText = " 00.000";

    StarExtraData() = default;

    const std::string& GetMassText() const { return massText_; }
    const std::string& GetMassUncText() const { return massUncText_; }
    const std::string& GetLuminosityText() const { return luminosityText_; }
    const std::string& GetLuminosityUncText() const { return luminosityUncText_; }
    const std::string& GetAgeText() const { return ageText_; }
    const std::string& GetAgeUncText() const { return ageUncText_; }
    const std::string& GetDiameterText() const { return diameterText_; }
    const std::string& GetDiameterUncText() const { return diameterUncText_; }

    double GetMass() const { return mass_; }
    double GetAge() const { return age_; }
    double GetLuminosity() const { return luminosity_; }  // 0 = unknown
    double GetDiameter() const { return diameter_; }

    // Each: both texts non-negative numbers (mass at most 300 solar masses, age at most 15
    // billion years, diameter unlimited); otherwise false and nothing changes. A text that
    // equals the stored one once both are trimmed keeps its stored bytes; others are stored
    // trimmed.
    bool SetMass(std::string_view value, std::string_view uncertainty);
    bool SetAge(std::string_view value, std::string_view uncertainty);
    // A diameter with exactly two decimals is stored with three (1.25 as 1.250), the form the
    // reader of the extra-data line gives it, so that it reads back unchanged.
    bool SetDiameter(std::string_view value, std::string_view uncertainty);
    // An empty (blank) value clears the luminosity and both texts, whatever the uncertainty.
    bool SetLuminosity(std::string_view value, std::string_view uncertainty);

    // Mass, age, luminosity and diameter all exactly 0.
    bool IsEmpty() const;

    // The eight texts joined by ";": mass, its uncertainty, luminosity, its uncertainty, age,
    // its uncertainty, diameter, its uncertainty.
    std::string ToLine() const;
    // ToLine appended to out.
    void AppendLine(std::string& out) const;
    // Reads a line written by ToLine (more than eight fields are ignored; the setters' limits
    // are not applied). False on a short line or an unreadable mass, age, diameter or
    // luminosity; then nothing changes.
    bool FromLine(std::string_view line);
    // FromLine, throwing FormatError(kLineError) when it fails.
    void FromLineOrThrow(std::string_view line);

private:
    std::string massText_{kNoMassText};
    std::string massUncText_{kNoMassText};
    std::string luminosityText_;
    std::string luminosityUncText_;
    std::string ageText_ = " 0.00";
    std::string ageUncText_ = " 0.00";
    std::string diameterText_{kNoDiameterText};
    std::string diameterUncText_{kNoDiameterText};
    double mass_ = 0;
    double age_ = 0;
    double luminosity_ = 0;
    double diameter_ = 0;
};

}  // namespace zb
