#include "magsplit.h"

#include "fluxtransform.h"
#include "starsystem.h"
#include "utilities.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace zb {

namespace {

// How much the V difference of a pair grows or shrinks in each band (B, V, Rc, Ic, J, H, Ks):
// the contrast of two dwarfs falls towards the infrared.
constexpr std::array<double, MagSplitter::kBandCount> kBandFactors{1.08, 1.0, 0.943, 0.735, 0.599, 0.578, 0.556};

// The ratio of G difference to V difference along the main sequence.
constexpr double kGPerV = 0.8;

// The field stays as it is when the value lies outside what the fluxes line can hold, so
// that the record still writes and reads back the same.
void StoreIfHeld(double value, StarFluxPlus& fluxes, void (StarFluxPlus::*set)(Fixed4)) {
    Fixed4 held = kFixedNone;
    if (StarFluxPlus::CheckedMagnitude(RealToFixedHundredth(value), held)) (fluxes.*set)(held);
}

}  // namespace

std::optional<MagSplitter> MagSplitter::ForPair(NewStarBase* a, NewStarBase* b) {
    if (a == nullptr || b == nullptr || a == b) return std::nullopt;
    auto* primary = dynamic_cast<StarInfo*>(a);
    auto* secondary = dynamic_cast<StarInfo*>(b);
    if (primary == nullptr || secondary == nullptr) return std::nullopt;
    return MagSplitter(*primary, *secondary);
}

bool MagSplitter::ComputeDeltaV() {
    if (state_ == kSplitDone) return false;
    const GaiaDR2Mags* first = primary_->GetGaiaMags();
    const GaiaDR2Mags* second = secondary_->GetGaiaMags();
    if (first == nullptr || second == nullptr) return false;
    if (!KnownUpTo90(first->G()) || !KnownUpTo90(second->G())) return false;
    deltaV_ = FixedToReal(CheckedSub(second->G(), first->G())) / kGPerV;
    state_ = kDeltaKnown;
    return true;
}

bool MagSplitter::SplitBand(int band, double combined) {
    ZB_ASSERT(band >= 0 && band < kBandCount);
    ZB_ASSERT(state_ != kCreated);
    bandSplit_[band] = false;
    primaryResults_[band] = kRealNone;
    secondaryResults_[band] = kRealNone;
    if (!KnownUpTo90(combined)) return false;
    double m1 = 0.0;
    double m2 = 0.0;
    SplitCombinedMagnitude(combined, deltaV_ * kBandFactors[band], m1, m2);
    primaryResults_[band] = m1;
    secondaryResults_[band] = m2;
    bandSplit_[band] = true;
    return true;
}

bool MagSplitter::Split() {
    // A second split would divide what the first one produced.
    if (state_ != kDeltaKnown) return false;
    const StarFluxPlus* fluxes = primary_->GetFluxes();
    if (fluxes == nullptr) return false;
    const std::array<double, kBandCount> combined{
        FixedToReal(fluxes->B()),  primary_->GetVisualMagnitude(), FixedToReal(fluxes->Rc()),
        FixedToReal(fluxes->Ic()), FixedToReal(fluxes->J()),       FixedToReal(fluxes->H()),
        FixedToReal(fluxes->Ks())};
    bool others = false;
    for (int band = 0; band < kBandCount; ++band) {
        const bool split = SplitBand(band, combined[band]);
        if (band != kV) others = others || split;
    }
    vSplit_ = bandSplit_[kV];
    othersSplit_ = others;
    state_ = kSplitDone;
    return vSplit_ || othersSplit_;
}

void MagSplitter::WriteBands(StarFluxPlus& fluxes, const std::array<double, kBandCount>& results) const {
    if (bandSplit_[kB]) StoreIfHeld(results[kB], fluxes, &StarFluxPlus::SetB);
    if (bandSplit_[kRc]) StoreIfHeld(results[kRc], fluxes, &StarFluxPlus::SetRc);
    if (bandSplit_[kIc]) StoreIfHeld(results[kIc], fluxes, &StarFluxPlus::SetIc);
    if (bandSplit_[kJ]) StoreIfHeld(results[kJ], fluxes, &StarFluxPlus::SetJ);
    if (bandSplit_[kH]) StoreIfHeld(results[kH], fluxes, &StarFluxPlus::SetH);
    if (bandSplit_[kKs]) StoreIfHeld(results[kKs], fluxes, &StarFluxPlus::SetKs);
}

bool MagSplitter::Apply() {
    if (state_ != kSplitDone || !(vSplit_ || othersSplit_)) return false;
    if (vSplit_) {
        // A V the setter refuses (beyond its range) leaves that component's V as it was.
        primary_->SetVisualMagnitude(primaryResults_[kV]);
        secondary_->SetVisualMagnitude(secondaryResults_[kV]);
    }
    if (othersSplit_) {
        WriteBands(primary_->FluxesOrCreate(), primaryResults_);
        WriteBands(secondary_->FluxesOrCreate(), secondaryResults_);
    }
    return true;
}

double MagSplitter::PrimaryResult(int band) const {
    ZB_ASSERT(band >= 0 && band < kBandCount);
    return primaryResults_[band];
}

double MagSplitter::SecondaryResult(int band) const {
    ZB_ASSERT(band >= 0 && band < kBandCount);
    return secondaryResults_[band];
}

bool SplitMagnitudesByGaiaG(StarSystem& system, int n) {
    if (!system.HasSeveralStars() || n < 1 || n > system.StarCount() - 1) return false;
    std::optional<MagSplitter> splitter = MagSplitter::ForPair(system.GetStar(n), system.GetStar(n + 1));
    if (!splitter || !splitter->ComputeDeltaV() || !splitter->Split()) return false;
    return splitter->Apply();
}

}  // namespace zb
