#pragma once
// Physical estimates. This unit defines EstimationParser's estimate chain (declared with the
// class in starestimator.h) and the parts of it that stand on their own: the type temperature
// of a parsed spectral type, the mass relations, the bolometric correction of cool giants, the
// M-dwarf mass grid and the texts of estimated values.
//
// The M-dwarf mass grid is built once by InitMDwarfMassGrid() at start-up (a look-up builds it
// if start-up has not); it is read-only afterwards, and everything here may be called from any
// thread.
#include <array>
#include <string>

#include "zb_types.h"

namespace zb {

// ---- Type temperature ----
// Teff of a parsed spectral type from the class tables: giant rows (F to M) for luminosity
// codes 1 to 7, the white-dwarf index for code 13, the dwarf rows (O to M by half subtype, L)
// for the other codes. False, teff untouched, for code 0, a class without a row for the code or
// a subtype outside 0 <= s < 10 (white dwarfs: s >= 0).
bool TypeTemperatureOf(char spectralClass, double subtype, int lumCode, double& teff);

// ---- Bolometric correction of cool giants ----
// -e^(27500 / T) / 1000 - 0.052, used where the giant calibration gives nothing. Found for
// 3300 <= T < 5200 only: below 3300 K the formula runs away (-4.2 mag at 3300 K, -940 at
// 2000 K).
inline constexpr double kGiantFallbackLowTeff = 3300.0;
inline constexpr double kGiantFallbackHighTeff = 5200.0;
bool GiantFallbackBC(double teff, double& bc);

// ---- Mass relations (solar units) ----
// The piecewise mass-luminosity table alone; false for L <= 0. The published pieces do not
// join everywhere: the mass jumps at 0.0087, 3209 and 219060.
bool MassFromLuminosityTable(double luminosity, double& mass);
// MoyaMass at Teff B when above 50 K, else at Teff A when above 50 K; when that gives nothing,
// the table. False for L <= 0.
bool MassLuminosityRelation(double luminosity, double teffB, double teffA, Fixed4 feh, double& mass);
// L >= 1.5: 10^(0.20112 log10 L + 0.007933).
bool BrightMass(double luminosity, double& mass);
// Subgiants: absolute V in [1.9, 4.9], [Fe/H] >= -1.6 (above 9.0 counts as unknown, 0, and the
// value is capped at 0.36), Teff in [5000, 7100].
bool SubgiantMass(double absV, Fixed4 feh, double teff, double& mass);

// ---- M-dwarf mass grid ----
inline constexpr int kMDwarfGridSize = 593;
inline constexpr double kMDwarfGridFirstMass = 0.0595;
inline constexpr double kMDwarfGridMassStep = 0.001;
// Absolute V and Ks for the masses 0.0595, 0.0605 ... 0.6515; both fall with the index.
struct MDwarfMassGrid {
    std::array<double, kMDwarfGridSize> absV{};
    std::array<double, kMDwarfGridSize> absKs{};
};
// The fits behind the grid, defined for 0.055 <= mass <= 0.66 (asserted).
double MDwarfFitAbsV(double mass);
double MDwarfFitAbsKs(double mass);
// Grid mass at an index 0 .. 592 (asserted).
double MDwarfGridMass(int index);
void InitMDwarfMassGrid();
const MDwarfMassGrid& MDwarfMassGridTable();
// Mass from the grid: the Ks column when Ks is known (below 90) and either Ks <= 10 or V is
// unknown, else the V column. The magnitude x must lie in last < x <= first; the mass is that
// of the entry i with column[i] >= x > column[i+1], plus 0.0005. False, mass untouched, when
// both magnitudes are unknown or x lies outside.
bool MDwarfMassFromGrid(double absV, double absKs, double& mass);

// ---- Texts ----
// Three significant digits: fixed notation from 1e-5 up to 999, exponent form outside
// ("1.23e+04"), trailing zeros dropped. The value must be finite.
std::string GeneralText3(double value);
// Rounded to the nearest whole number, an exact half to the even one.
double RoundHalfEven(double value);

}  // namespace zb
