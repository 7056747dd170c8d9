#pragma once
// The outside services the look-up commands and the catalogue import ask: SIMBAD pages and
// the VizieR tables. The real services are NetworkLookupFetcher (lookupcommands.h); tests
// give scripted ones.
#include <atomic>
#include <string>

#include "simbad.h"
#include "vizier.h"
#include "zb_types.h"

namespace zb {

// Calls run off the main thread and share nothing with it; each gives up as soon as cancel
// becomes true.
class LookupFetcher {
public:
    virtual ~LookupFetcher() = default;
    virtual SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>& cancel) = 0;
    virtual VizierFetch<APASSVizieRData> APASS(const std::string& target, Fixed4 j,
                                               const std::atomic<bool>& cancel) = 0;
    virtual VizierFetch<VizieR2MASSData> TwoMASS(const std::string& designation, const std::atomic<bool>& cancel) = 0;
    virtual VizierFetch<VizieRGaiaData> GaiaDR2(const std::string& source, const std::atomic<bool>& cancel) = 0;
};

}  // namespace zb
