#pragma once
// EstimationParser: a star's spectral type text, its absolute magnitudes and the physical
// estimates derived from them. This unit holds the object's fields, construction, resets and
// the spectral-type parser; the estimate chain (entry points, temperatures, luminosity, radius,
// mass and their texts) is defined in physestimates.cpp on the same fields.
//
// An object is owned by one star component and used from one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "starestimates.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

class StarFluxPlus;

// Parse error codes.
inline constexpr std::uint8_t kSptNoError = 0;
inline constexpr std::uint8_t kSptEmpty = 1;             // empty text
inline constexpr std::uint8_t kSptUnsupportedClass = 2;  // W, C, S, N or R types
inline constexpr std::uint8_t kSptTooShort = 3;          // nothing (left) to parse, or a white dwarf without digits
inline constexpr std::uint8_t kSptBadClass = 4;          // unknown prefix or class letter
inline constexpr std::uint8_t kSptBadSubtype = 5;        // subtype missing, not a number or out of range
inline constexpr std::uint8_t kSptBadLuminosityClass = 6;

// Luminosity codes (0 .. 16); LumClassName gives the name of each.
inline constexpr std::uint8_t kLumNone = 0;
inline constexpr std::uint8_t kLumHypergiant = 1;  // "0"
inline constexpr std::uint8_t kLumIa = 2;
inline constexpr std::uint8_t kLumIab = 3;
inline constexpr std::uint8_t kLumIb = 4;
inline constexpr std::uint8_t kLumII = 5;
inline constexpr std::uint8_t kLumIII = 6;
inline constexpr std::uint8_t kLumIIIIV = 7;
inline constexpr std::uint8_t kLumIV = 8;
inline constexpr std::uint8_t kLumIVV = 9;
inline constexpr std::uint8_t kLumV = 10;
inline constexpr std::uint8_t kLumVVI = 11;
inline constexpr std::uint8_t kLumVI = 12;
inline constexpr std::uint8_t kLumWhiteDwarf = 13;
inline constexpr std::uint8_t kLumExtremeSubdwarf = 14;
inline constexpr std::uint8_t kLumUltraSubdwarf = 15;
inline constexpr std::uint8_t kLumPreMainSequence = 16;
inline constexpr int kLumCodeCount = 17;

// "??", "0", "Ia", ... "PMS"; "??" for a code outside 0 .. 16.
const char* LumClassName(int code);

// The band that UsableMagnitudes checks besides V.
enum class SecondBand { Ks, J };

class EstimationParser : public StarEstimates {
public:
    // All magnitudes unknown, all estimates unset, [Fe/H] and log g unknown, atmosphere from
    // the type text, radius ratio 1, nothing parsed.
    EstimationParser();

    // Clears the result of the last parse: not parsed, error 0, class 'X', subtype -1,
    // luminosity code 0, Teff A and its flux unset.
    void ResetParse();
    // Forgets the magnitudes and every estimate derived from them; Teff A, its flux and the
    // radius ratio stay.
    void ResetEstimates();

    // Parses a spectral type text (it is not stored). True on success; on failure the error
    // code tells why and class, subtype and luminosity code are as after ResetParse.
    // The young flag turns a successful normal parse into luminosity code 16.
    bool ParseSpectralType(std::string_view text, bool young);

    // True when absolute V is known and so is the second band (Ks must also be reliable).
    bool UsableMagnitudes(SecondBand second) const;

    // Keeps absolute V, Ks, B, J, H and Ic, the type text and Teff A, so that a trial change of
    // the inputs can be undone.
    void SaveInputs();
    // Puts the kept inputs back, with the V luminosity of the kept V (unset when that V is
    // unknown) and the flux of the kept Teff A. The parse itself is not touched; the estimate
    // chain runs again only when asked.
    void RestoreInputs(bool reestimate = false);

    // ---- An unresolved pair's primary ----
    // The magnitudes of an unresolved pair hold both stars' light; these take the companion's
    // share out. H and Ic move with the other bands, so no estimate keeps the pair's light.

    // Makes every known absolute magnitude (V, Ks, J, B, H, Ic) 2.5 log10(ratio) fainter and
    // recomputes the V luminosity; the estimate chain runs when asked. ratio > 0 (asserted).
    // True when any magnitude was known.
    bool ScaleByLuminosityRatio(double ratio, bool reestimate);
    // Saves the inputs, scales by the ratio and re-estimates; a ratio below 1.3 drops the pair
    // marker, a larger one turns every "J" of the type text into "?".
    void ScalePrimary(double ratio);
    // Saves the inputs, then takes the light of a companion of apparent V companionV (at the
    // parallax in mas, > 0, asserted) from absolute V. False with nothing changed when V is
    // unknown, the companion is not fainter than V, or it is brighter than what remains. The
    // other known magnitudes move with V; a magnitude gap of more than 4 or less than 0.3 drops
    // the pair marker, any other turns every "J" into "?".
    bool SubtractCompanion(double companionV, double parallaxMas, bool reestimate);
    // "...J?" becomes "...?", "...J" loses the "J" (texts of at least 2 characters). True when
    // the text changed.
    bool StripPairMarker();

    double AbsoluteV() const { return absV_; }
    double VLuminosity() const override { return vLuminosity_; }
    std::uint8_t LumClassCode() const { return lumCode_; }
    char SpectralClass() const { return classLetter_; }
    double Subtype() const { return subtype_; }
    bool Parsed() const override { return parsed_; }
    const std::string& SpectralTypeText() const { return spectralType_; }
    std::uint8_t ParseErrorCode() const { return errorCode_; }

    // ---- Entry points (physestimates.cpp) ----
    // Each returns true when the type parsed and the luminosity, radius and mass were all
    // estimated. An apparent or absolute V of 90 or more counts as unknown; the parallax is in
    // mas. atmosphere: 0 from the type text, 1 hydrogen, 2 helium.

    // New parse of typeText, its type temperature, V (when known) and the estimates.
    bool SetFromAbsoluteV(double absV, std::string_view typeText, bool young, std::uint8_t atmosphere);
    // As SetFromAbsoluteV with V made absolute by the parallax; false for a parallax <= 0.
    bool SetFromApparentV(double v, double parallaxMas, std::string_view typeText, bool young,
                          std::uint8_t atmosphere) override;
    // New V for the kept parse: the other magnitudes and the estimates are forgotten.
    bool SetApparentV(double v, double parallaxMas) override;
    // New parse, its type temperature (its failure does not matter), then SetMagnitudes.
    bool SetFromStarData(double v, double parallaxMas, std::string_view typeText, bool young,
                         std::uint8_t atmosphere, const StarFluxPlus* photometry) override;
    // V and the record's magnitudes made absolute, the record's Teff (as Teff A), [Fe/H] and
    // log g, the colour temperature, then the estimates. False without a record.
    bool SetMagnitudes(double v, double parallaxMas, const StarFluxPlus* photometry) override;

    // Luminosity, and only when it succeeds radius and mass; true when all three succeed. The
    // three start unset.
    bool Estimate();
    bool EstimateLuminosity();
    bool EstimateRadius();
    bool EstimateMass();

    // Class K, M, L, T or Y; for K also V-J >= 2.6 when V and J are usable, else subtype > 6.5.
    bool LateDwarfTest() const;
    // The late-dwarf temperature from V-J (with J-H or [Fe/H]); when Ks is known, J-Ks must lie
    // in [0.45, 1.02]. False, teff untouched, when it gives nothing.
    bool LateDwarfTeffVJ(double& teff) const;

    // ---- Texts ----
    // Three significant digits and " × Sun", or "Unknown" while the value is unset.
    std::string VLuminosityText() const;
    std::string LuminosityText() const;
    std::string RadiusText() const;
    std::string MassText() const;
    // Three significant digits, or "1" while the value is unset.
    std::string LuminosityValueText() const override;
    std::string RadiusValueText() const override;
    std::string MassValueText() const override;
    std::unique_ptr<StarEstimates> Clone() const override;
    // Teff B, else Teff A, rounded, with "K"; "??" when neither is known.
    std::string TeffText() const;
    // "mass,radius,luminosity" of the value texts.
    std::string MassRadiusLuminosityCSV() const;

    double AbsoluteKs() const { return absKs_; }
    double AbsoluteJ() const { return absJ_; }
    double AbsoluteH() const { return absH_; }
    double AbsoluteIc() const { return absIc_; }
    double AbsoluteB() const { return absB_; }
    bool KsUnreliable() const { return ksUnreliable_; }
    Fixed4 FeH() const { return feH_; }
    Fixed4 LogG() const { return logG_; }
    std::uint8_t WDAtmosphere() const { return wdAtmosphere_; }
    double TeffA() const { return teffA_; }
    double TeffB() const { return teffB_; }
    double SigmaTA4() const { return sigmaTA4_; }
    double SigmaTB4() const { return sigmaTB4_; }
    double BandIntegral() const { return bandIntegral_; }
    double Luminosity() const { return luminosity_; }
    double Radius() const { return radius_; }
    double RadiusRatio() const { return radiusRatio_; }
    double Mass() const { return mass_; }

private:
    friend class EstimationParserTestPeer;

    bool ParseWhiteDwarf(std::string_view text);
    bool ParsePrefixAndClass(std::string& rest);
    bool ParseSubtype(std::string& rest);
    bool ParseLuminosityClass(const std::string& rest);
    bool FailParse(std::uint8_t error);
    void MarkPairUnsure();
    void ShiftKnownMagnitudes(double by, bool includeV);

    // The estimate chain (physestimates.cpp).
    bool ComputeTypeTemperature();
    void StoreAbsoluteV(double absV);
    void ComputeColourTemperature();
    bool UsableForCalibration() const;
    bool StoreLuminosity(double luminosity);
    bool LuminosityFromMbolValue(double mbol);
    bool LuminosityFromVAndBC(double bc);
    bool BlackBodyLuminosity();
    bool WhiteDwarfLuminosity();
    bool YoungLuminosity();
    bool LateDwarfLuminosity();
    bool DwarfLuminosity();
    bool GiantLuminosity();

    // What SaveInputs kept; shared by copies, never changed once made (most estimators never
    // keep inputs, and an estimator lives in every star of the list).
    struct SavedInputs {
        double absV = kAbsMagnitudeNone;
        double absKs = kAbsMagnitudeNone;
        double absB = kAbsMagnitudeNone;
        double absJ = kAbsMagnitudeNone;
        double absH = kAbsMagnitudeNone;
        double absIc = kAbsMagnitudeNone;
        std::string spectralType;
        double teffA = kEstimateNone;
    };

    // Doubles first and the small fields together, so that no padding sits between them.
    double absV_ = kAbsMagnitudeNone;
    double absKs_ = kAbsMagnitudeNone;
    double absJ_ = kAbsMagnitudeNone;
    double absH_ = kAbsMagnitudeNone;
    double absIc_ = kAbsMagnitudeNone;
    double absB_ = kAbsMagnitudeNone;
    std::string spectralType_;
    Fixed4 feH_ = kFeHNone;
    Fixed4 logG_ = kLogGNone;
    std::shared_ptr<const SavedInputs> saved_;

    double subtype_ = -1.0;
    double vLuminosity_ = kEstimateNone;
    double teffA_ = kEstimateNone;       // from the type tables, or measured
    double teffB_ = kEstimateNone;       // from colour calibrations
    double sigmaTA4_ = kEstimateNone;
    double sigmaTB4_ = kEstimateNone;
    double bandIntegral_ = kEstimateNone;
    double luminosity_ = kEstimateNone;
    double radius_ = kEstimateNone;
    double radiusRatio_ = 1.0;      // white-dwarf model radius factor
    double mass_ = kEstimateNone;

    bool ksUnreliable_ = false;
    std::uint8_t wdAtmosphere_ = 0;  // 0 from the type text, 1 hydrogen, 2 helium
    bool parsed_ = false;
    std::uint8_t errorCode_ = kSptNoError;
    char classLetter_ = 'X';
    std::uint8_t lumCode_ = kLumNone;
};

}  // namespace zb
