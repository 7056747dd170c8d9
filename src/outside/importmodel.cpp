/*
 * Converts catalogue text into ImportedData rows and writes rows back out as CSV text. The
 * ImportedData setters parse and range-check values, turn degrees into sexagesimal text and
 * proper-motion components into a total and an angle, and store a field only once the whole value
 * is accepted. ImportedDataList reads a file or a line source, skips the source's header lines,
 * hands each remaining line to the source's line parser and keeps the rows it returns. A cursor
 * then walks those rows, starting from before the first row. CSVText builds the header and the row
 * lines column by column from the same ImportParameters flags, and WriteCSV places the text beside
 * the loaded file.
 */
#include "importmodel.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "atomicfile.h"
#include "df_strings.h"
#include "lookupfetcher.h"
#include "mathlib.h"
#include "sexagesimal.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

// ---- ImportedData ----------------------------------------------------------------------

bool ImportedData::SetRAText(std::string_view degrees) {
    // The text is read as a number first, so a text that does not parse leaves raText as it was.
    double value = 0.0;
    return ParseReal(degrees, value) && SetRADegrees(value);
}

// Splits the degrees into hours, minutes and seconds and formats them with 4 decimals of seconds;
// raText is replaced only when both steps succeed, e.g. 90.0 degrees gives 6 h 0 m 0 s.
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

// Works like SetRADegrees, but the sign is kept apart from the unsigned degrees, minutes and
// seconds, and the seconds get 3 decimals.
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

bool ImportedData::SetPositionText(std::string_view raRadians, std::string_view decRadians) {
    double ra = 0.0, dec = 0.0;
    if (!ParseRealPair(raRadians, decRadians, ra, dec)) return false;
    // Angles arrive in radians and are range-checked in degrees, e.g. 1.0 rad is about 57.2958
    // degrees.
    ra = RadToDeg(ra);
    dec = RadToDeg(dec);
    if (ra > 360.0 || dec < -90.0 || dec > 90.0) return false;
    // Both texts are built in a scratch row first, so a Dec that fails after the RA succeeded
    // leaves this row's position untouched.
    ImportedData probe;
    if (!probe.SetRADegrees(ra) || !probe.SetDecDegrees(dec)) return false;
    raText = std::move(probe.raText);
    decText = std::move(probe.decText);
    return true;
}

bool ImportedData::SetProperMotion(double masPerYear, double angle) {
    if (!std::isfinite(masPerYear) || !std::isfinite(angle)) return false;
    // A negative total is refused here rather than being turned into the opposite angle.
    if (masPerYear < 0.0 || masPerYear > kMaxImportedProperMotion) return false;
    pmMagnitude = masPerYear;
    // Catalogues print 360.0 and negative angles; a location holds 0 <= angle < 360 only.
    pmAngle = NormalizedDegrees(angle);
    return true;
}

bool ImportedData::SetPMAngle(double angle) {
    if (!std::isfinite(angle)) return false;
    pmAngle = NormalizedDegrees(angle);
    return true;
}

bool ImportedData::SetParallax(double value, double error) {
    if (!ParallaxFitsList(value) || !std::isfinite(error)) return false;
    parallax = value;
    parallaxError = error;
    return true;
}

bool ImportedData::SetParallaxText(std::string_view value, std::string_view error) {
    double p = 0.0, e = 0.0;
    return ParseRealPair(value, error, p, e) && SetParallax(p, e);
}

namespace {

bool SetComponents(ImportedData& row, double pmRA, double pmDec) {
    // Components beyond the limit are refused before they are combined, so no overflow.
    if (std::fabs(pmRA) > kMaxImportedProperMotion || std::fabs(pmDec) > kMaxImportedProperMotion) return false;
    // The north component is passed first and the east one second; the total that results must
    // still pass SetProperMotion's own range checks.
    const PolarMotion polar = ProperMotionToPolar(pmDec, pmRA);
    return row.SetProperMotion(polar.total, polar.positionAngle);
}

}  // namespace

bool ImportedData::SetProperMotionText(std::string_view pmRA, std::string_view pmDec) {
    double east = 0.0, north = 0.0;
    if (!ParseRealPair(pmRA, pmDec, east, north)) return false;
    return SetComponents(*this, east, north);
}

bool ImportedData::SetProperMotionArcsecText(std::string_view pmRA, std::string_view pmDec) {
    double east = 0.0, north = 0.0;
    if (!ParseRealPair(pmRA, pmDec, east, north)) return false;
    // Arcsec/yr become mas/yr before the component check, e.g. 1.2 east becomes 1200.
    return SetComponents(*this, east * 1000.0, north * 1000.0);
}

bool ImportedData::SetPMMagnitudeText(std::string_view arcsecPerYear) {
    Fixed4 value = 0;
    // A text that is not a whole number, or a value of zero or less, is refused.
    if (!ParseInt64(arcsecPerYear, value) || value <= 0) return false;
    // value is in ten-thousandths of an arcsecond per year.
    if (value > static_cast<Fixed4>(kMaxImportedProperMotion) * 10) return false;
    // Dividing by 10 gives mas/yr: 10400 ten-thousandths of an arcsecond is 1.04 arcsec/yr, stored
    // as 1040. The limit above is 150000 ten-thousandths, which is 15 arcsec/yr.
    pmMagnitude = static_cast<double>(value) / 10.0;
    return true;
}

bool ImportedData::AddName(std::string_view prefix, std::string_view identifier) {
    const std::string id = Trim(identifier);
    if (id.empty()) return false;
    std::string name(prefix);
    name += ' ';
    name += id;
    // The joined name is trimmed again so that an empty prefix leaves no leading space, e.g.
    // AddName("", "LHS 288") stores "LHS 288".
    names.push_back(Trim(name));
    return true;
}

bool ImportedData::SetParallaxFromDistance(double distance, double error) {
    if (!std::isfinite(distance) || !std::isfinite(error)) return false;
    if (!(distance > 0.0) || error < 0.0 || error >= distance) return false;
    // p is in mas for a distance in parsecs, and the larger of the two one-sided errors is kept.
    // For d = 10 and e = 2: p = 100, the near side is 1000/8 - 100 = 25 and the far side is 100 -
    // 1000/12 ≈ 16.7, so the error is 25.
    const double p = 1000.0 / distance;
    const double nearSide = 1000.0 / (distance - error) - p;
    const double farSide = p - 1000.0 / (distance + error);
    // A tiny distance can make 1000/d overflow to infinity, and such a value is refused here.
    if (!std::isfinite(p) || !std::isfinite(nearSide)) return false;
    return SetParallax(p, std::max(farSide, nearSide));
}

int SimbadFrameCode(bool b1950, Epoch epoch) { return b1950 ? 0 : EpochIndex(epoch); }

SimbadLookup ImportedData::FindInSimbad(Epoch epoch, LookupFetcher& fetcher, const std::atomic<bool>& cancel,
                                        const SimbadSettings& settings) const {
    // Names are tried in the order they were added; a name SIMBAD does not know moves the search
    // on to the next name.
    for (const std::string& name : names) {
        if (Trim(name).empty()) continue;
        SimbadLookup found = fetcher.SimbadPage(MakeSimbadIDURL(name, settings), cancel);
        if (found.status == SimbadLookupStatus::Found || found.Failed()) {
            return found;
        }
    }
    // Without both position texts there is nothing to query by position, so NotFound is returned.
    if (IsBlank(raText) || IsBlank(decText)) {
        SimbadLookup none;
        none.status = SimbadLookupStatus::NotFound;
        return none;
    }
    // The radius argument 1 and the frame code from SimbadFrameCode shape the position query.
    return fetcher.SimbadPage(MakeSimbadCoordURL(raText, decText, 1, SimbadFrameCode(b1950, epoch), settings), cancel);
}

// ---- ImportedDataList ------------------------------------------------------------------

ImportedDataList::ImportedDataList(const ImportParameters* parameters) : parameters_(parameters) {
    ZB_ASSERT(parameters != nullptr);
    ZB_ASSERT(parameters->lineParser != nullptr);
}

bool ImportedDataList::LoadFromFile(const std::string& fileName) {
    // The remembered file name is cleared before the reader is built, so a reader that throws
    // leaves no stale folder for CSVPath to use.
    rows_.clear();
    cursor_ = -1;
    loadedFile_.clear();
    // Longer lines are handed to the parser empty: no row is this long.
    LineReader reader(fileName, kMaxCatalogueLineLength);
    loadedFile_ = fileName;
    return LoadFromLines(reader);
}

bool ImportedDataList::LoadFromLines(LineSource& lines) {
    // The rows are cleared here as well because LoadFromLines can also be called directly.
    rows_.clear();
    cursor_ = -1;
    std::string_view line;
    for (int skipped = 0; skipped < parameters_->headerLines; ++skipped) {
        // A source with fewer lines than its header count gives false, with the list already
        // empty.
        if (!lines.Next(line)) return false;
    }
    while (lines.Next(line)) {
        std::unique_ptr<ImportedData> row;
        try {
            row = parameters_->lineParser(line);
        } catch (const ArithmeticError&) {
            row.reset();  // a value beyond every range: not a usable row
        }
        if (row) rows_.push_back(std::move(row));
    }
    return !rows_.empty();
}

ImportedData* ImportedDataList::Current() {
    // Covers both -1 (before the first row) and Count (after Next has run past the end).
    if (cursor_ < 0 || cursor_ >= Count()) return nullptr;
    return rows_[static_cast<std::size_t>(cursor_)].get();
}

bool ImportedDataList::Next() {
    if (cursor_ + 1 < Count()) {
        ++cursor_;
        return true;
    }
    // Parking the cursor at Count makes Current return null and keeps later Next calls false; on
    // an empty list the first Next already lands here, at 0.
    cursor_ = Count();
    return false;
}

ImportedData& ImportedDataList::Row(int index) {
    // Only an assertion guards the index.
    ZB_ASSERT(index >= 0 && index < Count());
    return *rows_[static_cast<std::size_t>(index)];
}

const ImportedData& ImportedDataList::Row(int index) const {
    ZB_ASSERT(index >= 0 && index < Count());
    return *rows_[static_cast<std::size_t>(index)];
}

std::string CSVField(std::string_view text) {
    // Plain text is copied unchanged. Otherwise each double quote is doubled inside surrounding
    // quotes, e.g. a"b,c becomes "a""b,c".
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
    // The comma goes before the field, so the identifier cells that start a line take no leading
    // comma.
    line += ',';
    line += CSVField(text);
}

// Fixed4 magnitudes are written as reals with 3 decimals.
std::string FixedText(Fixed4 value) { return FormatReal(FixedToReal(value), 3); }

std::string CSVHeader(const ImportParameters& p, bool leftover) {
    // The column order here must match the order in which CSVRow appends fields; both read the
    // same flags.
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
    // A value at or above 900000 is written as an empty cell.
    if (p.U) AppendField(line, row.U >= 900000 ? "" : FixedText(row.U));
    if (p.B) {
        if (row.B >= 900000) {
            // Two empty cells take the place of the magnitude and its error, so the column count
            // still equals the header's.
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
        AppendField(line, BoolToText(row.used));
        AppendField(line, BoolToText(row.matched));
        AppendField(line, BoolToText(row.check));
    }
    return line;
}

}  // namespace

std::string ImportedDataList::CSVText(bool leftover, int& rowsWritten) const {
    // Lines end with CR LF, and rowsWritten counts only row lines, not the header.
    std::string text = CSVHeader(*parameters_, leftover) + "\r\n";
    rowsWritten = 0;
    for (const auto& row : rows_) {
        // The leftover form keeps only the rows whose data did not go into the list.
        if (leftover && row->used) continue;
        text += CSVRow(*parameters_, *row, leftover);
        text += "\r\n";
        ++rowsWritten;
    }
    return text;
}

std::string ImportedDataList::CSVPath(const std::string& fileName) const {
    const std::filesystem::path name(fileName);
    // A name with a folder is returned as given, and so is any name when nothing was loaded from a
    // file. E.g. with /data/cat.txt loaded, out.csv becomes /data/out.csv.
    if (name.has_parent_path() || loadedFile_.empty()) return fileName;
    return (std::filesystem::path(loadedFile_).parent_path() / name).string();
}

int ImportedDataList::WriteCSV(const std::string& fileName, bool leftover) const {
    int rows = 0;
    // The whole text is built before the atomic write begins.
    const std::string text = CSVText(leftover, rows);
    WriteFileAtomically(CSVPath(fileName), text);
    return rows;
}

}  // namespace zb
