/*
 * Turns lines of catalogue files into ImportedData rows, keeps them in an ImportedDataList with a
 * cursor, writes them out as CSV, and holds the registry of twenty import sources. ImportSourceAt
 * gives an ImportParameters whose lineParser is called once per line by LoadFromLines, after
 * headerLines lines are skipped; lines that give no row are dropped. The parsers split a line into
 * fields and fill a row through ImportedData setters, which check and normalize each value and
 * leave it unchanged on refusal. After loading, Next and Current walk the rows and WriteCSV writes
 * a header and one line per row, with the columns chosen by the parameter flags. FindInSimbad asks
 * the LookupFetcher about a row's names and then its position.
 */
#include "newimports.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "atomicfile.h"
#include "df_strings.h"
#include "fieldsplitter.h"
#include "extracatalogs.h"
#include "fluxtransform.h"
#include "newimports2.h"
#include "lookupcommands.h"
#include "mathlib.h"
#include "sexagesimal.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

// ---- ImportedData ----------------------------------------------------------------------

bool ImportedData::SetRAText(std::string_view degrees) {
    double value = 0.0;
    // Decimal-degree text; a parse failure or a refused angle leaves raText as it was.
    return ParseReal(degrees, value) && SetRADegrees(value);
}

// Converts through DegreesToHMS and then FormatRAText; raText changes only when both succeed, so a
// refused angle keeps the earlier text.
bool ImportedData::SetRADegrees(double degrees) {
    std::uint8_t h = 0, m = 0;
    double s = 0.0;
    if (!DegreesToHMS(degrees, h, m, s)) return false;
    std::string text;
    if (!FormatRAText(h, m, s, 4, false, text)) return false;
    raText = std::move(text);
    return true;
}

bool ImportedData::SetDecText(std::string_view degrees) {
    double value = 0.0;
    return ParseReal(degrees, value) && SetDecDegrees(value);
}

// The sign travels apart from the unsigned degrees, minutes and seconds, and FormatDecText gets 3
// where the RA formatting gets 4; decText changes only after both steps succeed.
bool ImportedData::SetDecDegrees(double degrees) {
    bool negative = false;
    std::uint8_t d = 0, m = 0;
    double s = 0.0;
    if (!DegreesToDMS(degrees, negative, d, m, s)) return false;
    std::string text;
    if (!FormatDecText(negative, d, m, s, 3, false, text)) return false;
    decText = std::move(text);
    return true;
}

// Both coordinates arrive in radians, so pi radians of RA becomes 180 degrees. Formatting into a
// scratch row first means raText and decText are either both replaced or both left alone.
bool ImportedData::SetPositionText(std::string_view raRadians, std::string_view decRadians) {
    double ra = 0.0, dec = 0.0;
    if (!ParseRealPair(raRadians, decRadians, ra, dec)) return false;
    ra = RadToDeg(ra);
    dec = RadToDeg(dec);
    // Declination outside -90..90 and RA above 360 degrees are refused before formatting; anything
    // else is left to DegreesToHMS and DegreesToDMS to accept or refuse.
    if (ra > 360.0 || dec < -90.0 || dec > 90.0) return false;
    ImportedData probe;
    if (!probe.SetRADegrees(ra) || !probe.SetDecDegrees(dec)) return false;
    raText = std::move(probe.raText);
    decText = std::move(probe.decText);
    return true;
}

bool ImportedData::SetProperMotion(double masPerYear, double angle) {
    // Nothing is stored unless both numbers are finite and the magnitude lies in
    // 0..kMaxImportedProperMotion inclusive.
    if (!std::isfinite(masPerYear) || !std::isfinite(angle)) return false;
    if (masPerYear < 0.0 || masPerYear > kMaxImportedProperMotion) return false;
    pmMagnitude = masPerYear;
    // Catalogues print 360.0 and negative angles; a location holds 0 <= angle < 360 only.
    pmAngle = NormalizedDegrees(angle);
    return true;
}

// Replaces only the angle, with the same normalization as SetProperMotion; the magnitude is
// neither checked nor changed.
bool ImportedData::SetPMAngle(double angle) {
    if (!std::isfinite(angle)) return false;
    pmAngle = NormalizedDegrees(angle);
    return true;
}

bool ImportedData::SetParallax(double value, double error) {
    // ParallaxFitsList decides whether the value is acceptable; the error need only be finite
    // here, so SetParallaxArcsec and SetParallaxFromDistance check its sign before calling.
    if (!ParallaxFitsList(value) || !std::isfinite(error)) return false;
    parallax = value;
    parallaxError = error;
    return true;
}

bool ImportedData::SetParallaxText(std::string_view value, std::string_view error) {
    double p = 0.0, e = 0.0;
    // Both texts must parse; a parse failure leaves parallax and error unchanged.
    return ParseRealPair(value, error, p, e) && SetParallax(p, e);
}

namespace {

bool SetComponents(ImportedData& row, double pmRA, double pmDec) {
    // Components beyond the limit are refused before they are combined, so no overflow.
    if (std::fabs(pmRA) > kMaxImportedProperMotion || std::fabs(pmDec) > kMaxImportedProperMotion) return false;
    // ProperMotionToPolar takes the north component first. Its total is checked again by
    // SetProperMotion against the same limit, so two components that each pass can still be
    // refused together.
    const PolarMotion polar = ProperMotionToPolar(pmDec, pmRA);
    return row.SetProperMotion(polar.total, polar.positionAngle);
}

}  // namespace

bool ImportedData::SetProperMotionText(std::string_view pmRA, std::string_view pmDec) {
    double east = 0.0, north = 0.0;
    // The components are already in mas/yr, east (RA) first and north (Dec) second.
    if (!ParseRealPair(pmRA, pmDec, east, north)) return false;
    return SetComponents(*this, east, north);
}

bool ImportedData::SetProperMotionArcsecText(std::string_view pmRA, std::string_view pmDec) {
    double east = 0.0, north = 0.0;
    if (!ParseRealPair(pmRA, pmDec, east, north)) return false;
    // Arcseconds become milliarcseconds before the limit check: 0.125 arcsec/yr gives 125 mas/yr.
    return SetComponents(*this, east * 1000.0, north * 1000.0);
}

bool ImportedData::SetPMMagnitudeText(std::string_view arcsecPerYear) {
    Fixed4 value = 0;
    // Zero, negative and unparsable values are refused. Only the magnitude is set; pmAngle keeps
    // whatever it had.
    if (!ParseInt64(arcsecPerYear, value) || value <= 0) return false;
    // value is in ten-thousandths of an arcsecond per year.
    if (value > static_cast<Fixed4>(kMaxImportedProperMotion) * 10) return false;
    // Ten-thousandths divided by 10 give mas/yr, so 12345 becomes 1234.5 mas/yr; the limit above
    // is kMaxImportedProperMotion expressed in those same ten-thousandths.
    pmMagnitude = static_cast<double>(value) / 10.0;
    return true;
}

bool ImportedData::AddName(std::string_view prefix, std::string_view identifier) {
    // A blank identifier adds nothing and returns false, which the parsers in this file ignore, so
    // a row may end up with no names at all.
    const std::string id = Trim(identifier);
    if (id.empty()) return false;
    std::string name(prefix);
    name += ' ';
    name += id;
    // Trimming the joined text drops the leading space that an empty prefix leaves: ("", "Gl 15")
    // stores "Gl 15" and ("LHS", "288") stores "LHS 288". Names are appended in call order, with
    // no duplicate check.
    names.push_back(Trim(name));
    return true;
}

bool ImportedData::SetParallaxFromDistance(double distance, double error) {
    if (!std::isfinite(distance) || !std::isfinite(error)) return false;
    // The distance must be positive and the error must lie from 0 up to, but not including, the
    // distance, so distance - error never reaches zero.
    if (!(distance > 0.0) || error < 0.0 || error >= distance) return false;
    // The parallax is 1000 over the distance, and its error is the wider of the two sides.
    // Distance 20 with error 5 gives 50, a near side of 66.667 - 50 = 16.667 and a far side of 50
    // - 40 = 10, so 16.667 is stored.
    const double p = 1000.0 / distance;
    const double nearSide = 1000.0 / (distance - error) - p;
    const double farSide = p - 1000.0 / (distance + error);
    // A distance so small that 1000 divided by it overflows is refused here.
    if (!std::isfinite(p) || !std::isfinite(nearSide)) return false;
    return SetParallax(p, std::max(farSide, nearSide));
}

// B1950 rows pass 0; other rows pass the index of the epoch. The value goes to MakeSimbadCoordURL
// as its frame argument.
int SimbadFrameCode(bool b1950, Epoch epoch) { return b1950 ? 0 : EpochIndex(epoch); }

SimbadLookup ImportedData::FindInSimbad(Epoch epoch, LookupFetcher& fetcher, const std::atomic<bool>& cancel,
                                        const SimbadSettings& settings) const {
    // Runs off the main thread through the fetcher and only reads the row. Names are tried in
    // order, and the first Found answer or the first failure ends the search, so a failed transfer
    // is returned rather than being replaced by a later coordinate search. Any other status moves
    // on to the next name.
    for (const std::string& name : names) {
        if (Trim(name).empty()) continue;
        SimbadLookup found = fetcher.SimbadPage(MakeSimbadIDURL(name, settings), cancel);
        if (found.status == SimbadLookupStatus::Found || found.Failed()) {
            return found;
        }
    }
    // When no name gave an answer and a position text is blank, NotFound is returned without
    // another request; otherwise the coordinate query's answer is returned, whatever its status.
    if (IsBlank(raText) || IsBlank(decText)) {
        SimbadLookup none;
        none.status = SimbadLookupStatus::NotFound;
        return none;
    }
    return fetcher.SimbadPage(MakeSimbadCoordURL(raText, decText, 1, SimbadFrameCode(b1950, epoch), settings), cancel);
}

// ---- ImportedDataList ------------------------------------------------------------------

ImportedDataList::ImportedDataList(const ImportParameters* parameters) : parameters_(parameters) {
    // The list keeps only the pointer, so the parameters must outlive it; those from
    // ImportSourceAt sit in a function-local static for the rest of the program.
    ZB_ASSERT(parameters != nullptr);
    ZB_ASSERT(parameters->lineParser != nullptr);
}

bool ImportedDataList::LoadFromFile(const std::string& fileName) {
    // The old rows and file name go first, so a failed load leaves an empty list.
    rows_.clear();
    cursor_ = -1;
    loadedFile_.clear();
    // Longer lines are handed to the parser empty: no row is this long.
    LineReader reader(fileName, kMaxCatalogueLineLength);
    // Set before parsing, so CSVPath puts output beside this file even when no row parsed.
    loadedFile_ = fileName;
    return LoadFromLines(reader);
}

bool ImportedDataList::LoadFromLines(LineSource& lines) {
    rows_.clear();
    cursor_ = -1;
    std::string_view line;
    // A source with fewer lines than its header count gives false and no rows.
    for (int skipped = 0; skipped < parameters_->headerLines; ++skipped) {
        if (!lines.Next(line)) return false;
    }
    while (lines.Next(line)) {
        std::unique_ptr<ImportedData> row;
        // Each line is parsed on its own, and a null result drops just that line. Only
        // ArithmeticError is caught here; any other exception leaves the loop and reaches the
        // caller with the rows read so far still in place.
        try {
            row = parameters_->lineParser(line);
        } catch (const ArithmeticError&) {
            row.reset();  // a value beyond every range: not a usable row
        }
        if (row) rows_.push_back(std::move(row));
    }
    // True only when at least one row was kept; the cursor stays before the first row until Next
    // is called.
    return !rows_.empty();
}

ImportedData* ImportedDataList::Current() {
    // Null before the first Next and after the last one.
    if (cursor_ < 0 || cursor_ >= Count()) return nullptr;
    return rows_[static_cast<std::size_t>(cursor_)].get();
}

bool ImportedDataList::Next() {
    // With two rows the cursor goes to 0 and then 1 with true, then to 2 with false. It stays at
    // Count, so later calls keep returning false and Current keeps returning null.
    if (cursor_ + 1 < Count()) {
        ++cursor_;
        return true;
    }
    cursor_ = Count();
    return false;
}

ImportedData& ImportedDataList::Row(int index) {
    // The index must lie in 0..Count()-1; the assert is the only check.
    ZB_ASSERT(index >= 0 && index < Count());
    return *rows_[static_cast<std::size_t>(index)];
}

const ImportedData& ImportedDataList::Row(int index) const {
    ZB_ASSERT(index >= 0 && index < Count());
    return *rows_[static_cast<std::size_t>(index)];
}

std::string CSVField(std::string_view text) {
    // Only text holding a comma, a double quote, CR or LF is quoted, and inside it each quote is
    // doubled: a"b,c is written as "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

namespace {

void AppendField(std::string& line, std::string_view text) {
    // Each appended cell brings its own leading comma, so the first cell of a line is written
    // without this helper.
    line += ',';
    line += CSVField(text);
}

// A Fixed4 value is turned into a double by FixedToReal and printed with 3 passed to FormatReal.
std::string FixedText(Fixed4 value) { return FormatReal(FixedToReal(value), 3); }

std::string CSVHeader(const ImportParameters& p, bool leftover) {
    // The header cells must match CSVRow flag for flag and in the same order. B, bolometric
    // luminosity and radius give two cells each, VRI gives four and leftover three. idHeader can
    // itself hold several comma-separated cells, as kMEarthIDHeader does, to line up with an ID
    // formatter that returns several.
    std::string h = p.idHeader;
    h += ",Right Ascension (HMS),Declination (dms),Parallax (mas),Pllx.Err.(mas),PM Magn.(mas/yr),PM Angle (deg)";
    if (p.radialVelocity) h += ",Radial V";
    if (p.spectralType) h += ",SpT";
    if (p.U) h += ",U Mag";
    if (p.B) h += ",B Mag,Err B";
    if (p.VRI) h += ",VMag,Err V,R Mag,I Mag";
    if (p.teff) h += ",TEff";
    if (p.bolometricLuminosity) h += ",Bo Lum,Bo Lum E";
    if (p.mass) h += ",Mass";
    if (p.radius) h += ",Radius,Radius Err";
    if (leftover) h += ",Used,Matched,Check";
    return h;
}

std::string CSVRow(const ImportParameters& p, const ImportedData& row, bool leftover) {
    std::string line;
    // With an ID formatter, each returned cell becomes its own column. Without one, only the first
    // name is written, and a row with no names starts with an empty cell.
    if (p.idFormatter != nullptr) {
        const StringList cells = p.idFormatter(row.names);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) line += ',';
            line += CSVField(cells[i]);
        }
    } else if (!row.names.empty()) {
        line = CSVField(row.names.front());
    }
    AppendField(line, row.raText);
    AppendField(line, row.decText);
    AppendField(line, FormatReal(row.parallax, 3));
    AppendField(line, FormatReal(row.parallaxError, 3));
    AppendField(line, FormatReal(row.pmMagnitude, 3));
    AppendField(line, FormatReal(row.pmAngle, 2));
    if (p.radialVelocity) AppendField(line, FormatReal(row.radialVelocity, 2));
    if (p.spectralType) AppendField(line, row.spectralType);
    if (p.U) AppendField(line, row.U >= 900000 ? "" : FixedText(row.U));
    if (p.B) {
        if (row.B >= 900000) {
            line += ",,";
        } else {
            AppendField(line, FixedText(row.B));
            AppendField(line, FixedText(row.BError));
        }
    }
    if (p.VRI) {
        if (row.V >= 90.0) {
            line += ",,";
        } else {
            AppendField(line, FormatReal(row.V, 3));
            AppendField(line, FormatReal(row.VError, 3));
        }
        AppendField(line, row.R >= 900000 ? "" : FixedText(row.R));
        AppendField(line, row.I >= 900000 ? "" : FixedText(row.I));
    }
    // Teff is written whatever its value. The luminosity, mass and radius cells are the stored
    // text unchanged, such as the " 0" prefix that ParseMEarthLine puts on a radius.
    if (p.teff) AppendField(line, FormatInt(row.teff));
    if (p.bolometricLuminosity) {
        AppendField(line, row.bolometricLuminosityText);
        AppendField(line, row.bolometricLuminosityErrorText);
    }
    if (p.mass) AppendField(line, row.massText);
    if (p.radius) {
        AppendField(line, row.radiusText);
        AppendField(line, row.radiusErrorText);
    }
    if (leftover) {
        // The three status flags go last, through BoolToText, and only in the leftover file.
        AppendField(line, BoolToText(row.used));
        AppendField(line, BoolToText(row.matched));
        AppendField(line, BoolToText(row.check));
    }
    return line;
}

}  // namespace

std::string ImportedDataList::CSVText(bool leftover, int& rowsWritten) const {
    // Every line, the header included, ends in CR LF.
    std::string text = CSVHeader(*parameters_, leftover) + "\r\n";
    rowsWritten = 0;
    for (const auto& row : rows_) {
        // A leftover file skips used rows. rowsWritten counts data lines only, so five rows with
        // two of them used give 3.
        if (leftover && row->used) continue;
        text += CSVRow(*parameters_, *row, leftover);
        text += "\r\n";
        ++rowsWritten;
    }
    return text;
}

std::string ImportedDataList::CSVPath(const std::string& fileName) const {
    const std::filesystem::path name(fileName);
    // A name with any folder part is used as given, as is any name when no file was loaded. A bare
    // name goes beside the loaded file, so /data/mearth.txt and mearth_parallax.csv give
    // /data/mearth_parallax.csv.
    if (name.has_parent_path() || loadedFile_.empty()) return fileName;
    return (std::filesystem::path(loadedFile_).parent_path() / name).string();
}

int ImportedDataList::WriteCSV(const std::string& fileName, bool leftover) const {
    int rows = 0;
    // The whole text is built before anything is written, and the count returned is the one that
    // CSVText gave.
    const std::string text = CSVText(leftover, rows);
    WriteFileAtomically(CSVPath(fileName), text);
    return rows;
}

}  // namespace zb

// ---- Designations and fields -----------------------------------------------------------

namespace zb {

namespace {

constexpr std::string_view kPlusMinus = "\xC2\xB1";  // "±" in UTF-8
constexpr std::string_view kMiddleDot = "\xC2\xB7";  // "·" in UTF-8

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // cannot match again: replacing "SCR " with "SCR J" in "SCR 1234" gives "SCR J1234" once and
    // stops.
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

bool SetParallaxArcsec(ImportedData& row, std::string_view parallax, std::string_view error) {
    double plx = 0.0, err = 0.0;
    // The parallax must be positive and the error not negative, both in arcseconds; 0.0456 and
    // 0.0012 become 45.6 and 1.2 mas.
    if (!ParseRealPair(parallax, error, plx, err) || !(plx > 0.0) || err < 0.0) return false;
    // Scaled, a value near the largest double becomes infinite: SetParallax refuses it.
    return row.SetParallax(plx * 1000.0, err * 1000.0);
}

std::string_view TrimmedView(std::string_view text) {
    // Bytes up to 0x20 (space and control characters) are stripped from both ends. UTF-8 multibyte
    // sequences use only bytes of 0x80 or above, so they stay. The result is a view into the same
    // text.
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
    return text.substr(b, e - b);
}

std::string_view ImportField(std::string_view line, int start, int width) {
    // start is a 1-based column. A start past the end gives an empty view, and a width running
    // past the end is clamped by substr, so "abcdef" at 5 with width 4 gives "ef".
    if (start < 1 || width < 1) return {};
    const auto s = static_cast<std::size_t>(start - 1);
    if (s >= line.size()) return {};
    return line.substr(s, static_cast<std::size_t>(width));
}

bool SplitImportFields(std::string_view line, char delim, std::size_t minCount, DelimitedFields& fields) {
    fields.views_.clear();
    fields.copies_.clear();
    // Any double quote sends the line through SplitDelimited, which makes copies. views_ then
    // point into copies_, which is filled first and not changed afterwards. A split failure counts
    // as no fields.
    if (line.find('"') != std::string_view::npos) {
        // Rare: only a quoted field unquotes into text of its own.
        fields.copies_ = SplitDelimited(line, delim, 0).value_or(StringList{});
        fields.views_.assign(fields.copies_.begin(), fields.copies_.end());
        return fields.size() >= minCount;
    }
    // Otherwise the views point straight into line, so the fields are valid only while the
    // caller's line is.
    FieldSplitter split(line, delim);
    std::string_view field;
    while (split.Next(field)) fields.views_.push_back(field);
    return fields.size() >= minCount;
}

// With MEarthIDCells, the names "LSPM J0001+0002", "GJ 1002" and "NLTT 7" give the cells "LSPM
// J0001+0002", "GJ 1002", an empty cell and "NLTT 7".
StringList IDCellsByPrefix(const StringList& names, const std::vector<std::vector<std::string_view>>& prefixes) {
    // First pass: each column with prefixes takes the first untaken name that starts with one of
    // them followed by a space. Names are scanned in their own order, so name order beats prefix
    // order, and the space rule keeps the prefix L off "LHS 5".
    StringList cells(prefixes.size());
    std::vector<bool> taken(names.size(), false);
    for (std::size_t c = 0; c < prefixes.size(); ++c) {
        if (prefixes[c].empty()) continue;
        for (std::size_t n = 0; n < names.size() && cells[c].empty(); ++n) {
            if (taken[n]) continue;
            for (std::string_view prefix : prefixes[c]) {
                const std::string_view name = names[n];
                if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
                    name[prefix.size()] == ' ') {
                    cells[c] = names[n];
                    taken[n] = true;
                    break;
                }
            }
        }
    }
    // Second pass: columns with no prefixes take the leftover names in order, one each. A name
    // fills at most one cell, and a column that finds none stays empty.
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
    // The sign takes two bytes, so text shorter than 3 cannot hold both it and a value.
    if (text.size() < 3) return false;
    const std::size_t at = text.find(kPlusMinus);
    // The sign must be present and cannot open the text; "12.3±0.4" gives 12.3 and 0.4. The error
    // part is trimmed, while ParseRealPair judges the value part as it stands.
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view errorText = TrimmedView(text.substr(at + kPlusMinus.size()));
    if (errorText.empty()) return false;
    return ParseRealPair(text.substr(0, at), errorText, value, error);
}

bool SplitCatalogName(std::string_view designation, std::string& catalogue, std::string& identifier) {
    catalogue.clear();
    identifier.clear();
    // GJ names are split by hand and renamed by number when the identifier parses: "GJ 15" gives
    // Gl, "GJ 1002" stays GJ and "GJ 9066" gives Wo. A non-numeric identifier stays GJ. This
    // branch returns true even with an empty identifier.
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
    // Otherwise the split falls at the first character after the first one that is a digit, a J or
    // a space: "LHS288" gives LHS and 288, and "2MASSJ0123" gives 2MASS and J0123. With no such
    // character, both outputs stay empty and false is returned.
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
    // A designation that does not split comes back unchanged.
    if (!SplitCatalogName(designation, c, i)) return std::string(designation);
    if (c == "LEHPM" && i.rfind("1-", 0) == 0) i.erase(0, 2);
    // Leading zeros are dropped for these catalogues, after the GJ renaming above, so "LHS 0288"
    // gives "LHS 288". Other catalogues keep their zeros.
    if (EqualsAnyOf(c, {"GJ", "L", "LHS", "LTT", "WT", "Gl", "Wo", "EG", "G", "LEHPM"})) {
        const std::size_t nonZero = i.find_first_not_of('0');
        i.erase(0, nonZero == std::string::npos ? i.size() : nonZero);
    }
    // Short catalogue names are replaced by their full ones, with at most one rename each.
    static constexpr std::pair<std::string_view, std::string_view> kRenames[] = {
        {"2MA", "2MASS"}, {"APM", "APMPM"}, {"DEN", "DENIS"}, {"ESO", "Ruiz"},
        {"HB", "[HB88]"}, {"WOLF", "Wolf"}, {"ROSS", "Ross"},   {"SIP", "SIPS"}};
    for (const auto& [from, to] : kRenames) {
        if (c == from) {
            c = to;
            break;
        }
    }
    // After renaming, these catalogues get a J in front of the identifier and BRI gets a B: "2MA
    // 0123+4567" becomes "2MASS J0123+4567". The result joins catalogue and identifier with one
    // space.
    if (EqualsAnyOf(c, {"2MASS", "APMPM", "DENIS", "SCR", "UPM", "SIPS"})) i.insert(0, "J");
    else if (c == "BRI") i.insert(0, "B");
    return c + " " + i;
}

bool AddLetteredName(ImportedData& row, std::string_view prefix, char letter, std::string_view identifier) {
    // The letter is glued to the trimmed identifier, and then AddName adds the prefix and a space:
    // prefix X, letter J and " 0123 " give "X J0123". A blank identifier adds no name.
    const std::string_view id = TrimmedView(identifier);
    if (id.empty()) return false;
    return row.AddName(prefix, std::string(1, letter) + std::string(id));
}

bool RoundTeff(double value, std::int32_t& teff) {
    // Values outside 0..1e6, NaN included, are refused. nearbyint follows the current rounding
    // mode, and under the default one 3456.5 becomes 3456.
    if (!(value >= 0.0 && value <= 1e6)) return false;
    teff = static_cast<std::int32_t>(std::nearbyint(value));
    return true;
}

// ---- Line parsers of the first five sources --------------------------------------------

std::unique_ptr<ImportedData> ParseCarnegieLine(std::string_view line) {
    // Semicolon-separated, with at least 16 fields: the name is in field 0, the RA and Dec text in
    // 1 and 2 (kept as written), the RA and Dec proper motion in mas/yr in 10 and 12, and the
    // parallax and its error in 14 and 15.
    DelimitedFields f;
    if (!SplitImportFields(line, ';', 16, f)) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", f[0]);
    row->raText = TrimmedView(f[1]);
    row->decText = TrimmedView(f[2]);
    // Position text shorter than 8 characters (RA) or 7 (Dec) rejects the row.
    if (row->raText.size() < 8 || row->decText.size() < 7) return nullptr;
    if (!row->SetProperMotionText(f[10], f[12])) return nullptr;
    if (!row->SetParallaxText(f[14], f[15])) return nullptr;
    return row;
}

std::unique_ptr<ImportedData> ParseSN38Line(std::string_view line) {
    // Space-separated tokens, at least 20 of them, are read from the end, because the name at the
    // front may span any number of tokens.
    const StringList raw = SplitStrict(TrimmedView(line), ' ');
    if (raw.size() < 20) return nullptr;
    std::vector<std::string_view> t;
    t.reserve(raw.size());
    for (const std::string& token : raw) t.push_back(TrimmedView(token));
    // Walked from the last token backwards; every step is checked against the first token.
    long k = static_cast<long>(t.size()) - 1;
    auto at = [&](long index) { return t[static_cast<std::size_t>(index)]; };
    double unused = 0.0, pmAngle = 0.0, pm = 0.0, plx = 0.0, plxError = 0.0;
    // An optional ! marker at the end is skipped. The token before it must be a number, which is
    // read only to check it.
    if (at(k) == "!") --k;
    if (k < 0 || !ParseReal(at(k), unused)) return nullptr;
    --k;
    // The proper motion angle and then its magnitude, each written as value±error; their errors
    // are dropped.
    if (k < 0 || !SplitValueError(at(k), pmAngle, unused)) return nullptr;
    --k;
    if (k < 0 || !SplitValueError(at(k), pm, unused)) return nullptr;
    --k;
    // An optional b between the parallax and the proper motion is skipped. The parallax is
    // value±error, and both parts are kept.
    if (k >= 0 && at(k) == "b") --k;
    if (k < 0 || !SplitValueError(at(k), plx, plxError)) return nullptr;
    --k;
    // Then an optional a, two more tokens, an optional middle dot and seven more tokens are passed
    // over, leaving k at the last declination token.
    if (k >= 0 && at(k) == "a") --k;
    k -= 2;
    if (k >= 0 && at(k) == kMiddleDot) --k;
    k -= 7;
    // The six tokens from k-5 to k must exist for RA and Dec. If k ends at 10, Dec is tokens 8 to
    // 10, RA is tokens 5 to 7 and the name is tokens 0 to 4.
    if (k - 5 < 0) return nullptr;
    auto row = std::make_unique<ImportedData>();
    // If either value is refused, the whole row is dropped.
    if (!row->SetProperMotion(pm, pmAngle) || !row->SetParallax(plx, plxError)) return nullptr;
    row->decText = std::string(at(k - 2)) + " " + std::string(at(k - 1)) + " " + std::string(at(k));
    std::string raSeconds(at(k - 3));
    // A minus glued to the end of the RA seconds token is the declination's sign, so it moves to
    // the front of decText.
    if (!raSeconds.empty() && raSeconds.back() == '-') {
        row->decText.insert(0, "-");
        raSeconds.pop_back();
    }
    row->raText = std::string(at(k - 5)) + " " + std::string(at(k - 4)) + " " + raSeconds;
    std::string name;
    // Every token before the RA joins into the name; with none, AddName refuses and the row keeps
    // no name.
    for (long n = 0; n <= k - 6; ++n) {
        name += at(n);
        name += ' ';
    }
    // SCR numbers gain a J, and a trailing AB is cut: "LHS 1234AB" becomes "LHS 1234".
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
    // Indexes 0, 3 and 6 are the first characters of the hours, minutes and seconds: " 1  2  3.45"
    // becomes "01 02 03.45".
    for (std::size_t i : {0u, 3u, 6u}) {
        if (i < text.size() && text[i] == ' ') text[i] = '0';
    }
    return text;
}

}  // namespace

std::unique_ptr<ImportedData> ParseMEarthLine(std::string_view line) {
    // Fixed columns, counted from 1 as ImportField takes them. Lines of 163 characters or fewer
    // are refused, which also keeps line[44] and every field start in range.
    if (line.size() <= 163) return nullptr;
    auto row = std::make_unique<ImportedData>();
    // Four identifiers: LSPM in columns 1-11, a catalogue prefix in 13-14 with its number in
    // 15-20, LHS in 22-26 and NLTT in 28-32. A blank number adds no name.
    row->AddName("LSPM", ImportField(line, 1, 11));
    row->AddName(TrimmedView(ImportField(line, 13, 2)), ImportField(line, 15, 6));
    row->AddName("LHS", ImportField(line, 22, 5));
    row->AddName("NLTT", ImportField(line, 28, 5));
    row->raText = ZeroPadSexagesimal(ImportField(line, 34, 11));
    // The published table has no sign column (its stars are all north of the equator); a sign
    // in the column before the field is read where a file has one.
    const char sign = line[44] == '-' ? '-' : '+';
    row->decText = sign + ZeroPadSexagesimal(ImportField(line, 46, 11));
    // Proper motion is given in arcseconds per year (RA component, then Dec) and scaled to mas/yr.
    // The parallax and its error are taken as written, and the parallax must be positive and the
    // error not negative.
    if (!row->SetProperMotionArcsecText(ImportField(line, 58, 7), ImportField(line, 66, 7))) return nullptr;
    if (!row->SetParallaxText(ImportField(line, 106, 6), ImportField(line, 113, 6))) return nullptr;
    if (!(row->parallax > 0.0) || row->parallaxError < 0.0) return nullptr;
    // Blank mass and radius fields give no value (" 0" would read as a radius of 0).
    const std::string_view mass = ImportField(line, 133, 5);
    if (!IsBlank(mass)) row->massText = " " + std::string(mass);
    const std::string_view radius = ImportField(line, 139, 5);
    if (!IsBlank(radius)) {
        // A present radius and its error each get " 0" put in front of the field text; the error
        // is read only when a radius is there.
        row->radiusText = " 0" + std::string(radius);
        const std::string_view radiusError = ImportField(line, 145, 5);
        if (!IsBlank(radiusError)) row->radiusErrorText = " 0" + std::string(radiusError);
    }
    return row;
}

StringList MEarthIDCells(const StringList& names) {
    // Four cells in the order of kMEarthIDHeader, with Gl and GJ names sharing the second.
    return IDCellsByPrefix(names, {{"LSPM"}, {"Gl", "GJ"}, {"LHS"}, {"NLTT"}});
}

std::unique_ptr<ImportedData> ParseUltracoolLine(std::string_view line) {
    // Fixed columns again; lines of 600 characters or fewer are refused. The name field loses
    // NAME_, has its underscores turned into spaces, and is rejoined with one space when it
    // splits, so "LHS2065" becomes "LHS 2065".
    if (line.size() <= 600) return nullptr;
    std::string name = Trim(ImportField(line, 1, 36));
    if (name.size() < 2) return nullptr;
    ReplaceAll(name, "NAME_", "");
    ReplaceAll(name, "_", " ");
    name = Trim(name);
    std::string catalogue, identifier;
    if (SplitCatalogName(name, catalogue, identifier)) name = catalogue + " " + identifier;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", name);
    const std::string_view optical = TrimmedView(ImportField(line, 37, 7));
    // The optical type is used unless it reads null. Otherwise the infrared type is used, with the
    // TeX greater-or-equal sign removed, unless it too reads null. An empty optical field is
    // stored as empty.
    if (optical != "null") {
        row->spectralType = optical;
    } else {
        std::string infrared = Trim(ImportField(line, 45, 10));
        ReplaceAll(infrared, "$\\geq$", "");
        if (infrared != "null") row->spectralType = infrared;
    }
    // The position in decimal degrees and the parallax pair are required. The proper motion is set
    // only when both of its fields parse, and a refused value is ignored.
    if (!row->SetRAText(ImportField(line, 107, 10)) || !row->SetDecText(ImportField(line, 118, 10))) return nullptr;
    if (!row->SetParallaxText(ImportField(line, 141, 8), ImportField(line, 149, 7))) return nullptr;
    double pm = 0.0, angle = 0.0;
    if (ParseRealPair(ImportField(line, 156, 9), ImportField(line, 173, 7), pm, angle)) row->SetProperMotion(pm, angle);
    double g = 0.0, r = 0.0, i = 0.0, z = 0.0;
    if (ParseRealPair(ImportField(line, 208, 6), ImportField(line, 223, 6), g, r) &&
        ParseRealPair(ImportField(line, 238, 6), ImportField(line, 253, 6), i, z)) {
        // All four SDSS values g, r, i and z must parse. v, rc and ic start as the row's own
        // values and are copied back unless SdssToBVRI answers kRefused; b is discarded.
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

// ---- The registry of the twenty sources --------------------------------------------------

namespace zb {

namespace {

// Each filter is a label and a pattern joined by |.
constexpr std::string_view kTxt = "Text File (*.txt)|*.txt";
constexpr std::string_view kDat = "CDS Table Data (*.dat)|*.dat";
constexpr std::string_view kTex = "TeX File (*.tex)|*.tex";
constexpr std::string_view kCsv = "Comma Separated Values (*.csv)|*.csv";
// The cells of MEarthIDCells.
constexpr std::string_view kMEarthIDHeader = "LSPM,GJ/Gl,LHS,NLTT";

// Copies its arguments into the fields in order; the column and SIMBAD flags keep their defaults
// until BuildSources sets them after each push.
ImportParameters Source(std::string_view picker, std::string_view filter, std::string_view shortName,
                        std::string_view header, int skip, Epoch epoch, ImportLineParser parser,
                        ImportIDFormatter builder, std::string_view title, std::string_view converted,
                        std::string_view leftover) {
    ImportParameters p;
    p.pickerText = picker;
    p.fileFilter = filter;
    p.shortName = shortName;
    p.idHeader = header;
    p.headerLines = skip;
    p.epoch = epoch;
    p.lineParser = parser;
    p.idFormatter = builder;
    p.title = title;
    p.convertedCSVName = converted;
    p.leftoverCSVName = leftover;
    return p;
}

std::vector<ImportParameters> BuildSources() {
    std::vector<ImportParameters> s;
    // The order here is the numbering that ImportSourceAt uses, and ImportSourceAt checks
    // positions against kImportSourceCount, so that count must match the twenty entries pushed.
    s.reserve(kImportSourceCount);
    // 0
    s.push_back(Source("Carnegie Southern Parallaxes", kTxt, "Carnegie 2016", "ID/Name", 1, Epoch::J2000,
                       &ParseCarnegieLine, nullptr,
                       "Trigonometric Parallaxes and Proper Motions of 134 Southern Late M, L, and T Dwarfs from "
                       "the Carnegie Astrometric Planet Search Program",
                       "carnegie_southern.csv", "carnegie_leftover.csv"));
    // 1
    s.push_back(Source("Solar Neighb. XXXVIII CTIO/SMARTS", kTxt, "SN38: CTIO 2016", "ID/Name", 0, Epoch::J2000,
                       &ParseSN38Line, nullptr,
                       "The Solar Neighborhood XXXVIII. Results from the CTIO/SMARTS 0.9m: Trigonometric "
                       "Parallaxes for 151 Nearby M Dwarf Systems",
                       "ctio_smarts.csv", "ctioleftover.csv"));
    // 2
    // The MEarth layout gives four identifiers: one header cell for each.
    s.push_back(Source("MEarth Parallaxes", kTxt, "MEarth", kMEarthIDHeader, 0, Epoch::J2000, &ParseMEarthLine,
                       &MEarthIDCells, "MEarth Trigonometric Parallaxes for 1507 Nearby M Dwarfs",
                       "mearth_parallax.csv", "mearth_leftover.csv"));
    // radius and mass add the Radius, Radius Err and Mass columns to both CSV files of this
    // source.
    s.back().radius = s.back().mass = true;
    // 3
    s.push_back(Source("SN XXXIII : Hydrogen Burning Limit", kDat, "SN32: HB Lim", kMEarthIDHeader, 0, Epoch::J2000,
                       &ParseMEarthLine, &MEarthIDCells, "The Solar Neighborhood XXXII. The Hydrogen Burning Limit",
                       "hydrogen_burning.csv", "hblimit_leftover.csv"));
    // This source reuses the MEarth line parser and ID cells, with more columns switched on.
    s.back().radius = s.back().VRI = s.back().spectralType = s.back().teff = true;
    s.back().bolometricLuminosity = s.back().positionFromSimbad = true;
    // 4
    s.push_back(Source("Database of Ultracool Parallaxes", kTxt, "Ultracool DB", "Name/ID", 2, Epoch::J2000,
                       &ParseUltracoolLine, nullptr, "Database of Ultracool Parallaxes", "ultracool_database.csv",
                       "ultracool_leftover.csv"));
    s.back().VRI = s.back().spectralType = s.back().positionFromSimbad = true;
    // 5
    s.push_back(Source("URAT Parallax Catalog", kDat, "URAT", "URAT ID, Other ID", 0, Epoch::J2014, &ParseURATLine,
                       &URATIDCells, "URAT Parallax Catalog", "urat_parallax.csv", "urat_leftover.csv"));
    // 6
    s.push_back(Source("SN XXXV : Distances to 1404 M Dwarfs (T)", kDat, "SN 35", "Abbrev ID.", 0, Epoch::J2000,
                       &ParseSN35Line, nullptr,
                       "The Solar Neighborhood XXXV: Distances to 1404 M Dwarf Systems Within 25 pc in the "
                       "Southern Sky",
                       "sn35_mdwarf.csv", "sn35_leftover.csv"));
    s.back().VRI = s.back().positionFromSimbad = true;
    // 7: the new reduction keeps the Hipparcos epoch J1991.25 for its positions.
    s.push_back(Source("Hipparcos: the New Reduction", kDat, "New Hipparcos", "Hip ID", 0, Epoch::J1991_25,
                       &ParseNewHipparcosLine, nullptr, "Hipparcos, the new Reduction of the Raw data",
                       "newhipparcos_parallax.csv", "newhipparcos_leftover.csv"));
    s.back().positionFromSimbad = true;
    // 8
    s.push_back(Source("Spectr. Identified White Dwarfs (2014)", kDat, "Spec.WD", "WD ID,2MASS ID (s),Other ID", 0,
                       Epoch::J2000, &ParseWhiteDwarfLine, &WhiteDwarfIDCells,
                       "A Catalogue of Spectroscopically Identified White Dwarfs (Version Apr. 2014)",
                       "siwd_parallax.csv", "siwd_leftover.csv"));
    s.back().U = s.back().B = s.back().VRI = s.back().spectralType = s.back().positionFromSimbad = true;
    // 9
    s.push_back(Source("SN XXXV : Distances to 1404 M Dwarfs (P)", kDat, "SN 35-2", "ID", 0, Epoch::J2000,
                       &ParseSN35Table2Line, nullptr,
                       "The Solar Neighborhood XXXV: Distances to 1404 M Dwarf Systems Within 25 pc in the "
                       "Southern Sky (Table 2)",
                       "sn35_2mdwarf.csv", "sn35_2leftover.csv"));
    s.back().positionFromSimbad = s.back().properMotionFromSimbad = true;
    // 10
    s.push_back(Source("Catalog of bright M dwarfs (Lepine+Gaidos)", kTxt, "LG CBMD", "PM ID,Hip ID,Gl/GJ ID", 66,
                       Epoch::J2000, &ParseBrightMDwarfLine, &BrightMDwarfIDCells,
                       "All-sky catalog of bright M dwarfs (Lepine and Gaidos, 2011)", "lepine_bmdc.csv",
                       "lepine_bmdc_leftover.csv"));
    s.back().VRI = true;
    // 11
    s.push_back(Source("UCAC4 Nearby Star Search", kDat, "UCAC4 NSS", "ID", 0, Epoch::J2000, &ParseUCAC4NearbyLine,
                       nullptr, "UCAC4 nearby star survey (Finch+ 2014)", "ucac4_nss.csv", "ucac4_nss_leftover.csv"));
    s.back().B = s.back().VRI = true;
    // 12
    s.push_back(Source("Solar Neighborhood XXXIX", kTxt, "SN 39", "ID/Name", 0, Epoch::J2000, &ParseSN39Line, nullptr,
                       "The Solar Neighborhood. XXXIX. Parallax Results from the CTIOPI and NOFS Programs: 50 New "
                       "Members of the 25 Parsec White Dwarf Sample",
                       "sn39.csv", "sn39_leftover.csv"));
    s.back().positionFromSimbad = true;
    // 13
    s.push_back(Source("GALEX M Dwarfs (Table 3)", kDat, "GALEX M", "ID/Name", 0, Epoch::J2000, &ParseGALEXLine,
                       nullptr,
                       "A catalog of GALEX ultraviolet emission from spectroscopically confirmed M dwarfs.",
                       "galexm3.csv", "galexm3_leftover.csv"));
    s.back().spectralType = s.back().positionFromSimbad = true;
    // 14
    s.push_back(Source("CONCH-SHELL (Gaidos+ 2014)", kDat, "CONCH-SHELL", "LSPM,2MASS,Tycho,Hipparcos", 0,
                       Epoch::J2000, &ParseCONCHSHELLLine, &CONCHSHELLIDCells,
                       "Trumpeting M dwarfs with CONCH-SHELL: a catalogue of nearby cool host-stars for habitable "
                       "exoplanets and life.",
                       "conchshell.csv", "conchshell_leftover.csv"));
    s.back().B = s.back().VRI = s.back().teff = s.back().positionFromSimbad = true;
    // 15: extracts differ in their header length; header lines simply do not parse as rows.
    s.push_back(Source("RAVE DR5 (VizieR extract)", kTxt, "RAVE DR5", "RAVE,UCAC4,2MASS,Tycho,DENIS,Hipparcos", 0,
                       Epoch::J2000, &ParseRAVELine, &RAVEIDCells,
                       "The Radial Velocity Experiment (RAVE): fifth data release.", "rave5.csv",
                       "rave5_leftover.csv"));
    // Only this source writes the Radial V column.
    s.back().B = s.back().VRI = s.back().teff = s.back().radialVelocity = true;
    s.back().positionFromSimbad = s.back().properMotionFromSimbad = true;
    // 16
    s.push_back(Source("Naval Obs. Flagstaff Station (Dahn+ 2017)", kTxt, "NOFS-17", "2MASS,Other ID", 70,
                       Epoch::J2000, &ParseNOFSLine, &NOFSIDCells,
                       "CCD Parallaxes for 309 Late-type Dwarfs and Subdwarfs (Dahn+ 2017)", "nofs17.csv",
                       "nofs17_leftover.csv"));
    s.back().positionFromSimbad = s.back().properMotionFromSimbad = true;
    // 17
    s.push_back(Source("URAT South (Finch+ 2018)", kTex, "URATS", "ID?Name", 66, Epoch::J2015_5, &ParseURATSouthLine,
                       nullptr, "URAT South Parallax Results: Discovery of New Nearby Stars (Finch+ 2018)",
                       "urats.csv", "urats_leftover.csv"));
    s.back().B = s.back().VRI = true;
    // 18
    s.push_back(Source("Hawaii Infrared Parallax Prog IV (Best+ 2020)", kCsv, "HIPP4", "ID?Name", 1, Epoch::J2000,
                       &ParseHIPP4Line, nullptr, "The Hawaii Infrared Parallax Program. IV. (Best+ 2020)",
                       "hipp4.csv", "hipp4_leftover.csv"));
    s.back().spectralTypeIfMissing = s.back().rowSource = true;
    // 19
    s.push_back(Source("Field Substellar Mass Function (Kirkpatrick+ 2020)", kCsv, "Kirk20", "ID?Name", 7,
                       Epoch::J2000, &ParseKirk20Line, nullptr,
                       "The Field Substellar Mass Function Based on the Full-sky 20-pc Census of 525 L, T, and Y "
                       "Dwarfs (Kirkpatrick+ 2020)",
                       "kirk20.csv", "kirk20_leftover.csv"));
    // JHK is set only for this last source; it adds no column in CSVHeader or CSVRow.
    s.back().JHK = s.back().spectralTypeIfMissing = s.back().rowSource = true;
    return s;
}

const std::vector<ImportParameters>& Sources() {
    // Built on the first call. A function-local static is initialized exactly once, even when
    // several threads call at the same time.
    static const std::vector<ImportParameters> sources = BuildSources();
    return sources;
}

}  // namespace

// Forces the build now, so a later first lookup does not pay for it.
void InitImportSources() { (void)Sources(); }

const ImportParameters& ImportSourceAt(int position) {
    // position runs from 0 to kImportSourceCount - 1; the assert is the only check.
    ZB_ASSERT(position >= 0 && position < kImportSourceCount);
    return Sources()[static_cast<std::size_t>(position)];
}

}  // namespace zb
