#pragma once
// White-dwarf model tables and relations.
//
// "wdbc.dat" holds two grids of white-dwarf model atmospheres, hydrogen (5 blocks of 57
// lines) and helium (5 blocks of 72 lines), one block per surface gravity. LoadWhiteDwarfModels
// reads it once at start-up; afterwards the tables are read-only and may be read from any
// thread. Look-ups give the bolometric correction in V and the radius ratio (model radius over
// the radius of a cold white dwarf of the same mass) for a temperature and log g.
//
// Beside the grids: the cold mass-radius relation with its inverse table, a fit of mass
// against radius, and effective temperatures from Gaia colours.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datafile.h"
#include "zb_errors.h"
#include "zb_types.h"

namespace zb {

inline constexpr const char* kWhiteDwarfFileName = "wdbc.dat";
inline constexpr int kWDBlockCount = 5;
inline constexpr int kWDHydrogenLines = 57;
inline constexpr int kWDHeliumLines = 72;
inline constexpr int kWDRadiusTableSize = 143;
inline constexpr double kWDChandrasekharMass = 1.44;

// A fault of the model file. what() is "path, line N: message"; line 0 means no line (the file
// could not be opened).
class WhiteDwarfFileError : public DataFileError {
public:
    using DataFileError::DataFileError;
};

// One model line: Teff, log g, mass, M_V, BC_V, Mbol, age, and the values derived from them.
struct WDBoloEntry {
    double modelRadius = 0.0;  // solar radii, from Mbol and Teff
    double coldRadius = 0.0;   // WDRadiusFromMass of the mass (masses below 1.44 only)
    std::int32_t teff = 0;
    double logTeff = -1.0;
    Fixed4 logG = -90000;
    double mass = 0.0;
    double column4 = -999.0;  // absolute V, kept but not used
    double mbol = -999.0;
    double column7 = 0.0;     // cooling age, kept but not used
    double bc = 0.0;          // bolometric correction in V
    double bcExcess = 0.0;    // bc minus the black-body value at the line's Teff
    double bcSlope = 0.0;     // change of bcExcess per kelvin towards the next line
    double radiusRatio = 1.0; // modelRadius / coldRadius
    double ratioSlope = 0.0;  // change of radiusRatio per unit of log10 Teff (helium grid)

    // Seven fields separated by "," (spaces belong to the fields): Teff (whole number >= 1),
    // log g (whole number, ten-thousandths), mass (>= 0.005), M_V, BC_V, Mbol, age. Then
    // DeriveRadius. False, entry unchanged, when a field does not read or the derived radius
    // would not be a finite number.
    bool ParseLine(std::string_view line);
    // Model radius from Mbol and Teff; cold radius and radius ratio for masses below 1.44.
    void DeriveRadius();
};

// One grid: the Teff of each column, the black-body BC of each column (minus the solar
// 0.122) and the blocks of model lines in ascending log g.
struct WDGrid {
    std::vector<std::int32_t> teffColumn;
    std::vector<double> blackbodyColumn;
    std::vector<std::vector<WDBoloEntry>> blocks;
};

class WDBoloData {
public:
    WDBoloData() = default;

    // Reads and checks a model file; throws WhiteDwarfFileError naming the file and line.
    static std::unique_ptr<WDBoloData> Read(const std::string& path);

    // True when the file was read and passed the checks. On failure the object is unchanged
    // and LastFault() tells the line (0: the file could not be opened) and what was wrong.
    bool LoadFromFile(const std::string& path);
    struct Fault {
        int line = 0;
        std::string message;
    };
    const Fault& LastFault() const { return fault_; }

    bool Loaded() const { return !hydrogen_.blocks.empty(); }
    const WDGrid& Grid(bool hydrogen) const { return hydrogen ? hydrogen_ : helium_; }

    // Bolometric correction in V and radius ratio for a temperature (kelvin) and log g (fixed
    // point). False, outputs untouched, when nothing is loaded, log g lies outside 6.0 .. 10.5
    // or the temperature is below 100 K (no black-body value); other temperatures outside the
    // grid are extrapolated.
    bool Lookup(bool hydrogen, Fixed4 logG, double teff, double& bc, double& radiusRatio) const;

    // The column j with t[j] <= T < t[j+1]; 0 below the first column, the last column at or
    // above it. The grid must be loaded (asserted).
    int FindTeffColumn(bool hydrogen, double teff) const;
    // The block for a log g: -1 outside 6.0 .. 10.5. A log g within 1/6 of a block's value uses
    // that block; one in the middle third between two blocks sets between (the mean of the
    // row and the next one is used).
    int FindLogGRow(bool hydrogen, Fixed4 logG, bool& between) const;
    // BC at T from column j of row r (and r + 1 with between), along the line's slope.
    double BCAt(bool hydrogen, int row, int column, bool between, double teff) const;
    // Radius ratio at T from column j of row r (and r + 1 with between).
    double RadiusRatioAt(bool hydrogen, int row, int column, bool between, double teff) const;

private:
    bool ReadGrids(const std::string& path);
    bool CheckGrids();
    void PrepareBC();
    void PrepareRadiusRatios();
    bool Fail(int line, std::string message);

    WDGrid hydrogen_;
    WDGrid helium_;
    Fault fault_;
};

// ---- Start-up and the global tables ----------------------------------------------------

// Reads the model file into the global WhiteDwarfModels, then builds the global radius table.
// Throws WhiteDwarfFileError when the file is missing or malformed. Once loaded, later calls
// do nothing.
void LoadWhiteDwarfModels(const std::string& path);
bool WhiteDwarfModelsLoaded();
// The global models and radius table; both assert that they have been loaded.
const WDBoloData& WhiteDwarfModels();
const std::array<double, kWDRadiusTableSize>& WDRadiusTable();

// ---- Mass and radius ---------------------------------------------------------------------

// Cold white-dwarf radius in solar radii for 0.005 <= mass < 1.44 (asserted): the Nauenberg
// mass-radius relation with a Chandrasekhar mass of 1.44.
double WDRadiusFromMass(double mass);
// Cold radii for the masses 0.005, 0.015, ... 1.425; they fall as the mass rises.
std::array<double, kWDRadiusTableSize> BuildWDRadiusTable();
// Mass (0.01 resolution) whose cold radius matches, from the global table. False, mass
// untouched, for a radius that is not positive or lies above the first entry; 1.43 at or
// below the last entry.
bool WDMassFromRadiusTable(double radius, double& mass);
// Mass from a fit of mass against radius; radius > 0 (asserted), in solar radii or, with
// inKm, in kilometres.
double WDMassFromRadius(double radius, bool inKm);

// ---- Effective temperature from Gaia colours (fixed-point magnitudes) ----------------------
// Each gives False, teff untouched, when its colour lies outside its window or a magnitude it
// needs is missing.

// BP - RP in [-0.415, 1.624]; BP - G refines the hot end.
bool EstimateWDTeffFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, std::int32_t& teff);
// G - RP in [0.3, 0.848].
bool EstimateWDTeffFromGRP(Fixed4 g, Fixed4 rp, std::int32_t& teff);
// BP - G in [0.25, 0.776].
bool EstimateWDTeffFromGBP(Fixed4 g, Fixed4 bp, std::int32_t& teff);
// G - G1 (the Gaia DR1 G of the star's photometry record) in [-0.031, 0.192].
bool EstimateWDTeffFromGAndRecord(Fixed4 g, Fixed4 g1, std::int32_t& teff);

}  // namespace zb
