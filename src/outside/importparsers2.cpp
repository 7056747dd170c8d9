// The parsers of the import sources at picker positions 5 to 16.
#include "importparsers.h"

#include <cmath>
#include <string>
#include <vector>

#include "df_strings.h"
#include "fluxtransform.h"
#include "utilities.h"

namespace zb {

namespace {

// The field at 1-based column start, width characters, with leading and trailing blanks removed by
// TrimView.
std::string_view T(std::string_view line, int start, int width) { return TrimView(ImportField(line, start, width)); }

// g'r'i' of the row through the import relation (J none): Rc and Ic always; B' and V' only
// where the row has no B or V of its own.
void TakeGri(ImportedData& row, double g, double r, double i, bool replaceB, bool replaceV) {
    // The outputs start as the none values, so anything the conversion does not fill stays absent.
    Fixed4 b = kFixedNone, rc = kFixedNone, ic = kFixedNone;
    double v = kRealNone;
    // If the conversion fails, the row is left untouched, including R and I.
    if (!GriToBVRIForImport(g, r, i, kFixedNone, b, v, rc, ic)) return;
    row.R = rc;
    row.I = ic;
    // B is Fixed4, and this test treats a value above 900000 as absent: an existing B is kept, and
    // a converted b that is itself absent is not copied.
    if (replaceB && row.B > 900000 && b < 900000) row.B = b;
    // V is a real, and this test treats a value above 90 as absent. This is the same
    // fill-only-when-missing rule as for B.
    if (replaceV && row.V > 90.0 && v < 90.0) row.V = v;
}

}  // namespace

// ---- URAT parallax catalogue ----

std::unique_ptr<ImportedData> ParseURATLine(std::string_view line) {
    // Lines of 149 characters or fewer give no row. Every field read below lies within the first
    // 149 columns.
    if (line.size() <= 149) return nullptr;
    auto row = std::make_unique<ImportedData>();
    // The UPC number comes from columns 1 to 6, and an unprefixed second name comes from columns
    // 32 to 61.
    row->AddName("UPC", ImportField(line, 1, 6));
    row->AddName("", ImportField(line, 32, 30));
    if (!row->SetRAText(ImportField(line, 8, 11)) || !row->SetDecText(ImportField(line, 20, 11))) return nullptr;
    Fixed4 unused = 0;
    // Columns 63 to 67 must read as an integer, or the line is rejected. The value itself is
    // discarded.
    if (!ParseIntField(line, 63, 5, unused)) return nullptr;
    if (!row->SetParallaxText(ImportField(line, 82, 6), ImportField(line, 89, 5))) return nullptr;
    // The negated test also rejects a parallax that is not a number. An error above 40 drops the
    // row.
    if (!(row->parallax > 0.0) || row->parallaxError > 40.0) return nullptr;
    if (!row->SetProperMotionText(ImportField(line, 95, 7), ImportField(line, 109, 7))) return nullptr;
    return row;
}

// Two cells: the first UPC name, then the first name left over.
StringList URATIDCells(const StringList& names) { return IDCellsByPrefix(names, {{"UPC"}, {}}); }

// ---- SN 35, table 1 ----

std::unique_ptr<ImportedData> ParseSN35Line(std::string_view line) {
    // Lines need at least 130 characters.
    if (line.size() <= 129) return nullptr;
    auto row = std::make_unique<ImportedData>();
    // The designation is normalized before it is stored, for example "2MA 0123-4567" becomes
    // "2MASS J0123-4567".
    row->AddName("", NormalizeCatalogName(T(line, 1, 14)));
    // RA and Dec are stored as trimmed text without the checks that SetRAText and SetDecText make.
    row->raText = T(line, 20, 10);
    row->decText = T(line, 31, 9);
    double angle = 0.0;
    // The position angle (columns 47 to 51) is read before the magnitude (columns 41 to 45). Both
    // must succeed.
    if (!ParseReal(ImportField(line, 47, 5), angle)) return nullptr;
    if (!row->SetPMMagnitudeText(ImportField(line, 41, 5)) || !row->SetPMAngle(angle)) return nullptr;
    if (!row->SetParallaxText(ImportField(line, 56, 7), ImportField(line, 69, 4))) return nullptr;
    ParseReal(ImportField(line, 111, 5), row->V);
    ParseIntField(line, 118, 5, row->R);
    ParseIntField(line, 125, 5, row->I);
    return row;
}

// ---- Hipparcos, the new reduction ----

std::unique_ptr<ImportedData> ParseNewHipparcosLine(std::string_view line) {
    // Lines need at least 140 characters.
    if (line.size() <= 139) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->AddName("Hip", ImportField(line, 1, 6));
    if (!row->SetPositionText(ImportField(line, 16, 13), ImportField(line, 30, 13))) return nullptr;
    // The parallax is in columns 44 to 50 and its error is in columns 84 to 89. Only a positive
    // parallax is kept.
    if (!row->SetParallaxText(ImportField(line, 44, 7), ImportField(line, 84, 6)) || !(row->parallax > 0.0))
        return nullptr;
    if (!row->SetProperMotionText(ImportField(line, 52, 8), ImportField(line, 61, 8))) return nullptr;
    Fixed4 unused = 0;
    // Columns 130 to 136 must read as an integer. The value is discarded.
    if (!ParseIntField(line, 130, 7, unused)) return nullptr;
    return row;
}

// ---- Spectroscopically identified white dwarfs ----

std::unique_ptr<ImportedData> ParseWhiteDwarfLine(std::string_view line) {
    // Lines need at least 211 characters, because the parallax ends at column 210.
    if (line.size() <= 210) return nullptr;
    const std::string_view id = T(line, 2, 10), ra = T(line, 13, 8), dec = T(line, 22, 8);
    // A row is dropped only when both coordinates are blank. One blank coordinate is still stored.
    if (ra.empty() && dec.empty()) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->AddName("WD", id);
    row->raText = ra;
    row->decText = dec;
    // The positions of this catalogue are flagged as B1950.
    row->b1950 = true;
    row->spectralType = T(line, 31, 10);
    const std::string_view twoMass = T(line, 47, 14);
    // A 2MASS name is added only when the trimmed field fills all 14 characters.
    if (twoMass.size() == 14) AddLetteredName(*row, "2MASS", 'J', twoMass);
    const std::string_view other = T(line, 61, 11);
    // Names from the listed surveys are skipped. Any other name is normalized and added without a
    // prefix.
    if (!other.empty() && !EqualsAnyOf(other, {"PG", "MCT", "KUV", "HS", "RE", "SCR", "SDSS", "EC"})) {
        row->AddName("", NormalizeCatalogName(other));
    }
    double m = 0.0;
    bool vSet = false;
    // A "B" in columns 80 and 81 marks the magnitude as B, stored in fixed point. Otherwise it is
    // taken as V.
    if (ParseReal(ImportField(line, 73, 6), m)) {
        if (T(line, 80, 2) == "B") {
            row->B = RealToFixed(m);
        } else {
            row->V = m;
            vSet = true;
        }
    }
    double colour = 0.0;
    // The colour is added to V only when the magnitude was V: for example, V 15.20 and colour 0.30
    // give B 15.50.
    if (ParseReal(ImportField(line, 82, 6), colour) && vSet) row->B = RealToFixed(row->V + colour);
    double uMinusB = 0.0;
    // U is U−B converted to fixed point plus B, so it is set only when B is present (below
    // 900000).
    if (ParseReal(ImportField(line, 92, 6), uMinusB) && row->B < 900000) row->U = RealToFixed(uMinusB) + row->B;
    double angle = 0.0;
    // Both the proper-motion magnitude (columns 162 to 167) and its angle (columns 170 to 174) are
    // required.
    if (!row->SetPMMagnitudeText(ImportField(line, 162, 6)) || !ParseReal(ImportField(line, 170, 5), angle))
        return nullptr;
    if (!row->SetPMAngle(angle)) return nullptr;
    // The file gives the parallax and its error in arcseconds: both become mas.
    if (!SetParallaxArcsec(*row, ImportField(line, 200, 7), ImportField(line, 207, 4))) return nullptr;
    return row;
}

// Three cells: WD, 2MASS, then the first name left over.
StringList WhiteDwarfIDCells(const StringList& names) { return IDCellsByPrefix(names, {{"WD"}, {"2MASS"}, {}}); }

// ---- SN 35, table 2 (distances) ----

std::unique_ptr<ImportedData> ParseSN35Table2Line(std::string_view line) {
    // Lines need at least 98 characters, so the method code in columns 96 to 98 is in range.
    if (line.size() <= 97) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", NormalizeCatalogName(T(line, 1, 14)));
    row->raText = T(line, 16, 10);
    row->decText = T(line, 27, 9);
    // One distance estimate: distance d, error e, and whether both read.
    struct Pair {
        double d = 0.0, e = 0.0;
        bool read = false;
    } plate, ccd, trig;
    // All three estimates are read. Only the one named by the method code is used.
    plate.read = ParseRealPair(ImportField(line, 37, 5), ImportField(line, 47, 4), plate.d, plate.e);
    ccd.read = ParseRealPair(ImportField(line, 55, 5), ImportField(line, 65, 4), ccd.d, ccd.e);
    trig.read = ParseRealPair(ImportField(line, 73, 5), ImportField(line, 81, 5), trig.d, trig.e);
    const std::string_view method = ImportField(line, 96, 3);
    // "plt", "ccd" and "trg" pick the plate, CCD or trigonometric pair. Any other code, or a
    // chosen pair that did not read, drops the row.
    const Pair* chosen = method == "plt" ? &plate : method == "ccd" ? &ccd : method == "trg" ? &trig : nullptr;
    if (chosen == nullptr || !chosen->read) return nullptr;
    if (!row->SetParallaxFromDistance(chosen->d, chosen->e)) return nullptr;
    // A derived parallax error below 0.001 or above 100 drops the row.
    if (row->parallaxError < 0.001 || row->parallaxError > 100.0) return nullptr;
    return row;
}

// ---- Bright M dwarfs (Lepine and Gaidos) ----

std::unique_ptr<ImportedData> ParseBrightMDwarfLine(std::string_view line) {
    // Lines need at least 147 characters.
    if (line.size() <= 146) return nullptr;
    const std::string_view id = T(line, 2, 13);
    // An identifier of 9 or fewer characters after trimming is rejected. A longer one becomes "PM
    // J" plus the identifier.
    if (id.size() <= 9) return nullptr;
    auto row = std::make_unique<ImportedData>();
    AddLetteredName(*row, "PM", 'J', id);
    row->AddName("Hip", ImportField(line, 15, 8));
    row->AddName("", ImportField(line, 24, 15));
    if (!row->SetRAText(ImportField(line, 42, 10)) || !row->SetDecText(ImportField(line, 53, 10))) return nullptr;
    // The proper motion is given in arcseconds.
    if (!row->SetProperMotionArcsecText(ImportField(line, 64, 6), ImportField(line, 70, 7))) return nullptr;
    // Only the trigonometric parallax (arcsec) is a measurement; the catalogue's photometric
    // estimate further along the line is never taken for one.
    if (!SetParallaxArcsec(*row, ImportField(line, 79, 7), ImportField(line, 86, 7))) return nullptr;
    // V is optional. A failed parse does not reject the row.
    ParseReal(ImportField(line, 112, 5), row->V);
    return row;
}

// Three cells: PM, Hip, then the first name left over.
StringList BrightMDwarfIDCells(const StringList& names) { return IDCellsByPrefix(names, {{"PM"}, {"Hip"}, {}}); }

// ---- UCAC4 nearby star survey ----

std::unique_ptr<ImportedData> ParseUCAC4NearbyLine(std::string_view line) {
    // Lines need at least 185 characters.
    if (line.size() < 185) return nullptr;
    std::string name(T(line, 1, 25));
    // Each replacement applies to every occurrence. "UPM 0123" becomes "UPM J0123", and "LHS 0288"
    // becomes "LHS 288", because only one leading zero is dropped.
    ReplaceAll(name, "UPM ", "UPM J");
    ReplaceAll(name, "SCR ", "SCR J");
    ReplaceAll(name, "PM I", "PM J");
    ReplaceAll(name, "LHS 0", "LHS ");
    ReplaceAll(name, "GJ 0", "Gl ");
    // A blank name rejects the line before any row is made.
    if (name.empty()) return nullptr;
    const std::string_view ra = T(line, 27, 11), dec = T(line, 39, 11);
    if (ra.empty() || dec.empty()) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", name);
    if (!row->SetRAText(ra) || !row->SetDecText(dec)) return nullptr;
    if (!row->SetProperMotionText(ImportField(line, 51, 7), ImportField(line, 66, 7))) return nullptr;
    // B (fixed point) and V are optional.
    ParseIntField(line, 79, 6, row->B);
    ParseReal(ImportField(line, 86, 6), row->V);
    double g = 0.0, r = 0.0, i = 0.0;
    // g, r and i are used only when all three read. Through TakeGri they always set R and I, and
    // fill B and V only where these are absent.
    if (ParseRealPair(ImportField(line, 93, 6), ImportField(line, 100, 6), g, r) &&
        ParseReal(ImportField(line, 107, 6), i)) {
        TakeGri(*row, g, r, i, true, true);
    }
    double d = 0.0, e = 0.0;
    // A distance and its error (columns 163 and 169) are required, and the parallax is derived
    // from them.
    if (!ParseRealPair(ImportField(line, 163, 5), ImportField(line, 169, 4), d, e) ||
        !row->SetParallaxFromDistance(d, e))
        return nullptr;
    return row;
}

// ---- SN 39 ----

std::unique_ptr<ImportedData> ParseSN39Line(std::string_view line) {
    if (line.size() < 120) return nullptr;
    // A line that does not split into the tokens asked for gives no row. Tokens 0 to 18 are used
    // below.
    const auto tokens = SplitOnSpaces(line, 19);
    if (!tokens) return nullptr;
    const StringList& t = *tokens;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", NormalizeCatalogName(t[0]));
    // RA is tokens 1 to 3 and Dec is tokens 4 to 6, joined with single spaces.
    row->raText = t[1] + " " + t[2] + " " + t[3];
    row->decText = t[4] + " " + t[5] + " " + t[6];
    double plx = 0.0, plxError = 0.0;
    // Token 15 holds the parallax and its error joined by the ± sign.
    if (!SplitValueError(t[15], plx, plxError) || !row->SetParallax(plx, plxError)) return nullptr;
    // Token 16 is the proper motion with its error after the ± sign. Only the part before the sign
    // is read, and the error is dropped.
    const std::size_t pm = t[16].find("\xC2\xB1");
    double magnitude = 0.0, angle = 0.0, unused = 0.0;
    // A missing sign, or a sign at position 0 that leaves no magnitude, drops the row.
    if (pm == std::string::npos || pm == 0 || !ParseReal(std::string_view(t[16]).substr(0, pm), magnitude)) {
        return nullptr;
    }
    // Token 18 gives the position angle. Its error is read and discarded.
    if (!SplitValueError(t[18], angle, unused)) return nullptr;
    if (!row->SetProperMotion(magnitude, angle)) return nullptr;
    return row;
}

// ---- GALEX M dwarfs ----

std::unique_ptr<ImportedData> ParseGALEXLine(std::string_view line) {
    // Lines need at least 241 characters, because the proper motion ends at column 241.
    if (line.size() <= 240) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->AddName("", NormalizeCatalogName(T(line, 21, 9)));
    // The spectral type is "M", the subtype, then "V": for example, "3.5" gives "M3.5V".
    std::string type(1, 'M');
    type.append(T(line, 31, 3)).push_back('V');
    row->spectralType = std::move(type);
    if (!row->SetRAText(ImportField(line, 59, 11)) || !row->SetDecText(ImportField(line, 71, 11))) return nullptr;
    double d = 0.0, percent = 0.0;
    if (!ParseRealPair(ImportField(line, 215, 4), ImportField(line, 220, 4), d, percent)) return nullptr;
    // A distance of 0 or less, a negative error or one of 100 percent or more has no parallax.
    if (!(d > 0.0) || !(percent > 0.0) || percent >= 100.0) return nullptr;
    // The error is a percentage x of the distance. The parallax is 1000/d, and the error is
    // parallax·x/(1−x), the gap to 1000/(d(1−x)). For example, d 20 and 10 percent give 50 and
    // 5.56.
    const double x = percent / 100.0;
    if (!row->SetParallax(1000.0 / d, 1000.0 / d * (x / (1.0 - x)))) return nullptr;
    if (!row->SetProperMotionText(ImportField(line, 225, 8), ImportField(line, 234, 8))) return nullptr;
    return row;
}

// ---- CONCH-SHELL ----

std::unique_ptr<ImportedData> ParseCONCHSHELLLine(std::string_view line) {
    if (line.size() < 374) return nullptr;
    // The trimmed field must have at least 7 characters.
    const std::string_view t = T(line, 4, 13);
    if (t.size() < 7) return nullptr;
    std::string lspm = "J";
    // Characters 0 and 5 of the trimmed field are dropped and "J" is put in front: c0…c9 becomes J
    // c1c2c3c4 c6c7c8c9.
    lspm.append(t.substr(1, 4)).append(t.substr(6));
    const std::string_view hip = T(line, 18, 6);
    const std::string_view tyc1 = T(line, 25, 4), tyc2 = T(line, 30, 4), tyc3 = T(line, 35, 1);
    auto row = std::make_unique<ImportedData>();
    row->raText = T(line, 37, 10);
    row->decText = T(line, 48, 9);
    // Positions must fill their full widths after trimming: 10 characters for RA and 9 for Dec.
    if (row->raText.size() < 10 || row->decText.size() < 9) return nullptr;
    row->AddName("LSPM", lspm);
    // The parallax is in arcseconds, and a zero error rejects the row as well as a negative one.
    if (!SetParallaxArcsec(*row, ImportField(line, 58, 6), ImportField(line, 65, 6)) || !(row->parallaxError > 0.0))
        return nullptr;
    if (!row->SetProperMotionArcsecText(ImportField(line, 77, 6), ImportField(line, 84, 6))) return nullptr;
    // The photometry is optional: a row with a parallax and no magnitudes is kept.
    Fixed4 b = 0, bError = 0;
    // B and its error are taken only when both read as integers and B is positive.
    if (ParseIntField(line, 103, 5, b) && ParseIntField(line, 109, 5, bError) && b > 0) {
        row->B = b;
        row->BError = bError;
    }
    double v = 0.0, vError = 0.0;
    if (ParseRealPair(ImportField(line, 115, 5), ImportField(line, 121, 5), v, vError) && v > 0.0) {
        row->V = v;
        row->VError = vError;
    }
    double g = 0.0, r = 0.0, i = 0.0;
    // All three of g, r and i must be positive. The conversion may fill a missing B but never
    // replaces V.
    if (ParseRealPair(ImportField(line, 127, 5), ImportField(line, 139, 5), g, r) &&
        ParseReal(ImportField(line, 151, 5), i) && g > 0.0 && r > 0.0 && i > 0.0) {
        TakeGri(*row, g, r, i, true, false);
    }
    // Two characters from column 201 form the type. Unless column 204 holds "S", a "J" is
    // appended.
    row->spectralType = std::string(T(line, 201, 2)) + (line[203] == 'S' ? "" : "J");
    double teff = 0.0;
    // RoundTeff's result is ignored: a temperature outside its range does not drop the row.
    if (ParseReal(ImportField(line, 310, 4), teff)) RoundTeff(teff, row->teff);
    AddLetteredName(*row, "2MASS", 'J', ImportField(line, 359, 16));
    // A blank Tycho-2 part means no Tycho-2 identifier.
    if (!tyc1.empty() && !tyc2.empty() && !tyc3.empty()) {
        const std::string tycho = std::string(tyc1) + "-" + std::string(tyc2) + "-" + std::string(tyc3);
        if (tycho != "0-0000-0") row->AddName("Tyc", tycho);
    }
    // A Hip field of "0" adds no name.
    if (hip != "0") row->AddName("Hip", hip);
    return row;
}

// Four cells and no leftover cell, so names with other prefixes are not written.
StringList CONCHSHELLIDCells(const StringList& names) {
    return IDCellsByPrefix(names, {{"LSPM"}, {"2MASS"}, {"Tyc"}, {"Hip"}});
}

// ---- RAVE DR5 ----

std::unique_ptr<ImportedData> ParseRAVELine(std::string_view line) {
    // Lines need at least 308 characters and at least 40 semicolon-separated fields, since field
    // 38 is read.
    if (line.size() < 308) return nullptr;
    DelimitedFields f;
    if (!SplitImportFields(line, ';', 40, f)) return nullptr;
    auto row = std::make_unique<ImportedData>();
    if (!row->SetRAText(f[0]) || !row->SetDecText(f[1])) return nullptr;
    // The radial velocity in field 3 is required.
    if (!ParseReal(f[3], row->radialVelocity)) return nullptr;
    // Two temperatures (fields 5 and 6) are required. The third, field 11, counts only above 100.
    // For example, 4000, 4100 and 4200 average to 4100, and with field 11 unread the average is
    // 4050.
    double t1 = 0.0, t2 = 0.0, t3 = -9.0;
    if (!ParseRealPair(f[5], f[6], t1, t2)) return nullptr;
    ParseReal(f[11], t3);
    if (!RoundTeff(t3 > 100.0 ? (t1 + t2 + t3) / 3.0 : (t1 + t2) / 2.0, row->teff)) return nullptr;
    if (!row->SetParallaxText(f[17], f[18])) return nullptr;
    // Names are added in the order of the cells RAVEIDCells builds.
    row->AddName("RAVE", f[2]);
    row->AddName("UCAC4", f[29]);
    AddLetteredName(*row, "2MASS", 'J', f[30]);
    row->AddName("Tyc", f[28]);
    row->AddName("DENIS", f[38]);
    row->AddName("Hip", f[27]);
    // B and V with their errors are optional.
    ParseInt64Pair(f[31], f[32], row->B, row->BError);
    ParseRealPair(f[33], f[34], row->V, row->VError);
    double g = 0.0, r = 0.0, i = 0.0;
    if (ParseRealPair(f[35], f[36], g, r) && ParseReal(f[37], i)) TakeGri(*row, g, r, i, true, true);
    return row;
}

StringList RAVEIDCells(const StringList& names) {
    return IDCellsByPrefix(names, {{"RAVE"}, {"UCAC4"}, {"2MASS"}, {"Tyc"}, {"DENIS"}, {"Hip"}});
}

// ---- NOFS (Dahn 2017) ----

std::unique_ptr<ImportedData> ParseNOFSLine(std::string_view line) {
    // Lines need at least 162 characters.
    if (line.size() <= 161) return nullptr;
    std::string other(T(line, 18, 20));
    // A "TYC" anywhere in the name becomes "Tyc".
    ReplaceAll(other, "TYC", "Tyc");
    auto row = std::make_unique<ImportedData>();
    AddLetteredName(*row, "2MASS", 'J', ImportField(line, 1, 16));
    row->AddName("", other);
    row->raText = ImportField(line, 39, 11);
    // The Dec sign is column 51. The value starts at column 53, so column 52 is skipped.
    row->decText.assign(1, line[50]).append(ImportField(line, 53, 10));
    double pm = 0.0, angle = 0.0;
    // The total motion and its angle are in columns 118 and 129. Both must read and be accepted.
    if (!ParseRealPair(ImportField(line, 118, 6), ImportField(line, 129, 5), pm, angle) ||
        !row->SetProperMotion(pm, angle))
        return nullptr;
    if (!row->SetParallaxText(ImportField(line, 139, 6), ImportField(line, 146, 4))) return nullptr;
    return row;
}

// Two cells: 2MASS, then the first name left over.
StringList NOFSIDCells(const StringList& names) { return IDCellsByPrefix(names, {{"2MASS"}, {}}); }

}  // namespace zb
