#pragma once
// The catalogue import model: the description of one import source (ImportParameters), one
// parsed catalogue row (ImportedData) and the rows of one loaded file (ImportedDataList), the
// SIMBAD look-up of a row, and the converted and leftover CSV files.
//
// The line parsers and the designation routines they share are in importparsers.h, the
// twenty sources in importsources.h. Rows are pure values; a list is used by one thread at a
// time.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "linereader.h"
#include "newlocation.h"
#include "simbad.h"
#include "utilities2.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

class ImportedData;
class LookupFetcher;

// One line of a catalogue file to a row, or none when the line is not a usable row. Never throws
// for bad input.
using ImportLineParser = std::unique_ptr<ImportedData> (*)(std::string_view line);
// The identifier cells of a CSV line, as many as the source's ID header has (each cell is one
// CSV field, quoted by the writer when it must be).
using ImportIDFormatter = StringList (*)(const StringList& names);

// The largest total proper motion an imported row may carry (mas/yr). Barnard's star, the
// fastest known, moves 10.4 arcsec/yr; a larger value is a unit slip of the file or the source.
inline constexpr double kMaxImportedProperMotion = 15000.0;
// Radial velocity of a row that gives none (km/s).
inline constexpr double kImportNoRadialVelocity = 9999999.0;

// The description of one import source: what its rows carry and how its lines are read.
struct ImportParameters {
    std::string pickerText;       // the source's line in the import dialog's picker
    std::string fileFilter;       // the open-dialog filter of its files
    std::string shortName;        // parallax source name written into locations
    std::string idHeader;         // header of the identifier cells
    int headerLines = 0;          // lines dropped at the top of the file
    Epoch epoch = Epoch::J2000;   // of the row positions
    ImportLineParser lineParser = nullptr;
    ImportIDFormatter idFormatter = nullptr;  // none: the row's first name
    std::string title;
    std::string convertedCSVName;
    std::string leftoverCSVName;
    bool radius = false;          // radius and its error ("Radius", "Radius Err")
    bool mass = false;            // "Mass"
    bool U = false;               // "U Mag"
    bool B = false;               // "B Mag", "Err B"
    bool VRI = false;             // "VMag", "Err V", "R Mag", "I Mag"
    bool JHK = false;             // J, H, K and the K error (no CSV column)
    bool spectralType = false;    // the row's type replaces the star's
    bool spectralTypeIfMissing = false;  // the row's type is used only where the star has none
    bool teff = false;            // "TEff"
    bool bolometricLuminosity = false;   // "Bo Lum", "Bo Lum E"
    bool radialVelocity = false;  // "Radial V"
    bool positionFromSimbad = false;
    bool properMotionFromSimbad = false;
    bool rowSource = false;       // a row's own source text, when it has one, names the parallax
};

// One parsed catalogue row. The astrometry a location takes over is the ImportedAstrometry
// part; the setters return false and leave every field unchanged when they refuse a value,
// and they refuse every value that is not finite.
class ImportedData : public ImportedAstrometry {
public:
    bool matched = false;  // a system of the list was found for the row
    bool used = false;     // the row's data went into the list
    bool check = false;    // the row needs the user's attention
    bool b1950 = false;    // the position is FK4 B1950
    StringList names;      // catalogue designations in the order added
    double radialVelocity = kImportNoRadialVelocity;  // km/s
    std::string massText;
    std::string radiusText;
    std::string radiusErrorText;
    Fixed4 U = kFixedNone;
    Fixed4 B = kFixedNone;
    Fixed4 BError = 0;
    double V = kRealNone;
    double VError = 0.0;
    Fixed4 R = kFixedNone;
    Fixed4 I = kFixedNone;
    Fixed4 J = kFixedNone;
    Fixed4 H = kFixedNone;
    Fixed4 K = kFixedNone;
    Fixed4 KError = 0;
    std::string spectralType;
    std::int32_t teff = 0;  // K, 0 = none
    std::string bolometricLuminosityText;
    std::string bolometricLuminosityErrorText;

    // Decimal degrees. RA text "hh mm ss.ssss" for 0 <= RA < 360.
    bool SetRAText(std::string_view degrees);
    bool SetRADegrees(double degrees);
    // Decimal degrees. Dec text "+dd mm ss.sss" (sign always written) for -90 <= Dec <= 90.
    bool SetDecText(std::string_view degrees);
    bool SetDecDegrees(double degrees);
    // RA and Dec in radians; both or neither are set.
    bool SetPositionText(std::string_view raRadians, std::string_view decRadians);
    // Components in mas/yr (pmRA = east, pmDec = north) to total and position angle.
    bool SetProperMotionText(std::string_view pmRA, std::string_view pmDec);
    // The same in arcsec/yr.
    bool SetProperMotionArcsecText(std::string_view pmRA, std::string_view pmDec);
    // Total in arcsec/yr, above 0; the angle is left as it is.
    bool SetPMMagnitudeText(std::string_view arcsecPerYear);
    // Total (mas/yr, not negative) and angle (degrees) as a catalogue gives them; the angle is
    // brought into 0 <= angle < 360 (360 is 0, -10 is 350).
    bool SetProperMotion(double masPerYear, double angle);
    // The angle alone, brought into 0 <= angle < 360 the same way.
    bool SetPMAngle(double angle);
    // Parallax and its error (mas). Refused: a parallax larger than the list can show
    // (ParallaxFitsList). Whether a parallax of 0 or less can be used is the run's decision.
    bool SetParallax(double parallax, double error);
    // The same from two texts, each read as a number.
    bool SetParallaxText(std::string_view parallax, std::string_view error);
    // Appends Trim(prefix + " " + identifier); false (nothing added) for a blank identifier.
    bool AddName(std::string_view prefix, std::string_view identifier);
    // Parallax and error (mas) from a distance d and its error e in parsecs; needs d > 0 and
    // 0 <= e < d (an error reaching the distance would make the far side infinite), and a
    // parallax SetParallax takes.
    bool SetParallaxFromDistance(double distance, double error);

    // Looks the row up in SIMBAD: each name in order by identifier (the first object found
    // ends the search), then, when none was found, its position within 1 arcminute in the
    // frame of its epoch (FK4 B1950 for a B1950 row). A service failure or a page that cannot
    // be read ends the search at once and is returned as it is, so that the caller can tell it
    // from "not in SIMBAD"; a row
    // without position texts gives NotFound after its names.
    SimbadLookup FindInSimbad(Epoch epoch, LookupFetcher& fetcher, const std::atomic<bool>& cancel,
                              const SimbadSettings& settings = SimbadSettings{}) const;
};

// SIMBAD's frame code for a row's position query: 0 for a B1950 row, else the epoch's number.
int SimbadFrameCode(bool b1950, Epoch epoch);

// The rows of one loaded catalogue file with a cursor.
class ImportedDataList {
public:
    // The parameters must exist and have a line parser (assertions); they are not owned.
    explicit ImportedDataList(const ImportParameters* parameters);

    // Drops the old rows, then reads the file: the header lines are skipped, every other line
    // goes to the source's parser and the rows it returns are kept. True when a row was kept.
    // A file that cannot be opened or read throws std::ios_base::failure.
    bool LoadFromFile(const std::string& fileName);
    // The same over lines from any source (no file remembered).
    bool LoadFromLines(LineSource& lines);

    int Count() const { return static_cast<int>(rows_.size()); }
    // The row at the cursor; none before the first row and after the last.
    ImportedData* Current();
    void ResetCursor() { cursor_ = -1; }
    // To the next row; false (cursor at the count) when there is none.
    bool Next();
    ImportedData& Row(int index);
    const ImportedData& Row(int index) const;
    const ImportParameters& Parameters() const { return *parameters_; }

    // The CSV text: the header and one line per row (in leftover form the used rows are left
    // out and the Used, Matched and Check columns added). rowsWritten gets the row lines.
    std::string CSVText(bool leftover, int& rowsWritten) const;
    // Where a CSV of that name goes: a name with a folder as it stands, a bare name beside the
    // file last loaded (or in the working folder when none was loaded from a file).
    std::string CSVPath(const std::string& fileName) const;
    // Writes the CSV through a temporary file renamed over CSVPath(fileName); returns the
    // number of row lines. A failed write throws FileWriteError naming the file.
    int WriteCSV(const std::string& fileName, bool leftover) const;

private:
    const ImportParameters* parameters_;
    std::vector<std::unique_ptr<ImportedData>> rows_;
    int cursor_ = -1;
    std::string loadedFile_;
};

// A CSV field as RFC 4180 writes it: quoted (inner quotes doubled) only when it holds a comma,
// a double quote, CR or LF.
std::string CSVField(std::string_view text);

}  // namespace zb
