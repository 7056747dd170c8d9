/*
 * Reads SIMBAD object pages, builds query addresses and formats the parsed object as text.
 * ParsePage walks the HTML with one StringParsing cursor, section by section: basic data, other
 * object types, the ICRS position, proper motion, radial velocity, spectral type, the flux table,
 * hierarchy counts, identifiers, then the [Fe/H] measurement table. A missing required section
 * makes the parse fail. BuildCatalogMap then turns the raw catalogue/identifier pairs into the
 * translated map and the list of names. ReadSimbadPage sorts a reply into found, not found,
 * several objects or unreadable. FetchSimbadData downloads the page with requests limited to the
 * service's host.
 */
#include "simbad.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "df_strings.h"
#include "fluxtransform.h"
#include "namingtables.h"
#include "stringparser.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Line end of every summary text.
constexpr std::string_view kCRLF = "\r\n";

// Page markers.
constexpr std::string_view kBasicData = "<TD VALIGN=\"TOP\" id=\"basic_data\"";
constexpr std::string_view kTitleStart = "<TT title=\"";
constexpr std::string_view kTagEnd = "\">";
// These hidden form fields hold the counts of parents, children and siblings, each read as an
// integer up to kInputEnd.
constexpr std::string_view kParents = "<INPUT TYPE=\"hidden\" NAME=\"parents\" ID=\"parents\" VALUE=\"";
constexpr std::string_view kChildren = "<INPUT TYPE=\"hidden\" NAME=\"children\" ID=\"children\" VALUE=\"";
constexpr std::string_view kSiblings = "<INPUT TYPE=\"hidden\" NAME=\"siblings\" ID=\"siblings\" VALUE=\"";
constexpr std::string_view kInputEnd = "\" />";
constexpr std::string_view kFeHLink = "?data=meas#fe_h\">fe_h</A>";

// Texts of the service's answers that are not an object page.
constexpr std::string_view kNotFoundMarkers[] = {"Identifier not found", "No astronomical object found",
                                                 "incorrect format for catalog"};
// Present in a reply that lists several objects instead of one.
constexpr std::string_view kObjectListMarker = "Number of objects";

// Flux sources that need a conversion to the catalogue's bands.
constexpr std::string_view kGaiaDR2Source = "2018yCat.1345....0G";
// Each source below is compared with a flux row's source cell, and a match selects a conversion in
// ConvertFluxes.
constexpr std::string_view kPhotographicSource = "2003AJ....125..984M";
constexpr std::string_view kSurveyRISource = "2002yCat.2237....0D";
constexpr std::string_view kUCACSource = "2012yCat.1322....0Z";
constexpr std::string_view kSurveyISource = "2005yCat.2263....0T";

// A flux value outside this range is no magnitude; refusing it keeps the conversions' fixed-
// point arithmetic far from overflow.
constexpr Fixed4 kMaxFluxMagnitude = 1000000;  // 100 magnitudes
// Fixed4 holds ten-thousandths here, so 20000 is 2 magnitudes. Larger errors, and negative ones,
// read as 0.
constexpr Fixed4 kMaxFluxError = 20000;        // 2 magnitudes
constexpr Fixed4 kFeHLimit = 10000;            // 1.0 dex and above is no metallicity

// The whole text must be an integer. One leading '+' is allowed, "+-" is refused, and trailing
// characters fail. Examples: "+12" gives 12, "-5" gives -5, "12a" gives false, and "" gives false.
bool ParseWholeInt64(std::string_view text, std::int64_t& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    std::int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// False on empty text; otherwise tells whether the last character is one of set.
bool EndsWithChar(std::string_view text, std::string_view set) {
    return !text.empty() && set.find(text.back()) != std::string_view::npos;
}

// The identifier without one trailing letter of the set, trimmed.
std::string WithoutTrailingLetter(std::string_view id, std::string_view letters) {
    if (EndsWithChar(id, letters)) return Trim(id.substr(0, id.size() - 1));
    return Trim(id);
}

void AppendCommaItem(std::string& list, std::string_view item) {
    if (!list.empty()) list += ',';
    list += item;
}

// Right-aligns to width. Text already that long is returned unchanged.
std::string PadLeft(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string FixedText(Fixed4 value, int decimals) { return FormatReal(FixedToReal(value), decimals); }

// A plus sign is added for zero and above, so Fixed4 1500 becomes "+0.15" with two decimals.
std::string SignedFixedText(Fixed4 value, int decimals) {
    std::string text = FixedText(value, decimals);
    if (value >= 0) text.insert(0, 1, '+');
    return text;
}

// Round half up of a / b for b > 0.
std::int64_t RoundHalfUp(std::int64_t a, std::int64_t b) {
    // floor((2a+b)/(2b)) equals floor(a/b + 1/2). Examples: a=7, b=2 gives 16/4 = 4 (3.5 becomes
    // 4); a=-7, b=2 gives -12/4 = -3 (-3.5 becomes -3, half up).
    const std::int64_t twice = 2 * a + b;
    const std::int64_t d = 2 * b;
    std::int64_t q = twice / d;
    // C++ division truncates toward zero, so for a negative numerator with a remainder the result
    // is one step too high. Example: a=-2, b=3 gives twice=-1, which truncates to 0 and is lowered
    // to -1.
    if (twice % d != 0 && twice < 0) --q;  // floor
    return q;
}

// ---- Identifier translation ------------------------------------------------------------

struct CodeRename {
    std::string_view from;
    std::string_view to;
};

// A SIMBAD catalogue code listed here is replaced by the code on its right, and the pair is kept.
constexpr CodeRename kCatalogRenames[] = {{"HIP", "Hip"},     {"PLX", "YPC"}, {"MCC", "Vys"}, {"Smethells", "Sm"},
                                          {"MR", "Rob"},      {"KUI", "Kpr"}, {"TYC", "Tyc"}};

// The first word of an identifier in the "**" catalogue is looked up here. A hit becomes the
// catalogue, and the rest of the identifier becomes the identifier.
constexpr CodeRename kDiscovererRenames[] = {
    {"BU", "Bu"},      {"CIN", "Cin"},   {"COU", "Cou"},        {"EGG", "Eggen"},   {"GRB", "Gmb"},
    {"HEI", "Heintz"}, {"KRU", "Kr"},    {"KUI", "Kpr"},        {"LCL", "Lac"},     {"LUH", "Luhman"},
    {"LUY", "L"},      {"MLT", "Mel"},   {"MR", "Rob"},         {"RBR", "Rob"},     {"SDK", "San"},
    {"STF", "Struve"}, {"STT", "O.Struve"}, {"VBS", "VB"},      {"WOR", "Wor"},     {"SOZ", "Scholz"},
    {"STN", "Stone"},  {"STI", "Stein"}, {"BAG", "Balega"},     {"TOK", "Tok"},     {"WG", "Wg"}};

// Discoverer codes kept unchanged as their own catalogue.
constexpr std::string_view kKeptDiscoverers[] = {"H", "HJ", "I", "LDS"};

// Linear search; the first row whose from equals name wins.
const CodeRename* FindRename(std::string_view name, std::span<const CodeRename> table) {
    for (const CodeRename& r : table) {
        if (r.from == name) return &r;
    }
    return nullptr;
}

bool IsKeptCatalog(std::string_view name) {
    return std::find(KeptSimbadCatalogs.begin(), KeptSimbadCatalogs.end(), name) != KeptSimbadCatalogs.end();
}

// Gliese, Gliese-Jahreiss or Woolley by the number.
std::string_view GlieseCatalogFor(std::string_view id) {
    // Example "65 AB": dropping one letter gives "65 A", which does not read. The second pass
    // strips trailing spaces and A–F letters to "65", which is below 1000, so the result is "Gl".
    // Exactly 1000 or 9000 gives "GJ", as does a number that cannot be read.
    const std::string number = WithoutTrailingLetter(id, "ABCDEF");
    std::int64_t whole = 0;
    double real = 0;
    double value = 0;
    if (ParseWholeInt64(number, whole)) {
        value = static_cast<double>(whole);
    } else if (ParseReal(number, real)) {
        value = real;
    } else {
        // More than one component letter ("65 AB"): the number before all of them decides.
        std::string stripped(id);
        while (!stripped.empty() && (stripped.back() == ' ' || std::string_view("ABCDEF").find(stripped.back()) !=
                                                                   std::string_view::npos)) {
            stripped.pop_back();
        }
        if (ParseWholeInt64(stripped, whole)) {
            value = static_cast<double>(whole);
        } else if (ParseReal(stripped, real)) {
            value = real;
        } else {
            return "GJ";
        }
    }
    if (value < 1000) return "Gl";
    if (value > 9000) return "Wo";
    return "GJ";
}

// Translates one raw pair in place. False when the pair does not enter the map; names
// receives the identifiers of the naming catalogues.
bool TranslatePair(std::string& catalog, std::string& id, std::string& names) {
    // The tests run in order and only the first one that applies is used. A catalogue that is
    // neither kept nor handled below is dropped, with its identifier untouched except for the
    // comma replacement.
    bool keep = false;
    if (IsKeptCatalog(catalog)) {
        keep = true;
    } else if (const CodeRename* r = FindRename(catalog, kCatalogRenames)) {
        catalog = std::string(r->to);
        keep = true;
    } else if (catalog == "StKM") {
        // Only identifiers with the "1-" prefix are kept, and that prefix is removed; every other
        // StKM identifier is dropped.
        if (id.starts_with("1-")) {
            catalog = "Steph";
            id = Trim(std::string_view(id).substr(2));
            keep = true;
        }
    } else if (catalog == "GJ") {
        catalog = std::string(GlieseCatalogFor(id));
        keep = true;
    } else if (catalog == "EGGR") {
        std::int64_t number = 0;
        const bool read = ParseWholeInt64(WithoutTrailingLetter(id, "ABCabc"), number);
        // Example: "202" gives "EG", while "203A" (the letter removed) gives "Gr". An unreadable
        // number also gives "EG".
        catalog = (!read || number < 203) ? "EG" : "Gr";
        keep = true;
    } else if (catalog == "Gaia") {
        // Example: "DR2 12345" becomes catalogue "Gaia DR2" with identifier "12345". A Gaia
        // identifier with no release prefix is dropped.
        for (std::string_view release : {"DR1", "DR2", "DR3"}) {
            if (id.starts_with(release)) {
                catalog = "Gaia " + std::string(release);
                id = Trim(std::string_view(id).substr(release.size()));
                keep = true;
                break;
            }
        }
    } else if (catalog == "**") {
        // Example: "STF 1234AB" becomes catalogue "Struve" with identifier "1234AB". An identifier
        // with no space, or a code found in neither table, is dropped.
        const std::size_t space = id.find(' ');
        if (space != std::string::npos) {
            const std::string code = id.substr(0, space);
            const std::string rest = Trim(std::string_view(id).substr(space + 1));
            if (const CodeRename* r = FindRename(code, kDiscovererRenames)) {
                catalog = std::string(r->to);
                id = rest;
                keep = true;
            } else if (std::find(std::begin(kKeptDiscoverers), std::end(kKeptDiscoverers), code) !=
                       std::end(kKeptDiscoverers)) {
                catalog = code;
                id = rest;
                keep = true;
            }
        }
    } else if (catalog == "NAME" || catalog == "*" || catalog == "V*") {
        // Names are collected but never kept in the map, since keep stays false on this branch.
        AppendCommaItem(names, id);
    }
    // Identifiers are later joined with commas, so commas inside one become '$'. This runs after
    // the name was appended, so names keep their commas.
    std::replace(id.begin(), id.end(), ',', '$');
    // A prefix that was all there was leaves no identifier to keep.
    return keep && !id.empty();
}

// ---- Page parse ------------------------------------------------------------------------

// Notes on the sources of the flux rows, for the conversions after the table.
struct FluxNotes {
    // ReadFluxRow sets these from each row's source, and a later row of the same band overwrites
    // them. gaiaG keeps a G value from the Gaia DR2 source apart from gMag.
    bool bPhotographic = false;
    bool rSurvey = false;
    bool rUCAC = false;
    bool rPhotographic = false;
    bool iSurvey = false;
    bool iOther = false;
    bool iPhotographic = false;
    Fixed4 gaiaG = kFixedNone;
};

enum class RowResult { None, Skipped, Read };

// One row of the flux table. None when no row is left; Skipped when the row's value does
// not read (reading goes on with the next row).
RowResult ReadFluxRow(StringParsing& cursor, SimbadData& data, FluxNotes& notes) {
    // The caller limits the cursor to the flux table, so failing to find another row ends the
    // loop. The head holds the band letter followed by the value.
    if (!cursor.SkipPast("<TR>") || !cursor.SkipPast("<TT>")) return RowResult::None;
    std::string head;
    if (!cursor.ExtractUpTo("[", head)) return RowResult::None;
    head = Trim(head);
    if (head.size() < 2) return RowResult::Skipped;
    const char band = head.front();
    const std::string valueText = Trim(std::string_view(head).substr(1));
    Fixed4 value = 0;
    if (valueText.empty() || !ParseInt64(valueText, value)) return RowResult::Skipped;
    // Values beyond ±100 magnitudes are refused before they reach the fixed-point conversions.
    if (value < -kMaxFluxMagnitude || value > kMaxFluxMagnitude) return RowResult::Skipped;

    Fixed4 error = 0;
    std::string errorText;
    // A missing, unreadable or out-of-range error is stored as 0.
    if (cursor.ExtractUpTo("]", errorText)) {
        if (!ParseInt64(Trim(errorText), error) || error > kMaxFluxError || error < 0) error = 0;
    }

    std::string source;
    std::string cell;
    if (cursor.ExtractBetween("<TT>", "</TT>", true, cell)) {
        if (cell == "~") {
            source = "~";
        } else {
            // The source is the link text after the second `">` of the cell, up to </A>. "~" marks
            // a row with no source and is kept as it stands.
            const std::size_t first = cell.find(kTagEnd);
            const std::size_t second =
                first == std::string::npos ? std::string::npos : cell.find(kTagEnd, first + kTagEnd.size());
            if (second != std::string::npos) {
                const std::size_t start = second + kTagEnd.size();
                const std::size_t end = cell.find("</A>", start);
                if (end != std::string::npos) source = Trim(std::string_view(cell).substr(start, end - start));
            }
        }
    }

    // A later row of the same band overwrites an earlier one. Bands not listed are read and then
    // dropped.
    switch (band) {
        case 'U':
            data.uMag = value;
            break;
        case 'B':
            data.bMag = value;
            data.bMagError = error;
            notes.bPhotographic = source == kPhotographicSource;
            break;
        case 'V':
            // V alone is stored as a real number, and the conversions below take it in that form.
            data.vMag = FixedToReal(value);
            break;
        case 'G':
            // A Gaia DR2 G value does not become gMag; it serves only the UCAC R conversion.
            if (source == kGaiaDR2Source) {
                notes.gaiaG = value;
            } else {
                data.gMag = value;
            }
            break;
        case 'R':
            data.rMag = value;
            notes.rSurvey = source == kSurveyRISource;
            notes.rUCAC = source == kUCACSource;
            notes.rPhotographic = source == kPhotographicSource;
            break;
        case 'I':
            data.iMag = value;
            notes.iSurvey = source == kSurveyRISource;
            // iOther and iPhotographic are set only when the row is not already flagged as survey
            // RI.
            notes.iOther = !notes.iSurvey && source == kSurveyISource;
            notes.iPhotographic = !notes.iSurvey && source == kPhotographicSource;
            break;
        case 'J':
            data.jMag = value;
            break;
        case 'H':
            data.hMag = value;
            break;
        case 'K':
            data.kMag = value;
            data.kMagError = error;
            break;
        default:
            break;  // bands the catalogue does not keep
    }
    return RowResult::Read;
}

// This runs after the whole table has been read, because the photographic formulas need J, H and
// K, which come later in the table. The survey RI step needs a V below 99 and converts only the
// bands whose flag is set.
void ConvertFluxes(SimbadData& data, const FluxNotes& notes) {
    if (data.vMag < 99.0 && (notes.rSurvey || notes.iSurvey)) {
        Fixed4 rc = 0;
        Fixed4 ic = 0;
        ConvertSurveyRIToCousins(data.vMag, data.rMag, data.iMag, rc, ic);
        if (notes.rSurvey) data.rMag = rc;
        if (notes.iSurvey) data.iMag = ic;
    }
    if (KnownBelow90(data.iMag) && notes.iOther) data.iMag = ConvertSurveyIToCousins(data.iMag);
    if (notes.bPhotographic) ConvertPhotographicB(data.bMag, data.jMag, data.hMag, data.kMag, data.bMag);
    if (notes.rPhotographic) ConvertPhotographicR(data.rMag, data.jMag, data.rMag);
    if (notes.iPhotographic) ConvertPhotographicI(data.iMag, data.jMag, data.iMag);
    // Only R values of at least 100000, which is 10 magnitudes at ten-thousandths, are converted;
    // fainter values stay as read.
    if (notes.rUCAC && data.rMag >= 100000) ConvertCatalogueRToRc(data.rMag, data.jMag, kFixedNone, notes.gaiaG, data.rMag);
}

// 1-based inclusive character columns of a line, trimmed; empty past the end.
std::string Columns(std::string_view line, std::size_t from, std::size_t to) {
    if (line.size() < from) return {};
    return Trim(line.substr(from - 1, to - from + 1));
}

void ReadMetallicityTable(std::string_view table, SimbadData& data) {
    const std::size_t ref = table.find("Reference");
    if (ref == std::string_view::npos) return;
    // The rows start after the first '|' that follows "Reference". An absent marker or bar, or an
    // empty body, leaves every value unchanged.
    const std::size_t bar = table.find('|', ref + 3);
    if (bar == std::string_view::npos) return;
    const std::string body = Trim(table.substr(bar + 1));
    if (body.empty()) return;

    std::int64_t teffSum = 0;
    std::int32_t teffN = 0;
    double teffLow = 2e9;
    double teffHigh = -1.0;
    std::int64_t fehSum = 0;
    std::int32_t fehN = 0;
    Fixed4 fehLow = kSimbadNoFeH;
    Fixed4 fehHigh = -kSimbadNoFeH;
    std::int64_t logGSum = 0;
    std::int32_t logGN = 0;

    std::size_t start = 0;
    // The `<=` also takes the last line when it has no '\n'. Afterwards start is size + 1 and the
    // loop ends.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        const std::string line = Trim(std::string_view(body).substr(start, end - start));
        start = end + 1;

        // The year of the reference decides whether the row is taken at all.
        const std::size_t refStart = line.find(kTagEnd);
        if (refStart == std::string::npos) continue;
        const std::size_t refEnd = line.find("</A>", refStart + kTagEnd.size());
        if (refEnd == std::string::npos) continue;
        const std::string_view refText =
            std::string_view(line).substr(refStart + kTagEnd.size(), refEnd - refStart - kTagEnd.size());
        std::size_t digits = 0;
        while (digits < refText.size() && refText[digits] >= '0' && refText[digits] <= '9') ++digits;
        std::int64_t year = 0;
        // Only rows whose reference link text starts with a year of 2000 or later are used.
        if (!ParseWholeInt64(refText.substr(0, digits), year) || year < 2000) continue;

        std::int64_t teff = 0;
        Fixed4 logG = kLogGNone;
        Fixed4 feh = kSimbadNoFeH;
        // Columns 2–7 hold Teff, 7–11 log g and 15–20 [Fe/H]; note that the Teff and log g ranges
        // share column 7.
        const std::string teffText = Columns(line, 2, 7);
        const std::string logGText = Columns(line, 7, 11);
        const std::string fehText = Columns(line, 15, 20);
        bool dropLogG = false;
        if (!teffText.empty() && ParseWholeInt64(teffText, teff)) {
            // A Teff below 400 is discarded, and so is that row's log g.
            if (teff < 400) {
                teff = 0;
                dropLogG = true;
            }
        } else {
            teff = 0;
        }
        if (!dropLogG && !logGText.empty()) {
            Fixed4 parsed = 0;
            if (ParseInt64(logGText, parsed)) logG = parsed;
        }
        {
            Fixed4 parsed = 0;
            // Only [Fe/H] values below 1.0 dex count.
            if (ParseInt64(fehText, parsed) && parsed < kFeHLimit) feh = parsed;
        }
        // A row with no Teff and no [Fe/H], and whose log g is at or below -90000, adds nothing.
        if (teff == 0 && feh == kSimbadNoFeH && logG <= -90000) continue;

        if (teff != 0) {
            teffSum += teff;
            ++teffN;
            teffLow = std::min(teffLow, static_cast<double>(teff));
            teffHigh = std::max(teffHigh, static_cast<double>(teff));
        }
        if (feh != kSimbadNoFeH) {
            fehSum = CheckedAdd(fehSum, feh);
            ++fehN;
            fehLow = std::min(fehLow, feh);
            fehHigh = std::max(fehHigh, feh);
        }
        if (logG != kLogGNone) {
            logGSum = CheckedAdd(logGSum, logG);
            ++logGN;
        }
    }

    // Example: Teffs of 5000, 5100 and 5300 give a mean of round(15400/3) = 5133, a middle of
    // (5000+5300)/2 = 5150 and a half range of (300+1)/2 = 150.
    if (teffN > 0) {
        const auto low = static_cast<std::int64_t>(teffLow);
        const auto high = static_cast<std::int64_t>(teffHigh);
        data.teffCount = teffN;
        data.teffMean = static_cast<std::int32_t>(RoundHalfUp(teffSum, teffN));
        data.teffMiddle = static_cast<std::int32_t>(RoundHalfUp(low + high, 2));
        data.teffHalfRange = static_cast<std::int32_t>((high - low + 1) / 2);
    }
    if (fehN > 0) {
        data.fehCount = fehN;
        data.fehMean = RoundedDivide(fehSum, fehN);
        RangeMidAndSpread(fehLow, fehHigh, data.fehMiddle, data.fehSpread);
    }
    // A single log g is used as it stands; several are averaged with RoundedDivide.
    if (logGN > 0) data.logG = logGN == 1 ? logGSum : RoundedDivide(logGSum, logGN);
}

// The cleaned spectral type: the quality grade removed, "V" added when no luminosity class
// or white-dwarf or giant sign is there.
std::string CleanSpectralType(std::string text) {
    if (text.size() >= 4 && EndsWithChar(text, "CDE")) {
        text.pop_back();
        text = Trim(text);
    }
    if (!text.empty() && text.find_first_of("VIDdg") == std::string::npos) text += 'V';
    return text;
}

bool ContainsText(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

// ---- SimbadData ------------------------------------------------------------------------

bool SimbadData::ParsePage(const std::string& page, std::string_view dictionaryUrl) {
    // otherTypes is appended to, not reset, so each page is parsed into a fresh object, as
    // ReadSimbadPage does.
    if (page.empty()) return false;
    StringParsing cursor(page, false);

    if (!cursor.SkipPast(kBasicData)) return false;
    if (!cursor.ExtractBetweenNonEmpty("<B>", "</B>", objectText)) return false;
    std::string text;
    // The text after "--" up to </FONT> is added to the bold object name.
    if (cursor.ExtractBetween("--", "</FONT>", true, text) && !text.empty()) objectText += " -- " + text;

    // Other object types, inside their table cell.
    if (cursor.SkipPastBoth("Other object types", "<TD>") && cursor.SetLimitAt("</TD>")) {
        std::string type;
        while (cursor.ExtractBetweenNonEmpty("<TT>", "</TT>", type)) {
            AppendCommaItem(otherTypes, type);
            std::string title;
            if (cursor.ExtractBetweenNonEmpty(kTitleStart, kTagEnd, title) && title != "Ref") {
                std::string note;
                if (cursor.ExtractUpTo("</TT>", note)) otherTypes += " [" + Trim(note) + "]";
            }
        }
        cursor.ClearLimit();
    }

    // The first test that applies sets kind, so spectroscopic (2) comes before eclipsing (5),
    // which comes before double (4). If none applies, kind keeps its value.
    if (ContainsText(otherTypes, "SB*") || ContainsText(objectText, "Spectroscopic binary")) {
        kind = 2;
    } else if (ContainsAnyOf(otherTypes, {"EB*", "Al*", "bL*", "WU*"}) || ContainsText(objectText, "Eclipsing binary")) {
        kind = 5;
    } else if (ContainsText(otherTypes, "**") || ContainsText(objectText, "Double or multiple star")) {
        kind = 4;
    }
    young = ContainsAnyOf(otherTypes, {"TT*", "pr*"}) || ContainsText(objectText, "T Tau-type Star") ||
            ContainsText(objectText, "Pre-main sequence Star");

    // Position: RA, then Dec from its sign on.
    if (!cursor.SkipPast("ICRS")) return false;
    std::string position;
    if (!cursor.ExtractBetween("<TT>", "<SPAN", true, position)) return false;
    // The sign is searched from index 1. Example: "14 29 42.9 -62 40 46.1" has its '-' at index
    // 11, giving RA "14 29 42.9" and Dec "-62 40 46.1". A sign before index 7 fails the page.
    const std::size_t sign = position.size() > 1 ? position.find_first_of("+-", 1) : std::string::npos;
    if (sign == std::string::npos || sign < 7) return false;
    raText = Trim(std::string_view(position).substr(0, sign));
    decText = position.substr(sign);

    if (!cursor.SkipPast("Gal")) return false;

    if (cursor.SkipPast("Proper motions <i>mas/yr</i>")) {
        std::string motion;
        if (cursor.ExtractBetween("<TT>", "[", true, motion)) {
            std::string first;
            // When the text splits, its first word is pmRA and the rest is pmDec; otherwise the
            // whole text goes to pmRAText.
            if (SplitOffFirstWord(motion, first)) {
                pmRAText = first;
                pmDecText = motion;
            } else {
                pmRAText = motion;
            }
        }
    }

    if (cursor.SkipPast("Radial velocity / Redshift")) {
        // The section is optional, but once it is found, a value that cannot be read fails the
        // page.
        if (!cursor.ExtractRealBetween("V(km/s)", "[", radialVelocity)) return false;
    }

    if (cursor.SkipPast("Spectral type:")) {
        std::string type;
        if (!cursor.ExtractBetween("<TT>", "</TT>", true, type)) return false;
        spectralType = CleanSpectralType(type);
    }

    // Fluxes.
    if (!cursor.SkipPast("Fluxes (")) return false;
    // Sentinels are set before the table is read, so a band with no row stays marked as absent.
    uMag = bMag = rMag = gMag = iMag = jMag = hMag = kMag = kSimbadNoMag;
    vMag = kSimbadNoV;
    bMagError = 0;
    if (!cursor.SkipPast("<TABLE>")) return false;
    if (!cursor.SetLimitAt("</TABLE>")) return false;
    FluxNotes notes;
    // Rows are read until none is left; rows that cannot be read are skipped inside ReadFluxRow.
    while (ReadFluxRow(cursor, *this, notes) != RowResult::None) {
    }
    cursor.ClearLimit();
    ConvertFluxes(*this, notes);

    if (cursor.SkipPast("Substellar companion")) hasPlanets = true;

    // Place in the hierarchy of objects.
    std::int32_t parents = 0;
    std::int32_t children = 0;
    std::int32_t siblings = 0;
    if (!cursor.ExtractIntegerBetween(kParents, kInputEnd, parents)) parents = 0;
    if (!cursor.ExtractIntegerBetween(kChildren, kInputEnd, children)) children = 0;
    if (!cursor.ExtractIntegerBetween(kSiblings, kInputEnd, siblings)) siblings = 0;
    // Example: one parent with 12 siblings and no children is not part of a group, while one
    // parent with 3 siblings is.
    partOfGroup = children >= 1 || parents >= 2 || (parents == 1 && siblings < 8);
    // The single exception: no parents, no siblings, exactly one child and a substellar companion.
    if (partOfGroup && parents == 0 && siblings == 0 && hasPlanets && children == 1) partOfGroup = false;

    // Identifiers, each behind a link to the catalogue dictionary.
    if (!cursor.SkipPast("Identifiers (") || !cursor.SkipPast("</TABLE>")) return false;
    if (!cursor.SetLimitAt("</TABLE>")) return false;
    rawIdentifiers = StringList{};
    // Each identifier follows a link to dictionaryUrl: the link text is the catalogue and the text
    // up to </TT> is the identifier. They are stored as flat catalogue/identifier pairs, and the
    // first broken one ends the list.
    const std::string linkMarker = "<A HREF=\"" + std::string(dictionaryUrl);
    while (cursor.SkipPast(linkMarker)) {
        std::string catalog;
        if (!cursor.ExtractBetweenNonEmpty(">", "</A>", catalog)) break;
        std::string id;
        if (!cursor.ExtractUpTo("</TT>", id)) break;
        id = Trim(id);
        if (id.empty()) break;
        rawIdentifiers->push_back(std::move(catalog));
        rawIdentifiers->push_back(std::move(id));
    }
    cursor.ClearLimit();
    if (rawIdentifiers->empty() || rawIdentifiers->size() % 2 != 0) return false;

    // Identifiers ending in these pairs give kind 4, but only when the object types left kind at
    // 0.
    if (kind == 0) {
        for (std::size_t i = 1; i < rawIdentifiers->size(); i += 2) {
            if (EndsWithAnyOf((*rawIdentifiers)[i], {"AB", "BC", "CD", "AC", "AD", "EW", "NS"})) {
                kind = 4;
                break;
            }
        }
    }

    // The fe_h measurement table appears when the page was requested with mescat.fe_h=on, as
    // MakeSimbadIDURL does.
    if (cursor.SkipPast(kFeHLink)) {
        std::string table;
        if (cursor.ExtractBetween("<PRE>", "</PRE>", false, table)) ReadMetallicityTable(table, *this);
    }
    return true;
}

// The map and names are rebuilt from the raw pairs on every call, and 0 is returned before any
// page has been parsed. The first identifier of each catalogue is kept, in page order, with the G
// and WD cases below.
int SimbadData::BuildCatalogMap() {
    catalogMap = SimbadCatalogMap{};
    names.clear();
    if (!rawIdentifiers) return 0;
    bool secondG = false;
    std::size_t wdLength = 0;
    for (std::size_t i = 0; i + 1 < rawIdentifiers->size(); i += 2) {
        std::string catalog = (*rawIdentifiers)[i];
        std::string id = (*rawIdentifiers)[i + 1];
        if (!TranslatePair(catalog, id, names)) continue;
        auto found = std::find_if(catalogMap->begin(), catalogMap->end(),
                                  [&](const auto& entry) { return entry.first == catalog; });
        if (found == catalogMap->end()) {
            // Once two G numbers have been seen, every later G is skipped too, since the erased
            // entry no longer blocks it.
            if (catalog == "G" && secondG) continue;
            if (catalog == "WD") wdLength = id.size();
            catalogMap->emplace_back(std::move(catalog), std::move(id));
        } else if (catalog == "G") {
            // Two G numbers: the object is ambiguous in that catalogue, so it keeps none.
            catalogMap->erase(found);
            secondG = true;
        } else if (catalog == "WD" && id.size() > wdLength) {
            wdLength = id.size();
            found->second = std::move(id);
        }
    }
    return static_cast<int>(catalogMap->size());
}

std::string SimbadData::GetSpectralType() const {
    // With kind set, "J" is added to a spectral type that is not empty.
    if (kind != 0 && !spectralType.empty()) return spectralType + "J";
    return spectralType;
}

bool SimbadData::ObjectTextContains(std::string_view text) const {
    return !text.empty() && ContainsText(objectText, text);
}

// Example: Hip "123" and Gl "65A" give "Gl 65A,Hip 123", because identifiers of system catalogues
// or with a component letter come first, then Hip, then the rest. The final comma is removed.
std::string SimbadData::CatalogIDsText() const {
    if (!catalogMap) return {};
    std::string first;
    std::string hip;
    std::string rest;
    for (const auto& [catalog, id] : *catalogMap) {
        const std::string item = catalog + " " + id + ",";
        if (IsSystemCatalog(catalog) || EndsWithChar(id, "ABCDEabc")) {
            first += item;
        } else if (catalog == "Hip") {
            hip = item;
        } else {
            rest += item;
        }
    }
    std::string all = first + hip + rest;
    if (!all.empty()) all.pop_back();
    return all;
}

std::string SimbadData::RawIdentifiersText() const {
    std::string text;
    if (!rawIdentifiers) return text;
    for (std::size_t i = 0; i + 1 < rawIdentifiers->size(); i += 2) {
        AppendCommaItem(text, (*rawIdentifiers)[i] + " " + (*rawIdentifiers)[i + 1]);
    }
    return text;
}

std::string SimbadData::TeffText() const {
    std::string text = FormatInt(teffMiddle);
    // Example: middle 5150 and half range 150 give "5150±150". A half range of 0 shows the middle
    // alone.
    if (teffHalfRange > 0) text += "±" + FormatInt(teffHalfRange);
    return text;
}

std::string SimbadData::FeHText() const {
    if (fehCount == 0) return {};
    // Example: three values with middle 0.05, spread 0.10 and mean 0.03 give "+0.05 ± 0.10 (0.03)
    // [3]". A single value shows only "+0.05".
    std::string text = SignedFixedText(fehMiddle, 2);
    if (fehCount > 1 && fehSpread != 0) text += " ± " + FixedText(fehSpread, 2);
    if (fehCount > 2 && fehSpread != 0) text += " (" + FixedText(fehMean, 2) + ")";
    if (fehCount > 1) text += " [" + FormatInt(fehCount) + "]";
    return text;
}

std::string SimbadData::FluxesText() const {
    // A band not known below 90 shows "----".
    auto band = [](Fixed4 value) { return KnownBelow90(value) ? FixedText(value, 3) : std::string("----"); };
    std::string text = "V: " + (KnownBelow90(vMag) ? FormatReal(vMag, 3) : std::string("----"));
    text += "  B: " + band(bMag);
    text += "  Rc: " + band(rMag);
    text += "  Ic: " + band(iMag);
    return text;
}

void SimbadData::AppendIdentifierLines(std::string& text) const {
    // Once BuildCatalogMap has run, the names and translated identifiers are shown; before that,
    // the raw pairs are.
    if (catalogMap) {
        if (!names.empty()) text += "NAMES : " + names + std::string(kCRLF);
        text += "CATALOG IDS : " + std::string(kCRLF) + CatalogIDsText() + std::string(kCRLF);
    } else {
        text += "RAW IDENTIFIERS:" + std::string(kCRLF) + RawIdentifiersText() + std::string(kCRLF);
    }
}

void SimbadData::SummaryText(std::string& text, bool brief) const {
    const std::string crlf(kCRLF);
    text += objectText + crlf;
    // brief leaves out the group and planet lines, the radial velocity and V.
    if (!brief) {
        if (partOfGroup) text += "PART OF A GROUP" + crlf;
        if (hasPlanets) text += "HAS ONE OR MORE PLANETS" + crlf;
    }
    AppendIdentifierLines(text);
    text += "Spectral Type : " + spectralType + crlf;
    if (!brief) {
        // A radial velocity of 0 is treated as absent.
        if (radialVelocity != 0.0) {
            text += "Radial Velocity : " + PadLeft(FormatReal(radialVelocity, 3), 9) + " km/s" + crlf;
        }
        if (vMag != kSimbadNoV) text += "Visual Magnitude : " + PadLeft(FormatReal(vMag, 3), 7) + crlf;
    }

    struct Band {
        std::string_view label;
        Fixed4 value;
        Fixed4 error;
        bool endsLine;
    };
    // Rc ends the first line, so U, B, G and Rc share one line and Ic, J, H and K follow on the
    // next. Only B and K carry an error.
    const Band bands[] = {{"U: ", uMag, 0, false},   {"B: ", bMag, bMagError, false}, {"G: ", gMag, 0, false},
                          {"Rc: ", rMag, 0, true},   {"Ic: ", iMag, 0, false},        {"J: ", jMag, 0, false},
                          {"H: ", hMag, 0, false},   {"K: ", kMag, kMagError, false}};
    std::string fluxes;
    for (const Band& b : bands) {
        // Values at or above 990000 are treated as absent; Trim then removes the trailing
        // separator.
        if (b.value >= 990000) continue;
        fluxes += std::string(b.label) + FixedText(b.value, 3);
        if (b.error != 0) fluxes += "±" + FixedText(b.error, 3);
        fluxes += b.endsLine ? crlf : std::string("  ");
    }
    text += Trim(fluxes) + crlf;

    if (teffCount > 0) {
        text += "Effective Temperature : " + TeffText() + " (" + FormatInt(teffMean) + ") from " +
                FormatInt(teffCount) + crlf;
    }
    if (fehCount > 0) {
        text += "Metallicity [Fe/H] : " + FormatFixedWidth(FixedToReal(fehMiddle), 2, 1, true, true);
        if (fehSpread > 0) text += "±" + FormatFixedWidth(FixedToReal(fehSpread), 2, 1, true, false);
        text += " (" + FormatFixedWidth(FixedToReal(fehMean), 2, 1, true, true) + ") from " + FormatInt(fehCount) +
                crlf;
    }
    // Log g is written even when no value was read.
    text += "Log g : " + FixedText(logG, 2);
}

void SimbadData::LogGSummaryText(std::string& text) const {
    const std::string crlf(kCRLF);
    text += objectText + crlf;
    AppendIdentifierLines(text);
    if (!spectralType.empty()) text += "Spectral Type : " + spectralType + crlf;
    text += crlf;
    text += "Log g : " + FixedText(logG, 2);
}

// ---- Addresses -------------------------------------------------------------------------

namespace {

// Trailing slashes are removed so that appending "/simbad/..." never gives a double slash.
std::string ServiceBase(const SimbadSettings& settings) {
    std::string base = settings.serviceUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace

std::string MakeSimbadCoordURL(std::string_view raText, std::string_view decText, int radiusArcmin, int frameCode,
                               const SimbadSettings& settings) {
    ZB_ASSERT(radiusArcmin >= 1);
    ZB_ASSERT(!raText.empty());
    ZB_ASSERT(!decText.empty());
    // frameCode selects one entry; a code outside 0–7 adds no frame parameters, leaving the
    // service default.
    static constexpr std::string_view kFrames[] = {
        "&CooDefinedFrames=FK4-B1950",
        "&CooFrame=FK4&CooEpoch=1975&CooEqui=1975&CooDefinedFrames=none",
        "&CooDefinedFrames=ICRS-J2000",
        "&CooFrame=ICRS&CooEpoch=2014&CooEqui=2000&CooDefinedFrames=none",
        "&CooFrame=ICRS&CooEpoch=2015&CooEqui=2000&CooDefinedFrames=none",
        "&CooFrame=ICRS&CooEpoch=2017&CooEqui=2000&CooDefinedFrames=none",
        "&CooFrame=ICRS&CooEpoch=2015.5&CooEqui=2000&CooDefinedFrames=none",
        "&CooFrame=ICRS&CooEpoch=1991.25&CooEqui=2000&CooDefinedFrames=none",
    };
    std::string url = ServiceBase(settings) + "/simbad/sim-coo?Coord=";
    // RA and Dec are joined with a space and encoded as a single query value.
    url += EncodeQueryValue(std::string(raText) + " " + std::string(decText));
    if (frameCode >= 0 && frameCode < 8) url += kFrames[frameCode];
    url += "&Radius=" + FormatInt(radiusArcmin) + "&Radius.unit=arcmin";
    return url;
}

std::string MakeSimbadIDURL(std::string_view identifier, const SimbadSettings& settings) {
    ZB_ASSERT(!identifier.empty());
    // The fe_h and mk measurements are requested so that the page carries the table
    // ReadMetallicityTable reads.
    return ServiceBase(settings) + "/simbad/sim-id?mescat.fe_h=on&mescat.mk=on&Ident=" +
           EncodeQueryValue(identifier) + "&submit=display+selected+measurements";
}

// ---- Look-ups --------------------------------------------------------------------------

std::string SimbadLookup::FailureText() const {
    // Unreadable has its own wording; every other status uses the message without its closing full
    // stops, or a default text.
    if (status == SimbadLookupStatus::Unreadable) {
        return "SIMBAD gave no usable answer (" + (message.empty() ? std::string("the page could not be read") : message) +
               ")";
    }
    return message.empty() ? std::string("The SIMBAD service did not answer") : WithoutClosingStops(message);
}

SimbadLookup ReadSimbadPage(const std::string& page, const SimbadSettings& settings) {
    SimbadLookup result;
    if (page.empty()) {
        result.status = SimbadLookupStatus::ServiceFailed;
        result.message = "The SIMBAD service sent an empty reply.";
        return result;
    }
    // The object marker is tested first, case-insensitively, then the not-found texts, then the
    // object list. An object page that fails to parse is Unreadable, not NotFound.
    if (FindAsciiNoCase(page, kBasicData) != std::string::npos) {
        auto data = std::make_unique<SimbadData>();
        if (!data->ParsePage(page, settings.dictionaryUrl)) {
            result.status = SimbadLookupStatus::Unreadable;
            result.message = "the object page that arrived could not be read";
            return result;
        }
        // The map is built at once, so every Found result carries translated identifiers.
        data->BuildCatalogMap();
        result.status = SimbadLookupStatus::Found;
        result.data = std::move(data);
        return result;
    }
    for (std::string_view marker : kNotFoundMarkers) {
        if (FindAsciiNoCase(page, marker) != std::string::npos) {
            result.status = SimbadLookupStatus::NotFound;
            return result;
        }
    }
    if (FindAsciiNoCase(page, kObjectListMarker) != std::string::npos) {
        result.status = SimbadLookupStatus::SeveralObjects;
        return result;
    }
    // A maintenance or error page, or garbage: not an answer about the object.
    result.status = SimbadLookupStatus::Unreadable;
    result.message = "the page that arrived is neither an object nor \"not found\"";
    return result;
}

bool IsSimbadAddress(const std::string& url, const SimbadSettings& settings) {
    const std::string host = URLHost(url);
    // An address with no host never matches, even when the service address has none either.
    return !host.empty() && host == URLHost(settings.serviceUrl);
}

SimbadLookup FetchSimbadData(const std::string& url, const SimbadSettings& settings) {
    // Pages come from the service only, also after redirects: an address typed by the user
    // cannot send the request elsewhere.
    HttpSettings http = settings.http;
    // A host limit from the settings takes precedence; otherwise the service's own host is used.
    if (http.onlyHost.empty()) http.onlyHost = URLHost(settings.serviceUrl);
    if (http.onlyHost.empty()) {
        // The result carries only this message; its status is whatever SimbadLookup starts with.
        SimbadLookup result;
        result.message = "The Simbad address " + QuoteForMessage(settings.serviceUrl) + " names no host";
        return result;
    }
    HttpResult reply = FetchURLText(url, http);
    if (!reply.ok) {
        SimbadLookup result;
        result.status = SimbadLookupStatus::ServiceFailed;
        result.httpStatus = reply.status;
        result.message = ServiceFailureText("SIMBAD", reply);
        return result;
    }
    SimbadLookup result = ReadSimbadPage(reply.body, settings);
    // The HTTP status is also passed on with a reply that arrived intact.
    result.httpStatus = reply.status;
    return result;
}

std::unique_ptr<SimbadData> FetchSimbadData(const std::string& url, bool& nothingDownloaded,
                                            const SimbadSettings& settings) {
    // This keeps only whether anything was downloaded and the data; a null pointer means no object
    // was found or read.
    SimbadLookup result = FetchSimbadData(url, settings);
    nothingDownloaded = result.NothingDownloaded();
    return std::move(result.data);
}

}  // namespace zb
