/*
 * Maps a Gaia absolute magnitude or colour to a main-sequence spectral type by binning it against
 * a table of values per subtype. The setters fill the bright rows, the M half subtypes and the
 * optional L subtypes. BuildBounds then turns the values into bin edges at the midpoints between
 * neighbours, chained across all three parts in table order. FindSptR searches those edges from
 * the red end and reports the first bin whose lower edge is at or below the value. The three
 * built-in grids are built once in InitGaiaLookupGrids and published through an atomic pointer
 * that the accessors read.
 */
#include "fluxlookup.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "utilities.h"
#include "zb_errors.h"

namespace zb {

namespace {

constexpr std::string_view kClassLetters = "OBAFGKM";

// "M3V", "M3.5V" for half-subtype index 6, 7.
std::string HalfSubtypeText(int index) {
    std::string text = "M" + std::to_string(index / 2);
    if (index % 2 != 0) text += ".5";
    return text + "V";
}

}  // namespace

FluxGrid::FluxGrid(std::string name) : name_(std::move(name)) {}

void FluxGrid::SetBrightRows(std::span<const Row> rows, bool shiftByOne) {
    if (rows.empty()) throw std::invalid_argument("Bright Star grid data is empty!");
    // Rows end at K (position 6), or at M with shiftByOne, so the first row's class is 7 minus the
    // row count: four rows without the shift give 3, class A. More than six rows, or more than
    // seven with the shift, throw.
    const int first = 7 - static_cast<int>(rows.size()) + (shiftByOne ? 1 : 0);
    // Every row needs a class letter; more rows than classes would name none.
    if (first < 1) throw std::invalid_argument("Bright Star grid data has more rows than classes!");
    brightRows_.assign(rows.begin(), rows.end());
    firstClass_ = first;
}

void FluxGrid::SetMValues(std::span<const double> values) {
    if (values.empty() || values.size() > 20) throw std::invalid_argument("Length of M midpoints is invalid!");
    mValues_.assign(values.begin(), values.end());
    shortM_ = mValues_.size() < 20;
}

void FluxGrid::SetLValues(std::span<const double> values) {
    if (values.empty() || values.size() > 10) throw std::invalid_argument("Length of L midpoints is invalid!");
    lValues_.assign(values.begin(), values.end());
}

// L types follow M9.5 only: a grid without all twenty M values has no L part.
bool FluxGrid::HasLPart() const { return !shortM_ && mValues_.size() == 20 && !lValues_.empty(); }

void FluxGrid::BuildBounds() {
    if (brightRows_.empty()) throw std::invalid_argument("Bright Star grid data is empty!");
    rowBounds_.assign(brightRows_.size(), Row{});
    // Each edge is the midpoint of a value and the value before it, carried across rows and on
    // into M and L. The first edge uses the blue limit, else the first value itself. G grid: A0
    // starts at (0.82 + 1.09) / 2 = 0.955, and M0 at (8.0 + 8.26) / 2 = 8.13, right after K9.
    double previous = std::isnan(blueLimit_) ? brightRows_[0][0] : blueLimit_;
    for (std::size_t r = 0; r < brightRows_.size(); ++r) {
        for (std::size_t j = 0; j < 10; ++j) {
            rowBounds_[r][j] = (previous + brightRows_[r][j]) / 2.0;
            previous = brightRows_[r][j];
        }
    }
    mBounds_.clear();
    lBounds_.clear();
    for (double m : mValues_) {
        mBounds_.push_back((previous + m) / 2.0);
        previous = m;
    }
    if (HasLPart()) {
        for (double l : lValues_) {
            lBounds_.push_back((previous + l) / 2.0);
            previous = l;
        }
    }
}

bool FluxGrid::FindSptR(double x, std::string& text) const {
    text.clear();
    if (HasLPart()) {
        const int last = static_cast<int>(lBounds_.size()) - 1;
        // At or past the last L edge the value is off the grid, so the G grid's nine L values give
        // "L8 or redder." and false.
        if (x >= lBounds_[last]) {
            text = "L" + std::to_string(last) + " or redder.";
            return false;
        }
        if (x >= lBounds_[0]) {
            for (int i = 0; i < last; ++i) {
                if (x < lBounds_[i + 1]) {
                    text = "L" + std::to_string(i);
                    return true;
                }
            }
        }
    }
    if (mValues_.empty()) return false;
    const int lastM = static_cast<int>(mBounds_.size()) - 1;
    if (x >= mBounds_[lastM]) {
        if (!HasLPart()) {
            text = HalfSubtypeText(lastM) + " or redder.";
            return false;
        }
        text = HalfSubtypeText(lastM);
        return true;
    }
    if (x >= mBounds_[0]) {
        for (int i = 0; i < lastM; ++i) {
            if (x < mBounds_[i + 1]) {
                text = HalfSubtypeText(i);
                return true;
            }
        }
    }
    // Rows are scanned from the reddest back, skipping each whose first edge lies above x; in the
    // first row kept, the highest subtype whose edge is at or below x wins. G grid, x = 4.70: the
    // K row starts at 5.435 and is skipped, the G row starts at 4.18, and the G4 edge of 4.755 and
    // the G3 edge of 4.685 give "G3V". A NaN x fails every comparison, passes the row skip and
    // reaches the throw.
    for (int r = static_cast<int>(rowBounds_.size()) - 1; r >= 0; --r) {
        const Row& b = rowBounds_[r];
        if (b[0] > x) continue;
        for (int j = 9; j >= 0; --j) {
            if (b[j] <= x) {
                text = std::string(1, kClassLetters[firstClass_ + r - 1]) + std::to_string(j) + "V";
                return true;
            }
        }
        throw std::logic_error("FindSptR: failed to find a match in range!");
    }
    text = std::string("More Blue than ") + kClassLetters[firstClass_ - 1] + "0V";
    return false;
}

bool FluxGrid::FindSptFixed(Fixed4 x, std::string& text) const { return FindSptR(FixedToReal(x), text); }

FluxGrid MakeGaiaGrid(const GaiaGridData& data) {
    FluxGrid grid(data.name);
    grid.SetBlueLimit(data.blueLimit);
    grid.SetBrightRows(data.rows, false);
    grid.SetMValues(data.mValues);
    if (!data.lValues.empty()) grid.SetLValues(data.lValues);
    grid.BuildBounds();
    return grid;
}

namespace {

struct GaiaGrids {
    FluxGrid gMagnitude = MakeGaiaGrid(kGMagnitudeGridData);
    FluxGrid bpRp = MakeGaiaGrid(kBPRPGridData);
    FluxGrid gRp = MakeGaiaGrid(kGRPGridData);
};

// The release store in InitGaiaLookupGrids pairs with the acquire load in Grids, so a reader that
// sees the pointer also sees finished grids.
std::atomic<const GaiaGrids*> gBuiltGrids{nullptr};

const GaiaGrids& Grids() {
    const GaiaGrids* grids = gBuiltGrids.load(std::memory_order_acquire);
    ZB_ASSERT(grids != nullptr);
    return *grids;
}

}  // namespace

void InitGaiaLookupGrids() {
    // If building a grid throws, nothing is published and a later call tries again.
    static const GaiaGrids grids;
    gBuiltGrids.store(&grids, std::memory_order_release);
}

const FluxGrid& GMagnitudeGrid() { return Grids().gMagnitude; }
const FluxGrid& BPRPGrid() { return Grids().bpRp; }
const FluxGrid& GRPGrid() { return Grids().gRp; }

}  // namespace zb
