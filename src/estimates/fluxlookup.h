#pragma once
// Spectral types from Gaia magnitudes and colours: a grid of values by type (bright rows of
// whole subtypes, M by half subtype, L by whole subtype) and its bin look-up.
//
// The three grids (absolute G, BP-RP, G-RP) are built once by InitGaiaLookupGrids() at
// start-up and are read-only afterwards; any thread may read them.
#include <array>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "zb_types.h"

namespace zb {

class FluxGrid {
public:
    using Row = std::array<double, 10>;

    explicit FluxGrid(std::string name);

    // Construction, in this order: blue limit (optional), bright rows, M values, L values
    // (optional), then BuildBounds. Invalid sizes throw std::invalid_argument.
    void SetBlueLimit(double value) { blueLimit_ = value; }
    // Consecutive classes ending at K, or at M with shiftByOne.
    void SetBrightRows(std::span<const Row> rows, bool shiftByOne);
    void SetMValues(std::span<const double> values);  // 1 to 20, M0 upward by half subtype
    void SetLValues(std::span<const double> values);  // 1 to 10, L0 upward
    void BuildBounds();

    // The type of value x. Beyond the grid the text says so ("M9V or redder.", "L8 or
    // redder.", "More Blue than A0V") and the answer is false.
    bool FindSptR(double x, std::string& text) const;
    bool FindSptFixed(Fixed4 x, std::string& text) const;

    const std::string& Name() const { return name_; }

private:
    bool HasLPart() const;

    std::string name_;
    double blueLimit_ = std::numeric_limits<double>::quiet_NaN();
    std::vector<Row> brightRows_;
    std::vector<double> mValues_;
    std::vector<double> lValues_;
    bool shortM_ = false;
    int firstClass_ = 0;  // position in "OBAFGKM", 1 = O
    std::vector<Row> rowBounds_;
    std::vector<double> mBounds_;
    std::vector<double> lBounds_;
};

// The values of the built-in grids: four bright rows, A to K.
struct GaiaGridData {
    const char* name;
    double blueLimit;
    std::array<FluxGrid::Row, 4> rows;
    std::span<const double> mValues;
    std::span<const double> lValues;  // empty: no L part
};

inline constexpr std::array<double, 20> kGMagnitudeM = {
    8.26, 8.46, 8.87, 9.12, 9.38, 9.68, 10.05, 10.9, 11.39, 12.02,
    12.56, 13.5, 14.48, 14.32, 14.83, 15.33, 15.73, 16.05, 16.29, 16.33};
inline constexpr std::array<double, 9> kGMagnitudeL = {16.36, 16.83, 17.24, 17.76, 18.32,
                                                       18.86, 19.25, 19.3, 20.0};
inline constexpr std::array<double, 19> kBPRPM = {1.84, 1.97, 2.09, 2.14, 2.25, 2.39, 2.49,
                                                  2.71, 2.95, 3.13, 3.36, 3.7,  3.95, 4.41,
                                                  4.75, 4.77, 4.8,  5.03, 4.78};
inline constexpr std::array<double, 20> kGRPM = {0.92, 0.96, 1.01, 1.03, 1.06, 1.1,  1.12,
                                                 1.17, 1.24, 1.27, 1.33, 1.37, 1.45, 1.48,
                                                 1.52, 1.54, 1.57, 1.58, 1.59, 1.63};
inline constexpr std::array<double, 4> kGRPL = {1.68, 1.66, 1.69, 1.7};

inline constexpr GaiaGridData kGMagnitudeGridData = {
    "G Magnitude",
    0.82,
    {{{1.09, 1.32, 1.46, 1.52, 1.73, 1.81, 1.86, 2.03, 2.25, 2.26},
      {2.46, 2.73, 2.92, 3.01, 3.16, 3.32, 3.61, 3.77, 3.9, 4.04},
      {4.32, 4.37, 4.65, 4.72, 4.79, 4.83, 4.97, 5.02, 5.15, 5.34},
      {5.53, 5.63, 5.89, 6.26, 6.55, 6.95, 7.32, 7.58, 7.84, 8.0}}},
    kGMagnitudeM,
    kGMagnitudeL};
inline constexpr GaiaGridData kBPRPGridData = {
    "BP\u2212RP",
    -0.087,
    {{{-0.037, 0.011, 0.068, 0.096, 0.166, 0.194, 0.208, 0.263, 0.32, 0.327},
      {0.377, 0.434, 0.49, 0.518, 0.546, 0.587, 0.64, 0.67, 0.694, 0.719},
      {0.782, 0.803, 0.823, 0.832, 0.841, 0.85, 0.869, 0.88, 0.9, 0.95},
      {0.98, 1.01, 1.1, 1.21, 1.32, 1.45, 1.58, 1.71, 1.72, 1.78}}},
    kBPRPM,
    {}};
inline constexpr GaiaGridData kGRPGridData = {
    "G\u2212RP",
    -0.016,
    {{{0.01, 0.036, 0.069, 0.084, 0.122, 0.137, 0.145, 0.174, 0.204, 0.208},
      {0.23, 0.252, 0.279, 0.293, 0.307, 0.329, 0.356, 0.372, 0.385, 0.399},
      {0.438, 0.448, 0.459, 0.464, 0.468, 0.473, 0.483, 0.489, 0.499, 0.524},
      {0.56, 0.56, 0.62, 0.66, 0.7, 0.74, 0.79, 0.87, 0.88, 0.9}}},
    kGRPM,
    kGRPL};

// A grid built from the data as start-up builds it.
FluxGrid MakeGaiaGrid(const GaiaGridData& data);

// Start-up: builds the three grids (calling it again does nothing).
void InitGaiaLookupGrids();
// The built grids; each asserts that start-up built them.
const FluxGrid& GMagnitudeGrid();
const FluxGrid& BPRPGrid();
const FluxGrid& GRPGrid();

}  // namespace zb
