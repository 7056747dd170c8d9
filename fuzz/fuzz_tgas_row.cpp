// Published and reduced TGAS rows on arbitrary bytes: no crash or sanitizer report, and every
// accepted row's reduced line reads back as a row that writes the same line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tgas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int mode = 0; mode <= 2; ++mode) {
        zb::TGASAlterParams params;
        params.maxDistance = 1e9;
        params.maxParallaxError = 1e9;
        params.correctionMode = mode;
        zb::TGASData row;
        if (!zb::ParseTGASRow(text, params, row)) continue;
        const std::string reduced = row.ReducedLine();
        zb::TGASData back;
        if (!zb::ParseReducedTGASRow(reduced, back) || back.ReducedLine() != reduced) std::abort();
    }
    zb::TGASData reducedRow;
    if (zb::ParseReducedTGASRow(text, reducedRow)) {
        const std::string line = reducedRow.ReducedLine();
        zb::TGASData back;
        if (!zb::ParseReducedTGASRow(line, back) || back.ReducedLine() != line) std::abort();
    }
    return 0;
}
