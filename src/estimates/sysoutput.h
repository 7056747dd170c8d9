#pragma once
// The two exports for outside 3-D star-map programs: the Plorex list ("*.lst", "/"-separated
// lines, one per star, the system's first line led by a label for the whole system) and the
// Gravimap table ("*.csv", one line per single system; a "Multiple," line and one line per
// component for a multiple system). SysOutParams holds the export options, SystemOutputter
// turns one system into its lines, and the writers put a whole list or one cluster in a file.
//
// Files are written in ISO-8859-1 (characters it lacks become "?", U+2212 becomes "-"),
// lines end in CR LF, and the file is replaced only when it was written completely.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cluster.h"
#include "starlist.h"
#include "starsystem.h"
#include "systemdirectory.h"

namespace zb {

// An export that could not be written; what() names the file and the reason. A file that
// existed before is left as it was.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options of an export, with the export dialog's defaults.
struct SysOutParams {
    // Added to the system id to form the Gravimap id.
    int idOffset = 10000;
    // Negative: positions and distances as catalogued; otherwise propagated to this year.
    int targetYear = -1;
    // System labels are upper-cased when the first component's luminosity (solar units)
    // reaches it; negative switches this off.
    int luminosityLimit = 10;
    bool useVexlorNames = false;
    // Labels end in question marks telling how uncertain the distance is.
    bool addQuestionMarks = true;
    // Positions, distances and estimates from the system's averaged parallax and motion, for
    // systems that have an average.
    bool useSystemAverages = false;

    // The trimmed text as a whole number; false (value kept) when empty or not a number.
    bool SetIDOffsetText(std::string_view text);
    bool SetLuminosityLimitText(std::string_view text);
    // Leading blanks are skipped but nothing may follow the digits, not even a blank; false
    // (value kept) when empty or not a number.
    bool SetTargetYearText(std::string_view text);
};

// Builds the lines of one system at a time. Building may change a component's estimator for
// a moment (the guess of an unresolved pair's companion) but always puts it back, also when
// it throws.
class SystemOutputter {
public:
    explicit SystemOutputter(const SysOutParams& params) : params_(params) {}

    void SetSystem(StarSystem& system) { system_ = &system; }

    // Each line ends in CR LF except the Sun's; callers trim the text.
    std::string PlorexLines();
    // Each line ends in CR LF.
    std::string GravimapLines();

    // The label of the whole system; replaceSlash turns "/" into "|". May end in a blank.
    std::string SystemLabel(bool replaceSlash) const;
    // "" to "?????" from the two-sigma distance spread; "" for the Sun.
    std::string DistanceQuestionMarks() const;

private:
    StarSystem& System() const;
    const SysOutParams& params_;
    StarSystem* system_ = nullptr;
};

// The whole list in array order (the Sun first, whatever the filter). Throw ExportError.
void WritePlorexList(StarList& list, const std::string& fileName, const SysOutParams& params);
void WriteGravimapCsv(StarList& list, const std::string& fileName, const SysOutParams& params);
// The cluster's members in order, then its linked systems, as a Plorex list; keys whose
// system is gone are passed over. Throws ExportError.
void WriteClusterPlorexList(const ClusterData& cluster, SystemDirectory& systems, const std::string& fileName,
                            const SysOutParams& params);

}  // namespace zb
