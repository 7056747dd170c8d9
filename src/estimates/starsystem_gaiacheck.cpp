/*
 * Finds whether any ordinary star of a system has a catalogue V that disagrees with the V derived
 * from its Gaia magnitudes; the first such star ends the search with true.
 */
#include "starsystem_gaiacheck.h"

#include <cmath>

#include "fluxtransform2.h"
#include "zb_units.h"

namespace zb {

bool HasGaiaVDisagreement(const StarSystem& system, double difference) {
    for (int n = 1; n <= system.StarCount(); ++n) {
        const NewStarBase* component = system.GetStar(n);
        // Only components that are not brown dwarfs get past this test, and only those are then
        // treated as StarInfo.
        if (component->IsBrownDwarf() || !component->HasGaiaMags()) continue;
        const auto& star = static_cast<const StarInfo&>(*component);
        const double v = star.GetVisualMagnitude();
        if (!KnownUpTo90(v)) continue;
        const Fixed4 j = star.HasFluxes() ? star.GetFluxes()->J() : kFixedNone;
        double gaiaV = 0.0;
        // A star whose Gaia magnitudes give no V counts as agreeing.
        if (!GaiaToV(star.GetGaiaMags(), j, gaiaV)) continue;
        // Example: difference 0.5, V 10.0 and Gaia V 10.6 give 0.6 > 0.5, so the system is kept.
        if (std::fabs(gaiaV - v) > difference) return true;
    }
    return false;
}

}  // namespace zb
