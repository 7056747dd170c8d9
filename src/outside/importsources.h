#pragma once
// The twenty catalogue import sources in picker order: what each file's rows carry, how its
// lines are read and where its CSV files go.
#include "importmodel.h"

namespace zb {

inline constexpr int kImportSourceCount = 20;

// Builds the twenty source descriptions (start-up); reading them before is allowed too.
void InitImportSources();
// The description at a picker position 0..19 (assertion otherwise).
const ImportParameters& ImportSourceAt(int position);

}  // namespace zb
