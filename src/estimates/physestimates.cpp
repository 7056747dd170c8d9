/*
 * Turns a parsed spectral type and photometry into temperature, luminosity, radius and mass
 * estimates for EstimationParser, together with the stand-alone relations and texts those
 * estimates use. The Set functions reset the parse or the estimates and store absolute magnitudes
 * (apparent magnitude plus the parallax term). Most of them also fill teffA_ from the type tables
 * and teffB_ from colours, then call Estimate. Estimate runs luminosity, then radius, then mass,
 * because the radius reads luminosity_ and the white-dwarf mass reads radius_ and radiusRatio_.
 * Wherever both are positive, the colour temperature teffB_ is preferred over the type temperature
 * teffA_. The pair functions shift the stored magnitudes and estimate again.
 */
#include "physestimates.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>

#include "calibrations.h"
#include "df_strings.h"
#include "estbasics.h"
#include "fluxtransform.h"
#include "mathlib.h"
#include "starconstants.h"
#include "starestimator.h"
#include "starfluxplus.h"
#include "utilities.h"
#include "whitedwarf.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace zb {

namespace {

bool Finite(double x) { return std::isfinite(x); }

// Interpolates a class row at a fractional subtype. The callers pass the first entry of the next
// class's row as pastEnd, or a fixed temperature for the last class.
double RowAt(const SubtypeRow& row, double subtype, double pastEnd) {
    return InterpolateAtIndex(subtype, std::span<const double>(row), pastEnd);
}

// Giant rows exist for F to M only, and the M row runs out toward 2400 K. Any other class gives
// false and leaves teff as it was.
bool GiantTypeTemperature(char cls, double subtype, double& teff) {
    const GiantTeffRows& g = GiantTeffTable;
    switch (cls) {
        case 'F': teff = RowAt(g.F, subtype, g.G[0]); return true;
        case 'G': teff = RowAt(g.G, subtype, g.K[0]); return true;
        case 'K': teff = RowAt(g.K, subtype, g.M[0]); return true;
        case 'M': teff = RowAt(g.M, subtype, 2400.0); return true;
        default: return false;
    }
}

// The M table holds half subtypes, so its index is twice the subtype; for example, M3.5 reads
// entry 7. K hands over to the first M entry, M hands over to the first L entry, and L runs out
// toward 1260 K.
bool DwarfTypeTemperature(char cls, double subtype, double& teff) {
    const DwarfTeffRows& d = DwarfTeffTable;
    switch (cls) {
        case 'O': teff = RowAt(d.O, subtype, d.B[0]); return true;
        case 'B': teff = RowAt(d.B, subtype, d.A[0]); return true;
        case 'A': teff = RowAt(d.A, subtype, d.F[0]); return true;
        case 'F': teff = RowAt(d.F, subtype, d.G[0]); return true;
        case 'G': teff = RowAt(d.G, subtype, d.K[0]); return true;
        case 'K': teff = RowAt(d.K, subtype, MDwarfTeffTable[0]); return true;
        case 'M':
            teff = InterpolateAtIndex(2.0 * subtype, std::span<const double>(MDwarfTeffTable), d.L[0]);
            return true;
        case 'L': teff = RowAt(d.L, subtype, 1260.0); return true;
        default: return false;
    }
}

// The fits run over d = m - 0.076.
double MassOffset(double mass) {
    // Both fits are only evaluated inside this mass range, which covers the whole grid from 0.0595
    // to 0.6515.
    ZB_ASSERT(mass >= 0.055 && mass <= 0.66);
    return mass - 0.076;
}

// Fills both grid columns from the fits at each grid mass. It asserts that each column falls
// strictly, because MDwarfMassFromGrid's binary search relies on that order.
MDwarfMassGrid BuildMDwarfMassGrid() {
    MDwarfMassGrid grid;
    for (int i = 0; i < kMDwarfGridSize; ++i) {
        const double m = MDwarfGridMass(i);
        grid.absV[i] = MDwarfFitAbsV(m);
        grid.absKs[i] = MDwarfFitAbsKs(m);
        ZB_ASSERT(Finite(grid.absV[i]) && Finite(grid.absKs[i]));
        // The look-up searches on falling columns.
        if (i > 0) ZB_ASSERT(grid.absV[i] < grid.absV[i - 1] && grid.absKs[i] < grid.absKs[i - 1]);
    }
    return grid;
}

}  // namespace

// Codes outside kLumNone < code < kLumCodeCount are refused before the class is looked at.
bool TypeTemperatureOf(char spectralClass, double subtype, int lumCode, double& teff) {
    if (lumCode <= kLumNone || lumCode >= kLumCodeCount) return false;
    double t = 0.0;
    if (lumCode == kLumWhiteDwarf) {
        if (!(subtype >= 0.0)) return false;
        // For a white dwarf the subtype is a temperature index: DA5 gives 50400 / 5 = 10080 K, and
        // index 0 is taken as 110000 K. The test above also rejects NaN and negative indexes.
        t = subtype == 0.0 ? 110000.0 : 50400.0 / subtype;
        // A tiny index must not give a temperature whose flux cannot be represented.
        if (!Finite(t) || !Finite(kStefanBoltzmann * t * t * t * t)) return false;
        teff = t;
        return true;
    }
    // Written as a negated range so that a NaN subtype fails as well.
    if (!(subtype >= 0.0 && subtype < 10.0)) return false;
    // Codes up to kLumIIIIV use the giant rows and higher codes use the dwarf rows. The
    // white-dwarf code never gets here.
    const bool found = lumCode <= kLumIIIIV ? GiantTypeTemperature(spectralClass, subtype, t)
                                            : DwarfTypeTemperature(spectralClass, subtype, t);
    if (!found) return false;
    teff = t;
    return true;
}

// Worked example: at 4000 K, e^(27500/4000) is about 968, so bc = -0.968 - 0.052, about -1.02.
// Outside the range, bc is not written.
bool GiantFallbackBC(double teff, double& bc) {
    if (!(teff >= kGiantFallbackLowTeff && teff < kGiantFallbackHighTeff)) return false;
    bc = -Exp(27500.0 / teff) / 1000.0 - 0.052;
    return true;
}

// NaN, infinity and non-positive luminosities give false with mass untouched. Example: L = 1 takes
// the second piece, 10^(0.02625 / 4.841132), about 1.013. Above 219060 the relation becomes
// linear, L / 32000.
bool MassFromLuminosityTable(double luminosity, double& mass) {
    const double l = luminosity;
    if (!Finite(l) || !(l > 0.0)) return false;
    if (l < 0.0087) {
        mass = Power(l / 0.23, 1.0 / 2.3);
        return true;
    }
    const double lg = Log10(l);
    if (l <= 1.21) {
        mass = Exp10((lg + 0.02625) / 4.841132);
    } else if (l <= 43.17) {
        mass = Exp10((lg + 0.0022) / 4.3289);
    } else if (l <= 3209.0) {
        mass = Exp10((lg - 0.120112) / 3.962203);
    } else if (l <= 219060.0) {
        mass = Exp10((lg - 1.237228) / 3.726203);
    } else {
        mass = l / 32000.0;
    }
    return true;
}

// Only one temperature is tried with MoyaMass. When teffB is above 50 and MoyaMass fails, teffA is
// not tried; the table is used instead.
bool MassLuminosityRelation(double luminosity, double teffB, double teffA, Fixed4 feh, double& mass) {
    if (!Finite(luminosity) || !(luminosity > 0.0)) return false;
    double m = 0.0;
    bool found = false;
    if (teffB > 50.0) {
        found = MoyaMass(teffB, luminosity, feh, m);
    } else if (teffA > 50.0) {
        found = MoyaMass(teffA, luminosity, feh, m);
    }
    if (!found) found = MassFromLuminosityTable(luminosity, m);
    if (!found) return false;
    mass = m;
    return true;
}

// Example: L = 100 gives 10^(0.40224 + 0.007933), about 2.57.
bool BrightMass(double luminosity, double& mass) {
    if (!Finite(luminosity) || !(luminosity >= 1.5)) return false;
    mass = Exp10(0.20112 * Log10(luminosity) + 0.007933);
    return true;
}

bool SubgiantMass(double absV, Fixed4 feh, double teff, double& mass) {
    if (!(absV >= 1.9 && absV <= 4.9)) return false;
    // This check runs before the unknown test. An unknown [Fe/H] (above 9.0) therefore passes it
    // and then counts as 0 below.
    if (feh < RealToFixed(-1.6)) return false;
    if (!(teff >= 5000.0 && teff <= 7100.0)) return false;
    double f = 0.0;
    if (FeHKnown(feh, 9.0, FeHUnknownFrom::kAboveThreshold)) {
        f = feh > RealToFixed(0.36) ? 0.36 : FixedToReal(feh);
    }
    const double t = Log10(teff);
    // A quadratic in log10 Teff plus linear terms in absolute V and the capped [Fe/H], giving
    // log10 of the mass.
    const double logM = 5.105139 * t * t - 37.930294 * t - 0.081176 * absV + 0.108878 * f + 70.791868;
    mass = Exp10(logM);
    return true;
}

double MDwarfFitAbsV(double mass) {
    const double d = MassOffset(mass);
    return 4.77 * Exp(-d / 0.03) - 2.59 + 16.98 * Exp(-d / 1.38);
}

double MDwarfFitAbsKs(double mass) {
    const double d = MassOffset(mass);
    return 1.64 * Exp(-d / 0.05) - 11.41 + 19.81 * Exp(-d / 3.1);
}

// Index 0 is 0.0595 and index 592 is 0.6515, in steps of 0.001.
double MDwarfGridMass(int index) {
    ZB_ASSERT(index >= 0 && index < kMDwarfGridSize);
    return kMDwarfGridFirstMass + kMDwarfGridMassStep * index;
}

// A function-local static: the grid is built on the first call, and C++ guarantees that this
// happens once even when threads race. Later calls return the same read-only grid.
const MDwarfMassGrid& MDwarfMassGridTable() {
    static const MDwarfMassGrid grid = BuildMDwarfMassGrid();
    return grid;
}

// Builds the grid up front so that the first look-up does not pay for it.
void InitMDwarfMassGrid() { (void)MDwarfMassGridTable(); }

bool MDwarfMassFromGrid(double absV, double absKs, double& mass) {
    const bool vKnown = KnownBelow90(absV);
    const bool ksKnown = KnownBelow90(absKs);
    if (!vKnown && !ksKnown) return false;
    const MDwarfMassGrid& grid = MDwarfMassGridTable();
    // Ks is preferred when it is known and at most 10. V is used only when Ks is unknown, or when
    // Ks is fainter than 10 and V is known.
    const bool useKs = ksKnown && (absKs <= 10.0 || !vKnown);
    const auto& column = useKs ? grid.absKs : grid.absV;
    const double x = useKs ? absKs : absV;
    // The first entry itself is allowed (giving index 0), but the last entry is not. Columns fall
    // with the index, so front() is the largest value.
    if (!(x > column.back() && x <= column.front())) return false;
    // column[low] >= x > column[high] holds throughout.
    int low = 0;
    int high = kMDwarfGridSize - 1;
    // Halves the gap until high = low + 1. This leaves low as the entry with column[low] >= x >
    // column[low + 1].
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (x > column[middle]) {
            high = middle;
        } else {
            low = middle;
        }
    }
    // The middle of the two neighbouring grid masses. For example, x between entries 10 and 11
    // gives 0.0595 + 0.010 + 0.0005 = 0.070.
    mass = MDwarfGridMass(low) + 0.0005;
    return true;
}

std::string GeneralText3(double value) { return SignificantDigitsText(value, 3); }

// Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 (floor -3 is
// odd, so it takes low + 1).
double RoundHalfEven(double value) {
    const double low = std::floor(value);
    const double diff = value - low;
    if (diff > 0.5) return low + 1.0;
    if (diff < 0.5) return low;
    return std::fmod(low, 2.0) == 0.0 ? low : low + 1.0;
}

// ---- EstimationParser: the estimate chain ---------------------------------------------------

namespace {

bool ClassIn(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// [Fe/H] for a calibration: an unknown value (above the threshold) counts as 0, a known one is
// capped from above.
Fixed4 CappedFeH(Fixed4 feh, double unknownAbove, double cap) {
    if (!FeHKnown(feh, unknownAbove, FeHUnknownFrom::kAboveThreshold)) return 0;
    const Fixed4 top = RealToFixed(cap);
    return feh > top ? top : feh;
}

// NaN and infinity leave the field as it was and report false.
bool SetIfFinite(double value, double& field) {
    if (!std::isfinite(value)) return false;
    field = value;
    return true;
}

}  // namespace

// teffA_ and sigmaTA4_ are always set together: both to the type temperature, or both to
// kEstimateNone when the type has none.
bool EstimationParser::ComputeTypeTemperature() {
    double t = 0.0;
    if (TypeTemperatureOf(classLetter_, subtype_, lumCode_, t)) {
        teffA_ = t;
        sigmaTA4_ = SigmaT4(t);
        return true;
    }
    teffA_ = kEstimateNone;
    sigmaTA4_ = kEstimateNone;
    return false;
}

// Keeps absV_ and vLuminosity_ in step. A value KnownBelow90 rejects leaves both as they were.
void EstimationParser::StoreAbsoluteV(double absV) {
    if (!KnownBelow90(absV)) return;
    absV_ = absV;
    vLuminosity_ = LuminosityFromAbsV(absV);
}

// The type text and atmosphere are stored before parsing, so they are kept even when parsing or
// the type temperature fails. Without a type temperature, nothing is estimated.
bool EstimationParser::SetFromAbsoluteV(double absV, std::string_view typeText, bool young,
                                        std::uint8_t atmosphere) {
    ResetParse();
    ResetEstimates();
    spectralType_ = std::string(typeText);
    wdAtmosphere_ = atmosphere;
    if (!ParseSpectralType(typeText, young) || !ComputeTypeTemperature()) return false;
    StoreAbsoluteV(absV);
    return Estimate();
}

bool EstimationParser::SetFromApparentV(double v, double parallaxMas, std::string_view typeText, bool young,
                                        std::uint8_t atmosphere) {
    if (!(parallaxMas > 0.0)) return false;
    // An unknown V is passed on unchanged rather than converted, so StoreAbsoluteV later ignores
    // it.
    const double absV = KnownBelow90(v) ? AbsMagFromParallax(v, parallaxMas) : v;
    return SetFromAbsoluteV(absV, typeText, young, atmosphere);
}

// Keeps the earlier parse and only replaces V. Without a successful earlier parse it stores V but
// estimates nothing.
bool EstimationParser::SetApparentV(double v, double parallaxMas) {
    ResetEstimates();
    if (!(parallaxMas > 0.0)) return false;
    if (KnownBelow90(v)) StoreAbsoluteV(AbsMagFromParallax(v, parallaxMas));
    if (!parsed_) return false;
    return Estimate();
}

bool EstimationParser::SetFromStarData(double v, double parallaxMas, std::string_view typeText, bool young,
                                       std::uint8_t atmosphere, const StarFluxPlus* photometry) {
    ResetParse();
    ResetEstimates();
    if (photometry == nullptr || !(parallaxMas > 0.0)) return false;
    spectralType_ = std::string(typeText);
    wdAtmosphere_ = atmosphere;
    if (!ParseSpectralType(typeText, young)) return false;
    (void)ComputeTypeTemperature();
    return SetMagnitudes(v, parallaxMas, photometry);
}

bool EstimationParser::SetMagnitudes(double v, double parallaxMas, const StarFluxPlus* photometry) {
    if (photometry == nullptr || !(parallaxMas > 0.0)) return false;
    ResetEstimates();
    const StarFluxPlus& p = *photometry;
    // The parallax term alone (the absolute magnitude of apparent magnitude 0). Adding it to each
    // apparent magnitude gives the absolute one.
    const double dm = AbsMagFromParallax(0.0, parallaxMas);
    if (KnownBelow90(v)) StoreAbsoluteV(v + dm);
    if (p.HasB()) absB_ = FixedToReal(p.B()) + dm;
    if (p.HasIc()) absIc_ = FixedToReal(p.Ic()) + dm;
    if (p.HasJ()) absJ_ = FixedToReal(p.J()) + dm;
    if (p.HasH()) absH_ = FixedToReal(p.H()) + dm;
    if (p.HasKs()) absKs_ = FixedToReal(p.Ks()) + dm;
    // Only marks Ks; the value is still stored.
    ksUnreliable_ = p.KsError() > RealToFixed(0.1);
    if (p.HasTeff()) {
        // A measured Teff from the photometry replaces the type temperature in teffA_.
        teffA_ = p.Teff();
        sigmaTA4_ = SigmaT4(teffA_);
    }
    feH_ = p.FeH();
    logG_ = p.LogG();
    // Must follow the magnitudes and feH_, which the colour calibrations read.
    ComputeColourTemperature();
    if (!parsed_) return false;
    return Estimate();
}

// M, L, T and Y always count as late. K counts only when V - J >= 2.6, or, without usable J, when
// the subtype is above 6.5 (K7 yes, K5 no).
bool EstimationParser::LateDwarfTest() const {
    if (!ClassIn(classLetter_, "KMLTY")) return false;
    if (classLetter_ != 'K') return true;
    if (UsableMagnitudes(SecondBand::J)) return absV_ - absJ_ >= 2.6;
    return subtype_ > 6.5;
}

bool EstimationParser::LateDwarfTeffVJ(double& teff) const {
    if (!UsableMagnitudes(SecondBand::J)) return false;
    if (KnownBelow90(absKs_)) {
        const double jk = absJ_ - absKs_;
        // The V - J relation is only used when J - Ks lies in [0.45, 1.02]. When Ks is unknown,
        // the check is skipped.
        if (!(jk >= 0.45 && jk <= 1.02)) return false;
    }
    // When H is unknown, 999 is passed in place of J - H.
    const double jh = KnownBelow90(absH_) ? absJ_ - absH_ : 999.0;
    return MannTeffVJ(absV_ - absJ_, jh, feH_, teff);
}

void EstimationParser::ComputeColourTemperature() {
    teffB_ = kEstimateNone;
    sigmaTB4_ = kEstimateNone;
    // Both results are cleared first, so a failed calibration leaves no colour temperature from an
    // earlier call. White dwarfs, codes below kLumIII and classes outside OBAFGKML get none.
    if (lumCode_ == kLumWhiteDwarf || lumCode_ < kLumIII || !ClassIn(classLetter_, "OBAFGKML")) return;
    const bool vks = UsableMagnitudes(SecondBand::Ks);
    const bool vj = UsableMagnitudes(SecondBand::J);
    double t = 0.0;
    bool found = false;
    if (lumCode_ == kLumPreMainSequence && ClassIn(classLetter_, "FGKM")) {
        if (vks) found = YoungTeffVK(absV_ - absKs_, t);
        if (!found && vj) found = YoungTeffVJ(absV_ - absJ_, t);
    } else if (lumCode_ >= kLumIV) {
        if (lumCode_ >= kLumV && LateDwarfTest()) {
            found = LateDwarfTeffVJ(t);
            if (!found && vks) found = TeffFromVK(absV_ - absKs_, t);
        } else if (!ClassIn(classLetter_, "OB")) {
            const Fixed4 f = CappedFeH(feH_, 0.7, 0.4);
            // Casagrande V - Ks is tried first, then TeffFromVK; B - V is used only when both give
            // nothing.
            if (vks) found = CasagrandeTeffVK(absV_ - absKs_, f, t) || TeffFromVK(absV_ - absKs_, t);
            if (!found && KnownBelow90(absB_) && KnownBelow90(absV_)) found = CasagrandeTeffBV(absB_ - absV_, f, t);
        }
    } else if (vks) {
        found = AlonsoGiantTeffVK(absV_ - absKs_, CappedFeH(feH_, 0.7, 0.2), t);
    }
    // Only a positive, finite temperature is kept, so teffB_ > 0 is the test used everywhere for a
    // colour temperature.
    if (found && t > 0.0 && std::isfinite(t)) {
        teffB_ = t;
        sigmaTB4_ = SigmaT4(t);
    }
}

// Luminosity must succeed first. Radius and mass are then both computed, even when one of them
// fails, because each is evaluated before the && combines them. Mass comes after radius because
// the white-dwarf mass reads radius_.
bool EstimationParser::Estimate() {
    luminosity_ = kEstimateNone;
    radius_ = kEstimateNone;
    mass_ = kEstimateNone;
    if (!EstimateLuminosity()) return false;
    const bool radius = EstimateRadius();
    const bool mass = EstimateMass();
    return radius && mass;
}

// ---- An unresolved pair's primary ----

void EstimationParser::ShiftKnownMagnitudes(double by, bool includeV) {
    for (double* m : {&absKs_, &absJ_, &absB_, &absH_, &absIc_}) {
        if (KnownBelow90(*m)) *m += by;
    }
    // V goes through StoreAbsoluteV so that vLuminosity_ moves with it.
    if (includeV && KnownBelow90(absV_)) StoreAbsoluteV(absV_ + by);
}

bool EstimationParser::ScaleByLuminosityRatio(double ratio, bool reestimate) {
    ZB_ASSERT(ratio > 0.0);
    // A positive ratio makes every magnitude fainter; for example, ratio 2 adds 2.5 log10 2, about
    // 0.753 mag.
    const double d = 2.5 * Log10(ratio);
    bool any = false;
    // Whether anything was known is taken before the shift, from copies of the magnitudes.
    for (double m : {absV_, absKs_, absJ_, absB_, absH_, absIc_}) any = any || KnownBelow90(m);
    ShiftKnownMagnitudes(d, true);
    if (reestimate) (void)Estimate();
    return any;
}

void EstimationParser::ScalePrimary(double ratio) {
    SaveInputs();
    (void)ScaleByLuminosityRatio(ratio, true);
    // Below a ratio of 1.3 the pair marker is removed; otherwise the pair is marked unsure.
    if (ratio < 1.3) {
        (void)StripPairMarker();
    } else {
        MarkPairUnsure();
    }
}

bool EstimationParser::SubtractCompanion(double companionV, double parallaxMas, bool reestimate) {
    ZB_ASSERT(parallaxMas > 0.0);
    SaveInputs();
    if (!KnownBelow90(absV_)) return false;
    const double c = AbsMagFromParallax(companionV, parallaxMas);
    // A companion as bright as the total, or brighter than what would remain, is not the
    // fainter member of this pair.
    if (!(c > absV_)) return false;
    double rest = 0.0;
    SubtractMagnitude(absV_, c, rest);
    // Also refuses when SubtractMagnitude leaves a remainder fainter than the companion. V is
    // unchanged on every false return.
    if (!(c >= rest)) return false;
    const double before = absV_;
    StoreAbsoluteV(rest);
    const double gap = c - rest;
    // A gap c - rest outside 0.3 to 4.0 magnitudes removes the pair marker; a gap inside marks it
    // unsure.
    if (gap > 4.0 || gap < 0.3) {
        (void)StripPairMarker();
    } else {
        MarkPairUnsure();
    }
    // The other bands move by the same amount V moved. V is excluded because it was already
    // stored.
    ShiftKnownMagnitudes(rest - before, false);
    if (reestimate) (void)Estimate();
    return true;
}

// White dwarfs from DA types or hot enough to use the models; other types with a class the
// calibrations cover, dwarfs and giants only.
bool EstimationParser::UsableForCalibration() const {
    // For white dwarfs only the type temperature teffA_ is compared, never teffB_.
    if (lumCode_ == kLumWhiteDwarf) return teffA_ >= 3500.0 || spectralType_.starts_with("DA");
    return !ClassIn(classLetter_, "OTY") && lumCode_ > kLumII;
}

// A non-finite or non-positive value leaves luminosity_ as it was.
bool EstimationParser::StoreLuminosity(double luminosity) {
    if (!std::isfinite(luminosity) || !(luminosity > 0.0)) return false;
    luminosity_ = luminosity;
    return true;
}

// Corrections extrapolated far outside their tables can give magnitudes whose luminosity would
// overflow: that is no estimate rather than an arithmetic error.
bool EstimationParser::LuminosityFromMbolValue(double mbol) {
    // The negated test also rejects NaN.
    if (!(std::fabs(mbol) < 700.0)) return false;
    return StoreLuminosity(LuminosityFromMbol(mbol));
}

// An unknown V gives no luminosity, never a luminosity of 0.
bool EstimationParser::LuminosityFromVAndBC(double bc) {
    if (!KnownBelow90(absV_)) return false;
    return LuminosityFromMbolValue(absV_ + bc);
}

// The order of the tests chooses the method: black body for types outside the calibrations, then
// white dwarf, then young F to K (or M below 6), then dwarf codes (late or not), and giants for
// the rest.
bool EstimationParser::EstimateLuminosity() {
    luminosity_ = kEstimateNone;
    if ((teffA_ <= 0.0 && teffB_ <= 0.0) || lumCode_ == kLumNone) return false;
    if (!UsableForCalibration()) return BlackBodyLuminosity();
    if (lumCode_ == kLumWhiteDwarf) return WhiteDwarfLuminosity();
    if (lumCode_ == kLumPreMainSequence &&
        (ClassIn(classLetter_, "FGK") || (classLetter_ == 'M' && subtype_ < 6.0))) {
        return YoungLuminosity();
    }
    if (lumCode_ >= kLumIV) return LateDwarfTest() ? LateDwarfLuminosity() : DwarfLuminosity();
    return GiantLuminosity();
}

bool EstimationParser::BlackBodyLuminosity() {
    const double t = teffB_ > 0.0 ? teffB_ : teffA_;
    if (!(t >= 100.0)) return false;
    // bandIntegral_ is stored before V is checked, so it is kept even when no luminosity follows.
    bandIntegral_ = VBandIntegral(t);
    if (!KnownBelow90(absV_) || !(vLuminosity_ > 0.0)) return false;
    // The V-band luminosity scaled by the ratio of total flux, sigma T^4, to the flux in the V
    // band.
    return StoreLuminosity(vLuminosity_ * SigmaT4(t) / bandIntegral_ / SolarFluxRatio());
}

bool EstimationParser::WhiteDwarfLuminosity() {
    if (!KnownBelow90(absV_) || !WhiteDwarfModelsLoaded()) return false;
    // A negative (unknown) log g is taken as 8.0.
    const Fixed4 logG = logG_ < 0 ? RealToFixed(8.0) : logG_;
    bool hydrogen = spectralType_.starts_with("DA") || spectralType_.starts_with("DX");
    // An explicit atmosphere code overrides the prefix test: 1 forces hydrogen and 2 forces
    // non-hydrogen.
    if (wdAtmosphere_ == 1) hydrogen = true;
    if (wdAtmosphere_ == 2) hydrogen = false;
    double bc = 0.0;
    double ratio = 1.0;
    if (!WhiteDwarfModels().Lookup(hydrogen, logG, teffA_, bc, ratio)) return false;
    // Kept for EstimateMass, which divides the radius by it.
    radiusRatio_ = ratio;
    return LuminosityFromVAndBC(bc);
}

bool EstimationParser::YoungLuminosity() {
    double bcV = 0.0;
    double bcJ = 0.0;
    // The V - Ks correction is tried first. The J correction is tried only when that fails, and
    // its luminosity comes from J, not V.
    bool haveV = UsableMagnitudes(SecondBand::Ks) && YoungBCVFromVK(absV_ - absKs_, bcV);
    const bool haveJ = !haveV && UsableMagnitudes(SecondBand::J) && YoungBCJFromVJ(absV_ - absJ_, bcJ);
    // When the J path fails, no table value is tried.
    if (haveJ) return LuminosityFromMbolValue(absJ_ + bcJ);
    // Falls back to the class tables, chosen by the parsed subtype.
    if (!haveV) {
        const YoungBCVRows& y = YoungBCVTable;
        switch (classLetter_) {
            case 'F': bcV = RowAt(y.F, subtype_, y.G[0]); break;
            case 'G': bcV = RowAt(y.G, subtype_, y.K[0]); break;
            case 'K': bcV = RowAt(y.K, subtype_, y.M[0]); break;
            case 'M': bcV = RowAt(y.M, subtype_, kYoungBCVPastEnd); break;
            default: return false;
        }
    }
    return LuminosityFromVAndBC(bcV);
}

// Each step hands over to the next one only when it, or the luminosity it gives, fails: Mann V -
// J, then Dupuy from H, then Dupuy from Ks, then a BC from teffB_, then the class tables.
bool EstimationParser::LateDwarfLuminosity() {
    double bc = 0.0;
    if (UsableMagnitudes(SecondBand::J) && KnownBelow90(absKs_)) {
        const double jk = absJ_ - absKs_;
        if (jk >= 0.45 && jk <= 1.02 && MannBCV(absV_ - absJ_, feH_, bc) && LuminosityFromVAndBC(bc)) return true;
    }
    double l = 0.0;
    if (KnownBelow90(absH_) && DupuyLuminosity(absH_, DupuyBand::kH, l) && StoreLuminosity(l)) return true;
    if (KnownBelow90(absKs_) && DupuyLuminosity(absKs_, DupuyBand::kKs, l) && StoreLuminosity(l)) return true;
    if (teffB_ > 0.0 && BCFromTeff(teffB_, bc) && LuminosityFromVAndBC(bc)) return true;
    if (classLetter_ == 'K') {
        // For K this table value is final; no other fallback follows.
        return LuminosityFromVAndBC(RowAt(DwarfBCVTable.K, subtype_, MDwarfBCVTable[0]));
    }
    if (classLetter_ == 'M') {
        // From M7 on, when V is unknown, Ks with a K-band correction is used. The table index is
        // the subtype minus 7, so M7 reads entry 0.
        if (subtype_ >= 7.0 && !KnownBelow90(absV_) && KnownBelow90(absKs_)) {
            const double bcK = InterpolateAtIndex(subtype_ - 7.0, LateMDwarfBCKTable, kLateMDwarfBCKPastEnd);
            return LuminosityFromMbolValue(absKs_ + bcK);
        }
        return LuminosityFromVAndBC(InterpolateAtIndex(2.0 * subtype_, MDwarfBCVTable, kMDwarfBCVPastEnd));
    }
    // Through EstimateLuminosity only L reaches this point, because T and Y go to the black-body
    // estimate first. L8 and later give none.
    if (subtype_ >= 8.0 || !KnownBelow90(absKs_)) return false;
    return LuminosityFromMbolValue(absKs_ + InterpolateAtIndex(subtype_, LDwarfBCKTable, kLDwarfBCKPastEnd));
}

bool EstimationParser::DwarfLuminosity() {
    // An unknown [Fe/H] (above 0.6) counts as 0, and a known one is capped at 0.4.
    const Fixed4 f = CappedFeH(feH_, 0.6, 0.4);
    double r = 0.0;
    double bc = 0.0;
    if (ClassIn(classLetter_, "FGK") && KnownBelow90(absV_) && vLuminosity_ > 0.0) {
        if (UsableMagnitudes(SecondBand::Ks) && CasagrandeFluxVK(absV_ - absKs_, f, r) &&
            StoreLuminosity(vLuminosity_ * CasagrandeVKFactor() * r)) {
            return true;
        }
        if (KnownBelow90(absB_) && CasagrandeFluxBV(absB_ - absV_, f, r) &&
            StoreLuminosity(vLuminosity_ * CasagrandeBVFactor() * r)) {
            return true;
        }
    }
    // B, A and F, including an F star whose colour calibrations failed, use a BC from the
    // preferred temperature. O and G end with false when nothing above succeeded.
    if (ClassIn(classLetter_, "BAF")) {
        const double t = teffB_ > 0.0 ? teffB_ : teffA_;
        return t > 0.0 && BCFromTeff(t, bc) && LuminosityFromVAndBC(bc);
    }
    if (classLetter_ == 'K') {
        if (!(teffB_ > 0.0 && BCFromTeff(teffB_, bc))) {
            bc = RowAt(DwarfBCVTable.K, subtype_, MDwarfBCVTable[0]);
        }
        return LuminosityFromVAndBC(bc);
    }
    return false;
}

bool EstimationParser::GiantLuminosity() {
    const double t = teffB_ > 0.0 ? teffB_ : teffA_;
    double bc = 0.0;
    // The fallback correction is only tried when the Alonso calibration gives none, and it covers
    // 3300 to 5200 K only.
    if (!AlonsoGiantBC(t, CappedFeH(feH_, 0.7, 0.2), bc) && !GiantFallbackBC(t, bc)) return false;
    return LuminosityFromVAndBC(bc);
}

bool EstimationParser::EstimateRadius() {
    radius_ = kEstimateNone;
    if (errorCode_ != kSptNoError) return false;
    double r = 0.0;
    if (classLetter_ == 'L' || UsableForCalibration()) {
        const double s4 = teffB_ > 0.0 ? sigmaTB4_ : sigmaTA4_;
        if (luminosity_ < 0.0 || !(s4 > 0.0)) return false;
        // Stefan-Boltzmann in solar units: R = sqrt(L * sigma T_sun^4 / sigma T^4). For example, L
        // = 4 at the solar temperature gives R = 2.
        r = std::sqrt(SolarSigmaT4() / s4 * luminosity_);
    } else {
        // This branch takes teffB_ only above 20 K, unlike the test above 0 used elsewhere.
        const double t = teffB_ > 20.0 ? teffB_ : teffA_;
        if (vLuminosity_ < 0.0 || !(t >= 100.0)) return false;
        // Without a calibrated luminosity, the radius follows from the V-band luminosity and the
        // V-band integral at that temperature.
        r = std::sqrt(vLuminosity_ * SolarVIntegral() / VBandIntegral(t));
    }
    return SetIfFinite(r, radius_);
}

bool EstimationParser::EstimateMass() {
    mass_ = kEstimateNone;
    double m = 0.0;
    bool found = false;
    const double t = teffB_ > 0.0 ? teffB_ : teffA_;
    switch (lumCode_) {
        case kLumWhiteDwarf:
            // Needs the radius and radiusRatio_ from WhiteDwarfLuminosity. Their quotient is
            // looked up in the white-dwarf mass table.
            found = radius_ > 0.0 && radiusRatio_ > 0.0 && WhiteDwarfModelsLoaded() &&
                    WDMassFromRadiusTable(radius_ / radiusRatio_, m);
            break;
        case kLumIV:
            found = SubgiantMass(absV_, feH_, t, m) || BrightMass(luminosity_, m) ||
                    MassLuminosityRelation(luminosity_, teffB_, teffA_, feH_, m);
            break;
        case kLumIVV: {
            double a = 0.0;
            double b = 0.0;
            const bool haveA = SubgiantMass(absV_, feH_, t, a) || BrightMass(luminosity_, a);
            const bool haveB = MassLuminosityRelation(luminosity_, teffB_, teffA_, feH_, b);
            found = haveA || haveB;
            // Averages both when both exist; for example, 1.2 and 1.4 give 1.3. Otherwise the one
            // found is used.
            m = haveA && haveB ? (a + b) / 2.0 : haveA ? a : b;
            break;
        }
        default:
            // Apart from the cases above, codes below kLumV get no mass.
            if (lumCode_ < kLumV) return false;
            if (classLetter_ == 'M' || classLetter_ == 'L' || (classLetter_ == 'K' && subtype_ <= 7.0)) {
                // M, L and K up to K7 try Mann's Ks relation, then the grid, before the general
                // mass-luminosity relation.
                found = MannMassKs(absKs_, m) || MDwarfMassFromGrid(absV_, absKs_, m);
            }
            if (!found) found = MassLuminosityRelation(luminosity_, teffB_, teffA_, feH_, m);
            break;
    }
    return found && SetIfFinite(m, mass_);
}

// ---- Texts ----

namespace {

// A negative value (no estimate) gives "Unknown" here, but "1" in ValueText.
std::string TimesSunText(double value) { return value >= 0.0 ? GeneralText3(value) + " \u00D7 Sun" : "Unknown"; }
std::string ValueText(double value) { return value >= 0.0 ? GeneralText3(value) : "1"; }

}  // namespace

std::string EstimationParser::VLuminosityText() const { return TimesSunText(vLuminosity_); }
std::string EstimationParser::LuminosityText() const { return TimesSunText(luminosity_); }
std::string EstimationParser::RadiusText() const { return TimesSunText(radius_); }
std::string EstimationParser::MassText() const { return TimesSunText(mass_); }
std::string EstimationParser::LuminosityValueText() const { return ValueText(luminosity_); }
std::string EstimationParser::RadiusValueText() const { return ValueText(radius_); }
std::string EstimationParser::MassValueText() const { return ValueText(mass_); }

std::string EstimationParser::TeffText() const {
    const double t = teffB_ > 0.0 ? teffB_ : teffA_;
    if (!(t > 0.0)) return "??";
    return FormatReal(RoundHalfEven(t), 0) + "K";
}

// Always mass, radius, luminosity in that order, with "1" for each unknown.
std::string EstimationParser::MassRadiusLuminosityCSV() const {
    return MassValueText() + "," + RadiusValueText() + "," + LuminosityValueText();
}

}  // namespace zb
