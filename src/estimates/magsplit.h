#pragma once
// Dividing the combined magnitudes of a component between it and a companion that Gaia
// resolved: the G difference of the two gives the difference in V, scaled for each of B, V,
// Rc, Ic, J, H and Ks, and each combined magnitude of the first component becomes two.
//
// Steps in order: ForPair, ComputeDeltaV, Split, Apply; a step refuses (false, nothing
// changed) unless the one before it succeeded.
#include <array>
#include <optional>

#include "newstar.h"

namespace zb {

class MagSplitter {
public:
    static constexpr int kBandCount = 7;
    // Band indexes of the results.
    enum Band : int { kB = 0, kV, kRc, kIc, kJ, kH, kKs };
    // 0 created, 1 difference known, 2 split done.
    enum State : int { kCreated = 0, kDeltaKnown = 1, kSplitDone = 2 };

    // A splitter for two distinct ordinary stars (primary a holds the combined magnitudes);
    // none for a null, a brown dwarf or the same component twice. It keeps pointers to both,
    // which must outlive it.
    static std::optional<MagSplitter> ForPair(NewStarBase* a, NewStarBase* b);

    // Both components need a Gaia G of 90.0 or less. Refused once a split is done, so that
    // applied results are never split a second time.
    bool ComputeDeltaV();
    // Splits the primary's B, V, Rc, Ic, J, H and Ks; the primary needs extra photometry.
    // True when at least one band was split.
    bool Split();
    // Writes the results of the bands that were split to both components; a band not split
    // keeps both components' own values. The same values again when called again.
    bool Apply();
    // One band of Split: false (both results none) for a combined magnitude above 90.0.
    bool SplitBand(int band, double combined);

    int GetState() const { return state_; }
    double DeltaV() const { return deltaV_; }
    bool VSplit() const { return vSplit_; }
    bool OthersSplit() const { return othersSplit_; }
    // The split magnitudes before rounding; 99.999 for a band not split.
    double PrimaryResult(int band) const;
    double SecondaryResult(int band) const;

private:
    MagSplitter(StarInfo& primary, StarInfo& secondary) : primary_(&primary), secondary_(&secondary) {}
    void WriteBands(StarFluxPlus& fluxes, const std::array<double, kBandCount>& results) const;

    double deltaV_ = 0.0;
    StarInfo* primary_;
    StarInfo* secondary_;
    std::array<double, kBandCount> primaryResults_{};
    std::array<double, kBandCount> secondaryResults_{};
    std::array<bool, kBandCount> bandSplit_{};
    int state_ = kCreated;
    bool vSplit_ = false;
    bool othersSplit_ = false;
};

class StarSystem;

// Divides the combined magnitudes of component n (1..count - 1) of a system between it and
// component n + 1 by their Gaia G difference and writes them to both: the whole of ForPair,
// ComputeDeltaV, Split and Apply. False, nothing changed, for n outside that range, a single
// system, a brown dwarf in the pair, a missing G or nothing to split.
bool SplitMagnitudesByGaiaG(StarSystem& system, int n);

}  // namespace zb
