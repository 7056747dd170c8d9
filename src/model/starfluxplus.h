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
#include <string_view>
#include <utility>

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

    // ---- Values as held ----------------------------------------------------------------
    // Each setter counts a change when the value differs. The values are taken as given (the
    // fluxes line writes what its reader cannot take back as none); the text setters below
    // check them.

    Fixed4 U() const { return u_; }
    Fixed4 B() const { return b_; }
    Fixed4 BError() const { return bError_; }
    Fixed4 Rc() const { return rc_; }
    Fixed4 G1() const { return g1_; }  // Gaia G
    Fixed4 Ic() const { return ic_; }
    Fixed4 J() const { return j_; }
    Fixed4 H() const { return h_; }
    Fixed4 Ks() const { return ks_; }
    Fixed4 KsError() const { return ksError_; }
    Fixed4 FeHError() const { return fehError_; }
    Fixed4 LogG() const { return logG_; }  // dex (cgs)
    void SetU(Fixed4 value) { AssignTracked(*this, u_, value); }
    void SetB(Fixed4 value) { AssignTracked(*this, b_, value); }
    void SetBError(Fixed4 value) { AssignTracked(*this, bError_, value); }
    void SetRc(Fixed4 value) { AssignTracked(*this, rc_, value); }
    void SetG1(Fixed4 value) { AssignTracked(*this, g1_, value); }
    void SetIc(Fixed4 value) { AssignTracked(*this, ic_, value); }
    void SetJ(Fixed4 value) { AssignTracked(*this, j_, value); }
    void SetH(Fixed4 value) { AssignTracked(*this, h_, value); }
    void SetKs(Fixed4 value) { AssignTracked(*this, ks_, value); }
    void SetKsError(Fixed4 value) { AssignTracked(*this, ksError_, value); }
    void SetFeH(Fixed4 value) { AssignTracked(*this, feh_, value); }
    void SetFeHError(Fixed4 value) { AssignTracked(*this, fehError_, value); }
    void SetFeHNote(std::string_view note) { AssignTracked(*this, fehNote_, note); }
    void SetTeffNote(std::string_view note) { AssignTracked(*this, teffNote_, note); }
    void SetLogG(Fixed4 value) { AssignTracked(*this, logG_, value); }

    // ---- Queries and texts -------------------------------------------------------------

    // A magnitude is known below 990001.
    static bool IsKnownMagnitude(Fixed4 value) { return value < 990001; }
    // "+99.999" from 990001 on; otherwise sign, two integer digits and three decimals.
    static std::string MagnitudeText(Fixed4 value);

    std::string UText() const { return MagnitudeText(u_); }
    std::string BText() const { return MagnitudeText(b_); }
    std::string RcText() const { return MagnitudeText(rc_); }
    std::string G1Text() const { return MagnitudeText(g1_); }
    std::string IcText() const { return MagnitudeText(ic_); }
    std::string JText() const { return MagnitudeText(j_); }
    std::string HText() const { return MagnitudeText(h_); }
    std::string KsText() const { return MagnitudeText(ks_); }
    bool HasU() const { return IsKnownMagnitude(u_); }
    bool HasB() const { return IsKnownMagnitude(b_); }
    bool HasRc() const { return IsKnownMagnitude(rc_); }
    bool HasG1() const { return IsKnownMagnitude(g1_); }
    bool HasIc() const { return IsKnownMagnitude(ic_); }
    bool HasJ() const { return IsKnownMagnitude(j_); }
    bool HasH() const { return IsKnownMagnitude(h_); }
    bool HasKs() const { return IsKnownMagnitude(ks_); }
    std::string BErrText() const;   // 3 decimals
    std::string KsErrText() const;  // 3 decimals

    // The largest temperature the fluxes line holds (K).
    static constexpr std::int32_t kTeffMax = 400000;
    std::int32_t Teff() const { return teff_; }
    void SetTeff(std::int32_t kelvin) { AssignTracked(*this, teff_, kelvin); }
    // A temperature taken from a source, with that source's note (empty: none), so that no
    // other source's note stays on it.
    void SetTeffFromSource(std::int32_t kelvin, std::string note) {
        AssignTracked(*this, teff_, kelvin);
        AssignTracked(*this, teffNote_, std::move(note));
    }
    bool HasTeff() const { return teff_ > 0; }
    std::string TeffText() const;  // decimal integer, "0" when none
    const std::string& TeffNote() const { return teffNote_; }

    Fixed4 FeH() const { return feh_; }
    std::string FeHText() const;     // 2 decimals, "+" when 0 or more (none: "+9.99")
    std::string FeHErrText() const;  // 2 decimals
    const std::string& FeHNote() const { return fehNote_; }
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
    // An error from 0 to 9.999 is stored (at 0.001) and gives true; any other stores 0.
    static bool CheckedMagnitudeError(Fixed4 value, Fixed4& field);

    // The fluxes line: 16 fields separated by ";". A field held outside what the reader takes
    // (through the value setters) goes out as its none value, and an error goes only with a known
    // magnitude, so the line always loads. In the notes ";" is written as "," and line breaks
    // as spaces.
    std::string ToLine() const;
    // ToLine appended to out.
    void AppendLine(std::string& out) const;
    // Reads a fluxes line of 13 to 16 (or more) fields into this record; false on a bad field
    // (fields read before it keep their new values). Never throws.
    bool FromLine(std::string_view line);

private:
    std::int32_t teff_ = 0;  // K, 0 = none
    std::string teffNote_;
    Fixed4 feh_ = kFeHNone;  // dex
    Fixed4 fehError_ = 0;
    std::string fehNote_;
    Fixed4 u_ = kFixedNone;
    Fixed4 b_ = kFixedNone;
    Fixed4 bError_ = 0;
    Fixed4 rc_ = kFixedNone;
    Fixed4 g1_ = kFixedNone;
    Fixed4 ic_ = kFixedNone;
    Fixed4 j_ = kFixedNone;
    Fixed4 h_ = kFixedNone;
    Fixed4 ks_ = kFixedNone;
    Fixed4 ksError_ = 0;
    Fixed4 logG_ = kLogGNone;
};

}  // namespace zb
