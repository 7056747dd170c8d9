/*
 * Reads the white-dwarf model file into a hydrogen grid and a helium grid, checks their fixed
 * layout, and stores for each line its BC excess over a black body and the slopes used to
 * interpolate between lines. Look-ups find a Teff column by binary search and a log g block by
 * fixed thresholds, then step along the stored slopes, averaging two blocks when log g lies
 * between them. The models and the cold-radius table are loaded once under a mutex and published
 * through atomic pointers, so readers need no lock. The rest is the cold mass-radius relation with
 * its inverse table, a fitted mass-radius relation, and Teff from Gaia colours.
 */
#include "whitedwarf.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <mutex>

#include "df_strings.h"
#include "estbasics.h"
#include "fluxtransform.h"
#include "mathlib.h"

namespace zb {

namespace {

constexpr int kHeaderLines = 2;
constexpr double kSunTeff = 5772.0;
constexpr double kSolarRadiusKm = 695700.0;
// Subtracted both when building blackbodyColumn and in BCAt, so it drops out of bcExcess: at a
// grid temperature a single-block look-up returns exactly the line's bc.
constexpr double kSolarBCOffset = 0.122;  // the solar 4.862 - 4.74
constexpr double kLowestTeff = 100.0;     // the black-body BC needs the Planck function
constexpr double kTwoThirds = 2.0 / 3.0;
// Entry i of the radius table is the mass 0.005 + 0.01 i, so the 143 entries end at 1.425.
constexpr double kWDRadiusStep = 0.01;
constexpr double kWDRadiusFirstMass = 0.005;

// What a model line may hold. White dwarfs have log g 6.5 .. 9.5 and published grids span
// about 5 .. 10; 0 .. 20 admits any real grid (a neutron star has about 14) while keeping the
// look-up's fixed-point sums far from overflow. The hottest known (pre-)white dwarfs reach
// about 250 000 K and grids stop at 150 000 K; below 100 K there is no black-body BC. BC_V of
// the shipped grids spans -7.9 .. +1.2 and a 10^6 K black body has about -14, so +-20 is
// beyond any model.
constexpr Fixed4 kMinModelLogG = 0;
// Fixed point in ten-thousandths: 200000 is log g 20.0.
constexpr Fixed4 kMaxModelLogG = 200000;
constexpr std::int32_t kMaxModelTeff = 1000000;
constexpr double kMaxModelBC = 20.0;

// Empty when the parsed line's log g, Teff and BC_V are possible; otherwise the fault.
std::string ModelRangeFault(const WDBoloEntry& e) {
    if (e.logG < kMinModelLogG || e.logG > kMaxModelLogG) return "The log g must lie between 0 and 20 (0 .. 200000).";
    if (e.teff < static_cast<std::int32_t>(kLowestTeff) || e.teff > kMaxModelTeff)
        return "The temperature must lie between 100 K and 1000000 K.";
    if (!(e.bc >= -kMaxModelBC && e.bc <= kMaxModelBC)) return "The bolometric correction must lie between -20 and 20.";
    return {};
}


// Trimmed, optional sign, decimal digits only.
template <typename Int>
bool ParseWhole(std::string_view text, Int& value) {
    std::string s = Trim(text);
    std::string_view v = s;
    // from_chars accepts a leading "-" but not "+", so one "+" is removed here, and a second one
    // such as "++5" is refused. Trailing text or an out-of-range value makes from_chars fail, and
    // value is written only on success.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || v.front() == '+') return false;
    Int parsed = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
    if (ec != std::errc() || end != v.data() + v.size()) return false;
    value = parsed;
    return true;
}

double Poly(double x, std::initializer_list<double> c) {
    return PolyEval(x, std::span<const double>(c.begin(), c.size()), static_cast<int>(c.size()));
}

// n * round(t / n), halves to even.
std::int32_t RoundToStep(double t, double n) {
    // Example: t = 125, n = 50 gives q = 2.5, exactly a half, so r = 2 * round(1.25) = 2 and the
    // result is 100, where plain std::round would give 150; for q = -2.5 it gives -100.
    const double q = t / n;
    double r = std::round(q);
    if (std::fabs(q - std::trunc(q)) == 0.5) r = 2.0 * std::round(q / 2.0);
    return static_cast<std::int32_t>(r * n);
}

// The first model line of a block, 1-based, in the file's fixed layout.
int FirstLineOfBlock(bool hydrogen, int block) {
    if (hydrogen) return kHeaderLines + 1 + block * kWDHydrogenLines;
    return kHeaderLines + kWDBlockCount * kWDHydrogenLines + kHeaderLines + 1 + block * kWDHeliumLines;
}


// The owners keep the data alive for the whole run; readers go only through the atomic pointers,
// which are set after the owners.
std::unique_ptr<const WDBoloData> g_modelsOwner;
std::unique_ptr<const std::array<double, kWDRadiusTableSize>> g_radiusOwner;
std::atomic<const WDBoloData*> g_models{nullptr};
std::atomic<const std::array<double, kWDRadiusTableSize>*> g_radiusTable{nullptr};
std::mutex g_loadMutex;

}  // namespace


// ---- WDBoloEntry ---------------------------------------------------------------------------

bool WDBoloEntry::ParseLine(std::string_view line) {
    const StringList fields = SplitStrict(line, ',');
    if (fields.size() != 7) return false;
    // Filled in a local so that a failure part-way leaves *this as it was.
    WDBoloEntry e;
    // A Teff of 0 would make the divisor in DeriveRadius zero.
    if (!ParseWhole(fields[0], e.teff) || e.teff < 1) return false;
    if (!ParseWhole(fields[1], e.logG)) return false;
    if (!ParseReal(fields[2], e.mass) || !ParseReal(fields[3], e.column4) || !ParseReal(fields[4], e.bc) ||
        !ParseReal(fields[5], e.mbol) || !ParseReal(fields[6], e.column7))
        return false;
    // The cold radius is defined from this mass on.
    if (!(e.mass >= kWDRadiusFirstMass)) return false;
    // An ArithmeticError during the derivation counts as an unreadable line rather than escaping
    // the parser.
    try {
        e.DeriveRadius();
    } catch (const ArithmeticError&) {
        return false;
    }
    // For masses of 1.44 and above radiusRatio keeps the default 1.0 of the fresh local, and
    // coldRadius stays 0.
    if (!std::isfinite(e.modelRadius) || !std::isfinite(e.radiusRatio)) return false;
    *this = e;
    return true;
}

void WDBoloEntry::DeriveRadius() {
    const double l = LuminosityFromMbol(mbol);
    // Stefan-Boltzmann in solar units: R = sqrt(L / (T/Tsun)^4); with L = 0.001 and T = 2 Tsun, R
    // = sqrt(0.001/16) ≈ 0.0079.
    modelRadius = std::sqrt(l / IntPower(teff / kSunTeff, 4));
    if (mass < kWDChandrasekharMass) {
        coldRadius = WDRadiusFromMass(mass);
        radiusRatio = modelRadius / coldRadius;
    }
}

// ---- WDBoloData: loading -------------------------------------------------------------------

std::unique_ptr<WDBoloData> WDBoloData::Read(const std::string& path) {
    auto data = std::make_unique<WDBoloData>();
    if (!data->LoadFromFile(path)) throw WhiteDwarfFileError(path, data->fault_.line, data->fault_.message);
    return data;
}

bool WDBoloData::Fail(int line, std::string message) {
    fault_.line = line;
    fault_.message = std::move(message);
    return false;
}

bool WDBoloData::LoadFromFile(const std::string& path) {
    WDBoloData fresh;
    // Everything is built in a separate object, so a failed read leaves this object's grids
    // untouched; only fault_ takes the new fault.
    if (!fresh.ReadGrids(path) || !fresh.CheckGrids()) {
        fault_ = std::move(fresh.fault_);
        return false;
    }
    // PrepareBC needs the blackbodyColumn that CheckGrids fills, so the checks must come first.
    fresh.PrepareBC();
    fresh.PrepareRadiusRatios();
    hydrogen_ = std::move(fresh.hydrogen_);
    helium_ = std::move(fresh.helium_);
    fault_ = Fault{};
    return true;
}

bool WDBoloData::ReadGrids(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(0, "The white-dwarf model file cannot be opened.");
    DataFileLineReader reader(in);
    std::string line;
    for (bool hydrogen : {true, false}) {
        for (int i = 0; i < kHeaderLines; ++i) {
            // The missing line is reported as one past the reader's count.
            if (!reader.Next(line)) return Fail(reader.Number() + 1, "The file ends early: a header line is missing.");
        }
        WDGrid& grid = hydrogen ? hydrogen_ : helium_;
        const int lines = hydrogen ? kWDHydrogenLines : kWDHeliumLines;
        // The layout is fixed, not read from the file: five blocks, each resized to the grid's
        // line count.
        grid.blocks.assign(kWDBlockCount, {});
        for (auto& block : grid.blocks) {
            block.resize(static_cast<std::size_t>(lines));
            for (auto& entry : block) {
                if (!reader.Next(line))
                    return Fail(reader.Number() + 1, std::string("The file ends early: the ") +
                                                         (hydrogen ? "hydrogen" : "helium") + " grid is incomplete.");
                if (!entry.ParseLine(line))
                    return Fail(reader.Number(),
                                "Not a model line (Teff, log g, mass, M_V, BC_V, Mbol, age separated by \",\").");
                if (std::string fault = ModelRangeFault(entry); !fault.empty()) return Fail(reader.Number(), std::move(fault));
            }
        }
    }
    return true;
}

bool WDBoloData::CheckGrids() {
    for (bool hydrogen : {true, false}) {
        WDGrid& grid = hydrogen ? hydrogen_ : helium_;
        // The first block fixes the Teff column; every other block is compared against it.
        const auto& first = grid.blocks.front();
        grid.teffColumn.clear();
        for (std::size_t j = 0; j < first.size(); ++j) {
            const int lineNo = FirstLineOfBlock(hydrogen, 0) + static_cast<int>(j);
            if (first[j].teff < kLowestTeff) return Fail(lineNo, "Model temperatures below 100 K are not supported.");
            // Strictly rising temperatures are what the binary search in FindTeffColumn relies on,
            // and they keep the divisor of bcSlope non-zero.
            if (j > 0 && first[j].teff <= first[j - 1].teff)
                return Fail(lineNo, "The temperatures of a block must rise from line to line.");
            grid.teffColumn.push_back(first[j].teff);
        }
        for (std::size_t b = 0; b < grid.blocks.size(); ++b) {
            const auto& block = grid.blocks[b];
            const int firstLine = FirstLineOfBlock(hydrogen, static_cast<int>(b));
            // Strictly rising log g from block to block is what FindLogGRow's forward scan relies
            // on.
            if (b > 0 && block.front().logG <= grid.blocks[b - 1].front().logG)
                return Fail(firstLine, "The log g of the blocks must rise from block to block.");
            for (std::size_t j = 0; j < block.size(); ++j) {
                const int lineNo = firstLine + static_cast<int>(j);
                // Because every block repeats the same temperatures, one teffColumn serves all
                // blocks and a column index means the same Teff in each.
                if (block[j].teff != grid.teffColumn[j])
                    return Fail(lineNo, "The temperature differs from that of the same line in the first block.");
                if (block[j].logG != block.front().logG)
                    return Fail(lineNo, "The log g differs from that of the block's first line.");
            }
        }
        grid.blackbodyColumn.clear();
        for (std::int32_t t : grid.teffColumn) grid.blackbodyColumn.push_back(BlackbodyBCV(t) - kSolarBCOffset);
    }
    return true;
}

void WDBoloData::PrepareBC() {
    for (WDGrid* grid : {&hydrogen_, &helium_}) {
        for (auto& block : grid->blocks) {
            // Storing the excess over the black body makes the interpolation act on a small,
            // smooth remainder; BCAt adds the black-body value at the exact Teff back on.
            for (std::size_t j = 0; j < block.size(); ++j) block[j].bcExcess = block[j].bc - grid->blackbodyColumn[j];
            for (std::size_t j = 0; j + 1 < block.size(); ++j)
                block[j].bcSlope = (block[j + 1].bcExcess - block[j].bcExcess) /
                                   static_cast<double>(block[j + 1].teff - block[j].teff);
            // The last line reuses the slope of the one before, so temperatures above the grid are
            // extrapolated along it; blocks hold at least two lines by the fixed layout.
            block.back().bcSlope = block[block.size() - 2].bcSlope;
        }
    }
}

void WDBoloData::PrepareRadiusRatios() {
    for (auto& block : hydrogen_.blocks) {
        for (auto& e : block) {
            // The hydrogen grid's ratioSlope is left at 0, so RadiusRatioAt returns a hydrogen
            // column's ratio unchanged across its whole interval.
            e.logTeff = Log10(e.teff);
            // The 9.0 models come out slightly large against the cold relation.
            if (e.logG == 90000) e.radiusRatio /= 1.0155;
            // A model radius below the cold radius is raised to it.
            if (e.radiusRatio < 1.0) e.radiusRatio = 1.0;
        }
    }
    for (auto& block : helium_.blocks) {
        for (auto& e : block) {
            e.logTeff = Log10(e.teff);
            if (e.radiusRatio < 1.0) e.radiusRatio = 1.0;
        }
        // The ratio never falls with rising temperature within a block.
        for (std::size_t j = 0; j + 1 < block.size(); ++j) {
            WDBoloEntry& e = block[j];
            WDBoloEntry& next = block[j + 1];
            // Example: ratios 1.2 then 1.1 become 1.2 and 1.2, and the slope between them is 0.
            if (next.radiusRatio < e.radiusRatio) next.radiusRatio = e.radiusRatio;
            e.ratioSlope = (next.radiusRatio - e.radiusRatio) / (next.logTeff - e.logTeff);
        }
        block.back().ratioSlope = block[block.size() - 2].ratioSlope;
    }
}

// ---- WDBoloData: look-ups ------------------------------------------------------------------

int WDBoloData::FindTeffColumn(bool hydrogen, double teff) const {
    const auto& t = Grid(hydrogen).teffColumn;
    ZB_ASSERT(!t.empty());
    const int n = static_cast<int>(t.size()) - 1;
    // Above the last column the last one is used, and below the first the first is used, so BCAt
    // extrapolates with a negative dT along column 0's slope.
    if (teff >= t[static_cast<std::size_t>(n)]) return n;
    if (teff < t[0]) return 0;
    int low = 0;
    int high = n;  // t[low] <= teff < t[high]
    while (high - low > 1) {
        // Example: t = {1000, 1500, 2000} and T = 1700: mid = 1, 1700 >= 1500 so low = 1, the loop
        // ends and column 1 is returned.
        const int mid = (low + high) / 2;
        if (teff >= t[static_cast<std::size_t>(mid)])
            low = mid;
        else
            high = mid;
    }
    return low;
}

int WDBoloData::FindLogGRow(bool hydrogen, Fixed4 logG, bool& between) const {
    const auto& blocks = Grid(hydrogen).blocks;
    ZB_ASSERT(!blocks.empty());
    between = false;
    if (logG < 60000 || logG > 105000) return -1;
    const int last = static_cast<int>(blocks.size()) - 1;
    // The last block is never tested; anything not caught earlier, up to 10.5, uses it alone.
    for (int i = 0; i < last; ++i) {
        const Fixed4 g = blocks[static_cast<std::size_t>(i)].front().logG;
        // Example with a block at 8.0: log g 8.10 (81000) is below 83333 and not above 81667, so
        // that block is used alone; 8.25 sets between; 8.35 moves on to the next block.
        if (g + 3333 > logG) {
            between = g + 1667 < logG;
            return i;
        }
    }
    return last;
}

double WDBoloData::BCAt(bool hydrogen, int row, int column, bool between, double teff) const {
    const WDGrid& grid = Grid(hydrogen);
    ZB_ASSERT(row >= 0 && row < static_cast<int>(grid.blocks.size()) - (between ? 1 : 0));
    ZB_ASSERT(column >= 0 && column < static_cast<int>(grid.teffColumn.size()));
    const auto j = static_cast<std::size_t>(column);
    const double dT = teff - grid.teffColumn[j];
    const WDBoloEntry& e = grid.blocks[static_cast<std::size_t>(row)][j];
    // At T = t[j] dT is 0, so v is the line's bcExcess and the result is the line's own bc.
    double v = e.bcExcess + e.bcSlope * dT;
    if (between) {
        const WDBoloEntry& f = grid.blocks[static_cast<std::size_t>(row) + 1][j];
        v = (v + f.bcExcess + f.bcSlope * dT) / 2.0;
    }
    return BlackbodyBCV(teff) - kSolarBCOffset + v;
}

double WDBoloData::RadiusRatioAt(bool hydrogen, int row, int column, bool between, double teff) const {
    const WDGrid& grid = Grid(hydrogen);
    ZB_ASSERT(row >= 0 && row < static_cast<int>(grid.blocks.size()) - (between ? 1 : 0));
    ZB_ASSERT(column >= 0 && column < static_cast<int>(grid.teffColumn.size()));
    const auto j = static_cast<std::size_t>(column);
    // The first block's logTeff serves every block, since all blocks share the Teff column.
    const double dL = Log10(teff) - grid.blocks.front()[j].logTeff;
    const WDBoloEntry& e = grid.blocks[static_cast<std::size_t>(row)][j];
    double w = e.radiusRatio + e.ratioSlope * dL;
    if (between) {
        const WDBoloEntry& f = grid.blocks[static_cast<std::size_t>(row) + 1][j];
        w = (w + f.radiusRatio + f.ratioSlope * dL) / 2.0;
    }
    return w;
}

bool WDBoloData::Lookup(bool hydrogen, Fixed4 logG, double teff, double& bc, double& radiusRatio) const {
    // The negated comparison also turns away NaN, and isfinite turns away infinity.
    if (!Loaded() || !(teff >= kLowestTeff) || !std::isfinite(teff)) return false;
    bool between = false;
    const int row = FindLogGRow(hydrogen, logG, between);
    if (row < 0) return false;
    const int column = FindTeffColumn(hydrogen, teff);
    const double b = BCAt(hydrogen, row, column, between, teff);
    const double r = RadiusRatioAt(hydrogen, row, column, between, teff);
    // Finite inputs that still give a non-finite result throw instead of returning false.
    if (!std::isfinite(b) || !std::isfinite(r)) throw ArithmeticError("White-dwarf look-up out of range");
    bc = b;
    radiusRatio = r;
    return true;
}

// ---- Globals -------------------------------------------------------------------------------

void LoadWhiteDwarfModels(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_loadMutex);
    // Checked again under the lock, so two threads calling at once load only once.
    if (g_models.load(std::memory_order_acquire) != nullptr) return;
    // Read throws before anything is stored, so after a failure nothing counts as loaded and a
    // later call tries again.
    std::unique_ptr<const WDBoloData> models = WDBoloData::Read(path);
    auto table = std::make_unique<const std::array<double, kWDRadiusTableSize>>(BuildWDRadiusTable());
    g_modelsOwner = std::move(models);
    g_radiusOwner = std::move(table);
    // The table is published before the models, so once WhiteDwarfModelsLoaded is true a reader
    // also finds the table.
    g_radiusTable.store(g_radiusOwner.get(), std::memory_order_release);
    g_models.store(g_modelsOwner.get(), std::memory_order_release);
}

bool WhiteDwarfModelsLoaded() { return g_models.load(std::memory_order_acquire) != nullptr; }

const WDBoloData& WhiteDwarfModels() {
    const WDBoloData* models = g_models.load(std::memory_order_acquire);
    ZB_ASSERT(models != nullptr);
    return *models;
}

const std::array<double, kWDRadiusTableSize>& WDRadiusTable() {
    const auto* table = g_radiusTable.load(std::memory_order_acquire);
    ZB_ASSERT(table != nullptr);
    return *table;
}

// ---- Mass and radius -----------------------------------------------------------------------

double WDRadiusFromMass(double mass) {
    ZB_ASSERT(mass >= kWDRadiusFirstMass && mass < kWDChandrasekharMass);
    const double a = Power(kWDChandrasekharMass / mass, kTwoThirds);
    const double b = Power(mass / kWDChandrasekharMass, kTwoThirds);
    // Example: mass 0.6 gives a = 2.4^(2/3) ≈ 1.793 and b ≈ 0.558, so R ≈ 0.01121 * sqrt(1.235) ≈
    // 0.0125 solar radii; R falls to 0 as the mass nears 1.44.
    return 0.01121 * std::sqrt(a - b);
}

std::array<double, kWDRadiusTableSize> BuildWDRadiusTable() {
    std::array<double, kWDRadiusTableSize> table{};
    for (int i = 0; i < kWDRadiusTableSize; ++i)
        table[static_cast<std::size_t>(i)] = WDRadiusFromMass(kWDRadiusFirstMass + kWDRadiusStep * i);
    return table;
}

bool WDMassFromRadiusTable(double radius, double& mass) {
    const auto& t = WDRadiusTable();
    constexpr int last = kWDRadiusTableSize - 1;
    // Radii fall as the mass rises, so a radius above the first entry is lighter than the table
    // covers.
    if (!(radius > 0.0) || radius > t[0]) return false;
    if (radius <= t[last]) {
        mass = kWDRadiusStep * last + kWDRadiusStep;
        return true;
    }
    int low = 0;
    int high = last;  // t[high] < radius <= t[low]
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (radius <= t[static_cast<std::size_t>(mid)])
            low = mid;
        else
            high = mid;
    }
    // With t[low + 1] < radius <= t[low], the result is 0.01 (low + 1), halfway between the table
    // masses; for example low = 59 lies between 0.595 and 0.605 and gives 0.60.
    mass = kWDRadiusStep * low + kWDRadiusStep;
    return true;
}

double WDMassFromRadius(double radius, bool inKm) {
    ZB_ASSERT(radius > 0.0);
    const double km = inKm ? radius : radius * kSolarRadiusKm;
    const double d = Poly(km, {14.65, 0.665, 2.171e-05, -1.381e-09, 1.341e-12});
    // The mass is the radius in kilometres divided by a polynomial in kilometres; a zero or
    // non-finite divisor ends up in the throw below.
    const double m = km / d;
    if (!std::isfinite(m)) throw ArithmeticError("White-dwarf mass out of range");
    return m;
}

// ---- Effective temperature from Gaia colours ---------------------------------------------

bool EstimateWDTeffFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, std::int32_t& teff) {
    double x = 0.0;
    if (!ColourInRange(bp, rp, -0.415, 1.624, x)) return false;
    // Redder than 0.2 in BP - RP one polynomial is used, rounded to 50 K; bluer colours are
    // rounded to 100 K.
    if (x > 0.2) {
        teff = RoundToStep(Poly(x, {11883, -15152, 14294, -6982.9, 1235.5}), 50);
        return true;
    }
    double c = 0.0;
    const bool cUsable = ColourInRange(bp, g, -0.181, 0.256, c);
    double t = 0.0;
    // The BP - G term joins only when that colour lies in its own window and BP - RP is at least
    // -0.405; otherwise a polynomial in BP - RP alone is used.
    if (cUsable && x >= -0.405)
        t = Poly(x, {12009, -23195, 57803}) + 18423 * c - 75731 * x * c;
    else
        t = Poly(x, {11644, -15866, 30349});
    teff = RoundToStep(t, 100);
    return true;
}

bool EstimateWDTeffFromGRP(Fixed4 g, Fixed4 rp, std::int32_t& teff) {
    double y = 0.0;
    if (!ColourInRange(g, rp, 0.3, 0.848, y)) return false;
    teff = RoundToStep(Poly(y, {12260, -23093, 27207, -13933}), 50);
    return true;
}

bool EstimateWDTeffFromGBP(Fixed4 g, Fixed4 bp, std::int32_t& teff) {
    double c = 0.0;
    if (!ColourInRange(bp, g, 0.25, 0.776, c)) return false;
    teff = RoundToStep(Poly(c, {9395.1, -17817, 25483, -15726}), 50);
    return true;
}

bool EstimateWDTeffFromGAndRecord(Fixed4 g, Fixed4 g1, std::int32_t& teff) {
    double d = 0.0;
    if (!ColourInRange(g, g1, -0.031, 0.192, d)) return false;
    // Two fits meet at 0.05, the bluer one rounded to 100 K and the redder one to 250 K.
    if (d < 0.05)
        teff = RoundToStep(Poly(d, {12816, -207950, 2844700, -18435000}), 100);
    else
        teff = RoundToStep(Poly(d, {10484, -84218, 425040, -900080}), 250);
    return true;
}

}  // namespace zb
