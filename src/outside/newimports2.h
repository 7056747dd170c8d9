#pragma once
// Line parsers and identifier builders of the import sources at picker positions 5 to 16:
// fixed-column tables, a token table and semicolon-separated extracts. Each parser takes one
// line and returns a row or none; each builder returns the identifier cells of a CSV line.
#include <memory>
#include <string_view>

#include "newimports.h"

namespace zb {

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

}  // namespace zb
