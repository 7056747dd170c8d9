/*
 * Tests the spectral-type lookups that turn absolute magnitudes, colours, colour ranges and
 * luminosity into type text, and the reverse paths from a type to absolute V, luminosity and
 * parallax text. Every lookup flavour is wrapped so that it returns a LookUpResult holding the
 * found flag and the text, which lets table-driven cases be checked with a single EXPECT_EQ. The
 * fixture builds the bin bounds and the Gaia grids before each test. One test probes hand-worked
 * bin edges. Another takes every table value with the type name it should give and looks each one
 * up, using an exception map for the values known to land elsewhere.
 */
#include "sptfluxest.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fluxlookup.h"
#include "starconstants.h"
#include "test_support.h"
#include "utilities.h"

namespace {

using zb::Fixed4;

// Keeps both outputs of a lookup. The Gaia grids write text even when they return false, so
// comparing only the flag would miss a wrong message.
struct LookUpResult {
    bool found;
    std::string text;
};

// Equality and printing let gtest compare results directly and show both fields when a check
// fails.
bool operator==(const LookUpResult& a, const LookUpResult& b) { return a.found == b.found && a.text == b.text; }
std::ostream& operator<<(std::ostream& os, const LookUpResult& r) {
    return os << (r.found ? "found " : "not found ") << '"' << r.text << '"';
}

using LookUpFn = std::function<LookUpResult()>;

// Converts the real input to Fixed4 with RealToFixed before the call and passes the shift flag
// through. The text starts empty, so a call that fails without writing compares equal to {false,
// ""}.
LookUpResult WithFlag(bool (*fn)(Fixed4, bool, std::string&), double x, bool shift) {
    std::string text;
    const bool found = fn(zb::RealToFixed(x), shift, text);
    return {found, text};
}
// Same as WithFlag for lookups that take no shift flag.
LookUpResult Plain(bool (*fn)(Fixed4, std::string&), double x) {
    std::string text;
    const bool found = fn(zb::RealToFixed(x), text);
    return {found, text};
}
// Absolute V is passed as a double, with no fixed-point conversion.
LookUpResult AbsV(double x) {
    std::string text;
    const bool found = zb::SpectralTypeFromAbsV(x, text);
    return {found, text};
}
// For functions that only return text. They have no failure result, so the text is always reported
// as found.
LookUpResult Always(std::string text) { return {true, std::move(text)}; }
// FindSptR takes the real value directly. Its flag and text are kept as returned, so messages such
// as "M9V or redder." are checked together with false.
LookUpResult Grid(const zb::FluxGrid& grid, double x) {
    std::string text;
    const bool found = grid.FindSptR(x, text);
    return {found, text};
}
// Both ends are converted to fixed point, and the flag is always false, so range cases never use
// the shift.
LookUpResult Range(bool (*fn)(Fixed4, Fixed4, bool, std::string&), double lo, double hi) {
    std::string text;
    const bool found = fn(zb::RealToFixed(lo), zb::RealToFixed(hi), false, text);
    return {found, text};
}

// The lookup is held as a lambda so that each case runs only inside the loop, after SetUp has
// built the tables.
struct LookUpCase {
    const char* what;
    LookUpFn run;
    LookUpResult expected;
};

// Tests outside this fixture that need the bounds call InitSpectralTypeBounds themselves, as
// LuminosityLooksUpThroughAbsoluteV does.
class SpectralTypeLookUp : public ::testing::Test {
protected:
    void SetUp() override {
        zb::InitSpectralTypeBounds();
        zb::InitGaiaLookupGrids();
    }
};

// The boundary values: each bin starts halfway between two neighbouring table values, so the
// midpoints below were worked out by hand from the published tables (for example the V-Ks M0
// bin starts at (K9 3.584 + M0 3.68) / 2 = 3.632, and the shift takes 0.032 off first).
TEST_F(SpectralTypeLookUp, EdgeCases) {
    using zb::SpectralTypeFromAbsKs;
    using zb::SpectralTypeFromVK;
    // Pairs that differ by 0.0001 pin the edge convention: a bin's lower bound is inclusive and
    // its upper bound exclusive. For example, V-Ic -0.358 is B0 but -0.3581 is not found, and
    // 5.9249 is L4 but 5.925 is not found. The shifted cases show the flag reaching values past
    // the unshifted top, such as V-Ks 11.15 giving L4V.
    const std::vector<LookUpCase> cases = {
        {"abs V 4.83", [] { return AbsV(4.83); }, {true, "G2V"}},
        {"abs V -6.0", [] { return AbsV(-6.0); }, {true, "O0V"}},
        {"abs V -6.06 (below -6.05)", [] { return AbsV(-6.06); }, {false, ""}},
        {"abs V 12.5", [] { return AbsV(12.5); }, {true, "M4V"}},
        {"abs V 19.875", [] { return AbsV(19.875); }, {true, "L0V"}},
        {"abs V 22.69", [] { return AbsV(22.69); }, {true, "L4V"}},
        {"abs V 23.0", [] { return AbsV(23.0); }, {false, ""}},
        {"abs V 12.4949 (M3.5 bin ends at 12.495)", [] { return AbsV(12.4949); }, {true, "M3.5V"}},
        {"V-Ks 3.0", [] { return WithFlag(SpectralTypeFromVK, 3.0, false); }, {true, "K5V"}},
        {"V-Ks 3.632", [] { return WithFlag(SpectralTypeFromVK, 3.632, false); }, {true, "M0V"}},
        {"V-Ks 3.632 shifted", [] { return WithFlag(SpectralTypeFromVK, 3.632, true); }, {true, "K9V"}},
        {"V-Ks 9.375", [] { return WithFlag(SpectralTypeFromVK, 9.375, false); }, {true, "L0V"}},
        {"V-Ks 9.375 shifted", [] { return WithFlag(SpectralTypeFromVK, 9.375, true); }, {true, "M9.5V"}},
        {"V-Ks 11.15", [] { return WithFlag(SpectralTypeFromVK, 11.15, false); }, {false, ""}},
        {"V-Ks 11.15 shifted", [] { return WithFlag(SpectralTypeFromVK, 11.15, true); }, {true, "L4V"}},
        {"V-Ks -0.9676", [] { return WithFlag(SpectralTypeFromVK, -0.9676, false); }, {false, ""}},
        {"V-Ks -0.9675", [] { return WithFlag(SpectralTypeFromVK, -0.9675, false); }, {true, "B0V"}},
        {"abs Ks 8.0", [] { return WithFlag(SpectralTypeFromAbsKs, 8.0, false); }, {true, "M4.5V"}},
        {"abs Ks 12.0", [] { return WithFlag(SpectralTypeFromAbsKs, 12.0, false); }, {true, "L5V"}},
        {"abs Ks 12.72", [] { return WithFlag(SpectralTypeFromAbsKs, 12.72, false); }, {false, ""}},
        {"abs Ks 12.72 shifted", [] { return WithFlag(SpectralTypeFromAbsKs, 12.72, true); }, {true, "L8V"}},
        {"abs Ks -3.08", [] { return WithFlag(SpectralTypeFromAbsKs, -3.08, false); }, {true, "B0V"}},
        {"abs Ks -3.0801", [] { return WithFlag(SpectralTypeFromAbsKs, -3.0801, false); }, {false, ""}},
        {"V-Ic -0.358", [] { return Plain(zb::SpectralTypeFromVIc, -0.358); }, {true, "B0V"}},
        {"V-Ic -0.3581", [] { return Plain(zb::SpectralTypeFromVIc, -0.3581); }, {false, ""}},
        {"V-Ic 4.805 (first L bound)", [] { return Plain(zb::SpectralTypeFromVIc, 4.805); }, {true, "L0V"}},
        {"V-Ic 4.8049", [] { return Plain(zb::SpectralTypeFromVIc, 4.8049); }, {true, "M9.5V"}},
        {"V-Ic 5.9249", [] { return Plain(zb::SpectralTypeFromVIc, 5.9249); }, {true, "L4V"}},
        {"V-Ic 5.925", [] { return Plain(zb::SpectralTypeFromVIc, 5.925); }, {false, ""}},
        {"V-Rc -0.008", [] { return Plain(zb::SpectralTypeFromVRc, -0.008); }, {true, "A0V"}},
        {"V-Rc -0.0081", [] { return Plain(zb::SpectralTypeFromVRc, -0.0081); }, {false, ""}},
        {"V-Rc 1.8029", [] { return Plain(zb::SpectralTypeFromVRc, 1.8029); }, {true, "M5.5V"}},
        {"V-Rc 1.803", [] { return Plain(zb::SpectralTypeFromVRc, 1.803); }, {false, ""}},
        {"B-V 0.65", [] { return Always(zb::SpectralTypeTextFromBV(6500)); }, {true, "G2V"}},
        {"B-V 1.395", [] { return Always(zb::SpectralTypeTextFromBV(13950)); }, {true, "M0V"}},
        {"B-V 1.3949", [] { return Always(zb::SpectralTypeTextFromBV(13949)); }, {true, "K9V"}},
        {"B-V 2.33", [] { return Always(zb::SpectralTypeTextFromBV(23300)); }, {true, "M9V"}},
        {"B-V 2.3301", [] { return Always(zb::SpectralTypeTextFromBV(23301)); }, {true, "Very red (>M9)"}},
        {"B-V -0.3126", [] { return Always(zb::SpectralTypeTextFromBV(-3126)); }, {true, "Very blue (<B0)"}},
        {"B-V -0.3125", [] { return Always(zb::SpectralTypeTextFromBV(-3125)); }, {true, "B0V"}},
        {"young B-V 0.26", [] { return Always(zb::YoungSpectralTypeTextFromBV(2600)); }, {true, "Blue (< F0)"}},
        {"young B-V 0.27", [] { return Always(zb::YoungSpectralTypeTextFromBV(2700)); }, {true, "F0"}},
        {"young B-V 1.58", [] { return Always(zb::YoungSpectralTypeTextFromBV(15800)); }, {true, "M4"}},
        {"young B-V 1.59", [] { return Always(zb::YoungSpectralTypeTextFromBV(15900)); }, {true, "Red (M5+)"}},
        {"young B-V 1.3899", [] { return Always(zb::YoungSpectralTypeTextFromBV(13899)); }, {true, "K9"}},
        {"young V-Ks 0.684", [] { return Plain(zb::YoungSpectralTypeFromVK, 0.684); }, {true, "F0"}},
        {"young V-Ks 0.6839", [] { return Plain(zb::YoungSpectralTypeFromVK, 0.6839); }, {false, ""}},
        {"young V-Ks 9.5399", [] { return Plain(zb::YoungSpectralTypeFromVK, 9.5399); }, {true, "M8"}},
        {"young V-Ks 9.54", [] { return Plain(zb::YoungSpectralTypeFromVK, 9.54); }, {false, ""}},
        {"young V-Ic 0.317", [] { return Plain(zb::YoungSpectralTypeFromVIc, 0.317); }, {true, "F0"}},
        {"young V-Ic 0.3169", [] { return Plain(zb::YoungSpectralTypeFromVIc, 0.3169); }, {false, ""}},
        {"young V-Ic 1.89", [] { return Plain(zb::YoungSpectralTypeFromVIc, 1.89); }, {true, "M0"}},
        {"young V-Ic 3.0449", [] { return Plain(zb::YoungSpectralTypeFromVIc, 3.0449); }, {true, "M4"}},
        {"young V-Ic 3.045", [] { return Plain(zb::YoungSpectralTypeFromVIc, 3.045); }, {false, ""}},
        // V-Ks M3 4.60, M3.5 5.00, M4 5.25: the M3 bin is [4.515, 4.8), the M4 bin [5.125, 5.445).
        {"V-Ks range in one bin", [] { return Range(zb::SpectralTypeRangeFromVK, 4.6, 4.7); }, {true, "M3V"}},
        {"V-Ks range over two bins", [] { return Range(zb::SpectralTypeRangeFromVK, 4.6, 5.2); }, {true, "M3V to M4V"}},
        {"V-Ks range, high none", [] { return Range(zb::SpectralTypeRangeFromVK, 4.6, 99.0); }, {true, "M3V"}},
        {"V-Ks range, low outside", [] { return Range(zb::SpectralTypeRangeFromVK, -1.0, 3.0); }, {true, "K5V"}},
        {"V-Ks range, both outside", [] { return Range(zb::SpectralTypeRangeFromVK, -1.0, 12.0); }, {false, ""}},
        {"abs Ks range", [] { return Range(zb::SpectralTypeRangeFromAbsKs, 8.0, 12.0); }, {true, "M4.5V to L5V"}},
        {"young V-Ks range",
         [] {
             // The bounds are given as raw Fixed4 values. At the 10000 scale seen in the B-V cases
             // (6500 for 0.65), they are 0.73 and 3.96.
             std::string text;
             const bool found = zb::YoungSpectralTypeRangeFromVK(7300, 39600, text);
             return LookUpResult{found, text};
         },
         {true, "F0 to M0"}},
        // B-V G5 0.68, G6 0.70, G7 0.72: 0.70 is in the G6 bin [0.69, 0.71).
        {"B-V range same bin", [] { return Always(zb::SpectralTypeRangeFromBV(6500, 6510)); }, {true, "G2V"}},
        {"B-V range two bins", [] { return Always(zb::SpectralTypeRangeFromBV(6500, 7000)); }, {true, "G2V to G6V"}},
        {"B-V range, high none", [] { return Always(zb::SpectralTypeRangeFromBV(6500, 990000)); }, {true, "G2V"}},
        {"young B-V range", [] { return Always(zb::YoungSpectralTypeRangeFromBV(2700, 15900)); }, {true, "F0 to Red (M5+)"}},
        {"BP-RP 4.91", [] { return Grid(zb::BPRPGrid(), 4.91); }, {false, "M9V or redder."}},
        {"BP-RP 1.0", [] { return Grid(zb::BPRPGrid(), 1.0); }, {true, "K1V"}},
        {"BP-RP -0.5", [] { return Grid(zb::BPRPGrid(), -0.5); }, {false, "More Blue than A0V"}},
        {"G magnitude 19.7", [] { return Grid(zb::GMagnitudeGrid(), 19.7); }, {false, "L8 or redder."}},
        {"G magnitude 16.5", [] { return Grid(zb::GMagnitudeGrid(), 16.5); }, {true, "L0"}},
        // G-RP: last L bound (1.69 + 1.7) / 2 = 1.695; G0 .. G9 from (0.399 + 0.438) / 2 = 0.4185.
        {"G-RP 1.695", [] { return Grid(zb::GRPGrid(), 1.695); }, {false, "L3 or redder."}},
        {"G-RP 0.4185", [] { return Grid(zb::GRPGrid(), 0.4185); }, {true, "G0V"}},
        {"G-RP fixed 0.4185",
         [] {
             // Passes 4185, the fixed form of 0.4185, so the fixed-point path must agree with the
             // FindSptR result in the case before it.
             std::string text;
             const bool found = zb::GRPGrid().FindSptFixed(4185, text);
             return LookUpResult{found, text};
         },
         {true, "G0V"}},
    };
    // Each case is run and compared in turn, and its label is printed on a mismatch so a failure
    // names the boundary it hit.
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// ---- Every table entry looks up its own type --------------------------------------------

struct Entry {
    // The table key chooses the lookup in the dispatch below, type is the name the value should
    // give back, and value is already divided by the table's scale.
    std::string table;
    std::string type;
    double value;
};

// Names by hand: whole subtypes per class, M by half subtype where marked.
void AddRow(std::vector<Entry>& out, const std::string& table, char letter, const auto& values, double scale,
            bool halves, const char* suffix) {
    // With halves, i / 2 gives the subtype and odd i adds ".5", so index 7 gives "M3.5". Otherwise
    // i is the subtype itself. Dividing by scale turns fixed entries back into reals, for example
    // 36800 / 10000 = 3.68.
    int i = 0;
    for (auto v : values) {
        std::string type(1, letter);
        type += std::to_string(halves ? i / 2 : i);
        if (halves && i % 2 == 1) type += ".5";
        out.push_back({table, type + suffix, static_cast<double>(v) / scale});
        ++i;
    }
}

// A value that does not give its own type back, and why.
struct Exception {
    // Holds the result expected instead of {true, type}, and a reason that is printed when the
    // check fails.
    LookUpResult result;
    const char* reason;
};

TEST_F(SpectralTypeLookUp, EachEntryLooksUpItsOwnType) {
    std::vector<Entry> e;
    // Absolute V rows are stored as reals, hence the scale of 1.0. O through K use whole subtypes;
    // M and L come from separate tables.
    const auto& v = zb::AbsVTable;
    for (auto [c, row] : {std::pair{'O', &v.O}, {'B', &v.B}, {'A', &v.A}, {'F', &v.F}, {'G', &v.G}, {'K', &v.K}})
        AddRow(e, "absV", c, *row, 1.0, false, "V");
    AddRow(e, "absV", 'M', zb::MAbsVTable, 1.0, true, "V");
    AddRow(e, "absV", 'L', zb::LAbsVTable, 1.0, false, "V");

    // Adds B to K rows of a fixed table at scale 10000, all with the "V" suffix.
    auto addBToK = [&](const std::string& name, const zb::FixedRowsBToK& r) {
        for (auto [c, row] : {std::pair{'B', &r.B}, {'A', &r.A}, {'F', &r.F}, {'G', &r.G}, {'K', &r.K}})
            AddRow(e, name, c, *row, 10000.0, false, "V");
    };
    const auto& vk = zb::DwarfVKTable;
    // Builds a FixedRowsBToK from the V-Ks B to K rows so that it fits the lambda.
    addBToK("VK", {vk.B, vk.A, vk.F, vk.G, vk.K});
    AddRow(e, "VK", 'M', zb::MDwarfVKTable, 10000.0, true, "V");
    AddRow(e, "VK", 'L', zb::LDwarfVKTable, 10000.0, false, "V");
    addBToK("absKs", zb::AbsKsTable);
    AddRow(e, "absKs", 'M', zb::MAbsKsTable, 10000.0, true, "V");
    AddRow(e, "absKs", 'L', zb::LAbsKsTable, 10000.0, false, "V");
    addBToK("BV", zb::BVTable);
    AddRow(e, "BV", 'M', zb::MBVTable, 10000.0, true, "V");
    addBToK("VIc", zb::VIcTable);
    AddRow(e, "VIc", 'M', zb::MVIcTable, 10000.0, true, "V");
    AddRow(e, "VIc", 'L', zb::LVIcTable, 10000.0, false, "V");
    // The V-Rc table starts at A, so it has no B row.
    const auto& rc = zb::VRcTable;
    for (auto [c, row] : {std::pair{'A', &rc.A}, {'F', &rc.F}, {'G', &rc.G}, {'K', &rc.K}})
        AddRow(e, "VRc", c, *row, 10000.0, false, "V");
    AddRow(e, "VRc", 'M', zb::MVRcTable, 10000.0, true, "V");
    // Young tables use whole subtypes even in M and have no luminosity suffix, so their types read
    // like "F0".
    const auto& yvk = zb::YoungVKTable;
    for (auto [c, row] : {std::pair{'F', &yvk.F}, {'G', &yvk.G}, {'K', &yvk.K}, {'M', &yvk.M}})
        AddRow(e, "youngVK", c, *row, 10000.0, false, "");
    // Young B-V and young V-Ic share one layout: F, G and K rows plus a separate M table, added in
    // the same loop.
    for (const auto& [name, rows, m] : {std::tuple{"youngBV", &zb::YoungBVTable, &zb::YoungMBVTable},
                                        {"youngVIc", &zb::YoungVIcTable, &zb::YoungMVIcTable}}) {
        for (auto [c, row] : {std::pair{'F', &rows->F}, {'G', &rows->G}, {'K', &rows->K}})
            AddRow(e, name, c, *row, 10000.0, false, "");
        AddRow(e, name, 'M', *m, 10000.0, false, "");
    }
    // Each Gaia grid gives rows A, F, G and K at scale 1.0, then M by half subtypes with "V", then
    // L with no suffix, matching texts such as "L0" from GMagnitudeGrid.
    const std::pair<std::string, const zb::GaiaGridData*> grids[] = {
        {"G", &zb::kGMagnitudeGridData}, {"BPRP", &zb::kBPRPGridData}, {"GRP", &zb::kGRPGridData}};
    for (const auto& [name, data] : grids) {
        const char letters[] = {'A', 'F', 'G', 'K'};
        for (int r = 0; r < 4; ++r) AddRow(e, name, letters[r], data->rows[r], 1.0, false, "V");
        AddRow(e, name, 'M', data->mValues, 1.0, true, "V");
        AddRow(e, name, 'L', data->lValues, 1.0, false, "");
    }

    // Keyed by (table, type), so a value is compared against the listed result only when both
    // match its entry.
    const std::map<std::pair<std::string, std::string>, Exception> exceptions = {
        // The last value of these tables only closes the bin before it.
        {{"absV", "L5V"}, {{false, ""}, "closes the L4 bin"}},
        {{"VK", "L5V"}, {{false, ""}, "closes the L4 bin"}},
        {{"absKs", "L9V"}, {{false, ""}, "closes the L8 bin"}},
        {{"VIc", "L5V"}, {{false, ""}, "closes the L4 bin"}},
        {{"VRc", "M6V"}, {{false, ""}, "closes the M5.5 bin"}},
        {{"youngVK", "M9"}, {{false, ""}, "closes the M8 bin"}},
        {{"youngBV", "M5"}, {{true, "Red (M5+)"}, "closes the M4 bin"}},
        {{"youngVIc", "M5"}, {{false, ""}, "closes the M4 bin"}},
        {{"G", "L8"}, {{false, "L8 or redder."}, "closes the L7 bin"}},
        {{"GRP", "L3"}, {{false, "L3 or redder."}, "closes the L2 bin"}},
        // Two types with the same value: the value lies in the redder one's bin.
        {{"VIc", "F8V"}, {{true, "F9V"}, "F8 and F9 are both 0.599"}},
        {{"BV", "M6.5V"}, {{true, "M7V"}, "M6.5 and M7 are both 2.06"}},
        {{"GRP", "K0V"}, {{true, "K1V"}, "K0 and K1 are both 0.56"}},
        // Values out of order: bins from the midpoints (13.99, 14.4, 14.575) swap the two.
        {{"G", "M6V"}, {{true, "M6.5V"}, "M6 14.48 is fainter than M6.5 14.32"}},
        {{"G", "M6.5V"}, {{true, "M6V"}, "M6.5 14.32 lies below the M6.5 bin start 14.4"}},
        // BP-RP M8.5 5.03 is redder than the last bound (5.03 + 4.78) / 2 = 4.905, and M9 4.78
        // falls in the M7.5 bin [4.76, 4.785).
        {{"BPRP", "M8.5V"}, {{false, "M9V or redder."}, "M8.5 is redder than M9"}},
        {{"BPRP", "M9V"}, {{true, "M7.5V"}, "M9 is bluer than M8 and M8.5"}},
        // G-RP L0 1.68 and L1 1.66 out of order: L bounds 1.655, 1.67, 1.675, 1.695.
        {{"GRP", "L0"}, {{true, "L2"}, "L0 is redder than L1 and L2's bin start"}},
        {{"GRP", "L1"}, {{true, "L0"}, "L1 is bluer than L0"}},
    };

    // Counted so that the check after the loop can require every exception to match a real entry.
    // A misspelt key would otherwise go unused and pass silently.
    std::size_t exceptionsSeen = 0;
    for (const auto& entry : e) {
        LookUpResult got;
        // The fixed form is used only by the B-V text functions, which take Fixed4 directly.
        const Fixed4 fx = zb::RealToFixed(entry.value);
        // Dispatch by table key; the final else covers the "GRP" entries.
        if (entry.table == "absV") got = AbsV(entry.value);
        else if (entry.table == "VK") got = WithFlag(zb::SpectralTypeFromVK, entry.value, false);
        else if (entry.table == "absKs") got = WithFlag(zb::SpectralTypeFromAbsKs, entry.value, false);
        else if (entry.table == "BV") got = Always(zb::SpectralTypeTextFromBV(fx));
        else if (entry.table == "VIc") got = Plain(zb::SpectralTypeFromVIc, entry.value);
        else if (entry.table == "VRc") got = Plain(zb::SpectralTypeFromVRc, entry.value);
        else if (entry.table == "youngVK") got = Plain(zb::YoungSpectralTypeFromVK, entry.value);
        else if (entry.table == "youngBV") got = Always(zb::YoungSpectralTypeTextFromBV(fx));
        else if (entry.table == "youngVIc") got = Plain(zb::YoungSpectralTypeFromVIc, entry.value);
        else if (entry.table == "G") got = Grid(zb::GMagnitudeGrid(), entry.value);
        else if (entry.table == "BPRP") got = Grid(zb::BPRPGrid(), entry.value);
        else got = Grid(zb::GRPGrid(), entry.value);

        auto it = exceptions.find({entry.table, entry.type});
        if (it != exceptions.end()) {
            ++exceptionsSeen;
            EXPECT_EQ(got, it->second.result) << entry.table << " " << entry.type << ": " << it->second.reason;
        } else {
            EXPECT_EQ(got, (LookUpResult{true, entry.type})) << entry.table << " " << entry.type;
        }
    }
    // Every exception key must have been hit exactly once.
    EXPECT_EQ(exceptionsSeen, exceptions.size());
    // 6 x 10 + 20 + 6 absolute V, 50 + 20 + 6 V-Ks, 50 + 20 + 10 Ks, 50 + 19 B-V, 50 + 20 + 6
    // V-Ic, 40 + 13 V-Rc, 40 young V-Ks, 36 + 36 young B-V and V-Ic, 3 x 40 + 29 + 19 + 24 grids.
    EXPECT_EQ(e.size(), 86u + 76u + 80u + 69u + 76u + 53u + 40u + 72u + 192u);
}

// ---- Absolute V from a type, parallax texts ---------------------------------------------

TEST(SpectralTypeAbsoluteV, InterpolatesBetweenTableEntries) {
    // found says whether AbsMagForSpectralType should succeed; absV is the expected value when it
    // does.
    struct Case {
        char cls;
        double subtype;
        bool found;
        double absV;
    };
    // Hand-worked from the table: K9.5 halfway from K9 8.69 to M0 8.91 = 8.8; M3.5 is the
    // M3.5 entry 12.19; M9.75 halfway from M9.5 19.75 to L0 20 = 19.875; L4.5 halfway from
    // L4 22.3 to L5 23.1 = 22.7; B9.5 halfway from B9 0.7 to A0 1.11 = 0.905.
    const Case cases[] = {
        {'K', 9.5, true, 8.8},     {'M', 3.5, true, 12.19},  {'M', 9.75, true, 19.875},
        {'G', 2.0, true, 4.8},     {'O', 0.0, true, -6.0},   {'L', 4.5, true, 22.7},
        {'B', 9.5, true, 0.905},   {'L', 5.0, false, 0.0},   {'g', 2.0, false, 0.0},
        {'X', 2.0, false, 0.0},    {'G', 10.0, false, 0.0},  {'G', -0.5, false, 0.0},
        {'D', 2.0, false, 0.0},
    };
    // The output starts at -99. Failing cases (the closing L5, lowercase 'g', the unknown letters
    // X and D, and subtype 10 or -0.5) must leave it unchanged.
    for (const auto& c : cases) {
        double absV = -99.0;
        EXPECT_EQ(zb::AbsMagForSpectralType(c.cls, c.subtype, absV), c.found) << c.cls << c.subtype;
        if (c.found) EXPECT_NEAR(absV, c.absV, 1e-12) << c.cls << c.subtype;
        else EXPECT_EQ(absV, -99.0) << c.cls << c.subtype << " changed the output";
    }
}

TEST(SpectralTypeAbsoluteV, LuminosityOfTheTypesAbsoluteV) {
    double lum = 0.0;
    // G2: absolute V 4.8; 10^(0.4 (4.862 - 4.8)) = 10^0.0248 = 1.058766.
    ASSERT_TRUE(zb::VLuminosityForSpectralType('G', 2.0, lum));
    EXPECT_NEAR(lum, 1.058766, 1e-6);
    // L6 lies past the last L entry, so no absolute V and no luminosity are available.
    EXPECT_FALSE(zb::VLuminosityForSpectralType('L', 6.0, lum));
}

TEST(SpectralTypeAbsoluteV, LuminosityLooksUpThroughAbsoluteV) {
    // Called here because this test is not in the fixture, and the reverse lookup goes through the
    // absolute-V bins.
    zb::InitSpectralTypeBounds();
    std::string type = "old";
    // L = 1 is absolute V 4.862, in the G3 bin [4.84, 4.92).
    EXPECT_TRUE(zb::SpectralTypeFromVLuminosity(1.0, type));
    EXPECT_EQ(type, "G3V");
    // Zero luminosity fails and also clears the text to "". Negative luminosity fails as well.
    EXPECT_FALSE(zb::SpectralTypeFromVLuminosity(0.0, type));
    EXPECT_EQ(type, "");
    EXPECT_FALSE(zb::SpectralTypeFromVLuminosity(-1.0, type));
}

TEST(SpectralTypeParallax, TextsFromTypeAndMagnitudes) {
    // 1000 / 10^((10 - 12.19)/5 + 1) = 1000 / 10^0.562 = 274.157 mas.
    EXPECT_EQ(zb::PhotometricParallaxText(10.0, 12.19), "274.2 mas");
    // m - M = -5 is 10 pc: 100 mas.
    EXPECT_EQ(zb::PhotometricParallaxText(0.0, 5.0), "1000.0 mas");
    // Here m - M = 0, which gives 10^(0/5 + 1) = 10 pc and therefore 100 mas.
    EXPECT_EQ(zb::PhotometricParallaxText(5.0, 5.0), "100.0 mas");

    struct Case {
        const char* type;
        double v;
        bool found;
        const char* text;
    };
    // Accepted forms include a bare "G2" with no luminosity class and "M3.5Ve" with a trailing
    // letter. Rejected forms include a missing subtype, a subtype of 10, the closing L5, a
    // lowercase class, the unknown class D, and "M." with no digits.
    const Case cases[] = {
        {"M3.5V", 10.0, true, "274.2 mas"},
        {"G2", 4.8, true, "100.0 mas"},   // absolute V 4.8 at V 4.8: 10 pc
        {"M3.5Ve", 10.0, true, "274.2 mas"},
        {"M", 10.0, false, ""},
        {"Mx", 10.0, false, ""},
        {"K10", 10.0, false, ""},
        {"L5", 10.0, false, ""},
        {"m3V", 10.0, false, ""},
        {"D7", 10.0, false, ""},
        {"M.", 10.0, false, ""},
    };
    // The text starts empty so that, on failure, the expected "" is checked against the output.
    for (const auto& c : cases) {
        std::string text = "";
        EXPECT_EQ(zb::SpectroscopicParallaxText(c.type, c.v, text), c.found) << c.type;
        EXPECT_EQ(text, c.text) << c.type;
    }
}

TEST(SpectralTypeParallax, ParallaxTextIgnoresTheLocale) {
    // The guard object switches to a locale that writes a decimal comma, and the check needs the
    // period anyway, so the formatting must not follow the locale.
    zbtest::DecimalCommaLocale locale;
    if (!locale.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(zb::PhotometricParallaxText(10.0, 12.19), "274.2 mas");
}

TEST(SpectralTypeAbsoluteV, VKPolynomialRange) {
    double absV = -99.0;
    // The usable V-Ks range is [2.3, 11.4]. Just outside it the call fails and absV stays -99.
    EXPECT_FALSE(zb::AbsVFromVKPolynomial(2.29, absV));
    EXPECT_FALSE(zb::AbsVFromVKPolynomial(11.41, absV));
    EXPECT_EQ(absV, -99.0);
    // Worked by hand from the published cubics: at 4.0, 7.33558 - 9.507756 + 16.478864 -
    // 4.64448 = 9.662208; at 8.0, 3.87924 + 15.685816 - 2.55936 + 0.727552 = 17.733248.
    ASSERT_TRUE(zb::AbsVFromVKPolynomial(4.0, absV));
    EXPECT_NEAR(absV, 9.662208, 1e-9);
    ASSERT_TRUE(zb::AbsVFromVKPolynomial(8.0, absV));
    EXPECT_NEAR(absV, 17.733248, 1e-9);
    // Both ends of the range are inclusive.
    EXPECT_TRUE(zb::AbsVFromVKPolynomial(2.3, absV));
    EXPECT_TRUE(zb::AbsVFromVKPolynomial(11.4, absV));
}

}  // namespace
