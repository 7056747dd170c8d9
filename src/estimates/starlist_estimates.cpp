/*
 * Runs the two whole-list estimate jobs: the Gaia V filter keeps systems that HasGaiaVDisagreement
 * accepts, and the diagnostics writer sums the rows each system writes between opening and closing
 * the files.
 */
#include "starlist_estimates.h"

#include "estdiagnostics.h"
#include "starsystem_gaiacheck.h"

namespace zb {

void FilterGaiaVDisagrees(StarList& list, double difference) {
    list.ApplyFilter([difference](const StarSystem& s) { return HasGaiaVDisagreement(s, difference); });
}

int WriteEstimatorData(StarList& list, const std::filesystem::path& folder) {
    EstimationDiagnostics diagnostics;
    diagnostics.Open(folder);
    int rows = 0;
    list.ForEachSystem([&](StarSystem& system) { rows += WriteEstimatorDataRows(system, diagnostics); });
    diagnostics.Close();
    return rows;
}

}  // namespace zb
