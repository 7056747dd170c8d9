#pragma once
// Effective temperature, bolometric correction and V-Ks colour by spectral class and subtype,
// with the look-ups that interpolate between neighbouring entries.
//
// Rows hold subtypes 0 to 9; the M-dwarf rows go by half subtype (M0, M0.5 ... M9.5, 20
// entries). Where a table is interpolated past its last entry, the value it continues toward
// is given beside it. The slope tables behind BCFromTeff and TeffFromVK are built once by
// InitSpectralClassSlopeTables() at start-up (a look-up builds them if start-up has not);
// everything here is read-only afterwards and may be read from any thread.
#include <array>

#include "zb_types.h"

namespace zb {

using SubtypeRow = std::array<double, 10>;
using SubtypeFixedRow = std::array<Fixed4, 10>;

// ---- Effective temperature (K) ----
struct DwarfTeffRows {
    SubtypeRow O, B, A, F, G, K, L;
};
inline constexpr DwarfTeffRows DwarfTeffTable = {
    {60000, 57000, 54000, 46000, 43000, 41500, 39000, 36500, 34500, 32500},
    {31500, 26000, 20600, 17000, 16700, 15700, 14500, 14000, 12500, 10700},
    {9700, 9200, 8840, 8550, 8270, 8080, 8000, 7800, 7500, 7440},
    {7220, 7030, 6810, 6720, 6640, 6510, 6340, 6240, 6170, 6040},
    {5920, 5880, 5770, 5720, 5680, 5640, 5590, 5540, 5470, 5340},
    {5280, 5170, 5040, 4830, 4620, 4410, 4230, 4070, 4000, 3940},
    {2250, 2100, 1960, 1830, 1700, 1590, 1490, 1410, 1350, 1300},
};
inline constexpr std::array<double, 20> MDwarfTeffTable = {
    3870, 3800, 3700, 3650, 3550, 3500, 3410, 3250, 3200, 3100,
    3030, 3000, 2850, 2710, 2650, 2600, 2500, 2440, 2400, 2320};

struct GiantTeffRows {
    SubtypeRow F, G, K, M;
};
inline constexpr GiantTeffRows GiantTeffTable = {
    {7046, 6925, 6804, 6621, 6438, 6255, 6190, 6070, 5950, 5875},
    {5805, 5730, 5550, 5370, 5190, 5120, 5050, 5005, 4960, 4840},
    {4720, 4630, 4540, 4285, 4095, 3980, 3950, 3915, 3885, 3850},
    {3820, 3780, 3710, 3630, 3560, 3420, 3250, 3000, 2900, 2670},
};

// ---- Bolometric corrections (magnitudes) ----
struct DwarfBCVRows {
    SubtypeRow O, B, A, F, G, K;
};
inline constexpr DwarfBCVRows DwarfBCVTable = {
    {-4.55, -4.4, -4.25, -4.05, -3.92, -3.77, -3.57, -3.38, -3.22, -3.092},
    {-3.02, -2.61, -2.06, -1.58, -1.53, -1.35, -1.16, -1.07, -0.81, -0.42},
    {-0.24, -0.15, -0.1, -0.06, -0.04, -0.03, -0.02, 0, 0, 0},
    {-0.01, -0.01, -0.02, -0.03, -0.04, -0.04, -0.05, -0.06, -0.07, -0.08},
    {-0.09, -0.1, -0.11, -0.12, -0.13, -0.13, -0.15, -0.16, -0.17, -0.21},
    {-0.22, -0.26, -0.29, -0.41, -0.55, -0.68, -0.81, -0.95, -1.03, -1.1},
};
inline constexpr std::array<double, 20> MDwarfBCVTable = {
    -1.16, -1.38, -1.44, -1.57, -1.65, -1.76, -1.97, -2.27, -2.59, -3.05,
    -3.28, -3.8,  -4.36, -4.6,  -5.06, -5.46, -5.7,  -5.8,  -5.9,  -6.13};
inline constexpr double kMDwarfBCVPastEnd = -5.9;

// Bolometric correction in Ks for M7, M8, M9, and for L0 to L8.
inline constexpr std::array<double, 3> LateMDwarfBCKTable = {2.915, 3.0, 3.125};
inline constexpr double kLateMDwarfBCKPastEnd = 3.225;
inline constexpr std::array<double, 9> LDwarfBCKTable = {3.225, 3.225, 3.35, 3.275, 3.325,
                                                         3.375, 3.285, 3.31,  3.35};
inline constexpr double kLDwarfBCKPastEnd = 3.34;

// Young (pre-main-sequence) stars; the M row is by whole subtype.
struct YoungBCVRows {
    SubtypeRow F, G, K, M;
};
inline constexpr YoungBCVRows YoungBCVTable = {
    {0.01, 0, -0.01, -0.01, -0.01, -0.02, -0.04, -0.05, -0.06, -0.06},
    {-0.06, -0.07, -0.09, -0.11, -0.14, -0.17, -0.2, -0.23, -0.26, -0.29},
    {-0.33, -0.38, -0.46, -0.6, -0.77, -0.95, -1.08, -1.14, -1.17, -1.24},
    {-1.38, -1.58, -1.8, -2.03, -2.43, -3.21, -4.36, -5.06, -5.7, -5.9},
};
inline constexpr double kYoungBCVPastEnd = -5.9;

// ---- Dwarf V-Ks colour (fixed point) ----
struct DwarfVKRows {
    SubtypeFixedRow B, A, F, G, K;
};
inline constexpr DwarfVKRows DwarfVKTable = {
    {-9580, -8740, -6020, -4920, -4470, -4170, -3580, -3250, -2540, -1210},
    {410, 1010, 1880, 2280, 3530, 4030, 4280, 5280, 6260, 6380},
    {7220, 8280, 9250, 9610, 10170, 10790, 11850, 12440, 12900, 13400},
    {14400, 14580, 15640, 15900, 16210, 16350, 16910, 17120, 17680, 18570},
    {19530, 20210, 21320, 23800, 27330, 28830, 31430, 33300, 34870, 35840},
};
inline constexpr std::array<Fixed4, 20> MDwarfVKTable = {
    36800, 38400, 40200, 41200, 42400, 44300, 46000, 50000, 52500, 56400,
    59400, 65000, 73000, 76000, 80500, 84500, 87300, 89200, 90000, 93000};
inline constexpr std::array<Fixed4, 6> LDwarfVKTable = {94500, 97000, 100000, 104000, 109000, 114000};
// The colour blueward of B0, where the spectral-type bins by colour start.
inline constexpr Fixed4 kDwarfVKBluewardOfB0 = -9770;

// ---- Look-ups ----
// Entry 0..19 of MDwarfTeffTable (asserted).
double MDwarfTeffAtHalfStep(int index);
// Dwarf bolometric correction in V, linear in Teff between the entry at or above T and the next
// cooler one, over B0 to M9.5: found for 2320 K < T <= 31500 K. Leaves bc untouched otherwise.
bool BCFromTeff(double teff, double& bc);
// Dwarf Teff, linear in V-Ks between the entry at or below X and the next redder one, over G0
// to L5: found for 1.44 <= X < 10.9. Leaves teff untouched otherwise.
bool TeffFromVK(double vk, double& teff);
// Piecewise quartic in V-Ks + 2, found for -0.08 <= X <= 10.5. Leaves teff untouched otherwise.
bool TeffFromVKPolynomial(double vk, double& teff);

void InitSpectralClassSlopeTables();

}  // namespace zb
