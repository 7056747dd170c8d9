#pragma once
// Gaia DR2 photometry: G, BP and RP magnitudes with their errors, a quality class telling which
// of them are present and precise, and a colour-ratio check for doubtful photometry. Reads and
// writes the Gaia magnitudes line of the list file and reads the columns of an archive query.
// No shared state: records may be parsed in worker threads.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "zb_types.h"

namespace zb {

class GaiaDR2Mags {
public:
    // Magnitudes from 90.0 upwards are no value; they are all held as the fill value 99.999.
    static constexpr Fixed4 kNone = kFixedNone;
    // Lowest magnitude that the list file can hold (-99.9999).
    static constexpr Fixed4 kLowestMagnitude = -999999;

    // All three magnitudes none, errors 0, quality 5, both ratios 0.
    GaiaDR2Mags() = default;

    // A new record read by ReadFields; nullptr when that fails.
    static std::unique_ptr<GaiaDR2Mags> CreateFromFields(const StringList& list, int start);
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
    // Archive columns from list[start]: G flux over error, G mean magnitude, then the same for BP
    // and RP. Errors are |2.5 log10(1 - 1/f)|, 0 when f is not above 1. An empty BP or RP
    // magnitude gives none and a flux over error of -1. False, nothing changed, when the G pair
    // does not read, a flux over error is not above 0 or a magnitude is out of range.
    bool ReadArchiveFields(const StringList& list, int start, double& bpFluxOverError, double& rpFluxOverError);

private:
    void UpdateQuality();
    void UpdateColourRatio();
    void Recompute();

    double expectedColourRatio_ = 0.0;
    double colourRatio_ = 0.0;
    Fixed4 g_ = kNone;
    Fixed4 bp_ = kNone;
    Fixed4 rp_ = kNone;
    Fixed4 gError_ = 0;
    Fixed4 bpError_ = 0;
    Fixed4 rpError_ = 0;
    std::uint8_t quality_ = 5;
};

}  // namespace zb
