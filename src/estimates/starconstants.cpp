#include "starconstants.h"

#include <cmath>
#include <cstddef>
#include <span>

#include "mathlib.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Dwarf sequence B0..K9 then M0..M9.5, hottest first: temperature and bolometric correction.
constexpr std::size_t kBCKnots = 5 * 10 + 20;
// Dwarf sequence G0..K9, M0..M9.5, L0..L5, bluest first: V-Ks and temperature.
constexpr std::size_t kVKKnots = 2 * 10 + 20 + 6;

struct SlopeTables {
    std::array<double, kBCKnots> bcTeff{};
    std::array<double, kBCKnots> bc{};
    // Bolometric correction per kelvin toward the next cooler entry (none after M9.5).
    std::array<double, kBCKnots - 1> bcPerKelvin{};

    std::array<double, kVKKnots> vk{};
    std::array<double, kVKKnots> vkTeff{};
    // Kelvin per magnitude of V-Ks toward the next redder entry (none after L5).
    std::array<double, kVKKnots - 1> teffPerColour{};
};

template <std::size_t N, typename T>
void Append(std::array<double, N>& out, std::size_t& at, const T& row) {
    for (auto v : row) out[at++] = static_cast<double>(v);
}

template <std::size_t N, typename T>
void AppendFixed(std::array<double, N>& out, std::size_t& at, const T& row) {
    for (Fixed4 v : row) out[at++] = FixedToReal(v);
}

SlopeTables BuildSlopeTables() {
    SlopeTables s;
    std::size_t n = 0;
    for (const SubtypeRow* row : {&DwarfTeffTable.B, &DwarfTeffTable.A, &DwarfTeffTable.F,
                                  &DwarfTeffTable.G, &DwarfTeffTable.K})
        Append(s.bcTeff, n, *row);
    Append(s.bcTeff, n, MDwarfTeffTable);
    ZB_ASSERT(n == kBCKnots);
    n = 0;
    for (const SubtypeRow* row : {&DwarfBCVTable.B, &DwarfBCVTable.A, &DwarfBCVTable.F,
                                  &DwarfBCVTable.G, &DwarfBCVTable.K})
        Append(s.bc, n, *row);
    Append(s.bc, n, MDwarfBCVTable);
    ZB_ASSERT(n == kBCKnots);
    for (std::size_t i = 0; i + 1 < kBCKnots; ++i) {
        const double dt = s.bcTeff[i] - s.bcTeff[i + 1];
        ZB_ASSERT(dt > 0.0);
        s.bcPerKelvin[i] = (s.bc[i] - s.bc[i + 1]) / dt;
    }

    n = 0;
    AppendFixed(s.vk, n, DwarfVKTable.G);
    AppendFixed(s.vk, n, DwarfVKTable.K);
    AppendFixed(s.vk, n, MDwarfVKTable);
    AppendFixed(s.vk, n, LDwarfVKTable);
    ZB_ASSERT(n == kVKKnots);
    n = 0;
    Append(s.vkTeff, n, DwarfTeffTable.G);
    Append(s.vkTeff, n, DwarfTeffTable.K);
    Append(s.vkTeff, n, MDwarfTeffTable);
    for (std::size_t i = 0; i < LDwarfVKTable.size(); ++i) s.vkTeff[n++] = DwarfTeffTable.L[i];
    ZB_ASSERT(n == kVKKnots);
    for (std::size_t i = 0; i + 1 < kVKKnots; ++i) {
        const double dx = s.vk[i + 1] - s.vk[i];
        ZB_ASSERT(dx > 0.0);
        s.teffPerColour[i] = (s.vkTeff[i + 1] - s.vkTeff[i]) / dx;
    }
    return s;
}

const SlopeTables& Slopes() {
    static const SlopeTables tables = BuildSlopeTables();
    return tables;
}

}  // namespace

double MDwarfTeffAtHalfStep(int index) {
    ZB_ASSERT(index >= 0 && index < static_cast<int>(MDwarfTeffTable.size()));
    return MDwarfTeffTable[static_cast<std::size_t>(index)];
}

bool BCFromTeff(double teff, double& bc) {
    // Hotter than O0 or no cooler than L0: outside the tables. The O row has no corrections.
    if (!(teff > DwarfTeffTable.L[0] && teff <= DwarfTeffTable.O[0])) return false;
    const SlopeTables& s = Slopes();
    // The last entry at or above T; the temperatures fall along the sequence.
    std::size_t k = kBCKnots;
    for (std::size_t i = 0; i < kBCKnots && s.bcTeff[i] >= teff; ++i) k = i;
    // None: T lies in the O row. M9.5 has no cooler neighbour.
    if (k == kBCKnots || k == kBCKnots - 1) return false;
    bc = s.bc[k] - (s.bcTeff[k] - teff) * s.bcPerKelvin[k];
    return true;
}

bool TeffFromVK(double vk, double& teff) {
    // Bluer than F0 or no bluer than L4: outside the tables; the F row has no slopes.
    if (!(vk >= FixedToReal(DwarfVKTable.F[0]) && vk < FixedToReal(LDwarfVKTable[4]))) return false;
    const SlopeTables& s = Slopes();
    // The last entry at or below X; the colours rise along the sequence.
    std::size_t k = kVKKnots;
    for (std::size_t i = 0; i < kVKKnots && s.vk[i] <= vk; ++i) k = i;
    if (k == kVKKnots) return false;  // F row
    teff = s.vkTeff[k] + s.teffPerColour[k] * (vk - s.vk[k]);
    return true;
}

bool TeffFromVKPolynomial(double vk, double& teff) {
    static constexpr double kBlue[5] = {223119.8, -309597.34315, 168811.499993, -41172.841255, 3761.4720766};
    static constexpr double kWarm[5] = {-57999.7, 72196.130249, -29165.767234, 5061.017668, -323.556489};
    static constexpr double kCool[5] = {18234.56, -7804.022036, 1825.522529, -211.525322, 9.471532};
    static constexpr double kRed[5] = {20290.3904775, -6569.8626906, 931.9620975, -57.241452, 1.2143439};
    if (!(vk >= -0.08 && vk <= 10.5)) return false;
    const double* c = vk < 1.215 ? kBlue : vk < 3.013 ? kWarm : vk < 5.075 ? kCool : kRed;
    teff = PolyEval(vk + 2.0, std::span<const double>(c, 5), 5);
    return true;
}

void InitSpectralClassSlopeTables() { (void)Slopes(); }

}  // namespace zb
