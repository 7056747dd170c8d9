#pragma once
// Line parsers of the import sources at picker positions 17 to 19: the URAT South TeX table,
// the HIPP4 semicolon-separated table and the 20-pc census comma-separated table.
#include <memory>
#include <string>
#include <string_view>

#include "newimports.h"

namespace zb {

std::unique_ptr<ImportedData> ParseURATSouthLine(std::string_view line);
std::unique_ptr<ImportedData> ParseHIPP4Line(std::string_view line);
std::unique_ptr<ImportedData> ParseKirk20Line(std::string_view line);

// The census's parallax reference code to the row's source text ("Kirk20" for anything else).
std::string Kirk20ParallaxSource(std::string_view code);
// Its numeric spectral type (field 4) with the flag field 51 ("S" subdwarf, "M" binary);
// empty when the number does not read or is -9 or less.
std::string Kirk20SpectralType(std::string_view number, std::string_view flag);

}  // namespace zb
