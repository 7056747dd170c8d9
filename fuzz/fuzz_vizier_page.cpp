// VizieR result pages on arbitrary bytes: the APASS, 2MASS and Gaia DR2 readers never crash,
// throw or read past the page, and whatever they accept gives finite values and texts that
// can be built.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vizier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);

    zb::APASSVizieRData apass;
    const bool rows = apass.ReadPage(page, 90000);
    if (rows != (apass.Count() > 0) || rows != apass.HasRows()) std::abort();
    for (std::int32_t i = 0; i < apass.Count(); ++i) {
        std::string text;
        if (!apass.RowText(i, text) || text.empty()) std::abort();
        double v = 0;
        if (apass.GetV(i, v) && !std::isfinite(v)) std::abort();
    }

    zb::VizieR2MASSData twoMass;
    if (twoMass.ReadPage(page)) {
        (void)twoMass.Text();
    } else if (!twoMass.AllBandsBad()) {
        std::abort();
    }

    zb::VizieRGaiaData gaia;
    if (gaia.ReadPage(page)) {
        if (gaia.Magnitudes() == nullptr || !std::isfinite(gaia.Parallax()) || !std::isfinite(gaia.ParallaxError()))
            std::abort();
        (void)gaia.Text();
    } else if (gaia.Magnitudes() != nullptr) {
        std::abort();
    }
    return 0;
}
