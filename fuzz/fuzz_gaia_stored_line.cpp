// Stored Gaia DR2 lines from arbitrary bytes: no crash, no sanitizer report, and every line that
// reads writes a line that reads back to a record writing that same line, with the same
// identifiers, flags and photometry and the astrometry within the written rounding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gaiadr2base.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Near(double a, double b, int decimals) {
    return std::fabs(a - b) <= 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9) + 1e-15 * std::fabs(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zb::GaiaDR2Star star;
    if (!star.FromLine(text)) {
        Check(star.ToLine().empty() || star.IsLoaded());
        return 0;
    }
    Check(star.IDs() && star.Astrometry() && star.Magnitudes());
    Check(!star.Extra() || star.Extra()->HasData());
    (void)star.SummaryText();
    const double d = star.Astrometry()->DistanceArcmin(0.0, 0.0);
    Check(std::isfinite(d) && d >= 0.0 && d <= 10800.0 + 1e-6);

    const std::string line = star.ToLine();
    zb::GaiaDR2Star read;
    Check(read.FromLine(line));
    Check(read.ToLine() == line);
    zb::GaiaDR2Star again;
    Check(again.FromLine(read.ToLine()));
    Check(again == read);

    Check(read.SourceID() == star.SourceID() && read.Matched() == star.Matched() &&
          read.PermaReject() == star.PermaReject() && read.SelectionAFailed() == star.SelectionAFailed() &&
          read.SelectionBFailed() == star.SelectionBFailed() && read.SelectionCFailed() == star.SelectionCFailed());
    Check(*read.IDs() == *star.IDs());
    Check(*read.Magnitudes() == *star.Magnitudes());
    const zb::GaiaDR2Astrometry& a = *star.Astrometry();
    const zb::GaiaDR2Astrometry& b = *read.Astrometry();
    Check(Near(a.ra, b.ra, 7) && Near(a.dec, b.dec, 7) && Near(a.raError, b.raError, 3) &&
          Near(a.parallax, b.parallax, 4) && Near(a.parallaxError, b.parallaxError, 4) &&
          Near(a.pmRA, b.pmRA, 3) && Near(a.pmDec, b.pmDec, 3) && Near(a.galacticL, b.galacticL, 7) &&
          Near(a.galacticB, b.galacticB, 7));
    Check(a.hasRadialVelocity == b.hasRadialVelocity);
    if (a.hasRadialVelocity) Check(Near(a.radialVelocity, b.radialVelocity, 2));
    return 0;
}
