// Gaia archive CSV rows from arbitrary bytes (the first byte picks the maximum identifier
// distance): no crash, no sanitizer report, and every accepted row stores a line that reads
// back to a record writing that same line, with the same identifiers, flags and photometry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gaiadr2base.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const float maxDistance = (static_cast<int>(data[0]) - 16) / 32.0f;  // -0.5 .. 7.5
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    zb::GaiaDR2Star star;
    if (!star.FromArchiveLine(text, maxDistance)) {
        Check(!star.IsLoaded() && star.ToLine().empty());
        return 0;
    }
    Check(maxDistance >= 0.0f);
    Check(star.IDs() && star.Astrometry() && star.Magnitudes());
    Check(!star.Extra() || star.Extra()->HasData());
    const zb::GaiaDR2IDs& ids = *star.IDs();
    Check(ids.TwoMass().empty() || ids.TwoMass().front() == 'J');
    // Zone of at least three characters, "-", six characters.
    Check(ids.URAT1().empty() || (ids.URAT1().size() >= 10 && ids.URAT1()[ids.URAT1().size() - 7] == '-'));
    (void)star.SummaryText();
    (void)ids.NamesText(false);

    const std::string line = star.ToLine();
    zb::GaiaDR2Star read;
    Check(read.FromLine(line));
    Check(read.ToLine() == line);
    Check(read.SourceID() == star.SourceID() && read.SelectionAFailed() == star.SelectionAFailed() &&
          read.SelectionBFailed() == star.SelectionBFailed() && read.SelectionCFailed() == star.SelectionCFailed());
    Check(*read.IDs() == ids);
    Check(*read.Magnitudes() == *star.Magnitudes());
    return 0;
}
