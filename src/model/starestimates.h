#pragma once
// What a star component needs of a physical estimator. The estimator itself lives in a higher
// layer; it installs a maker here once at start-up, and components create their estimators
// through it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "recordpool.h"

namespace zb {

class StarFluxPlus;

// Every ordinary star of a list has one or two: new and delete take them from the record pool.
class StarEstimates : public PooledRecord {
public:
    virtual ~StarEstimates() = default;

    // New parse of the type, then the magnitudes (V and the record's) and the estimates.
    virtual bool SetFromStarData(double v, double parallaxMas, std::string_view typeText, bool young,
                                 std::uint8_t atmosphere, const StarFluxPlus* photometry) = 0;
    // New parse of the type, then V made absolute and the estimates.
    virtual bool SetFromApparentV(double v, double parallaxMas, std::string_view typeText, bool young,
                                  std::uint8_t atmosphere) = 0;
    // The kept parse with new magnitudes (V and the record's).
    virtual bool SetMagnitudes(double v, double parallaxMas, const StarFluxPlus* photometry) = 0;
    // The kept parse with a new V.
    virtual bool SetApparentV(double v, double parallaxMas) = 0;

    // Three significant digits, or "1" while the value is unknown.
    virtual std::string MassValueText() const = 0;
    virtual std::string LuminosityValueText() const = 0;
    virtual std::string RadiusValueText() const = 0;

    // Whether the last spectral type given parsed.
    virtual bool Parsed() const = 0;
    // Luminosity (solar units) from absolute V alone; -1 while unknown.
    virtual double VLuminosity() const = 0;

    virtual std::unique_ptr<StarEstimates> Clone() const = 0;
};

using StarEstimatesMaker = std::unique_ptr<StarEstimates> (*)();

// Start-up: installs the maker. Installing the same maker again does nothing; replacing an
// installed maker by another is a programming error (assertion).
void InstallStarEstimatesMaker(StarEstimatesMaker maker);
bool StarEstimatesMakerInstalled();
// A new estimator; asserts that a maker has been installed.
std::unique_ptr<StarEstimates> MakeStarEstimates();

}  // namespace zb
