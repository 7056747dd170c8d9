#pragma once
// The extra photometry of a component: U, B, Rc, Ic, J, H, Ks and Gaia G magnitudes, the
// errors of B and Ks, effective temperature, metallicity and log g, with the notes on where
// the temperature and metallicity come from. Setters from edit texts, colour texts, the fill
// from a SIMBAD page and the fluxes line of the list file.
//
// Setters refuse bad text by returning false and then change nothing. What a setter accepts
// is kept at the precision the fluxes line writes (magnitudes and their errors 0.001, [Fe/H],
// its error and log g 0.01), so every accepted value reads back unchanged.
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>

#include "changecounter.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

// None values of the fields.

// What the star record reader shows when the fluxes line is refused.
inline constexpr std::string_view kFluxesLineMessage = "Unable to convert input fluxes/temperature/FeH!";

// The values of a parsed SIMBAD page that StarFluxPlus::SetFromSimbad takes. Filled by the
// outside unit that reads SIMBAD pages (see SimbadPhotometryOf in src/outside), so that the
// model does not depend on it. A magnitude or error out of the usable range counts as none.
struct SimbadPhotometry {
    Fixed4 u = kFixedNone;
    Fixed4 b = kFixedNone;
    Fixed4 bError = 0;
    Fixed4 g = kFixedNone;
    Fixed4 r = kFixedNone;
    Fixed4 i = kFixedNone;
    Fixed4 j = kFixedNone;
    Fixed4 h = kFixedNone;
    Fixed4 k = kFixedNone;
    Fixed4 kError = 0;
    std::int32_t teffCount = 0;  // number of temperature measurements
    double teffMean = 0.0;       // K
    std::string teffText;        // the page's temperature text
    bool hasFeH = false;
    Fixed4 feh = kFeHNone;   // middle of the measured range
    Fixed4 fehError = 0;     // its spread
    std::string fehText;     // the page's metallicity text
    Fixed4 logG = kLogGNone;
};

class StarFluxPlus : public ChangeTracked {
public:
    bool operator==(const StarFluxPlus&) const = default;

    // Fields (read and written directly by the estimators and the magnitude splitter).
    std::int32_t teff = 0;  // K, 0 = none
    std::string teffNote;
    Fixed4 feh = kFeHNone;  // dex
    Fixed4 fehError = 0;
    std::string fehNote;
    Fixed4 u = kFixedNone;
    Fixed4 b = kFixedNone;
    Fixed4 bError = 0;
    Fixed4 rc = kFixedNone;
    Fixed4 g1 = kFixedNone;  // Gaia G
    Fixed4 ic = kFixedNone;
    Fixed4 j = kFixedNone;
    Fixed4 h = kFixedNone;
    Fixed4 ks = kFixedNone;
    Fixed4 ksError = 0;
    Fixed4 logG = kLogGNone;  // dex (cgs)

    // ---- Queries and texts -------------------------------------------------------------

    // A magnitude is known below 990001.
    static bool IsKnownMagnitude(Fixed4 value) { return value < 990001; }
    // "+99.999" from 990001 on; otherwise sign, two integer digits and three decimals.
    static std::string MagnitudeText(Fixed4 value);

    std::string UText() const { return MagnitudeText(u); }
    std::string BText() const { return MagnitudeText(b); }
    std::string RcText() const { return MagnitudeText(rc); }
    std::string G1Text() const { return MagnitudeText(g1); }
    std::string IcText() const { return MagnitudeText(ic); }
    std::string JText() const { return MagnitudeText(j); }
    std::string HText() const { return MagnitudeText(h); }
    std::string KsText() const { return MagnitudeText(ks); }
    bool HasU() const { return IsKnownMagnitude(u); }
    bool HasB() const { return IsKnownMagnitude(b); }
    bool HasRc() const { return IsKnownMagnitude(rc); }
    bool HasG1() const { return IsKnownMagnitude(g1); }
    bool HasIc() const { return IsKnownMagnitude(ic); }
    bool HasJ() const { return IsKnownMagnitude(j); }
    bool HasH() const { return IsKnownMagnitude(h); }
    bool HasKs() const { return IsKnownMagnitude(ks); }
    std::string BErrText() const;   // 3 decimals
    std::string KsErrText() const;  // 3 decimals

    std::int32_t Teff() const { return teff; }
    void SetTeff(std::int32_t kelvin) { AssignTracked(*this, teff, kelvin); }
    // A temperature taken from a source, with that source's note (empty: none), so that no
    // other source's note stays on it.
    void SetTeffFromSource(std::int32_t kelvin, std::string note) {
        AssignTracked(*this, teff, kelvin);
        AssignTracked(*this, teffNote, std::move(note));
    }
    bool HasTeff() const { return teff > 0; }
    std::string TeffText() const;  // decimal integer, "0" when none
    const std::string& TeffNote() const { return teffNote; }

    Fixed4 FeH() const { return feh; }
    std::string FeHText() const;     // 2 decimals, "+" when 0 or more (none: "+9.99")
    std::string FeHErrText() const;  // 2 decimals
    const std::string& FeHNote() const { return fehNote; }
    std::string LogGText() const;  // 2 decimals, "+" when 0 or more (none: "-9.99")

    // ---- Setters from edit texts -------------------------------------------------------

    // The trimmed text as a decimal number in fixed point: -45.0 to +40.0, or exactly 99.999.
    static bool ParseMagnitude(std::string_view text, Fixed4& value);

    bool SetUText(std::string_view text);
    bool SetG1Text(std::string_view text);
    bool SetRcText(std::string_view text);
    bool SetIcText(std::string_view text);
    bool SetJText(std::string_view text);
    bool SetHText(std::string_view text);
    // Magnitude and its error (0 to 9.999); a non-zero error with a none magnitude is refused.
    bool SetBText(std::string_view magnitudeText, std::string_view errorText);
    bool SetKsText(std::string_view magnitudeText, std::string_view errorText);
    // A whole number from 0 to 400000.
    bool SetTeffText(std::string_view text);
    // [Fe/H] from -9.99 to 9.99 and its error from 0 to 9.99 (after rounding to 0.01).
    bool SetFeHText(std::string_view fehText, std::string_view errorText);
    // Any fixed-point number; an empty text is refused.
    bool SetLogGText(std::string_view text);

    // ---- Derived values (V as the star's V magnitude) ----------------------------------

    // B - V as a range: without a B error high is 99.9 (999000). False when V > 99 or B unknown.
    bool BMinusVRange(double v, Fixed4& low, Fixed4& high) const;
    // V - Ks as a range: without a Ks error high is 99.9. False when V > 99 or Ks unknown.
    bool VMinusKsRange(double v, Fixed4& low, Fixed4& high) const;
    bool VMinusRc(double v, Fixed4& out) const;
    bool VMinusIc(double v, Fixed4& out) const;
    // J - Ks when both are 90.0 or less.
    bool JMinusKs(Fixed4& out) const;
    // Absolute Ks of Ks - error and of Ks + error (99.0 without an error); parallax in mas.
    bool AbsoluteKsRange(double parallax, Fixed4& low, Fixed4& high) const;

    // ---- Colour texts (empty when a needed value is unknown) ---------------------------

    std::string UMinusBText() const;
    std::string BMinusVText(double v) const;
    std::string VMinusKText(double v) const;
    std::string VMinusIText(double v) const;
    std::string IMinusKText() const;
    std::string JMinusHText() const;
    std::string HMinusKText() const;
    std::string JMinusKText() const;

    // ---- Fill and file -----------------------------------------------------------------

    // Takes the page's values. A value the page lacks never replaces a known one. skipUBTeff
    // leaves U, B (with its error), Teff and its note alone. Returns the number of magnitudes,
    // non-zero errors and temperatures taken ([Fe/H] and log g are taken but not counted).
    int SetFromSimbad(const SimbadPhotometry& page, bool skipUBTeff);
    // A value from -45.0 to +40.0 is stored (at 0.001) and gives true; any other value stores
    // the none value and gives false.
    static bool CheckedMagnitude(Fixed4 value, Fixed4& field);

    // The fluxes line: 16 fields separated by ";". A field held outside what the reader takes
    // (written directly) goes out as its none value, and an error goes only with a known
    // magnitude, so the line always loads. In the notes ";" is written as "," and line breaks
    // as spaces.
    std::string ToLine() const;
    // ToLine appended to out.
    void AppendLine(std::string& out) const;
    // Reads a fluxes line of 13 to 16 (or more) fields into this record; false on a bad field
    // (fields read before it keep their new values). Never throws.
    bool FromLine(std::string_view line);
};

}  // namespace zb
