/*
 * Add collects each position into parallel arrays, and Compute folds those arrays into the
 * averaged results. MakeLocation and SummaryText then read those results. The parallax is weighted
 * by each solution's error, while the proper motion and radial velocity are weighted by the
 * caller's mass weights. Clear resets both the arrays and the results. Compute needs at least one
 * position to have been added.
 */
#include "posaverager.h"

#include <algorithm>
#include <cmath>

#include "df_strings.h"
#include "mathlib.h"
#include "utilities2.h"
#include "zb_errors.h"

namespace zb {

namespace {

// An unknown (zero) parallax error counts as a poor one.
constexpr double kUnknownErrorAs = 3.0;
// Gaia DR2 solutions less precise than this count at half weight.
constexpr double kGaiaDR2PoorError = 0.12;

// A zero error becomes 3, so it weighs less than any smaller known error and never divides by
// zero.
double EffectiveError(double error) { return error == 0 ? kUnknownErrorAs : error; }

}  // namespace

void LocatAverager::Add(const Location* location, double weight) {
    if (location == nullptr || location->IsCopiedFromSystem()) return;
    const double motion = location->GetProperMotion();
    const double angle = location->GetPMAngle();
    parallaxes_.push_back(location->GetParallax());
    parallaxErrors_.push_back(location->GetParallaxError());
    gaiaDR2_.push_back(location->ParallaxSource() == "Gaia DR2");
    // The motion is stored as north and east parts so that directions average as vectors: equal
    // motions at 350° and 10° give 0°, not 180°.
    northMotions_.push_back(motion * CosDeg(angle));
    eastMotions_.push_back(motion * SinDeg(angle));
    radialVelocities_.push_back(location->GetRadialVelocity());
    weights_.push_back(weight);
}

void LocatAverager::Clear() {
    parallaxes_.clear();
    parallaxErrors_.clear();
    gaiaDR2_.clear();
    northMotions_.clear();
    eastMotions_.clear();
    radialVelocities_.clear();
    weights_.clear();
    parallax_ = 0;
    parallaxError_ = 0;
    properMotion_ = 0;
    pmAngle_ = 0;
    radialVelocity_ = 0;
}

bool LocatAverager::Compute() {
    ZB_ASSERT(Count() >= 1);
    const std::size_t n = parallaxes_.size();

    double best = 999999.9;
    double worst = 0;
    for (double error : parallaxErrors_) {
        best = std::min(best, EffectiveError(error));
        worst = std::max(worst, EffectiveError(error));
    }

    double sumW = 0;
    double sumWP = 0;
    double sumH = 0;
    double sumHN = 0;
    double sumHE = 0;
    double sumHV = 0;
    double sumHRV = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The most precise solution gets weight 1. For example, errors 0.1 and 0.3 give weights 1
        // and 1/3, so parallaxes 100 and 96 average to 132 / 1.333 = 99.
        double w = best / EffectiveError(parallaxErrors_[i]);
        if (gaiaDR2_[i] && parallaxErrors_[i] > kGaiaDR2PoorError) w /= 2;
        sumWP += w * parallaxes_[i];
        sumW += w;

        const double h = weights_[i];
        // A position whose mass weight is zero or negative still counts toward the parallax but
        // not toward motion or velocity.
        if (h > 0) {
            sumHN += h * northMotions_[i];
            sumHE += h * eastMotions_[i];
            sumH += h;
            // A zero radial velocity counts as unknown, so it is left out of both the sum and its
            // own weight total.
            if (radialVelocities_[i] != 0) {
                sumHRV += h * radialVelocities_[i];
                sumHV += h;
            }
        }
    }

    const double parallax = sumWP / sumW;
    PolarMotion polar;
    if (sumH > 0) polar = ProperMotionToPolar(sumHN / sumH, sumHE / sumH);
    const double motion = polar.total;
    const double angle = polar.positionAngle;
    const double velocity = sumHRV != 0 ? sumHRV / sumHV : 0;

    // Everything is checked before any result is stored, so a throw leaves the previous results
    // intact.
    for (double v : {parallax, worst, motion, angle, velocity}) {
        if (!std::isfinite(v)) throw ArithmeticError("Position average is not a finite number");
    }
    parallax_ = parallax;
    // The reported error is the worst effective one, not a combined error.
    parallaxError_ = worst;
    properMotion_ = motion;
    pmAngle_ = angle;
    radialVelocity_ = velocity;
    return true;
}

std::unique_ptr<Location> LocatAverager::MakeLocation(const Location* source) const {
    ZB_ASSERT(source != nullptr);
    auto result = std::make_unique<Location>(*source, false);
    result->SetParallax(parallax_, parallaxError_);
    result->SetProperMotion(properMotion_, pmAngle_);
    result->SetRadialVelocity(radialVelocity_);
    result->SetParallaxSource("Average");
    return result;
}

std::string LocatAverager::SummaryText() const {
    std::string text = FormatReal(parallax_, 2) + "mas, " + FormatReal(properMotion_, 1) + "mas/yr at " +
                       FormatReal(pmAngle_, 2) + "\xC2\xB0";
    if (radialVelocity_ != 0) text += ", rv:" + FormatReal(radialVelocity_, 1) + "km/s";
    return text;
}

}  // namespace zb
