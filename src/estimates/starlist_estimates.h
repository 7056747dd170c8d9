#pragma once
// Whole-list operations of the star list that need the estimates: the Gaia V filter and the
// estimator diagnostic files.
#include <filesystem>

#include "starlist.h"

namespace zb {

// Keeps the systems with an ordinary star whose V differs by more than difference magnitudes
// from the V its Gaia magnitudes give.
void FilterGaiaVDisagrees(StarList& list, double difference);

// Writes the four estimator diagnostic files into folder, one row per ordinary star of every
// system, and closes them; returns the rows written. Throws DiagnosticFileError when a file
// cannot be created or written (the files are closed then).
int WriteEstimatorData(StarList& list, const std::filesystem::path& folder);

}  // namespace zb
