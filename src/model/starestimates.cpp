#include "starestimates.h"

#include <atomic>

#include "zb_errors.h"

namespace zb {

namespace {

// Set once at start-up, read-only afterwards; atomic so that any thread may read it.
std::atomic<StarEstimatesMaker> installedMaker{nullptr};

}  // namespace

void InstallStarEstimatesMaker(StarEstimatesMaker maker) {
    ZB_ASSERT(maker != nullptr);
    StarEstimatesMaker expected = nullptr;
    if (installedMaker.compare_exchange_strong(expected, maker)) return;
    ZB_ASSERT(expected == maker);
}

bool StarEstimatesMakerInstalled() { return installedMaker.load() != nullptr; }

std::unique_ptr<StarEstimates> MakeStarEstimates() {
    const StarEstimatesMaker maker = installedMaker.load();
    ZB_ASSERT(maker != nullptr);
    std::unique_ptr<StarEstimates> made = maker();
    ZB_ASSERT(made != nullptr);
    return made;
}

}  // namespace zb
