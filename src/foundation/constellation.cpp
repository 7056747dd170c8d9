/*
 * Reads the boundary file into a table of polygons and answers which polygon holds a sky position.
 * Read walks the file section by section: a "###" header gives the name and the wrap flag, each
 * vertex line is turned into degrees and handed to AddPoint, and a line starting with "@@@" closes
 * the polygon, after which ComputeBox sets its bounding box. LoadConstellations builds one
 * process-wide table under a mutex and publishes it through an atomic pointer.
 * ConstellationsLoaded and SkyBounds read that pointer without locking. FindConstellation converts
 * older-equinox positions, then tries the polygons in slot order and the first that contains the
 * position wins.
 */
#include "constellation.h"

#include <atomic>
#include <charconv>
#include <fstream>
#include <mutex>

#include "df_strings.h"
#include "utilities2.h"

namespace zb {

namespace {




// Owns the loaded table for the rest of the process; readers never touch it and go through
// g_bounds instead.
std::unique_ptr<const AllSkyBounds> g_owner;
// Stays null until a table is complete; the release store in LoadConstellations pairs with the
// acquire loads, so a reader that sees a pointer also sees every polygon filled in.
std::atomic<const AllSkyBounds*> g_bounds{nullptr};
// Serialises loaders: a second caller waits here, then finds g_bounds set and returns without
// reading the file again.
std::mutex g_loadMutex;

}  // namespace


// wrapsRA must be set before the first point, as Read does from the header. For a wrapping polygon
// an RA below 180 moves up by 360, so a boundary running 350, 5, 10 becomes 350, 365, 370 and
// stays continuous for the box and crossing tests.
void ConstellationBounds::AddPoint(double raDeg, double decDeg) {
    if (wrapsRA && raDeg < 180) raDeg += 360;
    ra.push_back(raDeg);
    dec.push_back(decDeg);
}

// Widens the box from the struct's starting extremes (minRA 540, maxRA 0 and so on), so call it
// once after the last AddPoint. With no points the box stays inverted.
void ConstellationBounds::ComputeBox() {
    for (std::size_t i = 0; i < ra.size(); ++i) {
        if (ra[i] > maxRA) maxRA = ra[i];
        if (ra[i] < minRA) minRA = ra[i];
        if (dec[i] > maxDec) maxDec = dec[i];
        if (dec[i] < minDec) minDec = dec[i];
    }
}

// The position gets the same 360 shift as the vertices. The edge from vertex j to vertex i is
// counted when it crosses the position's declination to the east of raDeg, and the first pass
// pairs the last vertex with the first, which closes the polygon. Example: a square RA 10..20, Dec
// 0..10 and the point (15, 5): the edges at RA 10 and RA 20 cross, only 20 lies east of 15, so the
// flag flips once and the point is inside. The half-open comparison counts a vertex lying exactly
// on the declination line only once.
bool ConstellationBounds::Contains(double raDeg, double decDeg) const {
    if (wrapsRA && raDeg < 180) raDeg += 360;
    if (raDeg < minRA || raDeg > maxRA) return false;
    if (!(minDec <= decDeg && decDeg <= maxDec)) return false;
    const std::size_t n = ra.size();
    if (n == 0) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        // The two ends lie on different sides, so their declinations differ.
        if ((decDeg < dec[i]) != (decDeg < dec[j])) {
            // RA at which the edge meets the position's declination, by linear interpolation
            // between its two ends.
            const double x = (decDeg - dec[i]) * (ra[j] - ra[i]) / (dec[j] - dec[i]) + ra[i];
            if (raDeg < x) inside = !inside;
        }
    }
    return inside;
}

// Any fault throws ConstellationFileError with the reader's current line number. Lines between
// sections must start with "###", so even a blank line there is refused.
std::unique_ptr<AllSkyBounds> AllSkyBounds::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConstellationFileError(path, 0, "The constellation boundary file could not be opened");
    std::unique_ptr<AllSkyBounds> table(new AllSkyBounds());
    DataFileLineReader reader(in);
    std::string line;
    auto fail = [&](const std::string& message) { throw ConstellationFileError(path, reader.Number(), message); };

    while (reader.Next(line)) {
        if (line.rfind("###", 0) != 0) fail("Constellation does not start with ###!");
        // Checked before a section is read, so a file with more than kSlotCount sections fails at
        // the first extra header.
        if (table->SectionCount() >= kSlotCount) fail("The constellation count is bad");
        const StringList header = SplitOnChar(std::string_view(line).substr(3), '|', true, true);
        if (header.size() != 2) fail("Constellation name data is off!");
        ConstellationBounds polygon;
        polygon.name = header[0];
        // Only the exact text "Y" marks a polygon that wraps; any other second field counts as no
        // wrap.
        polygon.wrapsRA = header[1] == "Y";
        // The name prefixes the messages below; a name of megabytes must not make them huge.
        const std::string name = QuoteForMessage(polygon.name);

        bool closed = false;
        while (reader.Next(line)) {
            if (line.rfind("@@@", 0) == 0) {
                closed = true;
                break;
            }
            // A vertex line needs three fields. Only the first (RA as hours, minutes, seconds) and
            // the second (declination) are read.
            const StringList items = SplitOnChar(line, '|', true, true);
            if (items.size() != 3) fail(name + ": Constellation line is malformed! (1)");
            std::string raText = Trim(items[0]);
            std::string hoursText;
            std::string minutesText;
            // SplitOffFirstWord needs a space, so the RA text must hold three words. What remains
            // after two splits is the seconds.
            if (!SplitOffFirstWord(raText, hoursText)) fail(name + ":Constellation Data RA is bad! (1)");
            if (!SplitOffFirstWord(raText, minutesText)) fail(name + ":Constellation Data RA is bad! (2)");
            std::int32_t hours = 0;
            if (!ParseInt32(hoursText, hours) || hours < 0 || hours > 24) {
                fail(name + ":Constellation Data RA is bad! (3)");
            }
            std::int32_t minutes = 0;
            if (!ParseInt32(minutesText, minutes) || minutes < 0 || minutes > 59) {
                fail(name + ":Constellation Data RA is bad! (4)");
            }
            double seconds = 0;
            if (!ParseReal(raText, seconds) || seconds < 0 || seconds >= 60) {
                fail(name + ":Constellation Data RA is bad! (5)");
            }
            double decDeg = 0;
            if (!ParseReal(items[1], decDeg)) fail(name + ": Constellation line is malformed! (2)");
            // 15 degrees per hour, 0.25 per minute, 1/240 per second. Example: 1h 30m 0s gives 15
            // + 7.5 = 22.5 degrees.
            polygon.AddPoint(hours * 15.0 + minutes * 0.25 + seconds / 240.0, decDeg);
        }
        // A file that ends inside a section, before its "@@@" line.
        if (!closed) fail("Unexpected end of file!");
        polygon.ComputeBox();
        table->polygons_.push_back(std::move(polygon));
    }
    // Fewer than kSlotCount sections also fails, with the number of the last line read.
    if (table->SectionCount() != kSlotCount) fail("The constellation count is bad");
    return table;
}

// When HasOlderEquinox holds, the position is first turned to J2000 with the matrix for its
// equinox. Otherwise ra and dec are used as given.
int AllSkyBounds::FindConstellation(double ra, double dec, Epoch equinox) const {
    if (HasOlderEquinox(equinox)) {
        const LonLat j2000 = ConvertCoordinatesUnchecked(ra, dec, ToJ2000MatrixFor(equinox));
        double lon = j2000.longitude;
        const double lat = j2000.latitude;
        if (lon < 0) lon += 360;
        if (lon >= 360) lon = 0;  // a tiny negative longitude plus 360 rounds to 360
        ra = lon;
        dec = lat;
    }
    for (int slot = 1; slot <= SectionCount(); ++slot) {
        // Slots count from 1. The second part of Serpens reports the same number as the first. A
        // position inside two overlapping polygons gets the lower slot.
        if (polygons_[slot - 1].Contains(ra, dec)) return slot == kSerpensSecondSlot ? kSerpens : slot;
    }
    return -1;
}

const ConstellationBounds& AllSkyBounds::Polygon(int slot) const {
    ZB_ASSERT(slot >= 1 && slot <= SectionCount());
    return polygons_[slot - 1];
}

// When Read throws, g_owner and g_bounds stay as they were, so a later call may try again.
void LoadConstellations(const std::string& path) {
    std::lock_guard lock(g_loadMutex);
    if (g_bounds.load(std::memory_order_acquire)) return;
    g_owner = AllSkyBounds::Read(path);
    g_bounds.store(g_owner.get(), std::memory_order_release);
}

bool ConstellationsLoaded() { return g_bounds.load(std::memory_order_acquire) != nullptr; }

// LoadConstellations must have run first; only the assertion checks this.
const AllSkyBounds& SkyBounds() {
    const AllSkyBounds* bounds = g_bounds.load(std::memory_order_acquire);
    ZB_ASSERT(bounds != nullptr);
    return *bounds;
}

}  // namespace zb
