#pragma once
// Combines the separate astrometric solutions of a multiple system (the system's position and
// the components' own positions) into one set of system values: a parallax weighted by the
// solutions' errors and a proper motion and radial velocity weighted by the components' masses.
#include <memory>
#include <string>
#include <vector>

#include "newlocation.h"
#include "zb_types.h"

namespace zb {

class LocatAverager {
public:
    // Appends one position with its mass weight (solar masses). A missing location and one
    // marked copied-from-system are passed over.
    void Add(const Location* location, double weight);
    int Count() const { return static_cast<int>(parallaxes_.size()); }
    // Empties the positions and zeroes the results.
    void Clear();
    // Computes the averages; needs at least one position (assertion). Always true. A result
    // that is not finite (absurd weights) throws ArithmeticError and keeps the old results.
    bool Compute();
    double AveragedParallax() const { return parallax_; }
    // A copy of the source (not marked copied) carrying the averaged parallax and error,
    // proper motion and angle and radial velocity, with the parallax source "Average". Where
    // a location setter refuses a value the copy keeps the source's. A null source is a
    // programming error.
    std::unique_ptr<Location> MakeLocation(const Location* source) const;
    // "99.60mas, 70.7mas/yr at 45.00°", followed by ", rv:12.3km/s" when there is a velocity.
    std::string SummaryText() const;

private:
    RealArray parallaxes_;
    RealArray parallaxErrors_;
    std::vector<bool> gaiaDR2_;
    RealArray northMotions_;
    RealArray eastMotions_;
    RealArray radialVelocities_;
    RealArray weights_;
    double parallax_ = 0;
    double parallaxError_ = 0;
    double properMotion_ = 0;
    double pmAngle_ = 0;
    double radialVelocity_ = 0;
};

}  // namespace zb
