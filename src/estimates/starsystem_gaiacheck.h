#pragma once
// The list filter that compares a system's V magnitudes with the V its Gaia magnitudes give.
#include "starsystem.h"

namespace zb {

// Some ordinary star with Gaia magnitudes and a V of 90 or less gets a V from its Gaia
// magnitudes (with its J when it has extra photometry) that differs from its V by more than
// difference magnitudes.
bool HasGaiaVDisagreement(const StarSystem& system, double difference);

}  // namespace zb
