#include "estimatormaker.h"

#include "zb_errors.h"

namespace zb {

namespace {

std::unique_ptr<StarEstimates> MakeEstimationParser() { return std::make_unique<EstimationParser>(); }

}  // namespace

void InstallEstimationParserMaker() { InstallStarEstimatesMaker(&MakeEstimationParser); }

const EstimationParser* EstimatorOf(const StarInfo& star, bool averaged) {
    const StarEstimates* estimates = star.GetEstimator(averaged);
    if (estimates == nullptr) return nullptr;
    const auto* parser = dynamic_cast<const EstimationParser*>(estimates);
    // Only the installed maker creates estimators, and it makes EstimationParser objects.
    ZB_ASSERT(parser != nullptr);
    return parser;
}

}  // namespace zb
