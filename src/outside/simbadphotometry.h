#pragma once
// The photometry, temperature, metallicity and log g of a parsed SIMBAD page in the form the
// star model takes them (StarFluxPlus::SetFromSimbad), so the model needs no outside unit.
#include "simbad.h"
#include "starfluxplus.h"

namespace zb {

SimbadPhotometry SimbadPhotometryOf(const SimbadData& page);

}  // namespace zb
