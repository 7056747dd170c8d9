#pragma once
// The line parsers and identifier builders of the twenty import sources, and the designation
// and field routines they share. Each parser takes one line and returns a row or none; each
// builder returns the identifier cells of a CSV line. Parsers are pure functions.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "importmodel.h"
#include "utilities2.h"
#include "zb_types.h"

namespace zb {

// ---- Designations and the fields of catalogue lines -------------------------------------

// "12.3±0.4" or "12.3 ± 0.4": value and error, both read; "±" (UTF-8) not first.
bool SplitValueError(std::string_view text, double& value, double& error);
// A designation into catalogue prefix and identifier ("LHS 288" -> LHS, 288; GJ numbers below
// 1000 become Gl, above 9000 Wo). Both outputs are cleared first; false without a split point.
bool SplitCatalogName(std::string_view designation, std::string& catalogue, std::string& identifier);
// The normal spelling of an abbreviated designation ("2MA 0123-4567" -> "2MASS J0123-4567");
// a designation that cannot be split comes back unchanged.
std::string NormalizeCatalogName(std::string_view designation);

// The field of a fixed-column line that starts at 1-based column start, width characters,
// cut short at the end of the line (empty beyond it).
std::string_view ImportField(std::string_view line, int start, int width);
// The fields of a delimited catalogue line, split as SplitDelimited splits (a field in double
// quotes may hold the delimiter; nothing is trimmed): views into the line, or into copies of
// the fields when the line holds a double quote.
class DelimitedFields {
public:
    std::string_view operator[](std::size_t index) const { return views_[index]; }
    std::size_t size() const { return views_.size(); }

private:
    friend bool SplitImportFields(std::string_view line, char delim, std::size_t minCount, DelimitedFields& fields);
    std::vector<std::string_view> views_;
    StringList copies_;
};
// False with fewer than minCount fields.
bool SplitImportFields(std::string_view line, char delim, std::size_t minCount, DelimitedFields& fields);
// The identifier cells of a CSV line: cell i takes the first name not yet taken that begins
// with one of prefixes[i] followed by a blank; an empty prefix list makes an "other" cell,
// filled last with the first name left. Missing names leave their cells empty.
StringList IDCellsByPrefix(const StringList& names, const std::vector<std::vector<std::string_view>>& prefixes);

// Parallax and error given in arcseconds (both scaled to mas, then through SetParallax); the
// parallax must be above 0 and the error not negative.
bool SetParallaxArcsec(ImportedData& row, std::string_view parallax, std::string_view error);
// Adds prefix + " " + letter + identifier, only when the identifier is not blank (never a
// bare "2MASS J").
bool AddLetteredName(ImportedData& row, std::string_view prefix, char letter, std::string_view identifier);
// The nearest integer, halves to the even neighbour; false outside 0..1e6 (a temperature).
bool RoundTeff(double value, std::int32_t& teff);

// ---- The parsers, in picker order --------------------------------------------------------

// Sources 0 to 4: delimited, token and fixed-column tables (the MEarth layout serves two).
std::unique_ptr<ImportedData> ParseCarnegieLine(std::string_view line);
std::unique_ptr<ImportedData> ParseSN38Line(std::string_view line);
std::unique_ptr<ImportedData> ParseMEarthLine(std::string_view line);
std::unique_ptr<ImportedData> ParseUltracoolLine(std::string_view line);
// Cells LSPM, GJ/Gl, LHS, NLTT.
StringList MEarthIDCells(const StringList& names);

// Sources 5 to 16: fixed-column tables, a token table and semicolon-separated extracts.
std::unique_ptr<ImportedData> ParseURATLine(std::string_view line);
StringList URATIDCells(const StringList& names);  // UPC, other
std::unique_ptr<ImportedData> ParseSN35Line(std::string_view line);
std::unique_ptr<ImportedData> ParseNewHipparcosLine(std::string_view line);
std::unique_ptr<ImportedData> ParseWhiteDwarfLine(std::string_view line);
StringList WhiteDwarfIDCells(const StringList& names);  // WD, 2MASS, other
std::unique_ptr<ImportedData> ParseSN35Table2Line(std::string_view line);
std::unique_ptr<ImportedData> ParseBrightMDwarfLine(std::string_view line);
StringList BrightMDwarfIDCells(const StringList& names);  // PM, Hip, other (Gl/GJ)
std::unique_ptr<ImportedData> ParseUCAC4NearbyLine(std::string_view line);
std::unique_ptr<ImportedData> ParseSN39Line(std::string_view line);
std::unique_ptr<ImportedData> ParseGALEXLine(std::string_view line);
std::unique_ptr<ImportedData> ParseCONCHSHELLLine(std::string_view line);
StringList CONCHSHELLIDCells(const StringList& names);  // LSPM, 2MASS, Tycho, Hipparcos
std::unique_ptr<ImportedData> ParseRAVELine(std::string_view line);
StringList RAVEIDCells(const StringList& names);  // RAVE, UCAC4, 2MASS, Tycho, DENIS, Hipparcos
std::unique_ptr<ImportedData> ParseNOFSLine(std::string_view line);
StringList NOFSIDCells(const StringList& names);  // 2MASS, other

// Sources 17 to 19: the URAT South TeX table, the HIPP4 semicolon-separated table and the
// 20-pc census comma-separated table.
std::unique_ptr<ImportedData> ParseURATSouthLine(std::string_view line);
std::unique_ptr<ImportedData> ParseHIPP4Line(std::string_view line);
std::unique_ptr<ImportedData> ParseKirk20Line(std::string_view line);

// The census's parallax reference code to the row's source text ("Kirk20" for anything else).
std::string Kirk20ParallaxSource(std::string_view code);
// Its numeric spectral type (field 4) with the flag field 51 ("S" subdwarf, "M" binary);
// empty when the number does not read or is -9 or less.
std::string Kirk20SpectralType(std::string_view number, std::string_view flag);

}  // namespace zb
