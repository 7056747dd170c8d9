#pragma once
// A realistic star list for the benchmarks: the Sun, then systems of one to three components
// (some brown dwarfs) with main names, catalogue identifiers of the usual catalogues, positions
// over the whole sky, parallaxes of 10 to 500 mas, proper motions, spectral types, V and some
// extra photometry, and a few cluster names. A small fraction of the systems share an
// identifier with an earlier one, and a few are common-proper-motion twins of an earlier one,
// so that the whole-list checks have something to find. The same count and seed always give
// the same list.
#include <memory>
#include <vector>

#include "starsystem.h"

namespace bench {

// Element 0 is the Sun (id 1); the others have ids 2..count. Needs the start-up tables.
std::vector<std::unique_ptr<zb::StarSystem>> MakeSampleSystems(int count, unsigned seed);

}  // namespace bench
