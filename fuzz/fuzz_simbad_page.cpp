// SIMBAD reply pages on arbitrary bytes: no crash, exception or sanitizer report, and every
// page read as an object gives a usable object: a name, an even identifier list, map
// identifiers without commas, and texts that can be built.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "simbad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const zb::SimbadLookup result = zb::ReadSimbadPage(page);
    if (result.status != zb::SimbadLookupStatus::Found) {
        if (result.data) std::abort();
        return 0;
    }
    const zb::SimbadData& d = *result.data;
    if (d.objectText.empty() || !d.rawIdentifiers || d.rawIdentifiers->empty() || d.rawIdentifiers->size() % 2 != 0)
        std::abort();
    if (!d.catalogMap) std::abort();
    for (const auto& [catalog, id] : *d.catalogMap) {
        if (catalog.empty() || id.empty() || id.find(',') != std::string::npos) std::abort();
    }
    if (!std::isfinite(d.radialVelocity) || !std::isfinite(d.vMag)) std::abort();
    std::string text;
    d.SummaryText(text, false);
    d.SummaryText(text, true);
    d.LogGSummaryText(text);
    text += d.FluxesText() + d.CatalogIDsText() + d.GetSpectralType();
    return 0;
}
