#pragma once
// Spectral types from absolute magnitudes and colours, and absolute V from a spectral type.
//
// Each table is a run of values by type, bluest (or brightest) first. A value belongs to the
// bin of a type from halfway after the type before it up to halfway before the next one. Main-
// sequence texts end in "V" ("G2V", "M3.5V" in half subtypes for M, "L3V"); the young-star
// (pre-main-sequence) texts have no "V" ("K5", "M2").
//
// The bin bounds are built once by InitSpectralTypeBounds() at start-up (a look-up builds them
// if start-up has not); everything here is read-only afterwards and may be used from any thread.
// A look-up that finds nothing answers false and leaves an empty text.
#include <array>
#include <string>
#include <string_view>

#include "starconstants.h"
#include "zb_types.h"

namespace zb {

// ---- Absolute V (main sequence) ----
struct AbsVRows {
    SubtypeRow O, B, A, F, G, K;
};
inline constexpr double kAbsVBluewardOfO0 = -6.1;
inline constexpr AbsVRows AbsVTable = {
    {-6, -5.9, -5.8, -5.7, -5.5, -5.4, -5.1, -4.8, -4.5, -4.2},
    {-4, -3.1, -1.7, -1.1, -1, -0.9, -0.5, -0.4, -0.2, 0.7},
    {1.11, 1.34, 1.48, 1.55, 1.76, 1.84, 1.89, 2.07, 2.29, 2.3},
    {2.51, 2.79, 2.99, 3.08, 3.23, 3.4, 3.7, 3.87, 4.01, 4.15},
    {4.45, 4.5, 4.8, 4.88, 4.96, 5.01, 5.13, 5.18, 5.32, 5.55},
    {5.76, 5.89, 6.19, 6.57, 7.04, 7.36, 7.8, 8.15, 8.47, 8.69},
};
// M0 .. M9.5 by half subtype.
inline constexpr std::array<double, 20> MAbsVTable = {
    8.91, 9.2, 9.69, 9.97, 10.3, 10.7, 11.14, 12.19, 12.8, 13.57,
    14.3, 15.51, 16.62, 17.07, 17.81, 18.42, 18.84, 19.14, 19.36, 19.75};
// L0 .. L5; the last value only closes the L4 bin.
inline constexpr std::array<double, 6> LAbsVTable = {20, 20.5, 20.9, 21.7, 22.3, 23.1};

// ---- Absolute Ks (main sequence, fixed point) ----
struct FixedRowsBToK {
    SubtypeFixedRow B, A, F, G, K;
};
inline constexpr Fixed4 kAbsKsBluewardOfB0 = -31200;
inline constexpr FixedRowsBToK AbsKsTable = {
    {-30400, -22300, -11000, -6100, -5500, -4800, -1400, -800, 500, 8200},
    {10700, 12400, 12900, 13200, 14100, 14400, 14600, 15400, 16500, 16600},
    {17600, 19600, 20700, 21200, 22100, 23200, 25200, 26300, 27200, 28100},
    {30100, 30400, 32000, 32700, 33200, 33500, 34400, 34700, 35500, 36900},
    {38100, 39700, 40400, 41600, 43100, 44800, 46600, 48200, 49800, 51100},
};
inline constexpr std::array<Fixed4, 20> MAbsKsTable = {
    52200, 53600, 56700, 58500, 60600, 62700, 65400, 71900, 75500, 79300,
    83600, 90100, 93200, 94700, 97600, 99700, 101100, 102200, 103000, 104500};
// L0 .. L9; the last value only closes the L8 bin.
inline constexpr std::array<Fixed4, 10> LAbsKsTable = {105500, 108000, 109000, 113000, 114000,
                                                        118200, 122700, 126200, 127000, 127400};

// ---- B-V (main sequence) ----
inline constexpr Fixed4 kBVBluewardOfB0 = -3180;
inline constexpr FixedRowsBToK BVTable = {
    {-3070, -2780, -2100, -1780, -1650, -1560, -1400, -1280, -1090, -700},
    {0, 430, 740, 900, 1400, 1600, 1700, 2100, 2500, 2550},
    {2900, 3340, 3740, 3890, 4120, 4380, 4840, 5100, 5300, 5520},
    {5960, 6040, 6500, 6620, 6720, 6800, 7000, 7200, 7300, 7750},
    {8160, 8470, 8840, 9800, 11000, 11500, 12400, 13080, 13560, 13820},
};
// M0 .. M9 by half subtype.
inline constexpr std::array<Fixed4, 19> MBVTable = {
    14080, 14410, 14750, 14860, 15000, 15220, 15440, 16020, 16610, 17200,
    18740, 19100, 20000, 20600, 20600, 21700, 22000, 22700, 23300};

// ---- V-Ic (main sequence) ----
inline constexpr Fixed4 kVIcBluewardOfB0 = -3610;
inline constexpr FixedRowsBToK VIcTable = {
    {-3550, -3250, -2300, -1920, -1760, -1650, -1450, -1330, -1080, -610},
    {40, 440, 910, 1080, 1640, 1860, 1970, 2420, 2880, 2940},
    {3340, 3850, 4320, 4490, 4760, 5060, 5530, 5790, 5990, 5990},
    {6640, 6720, 7130, 7220, 7330, 7380, 7580, 7660, 7860, 8180},
    {8530, 8790, 9200, 10130, 11900, 12720, 14200, 15290, 16320, 16990},
};
inline constexpr std::array<Fixed4, 20> MVIcTable = {
    17660, 18860, 20190, 20890, 21730, 23060, 24200, 26800, 28310, 30730,
    32770, 36640, 41300, 43100, 44500, 45600, 46400, 47100, 47500, 47900};
// L0 .. L5; the last value only closes the L4 bin.
inline constexpr std::array<Fixed4, 6> LVIcTable = {48200, 49100, 50500, 52900, 55700, 62800};

// ---- V-Rc (main sequence, A to M6) ----
struct FixedRowsAToK {
    SubtypeFixedRow A, F, G, K;
};
inline constexpr Fixed4 kVRcBluewardOfA0 = -170;
inline constexpr FixedRowsAToK VRcTable = {
    {10, 190, 420, 500, 780, 890, 940, 1170, 1400, 1430},
    {1660, 1900, 2130, 2220, 2360, 2520, 2760, 2900, 3000, 3120},
    {3360, 3400, 3630, 3680, 3740, 3770, 3880, 3930, 4040, 4230},
    {4430, 4570, 4870, 5440, 6400, 6850, 7590, 8060, 8430, 8660},
};
// M0 .. M6 by half subtype; the last value only closes the M5.5 bin.
inline constexpr std::array<Fixed4, 13> MVRcTable = {8890, 9240, 9590, 9780, 10010, 10410, 10790,
                                                     11780, 12410, 13450, 14460, 16560, 19500};

// ---- Young stars, by whole subtype ----
struct FixedRowsFToM {
    SubtypeFixedRow F, G, K, M;
};
struct FixedRowsFToK {
    SubtypeFixedRow F, G, K;
};
inline constexpr Fixed4 kYoungVKBluewardOfF0 = 6380;
// The M9 value only closes the M8 bin.
inline constexpr FixedRowsFToM YoungVKTable = {
    {7300, 8900, 9900, 10100, 10500, 11400, 12500, 13100, 13400, 13500},
    {13700, 14200, 14900, 15800, 16800, 17700, 18600, 19500, 20200, 21000},
    {21900, 23200, 24900, 27500, 30600, 33500, 35400, 36200, 36700, 37700},
    {39600, 43300, 45000, 47800, 52300, 60800, 73800, 84700, 92800, 98000},
};
inline constexpr Fixed4 kYoungBVBluewardOfF0 = 2600;
inline constexpr FixedRowsFToK YoungBVTable = {
    {2800, 3400, 3800, 4100, 4300, 4700, 5000, 5300, 5500, 5600},
    {5700, 5900, 6000, 6300, 6600, 7000, 7400, 7700, 7900, 8000},
    {8200, 8600, 9300, 10200, 11100, 11800, 12400, 12800, 13200, 13700},
};
// M0 .. M5; the M5 value only closes the M4 bin.
inline constexpr std::array<Fixed4, 6> YoungMBVTable = {14100, 14500, 14600, 14700, 15300, 16500};
inline constexpr Fixed4 kYoungVIcBluewardOfF0 = 2940;
inline constexpr FixedRowsFToK YoungVIcTable = {
    {3400, 3900, 4300, 4500, 4800, 5100, 5500, 5800, 6000, 6200},
    {6600, 6700, 7100, 7200, 7300, 7600, 7900, 8300, 8700, 9100},
    {9300, 9600, 10100, 11200, 12700, 14400, 15700, 16600, 17400, 18300},
};
inline constexpr std::array<Fixed4, 6> YoungMVIcTable = {19500, 21100, 22800, 24800, 27800, 33100};

// Subtracted from V-Ks or absolute Ks before a "shifted" look-up.
inline constexpr Fixed4 kSpectralTypeShift = 320;

// ---- Absolute V from a type, parallaxes ----

// Absolute V interpolated at a fractional subtype: classes O to K (continuing from K9 toward
// M0), M by half subtype (continuing toward L0) and L below L5; 0 <= subtype < 10. Upper case
// letters only. False, absV untouched, otherwise.
bool AbsMagForSpectralType(char cls, double subtype, double& absV);
// V-band luminosity (solar units) of that absolute V.
bool VLuminosityForSpectralType(char cls, double subtype, double& lum);
// Parallax text for a type text ("M3.5V": class letter, then the subtype digits) seen at V.
bool SpectroscopicParallaxText(std::string_view type, double v, std::string& text);
// Parallax in mas of a star of apparent m and absolute M, one decimal, then " mas".
std::string PhotometricParallaxText(double m, double M);
// Cubic in V-Ks for 2.3 <= V-Ks <= 11.4; absV untouched outside.
bool AbsVFromVKPolynomial(double vk, double& absV);

// ---- Type from a value ----
bool SpectralTypeFromAbsV(double absV, std::string& type);
// Through the absolute V of that V luminosity; false for a luminosity that is not positive.
bool SpectralTypeFromVLuminosity(double lum, std::string& type);
// shift: the value less 0.032 is looked up.
bool SpectralTypeFromVK(Fixed4 x, bool shift, std::string& type);
bool SpectralTypeFromAbsKs(Fixed4 x, bool shift, std::string& type);
bool SpectralTypeFromVIc(Fixed4 x, std::string& type);
bool SpectralTypeFromVRc(Fixed4 x, std::string& type);
bool YoungSpectralTypeFromVK(Fixed4 x, std::string& type);
bool YoungSpectralTypeFromVIc(Fixed4 x, std::string& type);
// Always a text: a type, or "Very blue (<B0)" / "Very red (>M9)".
std::string SpectralTypeTextFromBV(Fixed4 x);
// Always a text: a type, or "Blue (< F0)" / "Red (M5+)".
std::string YoungSpectralTypeTextFromBV(Fixed4 x);

// ---- Ranges (a value less and plus its error; a high value of 90 or more is none) ----
// "low type", or "low type to high type" when they differ; found when either is.
bool SpectralTypeRangeFromVK(Fixed4 low, Fixed4 high, bool shift, std::string& text);
bool SpectralTypeRangeFromAbsKs(Fixed4 low, Fixed4 high, bool shift, std::string& text);
bool YoungSpectralTypeRangeFromVK(Fixed4 low, Fixed4 high, std::string& text);
std::string SpectralTypeRangeFromBV(Fixed4 low, Fixed4 high);
std::string YoungSpectralTypeRangeFromBV(Fixed4 low, Fixed4 high);

void InitSpectralTypeBounds();

}  // namespace zb
