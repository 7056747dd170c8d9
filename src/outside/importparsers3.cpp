// The parsers of the import sources at picker positions 17 to 19.
#include "importparsers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "df_strings.h"
#include "fieldsplitter.h"
#include "fluxtransform.h"
#include "utilities.h"
#include "vizier.h"

namespace zb {

namespace {

// True when the trimmed field is exactly "null".
bool IsNull(std::string_view field) { return TrimView(field) == "null"; }

}  // namespace

// ---- URAT South (a TeX table) ----

std::unique_ptr<ImportedData> ParseURATSouthLine(std::string_view line) {
    // Lines need at least 243 characters, the last column read in a narrow row.
    if (line.size() < 243) return nullptr;
    // Rows with a longer name put their "&" at column 32 and shift the later columns.
    const bool wide = line[31] == '&';
    // Wide rows take a 31-character name, shift RA and Dec by 5 columns and the later fields by 6,
    // so the parallax moves from column 95 to 101.
    const int width = wide ? 31 : 26, s = wide ? 5 : 0, t = wide ? 6 : 0;
    std::string name(ImportField(line, 1, width));
    // The blanks inside the name are normalized, as the TeX table pads it.
    NormalizeSpaces(name);
    auto row = std::make_unique<ImportedData>();
    row->AddName("", name);
    if (!row->SetRAText(ImportField(line, 29 + s, 12)) || !row->SetDecText(ImportField(line, 44 + s, 12)))
        return nullptr;
    if (!row->SetParallaxText(ImportField(line, 95 + t, 7), ImportField(line, 106 + t, 5))) return nullptr;
    if (!row->SetProperMotionText(ImportField(line, 123 + t, 9), ImportField(line, 143 + t, 9))) return nullptr;
    // B and V are optional.
    ParseIntField(line, 194 + t, 7, row->B);
    ParseReal(ImportField(line, 204 + t, 7), row->V);
    double g = 0.0, r = 0.0, i = 0.0;
    if (ParseRealPair(ImportField(line, 214 + t, 7), ImportField(line, 224 + t, 7), g, r) &&
        ParseReal(ImportField(line, 234 + t, 7), i)) {
        Fixed4 b = kFixedNone, rc = kFixedNone, ic = kFixedNone;
        double v = kRealNone;
        if (GriToBVRIForImport(g, r, i, kFixedNone, b, v, rc, ic)) {
            row->R = rc;
            row->I = ic;
            // Here V counts as absent above 99 and B from 990001 on. Only absent values take the
            // converted ones.
            if (row->V > 99.0) row->V = v;
            if (row->B >= 990001) row->B = b;
        }
    }
    return row;
}

// ---- HIPP4 (semicolon-separated) ----

std::unique_ptr<ImportedData> ParseHIPP4Line(std::string_view line) {
    DelimitedFields f;
    // At least 48 semicolon-separated fields are required, since field 47 is the last one reached.
    if (!SplitImportFields(line, ';', 48, f)) return nullptr;
    auto row = std::make_unique<ImportedData>();
    // A Gaia identifier in field 34 switches the position to fields 32 and 33. Otherwise fields 1
    // and 2 are used.
    const bool gaia = !IsNull(f[34]);
    if (!row->SetRAText(gaia ? f[32] : f[1]) || !row->SetDecText(gaia ? f[33] : f[2])) return nullptr;
    // Names trimmed; blank, "null" and repeated ones are skipped.
    auto add = [&row](std::string_view name) {
        const std::string text = Trim(name);
        if (text.empty() || text == "null") return;
        // Duplicates are found by exact text after trimming, so the first spelling wins.
        if (std::find(row->names.begin(), row->names.end(), text) != row->names.end()) return;
        row->names.push_back(text);
    };
    if (gaia && !IsBlank(f[34])) add("Gaia DR2 " + Trim(f[34]));
    // After the Gaia name, names are added from fields 11, 4, 22 and 21 in that order.
    for (int field : {11, 4, 22, 21}) add(f[static_cast<std::size_t>(field)]);
    if (!IsNull(f[44])) {
        // Field 44 is a '|'-separated list. Items starting with "*", "Cl*" or "EQ " are skipped.
        FieldSplitter items(f[44], '|');
        std::string_view item;
        while (items.Next(item)) {
            const std::string_view name = TrimView(item);
            if (StartsWithAnyOf(name, {"*", "Cl*", "EQ "})) continue;
            add(name);
        }
    }
    // Field 0 comes last, so it is kept only if no earlier name had the same text.
    add(f[0]);
    if (!row->SetProperMotionText(f[26], f[28])) return nullptr;
    if (!row->SetParallaxText(f[23], f[24])) return nullptr;
    const std::string source = Trim(f[25]);
    // A "DR2" source shifts the parallax by the Gaia zero point. The error is kept.
    if (source == "DR2") {
        if (!row->SetParallax(row->parallax + VizieRGaiaData::kParallaxZeroPoint, row->parallaxError)) return nullptr;
        row->rowSource = "Gaia DR2";
    } else if (source != "null") {
        row->rowSource = source;
    }
    row->spectralType = "??";
    for (std::size_t field : {40u, 42u}) {
        if (!IsNull(f[field]) && !IsBlank(f[field])) row->spectralType.append("/").append(TrimView(f[field]));
    }
    return row;
}

// ---- The 20-pc census (comma-separated) ----

std::string Kirk20ParallaxSource(std::string_view code) {
    // Single-character reference codes mapped to source texts. Both 'G' and 'g' give "Gaia DR2".
    static constexpr std::pair<char, std::string_view> kCodes[] = {
        {'A', "Dahn02"},   {'B', "Bart17"},   {'C', "Tinn2014"},    {'D', "DupLiu12"}, {'E', "Dup19"},
        {'F', "Fah12"},    {'G', "Gaia DR2"}, {'H', "New Hipparcos"}, {'J', "Kirk11"},  {'K', "Kirk19a"},
        {'L', "Liu16"},    {'M', "Maro10"},   {'R', "Smart18"},     {'S', "Casw08"},   {'V', "Vrba04"},
        {'W', "Best20"},   {'Z', "LazS18"},   {'b', "Burg08a"},     {'c', "CatWISE2020"}, {'d', "Dahn17"},
        {'g', "Gaia DR2"}, {'k', "Kirk19b"},  {'l', "Legg12"},      {'m', "Manj13"},   {'r', "Smart-k"},
        {'s', "Smart13"},  {'t', "Tinn03"},   {'z', "Dup20"}};
    const std::string_view c = TrimView(code);
    // Only a single-character code is looked up. Longer, empty or unlisted codes fall through.
    if (c.size() == 1) {
        for (const auto& [key, text] : kCodes) {
            if (key == c[0]) return std::string(text);
        }
    }
    return "Kirk20";
}

std::string Kirk20SpectralType(std::string_view number, std::string_view flag) {
    double v = 0.0;
    // An unreadable number, or one of -9 or less, gives an empty type.
    if (!ParseReal(number, v) || !(v > -9.0)) return {};
    char cls = 'Y';
    double sub = v - 20.0;
    // Below 0 is M with v+10, 0 to 10 is L, 10 to 20 is T with v−10, and above is Y with v−20. For
    // example, -1.5 gives M8.5 and 12 gives T2.
    if (v < 0.0) {
        cls = 'M';
        sub = v + 10.0;
    } else if (v < 10.0) {
        cls = 'L';
        sub = v;
    } else if (v < 20.0) {
        cls = 'T';
        sub = v - 10.0;
    }
    std::string subtype = FormatReal(sub, 1);
    // A trailing ".0" is removed, so 2.0 prints as "2" and 3.5 stays "3.5".
    if (subtype.size() >= 2 && subtype.compare(subtype.size() - 2, 2, ".0") == 0) subtype.erase(subtype.size() - 2);
    std::string type = std::string(1, cls) + subtype;
    const std::string_view f = TrimView(flag);
    // For example, 3.5 flagged "S" gives "sdL3.5", and 3.5 flagged "M" gives "L3.5J".
    if (f == "S") type.insert(0, "sd");
    else if (f == "M") type += "J";
    return type;
}

std::unique_ptr<ImportedData> ParseKirk20Line(std::string_view line) {
    DelimitedFields f;
    // At least 53 comma-separated fields are required, since field 52 holds the name.
    if (!SplitImportFields(line, ',', 53, f)) return nullptr;
    auto row = std::make_unique<ImportedData>();
    row->spectralType = Kirk20SpectralType(f[4], f[51]);
    // Only a positive parallax is kept.
    if (!row->SetParallaxText(f[6], f[7]) || !(row->parallax > 0.0)) return nullptr;
    const std::string_view pmRA = TrimView(f[8]);
    // The Dec proper motion is the trimmed fields 10 and 12 joined together.
    const std::string pmDec = Trim(f[10]) + Trim(f[12]);
    // An RA value of "-22222" or a joined Dec text of "-11111" drops the row before parsing.
    if (pmRA == "-22222" || pmDec == "-11111") return nullptr;
    if (!row->SetProperMotionText(pmRA, pmDec)) return nullptr;
    row->rowSource = Kirk20ParallaxSource(f[13]);
    // A Gaia DR2 parallax is shifted by the zero point, as in HIPP4 rows.
    if (row->rowSource == "Gaia DR2" &&
        !row->SetParallax(row->parallax + VizieRGaiaData::kParallaxZeroPoint, row->parallaxError))
        return nullptr;
    // J, H and K with its error are optional.
    ParseInt64(f[16], row->J);
    ParseInt64(f[18], row->H);
    ParseInt64Pair(f[22], f[23], row->K, row->KError);
    if (!row->SetRAText(f[25]) || !row->SetDecText(f[26])) return nullptr;
    row->AddName("", f[52]);
    return row;
}

}  // namespace zb
