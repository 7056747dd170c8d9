/*
 * Converts between dwarf spectral types and absolute magnitudes or colours, and builds the text of
 * a type or of a range of types. BuildTables concatenates each quantity's class rows into one
 * table, recording one segment per row, and sets each bin bound at a midpoint between neighbouring
 * values. A look-up then finds the bin holding a value and turns the bin's index back into a type
 * name by walking the segments. All tables are built once on first use, or at start-up through
 * InitSpectralTypeBounds, and are only read afterwards. The reverse direction interpolates
 * absolute V at a fractional subtype and turns it into a V luminosity or a photometric parallax
 * text.
 */
#include "sptfluxest.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "df_strings.h"
#include "estbasics.h"
#include "mathlib.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

namespace {

// A run of consecutive types of one class: whole subtypes from 0, or M by half subtype.
struct Segment {
    // The class letter that starts each name in this run.
    char letter;
    // Number of table entries in this run.
    int count;
    // When set, entry i is subtype i / 2, so the run holds M0, M0.5, M1 and so on.
    bool halves;
};

// Example: a half-subtype segment at index 7 gives "M3.5", or "M3.5V" when withV is set.
std::string TypeText(const Segment& seg, int index, bool withV) {
    std::string text(1, seg.letter);
    if (seg.halves) {
        text += std::to_string(index / 2);
        if (index % 2 != 0) text += ".5";
    } else {
        text += std::to_string(index);
    }
    if (withV) text += 'V';
    return text;
}

// One look-up table: the values of all its segments in a row, and their bin bounds.
template <typename T>
struct TypeTable {
    // The values of all segments, in the order Add was called.
    std::vector<T> values;
    // One bound per value, filled by BuildFixed or BuildReal after all rows are added.
    std::vector<T> bounds;
    std::vector<Segment> segments;
    // The young tables clear this, so their names carry no "V".
    bool withV = true;

    template <typename Row>
    void Add(char letter, const Row& row, bool halves = false) {
        for (auto v : row) values.push_back(static_cast<T>(v));
        segments.push_back({letter, static_cast<int>(row.size()), halves});
    }

    // Subtracts each segment's count until the bin falls inside one. A bin past all segments fails
    // the assertion.
    std::string Text(int bin) const {
        ZB_ASSERT(bin >= 0);
        for (const Segment& seg : segments) {
            if (bin < seg.count) return TypeText(seg, bin, withV);
            bin -= seg.count;
        }
        FailAssertion(__FILE__, __LINE__);
    }

    int Size() const { return static_cast<int>(values.size()); }
};

using FixedTable = TypeTable<Fixed4>;
using RealTable = TypeTable<double>;

// Bounds must not fall: a look-up that assumes order would otherwise skip a bin.
template <typename T>
void CheckOrder(const std::vector<T>& bounds) {
    for (std::size_t i = 1; i < bounds.size(); ++i) ZB_ASSERT(bounds[i - 1] <= bounds[i]);
}

void BuildFixed(FixedTable& t, Fixed4 start) {
    t.bounds.assign(t.values.size(), 0);
    BuildMidpoints(start, t.values, t.bounds);
    CheckOrder(t.bounds);
}

void BuildReal(RealTable& t, double start) {
    // Bound i is the midpoint of value i - 1 (or start, for i = 0) and value i. For example, start
    // -6 and values -5 and -4 give bounds -5.5 and -4.5.
    t.bounds.resize(t.values.size());
    double previous = start;
    for (std::size_t i = 0; i < t.values.size(); ++i) {
        t.bounds[i] = (previous + t.values[i]) / 2.0;
        previous = t.values[i];
    }
    CheckOrder(t.bounds);
}

// -1 below the first bound; otherwise the bin that holds x.
int RealBin(double x, const std::vector<double>& bounds) {
    // A linear scan. Any x at or above the last bound gets the last index, which callers reject,
    // so the last value only closes the bin before it.
    if (x < bounds[0]) return -1;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (x < bounds[i + 1]) return static_cast<int>(i);
    }
    return static_cast<int>(bounds.size()) - 1;
}

struct Tables {
    RealTable absV;
    FixedTable vk, bv, absKs, vic, vrc, youngBV, youngVK, youngVIc;
};

// Absolute V runs from O to L, and the dwarf colours run from B. V - Rc starts at A, and B - V has
// no L row.
Tables BuildTables() {
    Tables t;
    const auto& v = AbsVTable;
    t.absV.Add('O', v.O);
    t.absV.Add('B', v.B);
    t.absV.Add('A', v.A);
    t.absV.Add('F', v.F);
    t.absV.Add('G', v.G);
    t.absV.Add('K', v.K);
    t.absV.Add('M', MAbsVTable, true);
    t.absV.Add('L', LAbsVTable);
    BuildReal(t.absV, kAbsVBluewardOfO0);

    auto addBToK = [](FixedTable& table, const FixedRowsBToK& r) {
        table.Add('B', r.B);
        table.Add('A', r.A);
        table.Add('F', r.F);
        table.Add('G', r.G);
        table.Add('K', r.K);
    };
    const auto& vk = DwarfVKTable;
    addBToK(t.vk, {vk.B, vk.A, vk.F, vk.G, vk.K});
    t.vk.Add('M', MDwarfVKTable, true);
    t.vk.Add('L', LDwarfVKTable);
    BuildFixed(t.vk, kDwarfVKBluewardOfB0);

    addBToK(t.bv, BVTable);
    t.bv.Add('M', MBVTable, true);
    BuildFixed(t.bv, kBVBluewardOfB0);

    addBToK(t.absKs, AbsKsTable);
    t.absKs.Add('M', MAbsKsTable, true);
    t.absKs.Add('L', LAbsKsTable);
    BuildFixed(t.absKs, kAbsKsBluewardOfB0);

    addBToK(t.vic, VIcTable);
    t.vic.Add('M', MVIcTable, true);
    t.vic.Add('L', LVIcTable);
    BuildFixed(t.vic, kVIcBluewardOfB0);

    t.vrc.Add('A', VRcTable.A);
    t.vrc.Add('F', VRcTable.F);
    t.vrc.Add('G', VRcTable.G);
    t.vrc.Add('K', VRcTable.K);
    t.vrc.Add('M', MVRcTable, true);
    BuildFixed(t.vrc, kVRcBluewardOfA0);

    auto addYoungFToK = [](FixedTable& table, const FixedRowsFToK& r) {
        // The young tables have no luminosity class in their names, and their M rows below are
        // added by whole subtype, not by half.
        table.withV = false;
        table.Add('F', r.F);
        table.Add('G', r.G);
        table.Add('K', r.K);
    };
    addYoungFToK(t.youngBV, YoungBVTable);
    t.youngBV.Add('M', YoungMBVTable);
    BuildFixed(t.youngBV, kYoungBVBluewardOfF0);

    addYoungFToK(t.youngVK, {YoungVKTable.F, YoungVKTable.G, YoungVKTable.K});
    t.youngVK.Add('M', YoungVKTable.M);
    BuildFixed(t.youngVK, kYoungVKBluewardOfF0);

    addYoungFToK(t.youngVIc, YoungVIcTable);
    t.youngVIc.Add('M', YoungMVIcTable);
    BuildFixed(t.youngVIc, kYoungVIcBluewardOfF0);
    return t;
}

// A function-local static: built on the first call, once even when threads race, and read-only
// afterwards.
const Tables& AllTables() {
    static const Tables tables = BuildTables();
    return tables;
}

// The bin of x in a table whose last value only closes the bin before it; -1 outside.
int ClosedRangeBin(Fixed4 x, const FixedTable& t) {
    // A negative bin (below the first bound) and the last bin are both treated as outside the
    // table.
    const int bin = FindBin(x, t.bounds);
    if (bin < 0 || bin >= t.Size() - 1) return -1;
    return bin;
}

bool LookUp(Fixed4 x, const FixedTable& t, std::string& type) {
    const int bin = ClosedRangeBin(x, t);
    if (bin < 0) {
        // On failure the type text is cleared, so no earlier result is left in it.
        type.clear();
        return false;
    }
    type = t.Text(bin);
    return true;
}

Fixed4 Shifted(Fixed4 x, bool shift) { return shift ? CheckedSub(x, kSpectralTypeShift) : x; }

// Above this a high value of a range is none.
constexpr Fixed4 kHighKnownBelow = 900001;
// In BVRangeText, a high B - V above this is treated as no high value.
constexpr Fixed4 kHighBVKnownUpTo = 989999;

template <typename LookUpFn>
bool RangeText(Fixed4 low, Fixed4 high, LookUpFn lookUp, std::string& text) {
    std::string lowText, highText;
    const bool lowFound = lookUp(low, lowText);
    // The high value is only looked up when it is below kHighKnownBelow.
    const bool highFound = high < kHighKnownBelow && lookUp(high, highText);
    if (lowFound && highFound) {
        // Two equal names collapse to one; otherwise the text reads like "K5V to M0V". When only
        // one side is found, that side alone is used.
        text = lowText == highText ? lowText : lowText + " to " + highText;
    } else if (lowFound) {
        text = lowText;
    } else if (highFound) {
        text = highText;
    } else {
        text.clear();
    }
    return lowFound || highFound;
}

template <typename TextFn>
std::string BVRangeText(Fixed4 low, Fixed4 high, TextFn textOf) {
    // The low text is always kept, even "Very blue" or "Very red". A high value equal to the low
    // value, or above the limit, adds nothing.
    std::string text = textOf(low);
    if (high != low && high <= kHighBVKnownUpTo) {
        const std::string highText = textOf(high);
        if (highText != text) text += " to " + highText;
    }
    return text;
}

// Its order matches the rows array in InterpolateAbsV, so find gives the row index.
constexpr std::string_view kClassRows = "OBAFGK";

// Absolute V at a fractional subtype; the caller has checked the class and the range.
double InterpolateAbsV(char cls, double subtype) {
    if (cls == 'M') return InterpolateAtIndex(2.0 * subtype, MAbsVTable, LAbsVTable[0]);
    if (cls == 'L') return InterpolateAtIndex(subtype, LAbsVTable, LAbsVTable.back());
    const auto& v = AbsVTable;
    const SubtypeRow* rows[] = {&v.O, &v.B, &v.A, &v.F, &v.G, &v.K};
    const std::size_t r = kClassRows.find(cls);
    // The last row before M (K) runs out toward the first M entry; other rows run out toward the
    // next class's first entry.
    const double next = r + 1 < 6 ? (*rows[r + 1])[0] : MAbsVTable[0];
    return InterpolateAtIndex(subtype, *rows[r], next);
}

}  // namespace

void InitSpectralTypeBounds() { (void)AllTables(); }

bool AbsMagForSpectralType(char cls, double subtype, double& absV) {
    if (kClassRows.find(cls) == std::string_view::npos && cls != 'M' && cls != 'L') return false;
    if (!(subtype >= 0.0 && subtype < 10.0)) return false;
    // L stops before L5; M and the other classes accept subtypes 0 to below 10.
    if (cls == 'L' && subtype >= 5.0) return false;
    absV = InterpolateAbsV(cls, subtype);
    return true;
}

bool VLuminosityForSpectralType(char cls, double subtype, double& lum) {
    double absV = 0.0;
    if (!AbsMagForSpectralType(cls, subtype, absV)) return false;
    lum = LuminosityFromAbsV(absV);
    return true;
}

bool SpectroscopicParallaxText(std::string_view type, double v, std::string& text) {
    if (type.size() < 2) return false;
    const char cls = type[0];
    // The subtype is the run of digits and points after the class letter: "K5V" gives "5", and
    // "G2.5IV" gives "2.5". When there is no digit at position 1, nothing is parsed.
    const std::size_t end = type.find_first_not_of("0987654321.", 1);
    if (end == 1) return false;
    double subtype = 0.0;
    if (!ParseReal(type.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1), subtype)) return false;
    if (!(subtype >= 0.0 && subtype < 10.0)) return false;
    double absV = 0.0;
    if (!AbsMagForSpectralType(cls, subtype, absV)) return false;
    text = PhotometricParallaxText(v, absV);
    return true;
}

std::string PhotometricParallaxText(double m, double M) {
    // Parallax in mas = 1000 / 10^((m - M) / 5 + 1); m - M = 0 gives 100.0 mas. When the power
    // underflows to 0, an ArithmeticError is thrown instead of dividing.
    const double divisor = Exp10((m - M) / 5.0 + 1.0);
    if (divisor == 0.0) throw ArithmeticError("PhotometricParallaxText: division by zero");
    return Trim(FormatReal(1000.0 / divisor, 1)) + " mas";
}

bool AbsVFromVKPolynomial(double vk, double& absV) {
    if (!(vk >= 2.3 && vk <= 11.4)) return false;
    static constexpr double kBlue[4] = {7.33558, -2.376939, 1.029929, -0.07257};
    static constexpr double kRed[4] = {3.87924, 1.960727, -0.03999, 0.001421};
    // The first coefficient set is used below V - K = 6.22, and the second from 6.22 up to 11.4.
    absV = PolyEval(vk, vk < 6.22 ? std::span<const double>(kBlue) : std::span<const double>(kRed), 4);
    return true;
}

bool SpectralTypeFromAbsV(double absV, std::string& type) {
    const RealTable& t = AllTables().absV;
    const int bin = RealBin(absV, t.bounds);
    // Same closed-range rule as ClosedRangeBin: below the first bound, or in the last bin, gives
    // no type.
    if (bin < 0 || bin >= t.Size() - 1) {
        type.clear();
        return false;
    }
    type = t.Text(bin);
    return true;
}

bool SpectralTypeFromVLuminosity(double lum, std::string& type) {
    // A non-positive or NaN luminosity clears the type and gives false.
    if (!(lum > 0.0)) {
        type.clear();
        return false;
    }
    return SpectralTypeFromAbsV(AbsVFromLuminosity(lum), type);
}

bool SpectralTypeFromVK(Fixed4 x, bool shift, std::string& type) {
    return LookUp(Shifted(x, shift), AllTables().vk, type);
}

bool SpectralTypeFromAbsKs(Fixed4 x, bool shift, std::string& type) {
    return LookUp(Shifted(x, shift), AllTables().absKs, type);
}

bool SpectralTypeFromVIc(Fixed4 x, std::string& type) { return LookUp(x, AllTables().vic, type); }

bool SpectralTypeFromVRc(Fixed4 x, std::string& type) { return LookUp(x, AllTables().vrc, type); }

bool YoungSpectralTypeFromVK(Fixed4 x, std::string& type) { return LookUp(x, AllTables().youngVK, type); }

bool YoungSpectralTypeFromVIc(Fixed4 x, std::string& type) { return LookUp(x, AllTables().youngVIc, type); }

std::string SpectralTypeTextFromBV(Fixed4 x) {
    const FixedTable& t = AllTables().bv;
    // Redder than the last type itself (not its bin bound) is beyond the table.
    if (x > t.values.back()) return "Very red (>M9)";
    // Unlike LookUp, a bin of Size() - 1 is not rejected here, so the last type is named up to its
    // own value.
    const int bin = FindBin(x, t.bounds);
    if (bin < 0) return "Very blue (<B0)";
    return t.Text(bin);
}

std::string YoungSpectralTypeTextFromBV(Fixed4 x) {
    const FixedTable& t = AllTables().youngBV;
    const int bin = FindBin(x, t.bounds);
    if (bin < 0) return "Blue (< F0)";
    // Here the last bin and beyond are reported as red, not named.
    if (bin >= t.Size() - 1) return "Red (M5+)";
    return t.Text(bin);
}

bool SpectralTypeRangeFromVK(Fixed4 low, Fixed4 high, bool shift, std::string& text) {
    // The lambda carries shift, so RangeText can look up both ends the same way.
    return RangeText(low, high, [shift](Fixed4 x, std::string& s) { return SpectralTypeFromVK(x, shift, s); }, text);
}

bool SpectralTypeRangeFromAbsKs(Fixed4 low, Fixed4 high, bool shift, std::string& text) {
    return RangeText(low, high, [shift](Fixed4 x, std::string& s) { return SpectralTypeFromAbsKs(x, shift, s); }, text);
}

bool YoungSpectralTypeRangeFromVK(Fixed4 low, Fixed4 high, std::string& text) {
    return RangeText(low, high, [](Fixed4 x, std::string& s) { return YoungSpectralTypeFromVK(x, s); }, text);
}

std::string SpectralTypeRangeFromBV(Fixed4 low, Fixed4 high) {
    return BVRangeText(low, high, SpectralTypeTextFromBV);
}

std::string YoungSpectralTypeRangeFromBV(Fixed4 low, Fixed4 high) {
    return BVRangeText(low, high, YoungSpectralTypeTextFromBV);
}

}  // namespace zb
