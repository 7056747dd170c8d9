/*
 * Builds FluxGrid objects from rows of colour values plus M and L midpoints, then checks that a
 * colour maps to a spectral class name or to a bluer or redder message. Each grid is filled by
 * SetBrightRows and SetMValues, and optionally SetLValues and SetBlueLimit. BuildBounds must then
 * run before FindSptR or FindSptFixed. Bin bounds lie halfway between neighbouring values. Setters
 * refuse bad sizes by throwing std::invalid_argument, and the tests compare its message.
 */
#include "fluxlookup.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zb_errors.h"

namespace {

using Row = zb::FluxGrid::Row;

// Rows 1.0 .. 1.9, 2.0 .. 2.9: bounds halfway, so 1.95 starts the second row.
const std::array<Row, 2> kTwoRows = {{{1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9},
                                      {2.0, 2.1, 2.2, 2.3, 2.4, 2.5, 2.6, 2.7, 2.8, 2.9}}};

// Returns the what() text of a std::invalid_argument thrown by f, or a fixed marker when nothing
// is thrown, so a missing throw shows up as a message mismatch; any other exception type leaves
// the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// Each case must throw with its exact message. BuildBounds on a fresh grid fails like an empty
// SetBrightRows, so bounds need rows first.
TEST(FluxGridConstruction, RefusesEmptyOrOversizedParts) {
    const std::vector<double> none;
    const std::vector<double> twentyOne(21, 5.0);
    const std::vector<double> eleven(11, 5.0);
    struct Case {
        const char* what;
        std::function<void()> build;
        const char* message;
    };
    const Case cases[] = {
        {"no bright rows", [&] { zb::FluxGrid("g").SetBrightRows({}, false); }, "Bright Star grid data is empty!"},
        {"bounds before rows", [&] { zb::FluxGrid("g").BuildBounds(); }, "Bright Star grid data is empty!"},
        {"no M values", [&] { zb::FluxGrid("g").SetMValues(none); }, "Length of M midpoints is invalid!"},
        {"21 M values", [&] { zb::FluxGrid("g").SetMValues(twentyOne); }, "Length of M midpoints is invalid!"},
        {"no L values", [&] { zb::FluxGrid("g").SetLValues(none); }, "Length of L midpoints is invalid!"},
        {"11 L values", [&] { zb::FluxGrid("g").SetLValues(eleven); }, "Length of L midpoints is invalid!"},
        {"seven rows without the shift",
         [&] {
             // Seven rows fit only when the shift flag moves the classes one redder; without it
             // they outnumber the classes.
             const std::vector<Row> seven(7, kTwoRows[0]);
             zb::FluxGrid("g").SetBrightRows(seven, false);
         },
         "Bright Star grid data has more rows than classes!"},
    };
    // The case label is streamed into the failure so a broken row can be told apart.
    for (const auto& c : cases) EXPECT_EQ(MessageOf(c.build), c.message) << c.what;

    // The largest sizes are taken.
    zb::FluxGrid grid("g");
    // Twenty M values, ten L values and seven shifted rows are the largest sizes accepted.
    EXPECT_NO_THROW(grid.SetMValues(std::vector<double>(20, 5.0)));
    EXPECT_NO_THROW(grid.SetLValues(std::vector<double>(10, 6.0)));
    EXPECT_NO_THROW(grid.SetBrightRows(std::vector<Row>(7, kTwoRows[0]), true));
}

TEST(FluxGridLookUp, WithoutBlueLimitTheFirstValueStartsTheGrid) {
    zb::FluxGrid grid("test");
    grid.SetBrightRows(kTwoRows, false);  // two rows: G and K
    grid.SetMValues(std::vector<double>{3.0, 3.2});
    grid.BuildBounds();
    std::string text;
    // With no blue limit, the first row value 1.0 is the lowest bound: 1.0 is found, and 0.9999
    // returns false with a bluer-than text.
    EXPECT_TRUE(grid.FindSptR(1.0, text));
    EXPECT_EQ(text, "G0V");
    EXPECT_FALSE(grid.FindSptR(0.9999, text));
    EXPECT_EQ(text, "More Blue than G0V");
    // K9 2.9 and M0 3.0: the M bins start at 2.95; two M values and no L part, so the last
    // M bound (3.0 + 3.2) / 2 = 3.1 ends the grid.
    EXPECT_TRUE(grid.FindSptR(2.9499, text));
    EXPECT_EQ(text, "K9V");
    EXPECT_TRUE(grid.FindSptR(2.95, text));
    EXPECT_EQ(text, "M0V");
    EXPECT_FALSE(grid.FindSptR(3.1, text));
    EXPECT_EQ(text, "M0.5V or redder.");
    // FindSptFixed takes the colour times 10000, so 19500 is 1.95, the bound halfway between G9
    // 1.9 and K0 2.0.
    EXPECT_TRUE(grid.FindSptFixed(19500, text));  // 1.95: K0 starts halfway from G9 1.9
    EXPECT_EQ(text, "K0V");
}

TEST(FluxGridLookUp, ShiftFlagMovesTheClassesOneRedder) {
    zb::FluxGrid grid("test");
    // A blue limit adds one bound below the first row, at the midpoint with 1.0.
    grid.SetBlueLimit(0.9);
    grid.SetBrightRows(kTwoRows, true);  // two rows: K and M
    grid.SetMValues(std::vector<double>{3.0});
    grid.BuildBounds();
    std::string text;
    EXPECT_TRUE(grid.FindSptR(0.95, text));  // (0.9 + 1.0) / 2
    EXPECT_EQ(text, "K0V");
    EXPECT_TRUE(grid.FindSptR(2.0, text));
    EXPECT_EQ(text, "M0V");
    // The limit value itself lies outside the grid.
    EXPECT_FALSE(grid.FindSptR(0.9, text));
    EXPECT_EQ(text, "More Blue than K0V");
}

TEST(FluxGridLookUp, LValuesNeedAllTwentyMValues) {
    // Nineteen M values: the L values are never used and the last M bin ends the grid.
    zb::FluxGrid grid("test");
    grid.SetBrightRows(kTwoRows, false);
    std::vector<double> m = {3.0, 3.1, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7, 3.8, 3.9,
                             4.0, 4.1, 4.2, 4.3, 4.4, 4.5, 4.6, 4.7, 4.8};
    // With fewer than twenty M values, the later L values are ignored, so even 5.1 reports the
    // last M class.
    grid.SetMValues(m);
    grid.SetLValues(std::vector<double>{5.0, 5.2});
    grid.BuildBounds();
    std::string text;
    EXPECT_FALSE(grid.FindSptR(4.76, text));  // from (4.7 + 4.8) / 2 on
    EXPECT_EQ(text, "M9V or redder.");
    EXPECT_FALSE(grid.FindSptR(5.1, text));
    EXPECT_EQ(text, "M9V or redder.");

    // Twenty M values: the L part follows M9.5 4.9, from (4.9 + 5.0) / 2 = 4.95.
    zb::FluxGrid full("test");
    full.SetBrightRows(kTwoRows, false);
    m.push_back(4.9);
    full.SetMValues(m);
    full.SetLValues(std::vector<double>{5.0, 5.2});
    full.BuildBounds();
    // The twentieth value 4.9 now names M9.5V.
    EXPECT_TRUE(full.FindSptR(4.9, text));
    EXPECT_EQ(text, "M9.5V");
    EXPECT_TRUE(full.FindSptR(4.95, text));
    EXPECT_EQ(text, "L0");
    EXPECT_FALSE(full.FindSptR(5.1, text));  // (5.0 + 5.2) / 2
    EXPECT_EQ(text, "L1 or redder.");
}

TEST(FluxGridLookUp, BuiltInGridsCarryTheirNames) {
    // Calling it twice must leave the grids and their names as they were.
    zb::InitGaiaLookupGrids();
    zb::InitGaiaLookupGrids();  // a second call changes nothing
    EXPECT_EQ(zb::GMagnitudeGrid().Name(), "G Magnitude");
    EXPECT_EQ(zb::BPRPGrid().Name(), "BP\xE2\x88\x92RP");
    EXPECT_EQ(zb::GRPGrid().Name(), "G\xE2\x88\x92RP");
}

}  // namespace
