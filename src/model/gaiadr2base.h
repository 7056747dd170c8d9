#pragma once
// Gaia DR2 records.
//
// GaiaDR2Mags: G, BP and RP magnitudes with their errors, a quality class telling which of them
// are present and precise, and a colour-ratio check for doubtful photometry. Reads and writes
// the Gaia magnitudes line of the list file and reads the columns of an archive query.
//
// GaiaDR2Star: one Gaia DR2 source as the program keeps it (identifiers in other catalogues,
// astrometry, photometry, astrophysical parameters and three quality selections), read from a
// row of an archive query's CSV or from the stored line of the Gaia DR2 collection file.
//
// No shared state: records may be parsed in worker threads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "zb_types.h"
#include "zb_units.h"

namespace zb {

// The fields of a split line, as views into it. Readers that take fields and a start index
// need every field they read to lie inside the list; otherwise they refuse.
using GaiaFields = std::span<const std::string_view>;

class GaiaDR2Mags {
public:
    // Magnitudes from 90.0 upwards are no value; they are all held as the fill kFixedNone.
    // Lowest magnitude that the list file can hold (-99.9999).
    static constexpr Fixed4 kLowestMagnitude = -999999;

    // All three magnitudes none, errors 0, quality 5, both ratios 0.
    GaiaDR2Mags() = default;

    // A new record read by ReadFields; nullptr when that fails.
    static std::unique_ptr<GaiaDR2Mags> CreateFromFields(const StringList& list, int start);
    static std::unique_ptr<GaiaDR2Mags> CreateFromFields(GaiaFields list, int start);
    // A full copy, colour ratios included.
    std::unique_ptr<GaiaDR2Mags> Copy() const;

    Fixed4 G() const { return g_; }
    Fixed4 GError() const { return gError_; }
    Fixed4 BP() const { return bp_; }
    Fixed4 BPError() const { return bpError_; }
    Fixed4 RP() const { return rp_; }
    Fixed4 RPError() const { return rpError_; }
    // 0 all three precise, 1 G with BP, 2 G with RP, 3 G alone, 4 BP and RP without G, 5 nothing.
    std::uint8_t Quality() const { return quality_; }
    // (BP - RP) / (G - RP), and the value expected from BP - RP; 0 when not computed.
    double ColourRatio() const { return colourRatio_; }
    double ExpectedColourRatio() const { return expectedColourRatio_; }

    // "+12.3456" (sign, two integer digits, four decimals); empty above 90.0.
    std::string GText() const;
    std::string BPText() const;
    std::string RPText() const;

    bool HasBPRP() const;     // BP and RP both below 90.0
    Fixed4 BPMinusRP() const;

    // Set a magnitude with its error, then recompute quality and ratios. A magnitude above 90.0
    // is stored as none. False, nothing changed, for a magnitude below -99.9999 or a negative
    // error: values the magnitudes line could not give back.
    bool SetG(Fixed4 value, Fixed4 error);
    bool SetBP(Fixed4 value, Fixed4 error);
    bool SetRP(Fixed4 value, Fixed4 error);
    // Magnitude none, error 0, then quality and ratios recomputed.
    void ClearG();
    void ClearBP();
    void ClearRP();
    enum class Band { G, BP, RP };
    bool SetBandValue(Band band, Fixed4 value, Fixed4 error);
    void ClearBandValue(Band band);
    // What the Gaia-magnitudes frame shows: "BP−RP: 1.100" (the minus sign U+2212), then
    // " , G-RP: 0.500" when G is known; empty without BP and RP.
    std::string ColoursText() const;

    // The expected ratio is known and differs from the measured one by more than 0.07.
    bool ColourRatioMismatch() const;
    // Johnson V from G and BP - G, or else from G and BP - RP; false outside both colour ranges.
    bool EstimateV(double& v) const;
    // "G: +12.000  BP-RP: +01.100", each part only when known; empty when neither.
    std::string SummaryText() const;

    // The Gaia magnitudes line: G;G error;BP;BP error;RP;RP error.
    std::string ToLine() const;
    // False, nothing changed, when the line has fewer than six fields or a field does not read.
    bool FromLine(std::string_view line);
    // The six fields of the magnitudes line from list[start] on. An empty magnitude is none, an
    // empty error 0. False, nothing changed, when a field does not read or is out of range.
    bool ReadFields(const StringList& list, int start);
    bool ReadFields(GaiaFields list, int start);
    // Archive columns from list[start]: G flux over error, G mean magnitude, then the same for BP
    // and RP. Errors are |2.5 log10(1 - 1/f)|, 0 when f is not above 1. An empty BP or RP
    // magnitude gives none and a flux over error of -1. False, nothing changed, when the G pair
    // does not read, a flux over error is not above 0 or a magnitude is out of range.
    bool ReadArchiveFields(const StringList& list, int start, double& bpFluxOverError, double& rpFluxOverError);
    bool ReadArchiveFields(GaiaFields list, int start, double& bpFluxOverError, double& rpFluxOverError);

    bool operator==(const GaiaDR2Mags&) const = default;

private:
    void UpdateQuality();
    void UpdateColourRatio();
    bool SetBand(Fixed4& band, Fixed4& bandError, Fixed4 value, Fixed4 error);
    void ClearBand(Fixed4& band, Fixed4& bandError);
    void Recompute();

    double expectedColourRatio_ = 0.0;
    double colourRatio_ = 0.0;
    Fixed4 g_ = kFixedNone;
    Fixed4 bp_ = kFixedNone;
    Fixed4 rp_ = kFixedNone;
    Fixed4 gError_ = 0;
    Fixed4 bpError_ = 0;
    Fixed4 rpError_ = 0;
    std::uint8_t quality_ = 5;
};

// The seven identifier texts of a Gaia DR2 source in one block: inside the record when together
// they fit (every real source), otherwise in one heap block for all seven. A collection holds
// millions of sources: a heap block per identifier would cost more than the identifier.
class GaiaDR2IDTexts {
public:
    static constexpr int kCount = 7;
    static constexpr std::size_t kInline = 112;  // bytes of text kept in place

    GaiaDR2IDTexts() = default;
    GaiaDR2IDTexts(const GaiaDR2IDTexts& other);
    GaiaDR2IDTexts(GaiaDR2IDTexts&& other) noexcept;
    GaiaDR2IDTexts& operator=(const GaiaDR2IDTexts& other);
    GaiaDR2IDTexts& operator=(GaiaDR2IDTexts&& other) noexcept;
    ~GaiaDR2IDTexts();

    // Text k, 0 <= k < kCount.
    std::string_view Get(int k) const {
        const auto at = static_cast<std::size_t>(k);
        if (spilled_) return (*spill_)[at];
        const std::size_t begin = k == 0 ? 0 : ends_[at - 1];
        return std::string_view(chars_ + begin, ends_[at] - begin);
    }
    void Set(int k, std::string_view text);
    // Every text at once: text k is heads[k] followed by tails[k]. The parts may lie anywhere,
    // this block included.
    void Assign(const std::array<std::string_view, kCount>& heads, const std::array<std::string_view, kCount>& tails);
    void Clear();
    // Whether the texts left the record (for tests of the two layouts).
    bool Spilled() const { return spilled_; }

    bool operator==(const GaiaDR2IDTexts& other) const;

private:
    using Spill = std::array<std::string, kCount>;
    void FreeSpill() noexcept;

    std::array<std::uint8_t, kCount> ends_{};  // in place: where each text ends in chars_
    bool spilled_ = false;
    union {
        char chars_[kInline];
        Spill* spill_;
    };
};

// The identifiers of a Gaia DR2 source in eleven other catalogues. Empty texts and zero numbers
// are none.
struct GaiaDR2IDs {
    static constexpr int kFieldCount = 11;         // stored fields
    static constexpr int kArchiveColumnCount = 22;  // identifier and distance, eleven times

    // 2MASS designation with its "J" prefix; Tycho-2; SDSS objID; GSC 2.3; AllWISE designation;
    // URAT-1 zone "-" number, as NormaliseURAT1 gives it; RAVE DR5.
    std::string_view TwoMass() const { return texts_.Get(kTwoMass); }
    std::string_view Tycho2() const { return texts_.Get(kTycho2); }
    std::string_view SDSSObjID() const { return texts_.Get(kSDSS); }
    std::string_view GSC23() const { return texts_.Get(kGSC23); }
    std::string_view AllWISE() const { return texts_.Get(kAllWISE); }
    std::string_view URAT1() const { return texts_.Get(kURAT1); }
    std::string_view RAVE() const { return texts_.Get(kRAVE); }
    void SetTwoMass(std::string_view text) { texts_.Set(kTwoMass, text); }
    void SetTycho2(std::string_view text) { texts_.Set(kTycho2, text); }
    void SetSDSSObjID(std::string_view text) { texts_.Set(kSDSS, text); }
    void SetGSC23(std::string_view text) { texts_.Set(kGSC23, text); }
    void SetAllWISE(std::string_view text) { texts_.Set(kAllWISE, text); }
    void SetURAT1(std::string_view text) { texts_.Set(kURAT1, text); }
    void SetRAVE(std::string_view text) { texts_.Set(kRAVE, text); }
    const GaiaDR2IDTexts& Texts() const { return texts_; }

    std::int32_t hipparcos = 0;
    std::int32_t apass = 0;
    std::int64_t ppmxl = 0;
    std::int64_t panStarrs = 0;  // Pan-STARRS 1 objID

    // Stored order: 2MASS, Hipparcos, Tycho-2, SDSS, GSC 2.3, PPM-XL, AllWISE, URAT-1, RAVE,
    // APASS, Pan-STARRS 1; numbers in decimal, empty for 0.
    StringList ToFields() const;
    // The eleven stored fields from list[start]. Texts are kept as they are; an empty number
    // is 0. False, nothing changed, when a number does not read.
    bool ReadFields(GaiaFields list, int start);
    // The archive's identifier columns from list[start]: pairs of identifier and distance
    // (arcseconds) for Tycho-2, 2MASS, Hipparcos, AllWISE, APASS, GSC 2.3, Pan-STARRS 1,
    // PPM-XL, RAVE, SDSS, URAT-1. A blank identifier is none. Otherwise its distance must read,
    // a number must read as a whole number and a URAT-1 identifier must normalise; the
    // identifier (trimmed) is kept only when its distance, in single precision, is at most
    // maxDistance. 2MASS designations get the "J" prefix. False, nothing changed, on any
    // refusal or for a negative maxDistance.
    bool ReadArchiveFields(GaiaFields list, int start, float maxDistance);

    // "Hip 123, Tyc 1-2-1, 2MASS J01..." for the identifiers present; shortList keeps only
    // those three catalogues. Labels: Hip, Tyc, 2MASS, SDSSobjID, GSC2.3, PPMXL, WISEA, URAT1,
    // RAVE, APASS, PS1.
    std::string NamesText(bool shortList) const;

    // "URAT1-" followed by more than six characters becomes zone "-" number: the last six
    // characters are the number, the ones before them the zone, left-padded with "0" to three
    // characters. False, text unchanged, for anything else.
    static bool NormaliseURAT1(std::string& text);

    bool operator==(const GaiaDR2IDs&) const = default;

private:
    enum : int { kTwoMass, kTycho2, kSDSS, kGSC23, kAllWISE, kURAT1, kRAVE };
    GaiaDR2IDTexts texts_;
};

// Position (degrees, errors in mas), parallax (mas), galactic coordinates (degrees) and
// motions (mas/yr; pmRA includes the cos Dec factor) of a Gaia DR2 source, with an optional
// radial velocity (km/s). The readers keep 0 <= RA, l <= 360 and -90 <= Dec, b <= 90, and
// every value finite: what the stored line can hold.
struct GaiaDR2Astrometry {
    static constexpr int kFieldCount = 14;          // stored fields
    static constexpr int kArchiveColumnCount = 14;  // RA .. along-scan chi-square

    double ra = 0.0;
    double raError = 0.0;
    double dec = 0.0;
    double decError = 0.0;
    double parallax = 0.0;
    double parallaxError = 0.0;
    double galacticL = 0.0;
    double galacticB = 0.0;
    double pmRA = 0.0;
    double pmRAError = 0.0;
    double pmDec = 0.0;
    double pmDecError = 0.0;
    bool hasRadialVelocity = false;
    double radialVelocity = 0.0;
    double radialVelocityError = 0.0;

    // Stored order: RA, RA error, Dec, Dec error, parallax, its error, pmRA, its error, pmDec,
    // its error, radial velocity, its error, l, b. The radial velocity fields are empty when
    // there is none.
    StringList ToFields() const;
    // The fourteen stored fields from list[start]. An empty radial velocity is none (its error
    // field is then ignored). False, nothing changed, when a number does not read or a
    // coordinate is out of range.
    bool ReadFields(GaiaFields list, int start);
    // Archive columns from list[start]: pairs RA, RA error; Dec, Dec error; parallax, error;
    // pmRA, error; pmDec, error; l, b; then the number of good along-scan observations n (6 or
    // more) and the along-scan chi-square x (0 or more). unitWeightError gets sqrt(x / (n - 5)).
    // The radial velocity is left as it is. False, nothing changed, on any refusal.
    bool ReadArchiveFields(GaiaFields list, int start, double& unitWeightError);
    // Radial velocity and its error from list[start]: a blank velocity is none (both 0),
    // otherwise both must read. False, nothing changed, when they do not.
    bool ReadArchiveRV(GaiaFields list, int start);

    // Angular distance of the source from (ra, dec), degrees, in arcminutes: 0 when both equal
    // the source's exactly. The haversine form keeps small separations accurate and never
    // leaves the domain of the inverse sine.
    double DistanceArcmin(double raDegrees, double decDegrees) const;

    // Fixed notation with the given decimals, no padding.
    static std::string FixedText(double value, int decimals);
    std::string PositionText() const;      // "RA: 12.3457°, Dec: -5.0000°"
    std::string ParallaxText() const;      // "Pllx: 101.25±0.05 mas"
    std::string ProperMotionText() const;  // "PM RA: 12.3, PM Dec: -4.0"
    std::string GalacticText() const;      // "Gal Long: 120.00°, Lat: -3.25°"

    bool operator==(const GaiaDR2Astrometry&) const = default;
};

// Astrophysical parameters of a Gaia DR2 source, each with its none value.
struct GaiaDR2Extra {
    static constexpr int kFieldCount = 6;          // stored fields
    static constexpr int kArchiveColumnCount = 8;  // variability texts .. luminosity

    std::int32_t teff = 0;         // K; 0 none
    double extinctionAG = -1.0;    // A_G; -1 none
    double reddening = -1.0;       // E(BP-RP); -1 none
    double luminosity = 0.0;       // 0 none
    double radius = 0.0;           // 0 none
    std::string variabilityType;   // empty none

    // Teff >= 1, or A_G, E(BP-RP), luminosity or radius above 0, or a variability type.
    bool HasData() const;
    // Stored order: Teff, A_G, E(BP-RP), luminosity, radius, variability type. A value that
    // would read back as none (Teff below 1, A_G or E(BP-RP) at -1 or less, luminosity or
    // radius at 0 or less, after rounding to four decimals) is written empty.
    StringList ToFields() const;
    // The six stored fields from list[start]; empty numbers are none. False, nothing changed,
    // when a number does not read.
    bool ReadFields(GaiaFields list, int start);
    // Archive columns from list[start]: variability flag, class, second variability text,
    // Teff (rounded to whole kelvin), A_G, E(BP-RP), radius, luminosity; blank numbers are
    // none. The variability type is the class, else "BYDra" when the second text is present,
    // else "Variable", when the flag is "VARIABLE"; otherwise empty. False, nothing changed,
    // when a number does not read or Teff lies outside the 32-bit range.
    bool ReadArchiveFields(GaiaFields list, int start);

    bool operator==(const GaiaDR2Extra&) const = default;
};

// The header line of the stored Gaia DR2 collection file.
std::string GaiaDR2StoredHeader();

// One Gaia DR2 source. Its parts are present once a record has been read (the extra part only
// when it holds data).
class GaiaDR2Star {
public:
    static constexpr int kArchiveColumnCount = 54;
    static constexpr int kStoredFieldCount = 43;

    GaiaDR2Star() = default;  // cleared, all flags false
    GaiaDR2Star(const GaiaDR2Star&) = delete;
    GaiaDR2Star& operator=(const GaiaDR2Star&) = delete;
    GaiaDR2Star(GaiaDR2Star&&) = default;
    GaiaDR2Star& operator=(GaiaDR2Star&&) = default;

    // Frees the parts; not loaded, source id 0, separation 0, Perma-Reject and the selection
    // flags false. Matched is left as it is.
    void Clear();
    bool IsLoaded() const { return loaded_; }

    std::int64_t SourceID() const { return sourceID_; }
    // "Gaia DR2 " and the source id.
    std::string IDText() const;

    // The parts; nullptr when absent.
    const GaiaDR2IDs* IDs() const { return loaded_ ? &ids_ : nullptr; }
    const GaiaDR2Astrometry* Astrometry() const { return loaded_ ? &astrometry_ : nullptr; }
    GaiaDR2Astrometry* Astrometry() { return loaded_ ? &astrometry_ : nullptr; }
    const GaiaDR2Mags* Magnitudes() const { return loaded_ ? &magnitudes_ : nullptr; }
    const GaiaDR2Extra* Extra() const { return hasExtra_ ? &extra_ : nullptr; }

    bool Matched() const { return matched_; }
    void SetMatched(bool value) { matched_ = value; }
    bool PermaReject() const { return permaReject_; }
    void SetPermaReject(bool value) { permaReject_ = value; }
    bool SelectionAFailed() const { return selectionAFailed_; }
    bool SelectionBFailed() const { return selectionBFailed_; }
    bool SelectionCFailed() const { return selectionCFailed_; }
    // Arcminutes from the position of the last candidate search; 0 when cleared.
    float Separation() const { return separation_; }
    void SetSeparation(float arcminutes) { separation_ = arcminutes; }

    // One row of an archive query's CSV (at least 54 comma-separated columns; more are
    // ignored), keeping identifiers within maxDistance arcseconds, then the three selections.
    // A row with fewer columns leaves the record as it was; any other refusal leaves it
    // cleared and not loaded.
    bool FromArchiveLine(std::string_view line, float maxDistance);
    // What a line with all its fields lacks of the astrometry a source needs: a blank parallax
    // (the two-parameter solutions of the archive), else a blank pmRA or pmDec.
    enum class MissingAstrometry { None, Parallax, ProperMotion };
    // An archive row with the archive's columns.
    static MissingAstrometry ArchiveLineMissing(std::string_view line);

    // The stored line: 43 fields separated by ";"; empty for a record that is not loaded. A
    // text field holding ";" or starting with a double quote is written quoted, so that every
    // text reads back as it was.
    std::string ToLine() const;
    // A stored line (at least 43 fields; more are ignored). Trailing line-break characters are
    // ignored; one inside the line refuses it. A line with fewer fields leaves the record as it
    // was; any other refusal leaves it cleared and not loaded.
    bool FromLine(std::string_view line);
    // A stored line with its fields, judged as the archive row it came from.
    static MissingAstrometry StoredLineMissing(std::string_view line);

    // The description shown when sources are matched and added; lines separated by CR LF;
    // empty when not loaded.
    std::string SummaryText() const;

    // Same content: flags, source id, separation and the parts' values.
    bool operator==(const GaiaDR2Star& other) const;

private:
    void ComputeSelections(double unitWeightError, double bpFluxOverError, double rpFluxOverError,
                           double excessFactor);

    // Held in place (a collection keeps millions of records): the first three are present
    // exactly when loaded, the extra part when hasExtra_; an absent part is in its cleared state.
    std::int64_t sourceID_ = 0;
    GaiaDR2IDs ids_;
    GaiaDR2Astrometry astrometry_;
    GaiaDR2Mags magnitudes_;
    GaiaDR2Extra extra_;
    bool loaded_ = false;
    bool hasExtra_ = false;
    bool matched_ = false;
    bool permaReject_ = false;
    bool selectionAFailed_ = false;
    bool selectionBFailed_ = false;
    bool selectionCFailed_ = false;
    float separation_ = 0.0f;
};

}  // namespace zb
