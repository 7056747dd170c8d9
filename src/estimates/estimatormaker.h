#pragma once
// Wiring of the spectral-type estimator into star components: start-up installs the maker
// through which every component creates its estimators, and upper layers reach a
// component's estimator as the concrete type.
#include "newstar.h"
#include "starestimator.h"

namespace zb {

// Start-up: star components create EstimationParser objects from now on.
void InstallEstimationParserMaker();

// The star's estimator (StarInfo::GetEstimator) as an EstimationParser; null when it has none.
const EstimationParser* EstimatorOf(const StarInfo& star, bool averaged);

}  // namespace zb
