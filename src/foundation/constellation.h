#pragma once
// The boundaries of the 88 constellations, read once at start-up from "constellations.dat",
// and the look-up of the constellation that contains a sky position.
//
// The file holds 89 polygons in J2000 right ascension and declination (degrees): sections
// 1 .. 88 in the alphabetical numbering of the constellations (1 = Andromeda ... 88 =
// Vulpecula) and, as section 89, the second part of Serpens (76).
//
// LoadConstellations builds the one global table; after that it is read-only and may be read
// from any thread.
#include <memory>
#include <string>
#include <vector>

#include "datafile.h"
#include "utilities2.h"
#include "zb_errors.h"

namespace zb {

inline constexpr const char* kConstellationFileName = "constellations.dat";

// A fault of the boundary file. Message() is the fault's own text; what() adds the file and
// line ("path, line 12: Constellation does not start with ###!"). Line 0: no line (the file
// could not be opened).
class ConstellationFileError : public DataFileError {
public:
    using DataFileError::DataFileError;
};

// One boundary polygon.
struct ConstellationBounds {
    std::string name;
    // The polygon straddles RA 0h: right ascensions below 180 are handled as RA + 360.
    bool wrapsRA = false;
    double maxRA = 0;
    double minRA = 540;
    double maxDec = -90;
    double minDec = 90;
    std::vector<double> ra;   // vertices in file order, degrees (shifted by 360 when wrapping)
    std::vector<double> dec;

    int PointCount() const { return static_cast<int>(ra.size()); }
    void AddPoint(double raDeg, double decDeg);
    void ComputeBox();
    // Box test, then the even-odd crossing test.
    bool Contains(double raDeg, double decDeg) const;
};

class AllSkyBounds {
public:
    static constexpr int kSlotCount = 89;
    static constexpr int kSerpensSecondSlot = 89;
    static constexpr int kSerpens = 76;

    // Reads a boundary file; throws ConstellationFileError naming the file and line.
    static std::unique_ptr<AllSkyBounds> Read(const std::string& path);

    // The constellation number 1 .. 88 of the position (degrees), or -1 when no polygon holds
    // it (with the shipped boundaries every position is in one, the poles included).
    // B1950 and B1975 positions are converted to J2000 first; every other epoch is in the
    // J2000 equinox.
    int FindConstellation(double ra, double dec, Epoch equinox) const;

    int SectionCount() const { return static_cast<int>(polygons_.size()); }
    // slot 1 .. SectionCount() (asserted).
    const ConstellationBounds& Polygon(int slot) const;

private:
    AllSkyBounds() = default;
    std::vector<ConstellationBounds> polygons_;
};

// Start-up: reads the file into the global table. Throws ConstellationFileError when the
// file is missing or malformed. Once a table is loaded, later calls do nothing.
void LoadConstellations(const std::string& path);
bool ConstellationsLoaded();
// The global table; asserts that it has been loaded.
const AllSkyBounds& SkyBounds();

}  // namespace zb
