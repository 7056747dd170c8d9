// The designation and field routines the parsers share, and the parsers of the import
// sources at picker positions 0 to 4.
#include "importparsers.h"

#include <cmath>
#include <utility>

#include "df_strings.h"
#include "fieldsplitter.h"
#include "fluxtransform.h"
#include "utilities.h"

namespace zb {

// ---- Designations and fields -----------------------------------------------------------

namespace {

// These are compared as raw UTF-8 bytes, so a line in another encoding will not match them.
constexpr std::string_view kPlusMinus = "\xC2\xB1";  // "±" in UTF-8
constexpr std::string_view kMiddleDot = "\xC2\xB7";  // "·" in UTF-8

// Accepts ASCII digits only.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Reads parallax and error in arcseconds and stores them in mas, e.g. 0.1234 and 0.0021 become
// 123.4 and 2.1. A parallax that is not above zero (a NaN included) or a negative error is
// refused.
bool SetParallaxArcsec(ImportedData& row, std::string_view parallax, std::string_view error) {
    double plx = 0.0, err = 0.0;
    if (!ParseRealPair(parallax, error, plx, err) || !(plx > 0.0) || err < 0.0) return false;
    // Scaled, a value near the largest double becomes infinite: SetParallax refuses it.
    return row.SetParallax(plx * 1000.0, err * 1000.0);
}

// Columns are 1-based, as in fixed-width catalogue layouts: ImportField("abcdef", 3, 2) gives
// "cd". A start past the end gives an empty view, and substr cuts a width that runs past the end.
std::string_view ImportField(std::string_view line, int start, int width) {
    if (start < 1 || width < 1) return {};
    const auto s = static_cast<std::size_t>(start - 1);
    if (s >= line.size()) return {};
    return line.substr(s, static_cast<std::size_t>(width));
}

// The fields are views into the line itself, or into copies_ when the line has a quote, so in the
// common case the line must outlive the fields.
bool SplitImportFields(std::string_view line, char delim, std::size_t minCount, DelimitedFields& fields) {
    fields.views_.clear();
    fields.copies_.clear();
    if (line.find('"') != std::string_view::npos) {
        // Rare: only a quoted field unquotes into text of its own.
        fields.copies_ = SplitDelimited(line, delim, 0).value_or(StringList{});
        // views_ then point into copies_, which owns the unquoted text; a line that cannot be
        // split leaves both empty.
        fields.views_.assign(fields.copies_.begin(), fields.copies_.end());
        return fields.size() >= minCount;
    }
    FieldSplitter split(line, delim);
    std::string_view field;
    while (split.Next(field)) fields.views_.push_back(field);
    return fields.size() >= minCount;
}

// Fills one cell per prefix list in two passes. First, each list with prefixes takes the first
// untaken name that starts with one of its prefixes followed by a space; then each empty list
// takes the first name still untaken. A name fills at most one cell, and a cell with no match
// stays empty. E.g. names {"LHS 5", "GJ 12"} with MEarthIDCells' lists give {"", "GJ 12", "LHS 5",
// ""}.
StringList IDCellsByPrefix(const StringList& names, const std::vector<std::vector<std::string_view>>& prefixes) {
    StringList cells(prefixes.size());
    std::vector<bool> taken(names.size(), false);
    for (std::size_t c = 0; c < prefixes.size(); ++c) {
        if (prefixes[c].empty()) continue;
        for (std::size_t n = 0; n < names.size() && cells[c].empty(); ++n) {
            if (taken[n]) continue;
            for (std::string_view prefix : prefixes[c]) {
                const std::string_view name = names[n];
                // The space test lets "LHS" match "LHS 288" but not "LHSX 1".
                if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
                    name[prefix.size()] == ' ') {
                    cells[c] = names[n];
                    taken[n] = true;
                    break;
                }
            }
        }
    }
    for (std::size_t c = 0; c < prefixes.size(); ++c) {
        if (!prefixes[c].empty()) continue;
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (taken[n]) continue;
            cells[c] = names[n];
            taken[n] = true;
            break;
        }
    }
    return cells;
}

bool SplitValueError(std::string_view text, double& value, double& error) {
    if (text.size() < 3) return false;
    // The ± must have a value in front of it, e.g. "12.3±0.4" gives 12.3 and 0.4; the error text
    // after the sign is trimmed before it is parsed.
    const std::size_t at = text.find(kPlusMinus);
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view errorText = TrimView(text.substr(at + kPlusMinus.size()));
    if (errorText.empty()) return false;
    return ParseRealPair(text.substr(0, at), errorText, value, error);
}

bool SplitCatalogName(std::string_view designation, std::string& catalogue, std::string& identifier) {
    catalogue.clear();
    identifier.clear();
    // The GJ number chooses the catalogue name: below 1000 gives Gl, above 9000 gives Wo, and
    // anything else stays GJ. E.g. "GJ 551" gives Gl and "551", while "GJ 1061" stays GJ; an
    // identifier that is not a number also stays GJ.
    if (designation.substr(0, 2) == "GJ") {
        catalogue = "GJ";
        identifier = Trim(designation.substr(2));
        double n = 0.0;
        if (ParseReal(identifier, n)) {
            if (n < 1000.0) catalogue = "Gl";
            else if (n > 9000.0) catalogue = "Wo";
        }
        return true;
    }
    // Otherwise the split comes at the first digit, 'J' or space after the first character, so a
    // leading digit stays in the catalogue: "2MASS J0415" gives "2MASS" and "J0415", and "LHS288"
    // gives "LHS" and "288". When there is no such character, false is returned with both outputs
    // empty.
    for (std::size_t i = 1; i < designation.size(); ++i) {
        const char c = designation[i];
        if (IsDigit(c) || c == 'J' || c == ' ') {
            catalogue = Trim(designation.substr(0, i));
            identifier = Trim(designation.substr(i));
            return true;
        }
    }
    return false;
}

std::string NormalizeCatalogName(std::string_view designation) {
    std::string c, i;
    // A designation that cannot be split is returned unchanged.
    if (!SplitCatalogName(designation, c, i)) return std::string(designation);
    // LEHPM identifiers drop a leading "1-" before their zeros are stripped.
    if (c == "LEHPM" && i.rfind("1-", 0) == 0) i.erase(0, 2);
    if (EqualsAnyOf(c, {"GJ", "L", "LHS", "LTT", "WT", "Gl", "Wo", "EG", "G", "LEHPM"})) {
        // Leading zeros are removed for these catalogues, e.g. "LHS 0288" becomes "LHS 288"; an
        // identifier made only of zeros becomes empty.
        const std::size_t nonZero = i.find_first_not_of('0');
        i.erase(0, nonZero == std::string::npos ? i.size() : nonZero);
    }
    static constexpr std::pair<std::string_view, std::string_view> kRenames[] = {
        {"2MA", "2MASS"}, {"APM", "APMPM"}, {"DEN", "DENIS"}, {"ESO", "Ruiz"},
        {"HB", "[HB88]"}, {"WOLF", "Wolf"}, {"ROSS", "Ross"},   {"SIP", "SIPS"}};
    // Only the first matching rename applies, and a renamed catalogue then gets the prefix below,
    // e.g. "2MA 0415-0935" becomes "2MASS J0415-0935".
    for (const auto& [from, to] : kRenames) {
        if (c == from) {
            c = to;
            break;
        }
    }
    if (EqualsAnyOf(c, {"2MASS", "APMPM", "DENIS", "SCR", "UPM", "SIPS"})) i.insert(0, "J");
    else if (c == "BRI") i.insert(0, "B");
    return c + " " + i;
}

bool AddLetteredName(ImportedData& row, std::string_view prefix, char letter, std::string_view identifier) {
    // The letter goes straight before the identifier with no space between them, e.g. prefix "X",
    // letter 'A' and identifier "12" give "X A12".
    const std::string_view id = TrimView(identifier);
    if (id.empty()) return false;
    return row.AddName(prefix, std::string(1, letter) + std::string(id));
}

bool RoundTeff(double value, std::int32_t& teff) {
    // The negated test makes NaN fail as well, and the upper bound keeps the rounded value within
    // int32. nearbyint follows the current rounding mode, which rounds to even by default, e.g.
    // 3050.5 gives 3050.
    if (!(value >= 0.0 && value <= 1e6)) return false;
    teff = static_cast<std::int32_t>(std::nearbyint(value));
    return true;
}

// ---- Line parsers of the first five sources --------------------------------------------

std::unique_ptr<ImportedData> ParseCarnegieLine(std::string_view line) {
    // Fields are separated by ';' and there must be at least 16. The name is in field 0, the RA
    // and Dec texts are in 1 and 2 and are kept as written, the proper-motion components in mas/yr
    // are in 10 and 12, and the parallax and its error are in 14 and 15.
    DelimitedFields f;
    if (!SplitImportFields(line, ';', 16, f)) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", f[0]);
    row->raText = TrimView(f[1]);
    row->decText = TrimView(f[2]);
    // Only a minimum length is checked on the position texts.
    if (row->raText.size() < 8 || row->decText.size() < 7) return nullptr;
    if (!row->SetProperMotionText(f[10], f[12])) return nullptr;
    if (!row->SetParallaxText(f[14], f[15])) return nullptr;
    return row;
}

std::unique_ptr<ImportedData> ParseSN38Line(std::string_view line) {
    // Tokens are counted from the end because the name at the front can run over several tokens.
    const StringList raw = SplitStrict(TrimView(line), ' ');
    if (raw.size() < 20) return nullptr;
    std::vector<std::string_view> t;
    t.reserve(raw.size());
    for (const std::string& token : raw) t.push_back(TrimView(token));
    // Walked from the last token backwards; every step is checked against the first token.
    long k = static_cast<long>(t.size()) - 1;
    auto at = [&](long index) { return t[static_cast<std::size_t>(index)]; };
    double unused = 0.0, pmAngle = 0.0, pm = 0.0, plx = 0.0, plxError = 0.0;
    // An optional trailing "!" is skipped, then a number that is read only to check that it
    // parses.
    if (at(k) == "!") --k;
    if (k < 0 || !ParseReal(at(k), unused)) return nullptr;
    --k;
    // The proper-motion angle and then the total, each written as value±error; their errors are
    // dropped.
    if (k < 0 || !SplitValueError(at(k), pmAngle, unused)) return nullptr;
    --k;
    if (k < 0 || !SplitValueError(at(k), pm, unused)) return nullptr;
    --k;
    // Optional "b" and "a" marker tokens may stand after and before the parallax.
    if (k >= 0 && at(k) == "b") --k;
    if (k < 0 || !SplitValueError(at(k), plx, plxError)) return nullptr;
    --k;
    if (k >= 0 && at(k) == "a") --k;
    // Two tokens between the parallax and the position are skipped, then an optional middle dot,
    // then seven more tokens, which leaves k on the last Dec token.
    k -= 2;
    if (k >= 0 && at(k) == kMiddleDot) --k;
    k -= 7;
    // RA hours sit at k-5 and Dec seconds at k, and tokens 0 to k-6 form the name; six position
    // tokens with no name still pass this test.
    if (k - 5 < 0) return nullptr;
    auto row = std::make_unique<ImportedData>();
    // The values are set before the texts, so a refused motion or parallax drops the line.
    if (!row->SetProperMotion(pm, pmAngle) || !row->SetParallax(plx, plxError)) return nullptr;
    row->decText = std::string(at(k - 2)) + " " + std::string(at(k - 1)) + " " + std::string(at(k));
    std::string raSeconds(at(k - 3));
    // A Dec sign printed against the RA seconds, e.g. "12.3-", is moved to the front of the Dec
    // text.
    if (!raSeconds.empty() && raSeconds.back() == '-') {
        row->decText.insert(0, "-");
        raSeconds.pop_back();
    }
    row->raText = std::string(at(k - 5)) + " " + std::string(at(k - 4)) + " " + raSeconds;
    std::string name;
    for (long n = 0; n <= k - 6; ++n) {
        name += at(n);
        name += ' ';
    }
    // E.g. "SCR 1845-6357 AB" becomes "SCR J1845-6357": the J is inserted here and the trailing AB
    // is cut below, and AddName trims the space the cut leaves behind.
    ReplaceAll(name, "SCR ", "SCR J");
    name = Trim(name);
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "AB") == 0) name.erase(name.size() - 2);
    row->AddName("", name);
    return row;
}

namespace {

// A blank at characters 1, 4 and 7 of a "hh mm ss.ss" field becomes "0".
std::string ZeroPadSexagesimal(std::string_view field) {
    std::string text(field);
    // E.g. " 1 02  3.4" becomes "01 02 03.4".
    for (std::size_t i : {0u, 3u, 6u}) {
        if (i < text.size() && text[i] == ' ') text[i] = '0';
    }
    return text;
}

}  // namespace

std::unique_ptr<ImportedData> ParseMEarthLine(std::string_view line) {
    // The line must be longer than 163 characters so that every fixed column read below, up to the
    // radius error ending at column 149, lies inside it.
    if (line.size() <= 163) return nullptr;
    auto row = std::make_unique<ImportedData>();
    // A designation with a blank identifier is refused by AddName and so left out. The second
    // designation takes its prefix from columns 13 and 14.
    row->AddName("LSPM", ImportField(line, 1, 11));
    row->AddName(TrimView(ImportField(line, 13, 2)), ImportField(line, 15, 6));
    row->AddName("LHS", ImportField(line, 22, 5));
    row->AddName("NLTT", ImportField(line, 28, 5));
    row->raText = ZeroPadSexagesimal(ImportField(line, 34, 11));
    // The published table has no sign column (its stars are all north of the equator); a sign
    // in the column before the field is read where a file has one.
    const char sign = line[44] == '-' ? '-' : '+';
    row->decText = sign + ZeroPadSexagesimal(ImportField(line, 46, 11));
    // Proper-motion components are given in arcsec/yr in this table.
    if (!row->SetProperMotionArcsecText(ImportField(line, 58, 7), ImportField(line, 66, 7))) return nullptr;
    if (!row->SetParallaxText(ImportField(line, 106, 6), ImportField(line, 113, 6))) return nullptr;
    // The parallax must be positive and its error not negative, checks that SetParallax leaves to
    // the run.
    if (!(row->parallax > 0.0) || row->parallaxError < 0.0) return nullptr;
    // Blank mass and radius fields give no value (" 0" would read as a radius of 0).
    const std::string_view mass = ImportField(line, 133, 5);
    // The mass text keeps a leading space, and a radius such as ".3124" becomes " 0.3124".
    if (!IsBlank(mass)) row->massText = " " + std::string(mass);
    const std::string_view radius = ImportField(line, 139, 5);
    if (!IsBlank(radius)) {
        row->radiusText = " 0" + std::string(radius);
        const std::string_view radiusError = ImportField(line, 145, 5);
        // The radius error is read only when a radius was given.
        if (!IsBlank(radiusError)) row->radiusErrorText = " 0" + std::string(radiusError);
    }
    return row;
}

StringList MEarthIDCells(const StringList& names) {
    // Builds four cells: LSPM, then Gl or GJ, then LHS, then NLTT, each taking the first matching
    // name.
    return IDCellsByPrefix(names, {{"LSPM"}, {"Gl", "GJ"}, {"LHS"}, {"NLTT"}});
}

std::unique_ptr<ImportedData> ParseUltracoolLine(std::string_view line) {
    // The line must be longer than 600 characters to hold the fixed columns read below.
    if (line.size() <= 600) return nullptr;
    std::string name = Trim(ImportField(line, 1, 36));
    if (name.size() < 2) return nullptr;
    // Underscores become spaces, and SplitCatalogName then sets one space between the catalogue
    // and its number, e.g. "2MASSJ0415" becomes "2MASS J0415"; a name it cannot split is kept as
    // it is.
    ReplaceAll(name, "NAME_", "");
    ReplaceAll(name, "_", " ");
    name = Trim(name);
    std::string catalogue, identifier;
    if (SplitCatalogName(name, catalogue, identifier)) name = catalogue + " " + identifier;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", name);
    const std::string_view optical = TrimView(ImportField(line, 37, 7));
    // "null" marks a missing type. The infrared type, with "$\geq$" removed, is used only when the
    // optical type is null.
    if (optical != "null") {
        row->spectralType = optical;
    } else {
        std::string infrared = Trim(ImportField(line, 45, 10));
        ReplaceAll(infrared, "$\\geq$", "");
        if (infrared != "null") row->spectralType = infrared;
    }
    // RA and Dec are given here in decimal degrees; a bad position or a bad parallax drops the
    // line.
    if (!row->SetRAText(ImportField(line, 107, 10)) || !row->SetDecText(ImportField(line, 118, 10))) return nullptr;
    if (!row->SetParallaxText(ImportField(line, 141, 8), ImportField(line, 149, 7))) return nullptr;
    double pm = 0.0, angle = 0.0;
    // The proper motion is optional: unreadable or refused values leave the row's defaults in
    // place.
    if (ParseRealPair(ImportField(line, 156, 9), ImportField(line, 173, 7), pm, angle)) row->SetProperMotion(pm, angle);
    double g = 0.0, r = 0.0, i = 0.0, z = 0.0;
    if (ParseRealPair(ImportField(line, 208, 6), ImportField(line, 223, 6), g, r) &&
        ParseRealPair(ImportField(line, 238, 6), ImportField(line, 253, 6), i, z)) {
        // The outputs start from the row's own values and are copied back unless the conversion
        // reports kRefused; its B result is not stored.
        Fixed4 b = 0, rc = row->R, ic = row->I;
        double v = row->V;
        if (SdssToBVRI(99.0, g, r, i, z, b, v, rc, ic) != SdssOutcome::kRefused) {
            row->V = v;
            row->R = rc;
            row->I = ic;
        }
    }
    return row;
}

}  // namespace zb
