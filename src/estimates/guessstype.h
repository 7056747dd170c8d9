#pragma once
// SpecTypeGuesser: looks a star's absolute magnitudes and colours up in the spectral-type
// tables, recommends one spectral type, adds photometric parallaxes and writes the report the
// user reads before taking the recommendation.
//
// Calling order: construct, Setup, Guess, ReportText. One object serves one command.
#include <string>
#include <string_view>

#include "zb_types.h"

namespace zb {

class StarFluxPlus;
class GaiaDR2Mags;

// What Setup derives from the star's data. Fixed-point values (ten-thousandths) and doubles
// count as known below 90.
struct GuessInputs {
    double apparentV = 99.0;
    double absoluteV = 99.0;
    double apparentKs = 99.0;
    Fixed4 absoluteKsLow = 990000;   // absolute Ks of Ks minus its error
    Fixed4 absoluteKsHigh = 990000;  // ... plus its error (99 without an error)
    Fixed4 bv = 990000;
    Fixed4 bvLow = 990000;
    Fixed4 bvHigh = 990000;
    Fixed4 vrc = 990000;
    Fixed4 bprp = 990000;
    Fixed4 grp = 990000;
    Fixed4 vic = 990000;
    Fixed4 vks = 990000;
    Fixed4 vksLow = 990000;
    Fixed4 vksHigh = 990000;
    double vj = 99.0;
    Fixed4 absoluteG = 990000;
    std::string jkNote;  // a high J-Ks, e.g. "J−K: 0.950 (High)"
};

// One look-up's answer: found, and its text.
struct TypeGuess {
    bool found = false;
    std::string text;
};

class SpecTypeGuesser {
public:
    SpecTypeGuesser() = default;

    // Derives magnitudes and colours from the parallax (mas), apparent V (99 or more: none),
    // the extra photometry and the Gaia magnitudes (either may be null). False, nothing set,
    // for a parallax <= 0; otherwise true when anything usable for a guess is known (V-Rc
    // alone is not).
    bool Setup(double parallaxMas, double apparentV, const StarFluxPlus* flux, const GaiaDR2Mags* gaia);

    // Looks everything known up (the young tables for colours when young), recommends a type
    // and, for main-sequence stars, works out the photometric parallaxes. The star's current
    // type text passes an emission, nebular or metallic peculiarity ("e", "n", "m") on to the
    // recommendation. True when anything was found.
    bool Guess(std::string_view currentType, bool young);

    // The report: the guesses, the other estimates (the expected V difference of a pair when
    // below 90, the spectroscopic parallax text when not empty, the photometric parallaxes,
    // the J-K note) and the recommendation. Lines end in CR LF.
    std::string ReportText(std::string_view spectroscopicParallax, double expectedDifference) const;

    // The recommendation is always a type text the spectral-type parser reads.
    bool HasRecommendation() const { return recommended_.found; }
    const std::string& RecommendedType() const { return recommended_.text; }

    const GuessInputs& Inputs() const { return in_; }

private:
    void GuessMagnitudes();
    void GuessColours();
    void Recommend(std::string_view currentType);
    void PhotometricParallaxes();

    GuessInputs in_;
    bool young_ = false;
    TypeGuess absV_, absKs_, absG_;
    TypeGuess bv_, vrc_, vic_, vks_, bprp_, grp_;
    TypeGuess recommended_;
    TypeGuess vkParallax_;
    TypeGuess ucac4Parallax_;
};

}  // namespace zb
