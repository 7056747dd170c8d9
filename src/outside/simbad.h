#pragma once
// The road to the SIMBAD database: the two kinds of query address, the fetch of an object page
// and its parse into a SimbadData, the translation of SIMBAD catalogue names into the
// catalogue's own, and the texts shown before the data is applied.
//
// Every call blocks the calling thread until the reply is in. A SimbadData belongs to its
// caller and is used by one thread at a time; the catalogue tables are read-only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "httpwrappers.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

// Where the look-ups go. The service address is the scheme and host (with port) only; the
// query paths are appended to it. The dictionary address is the start of the links by which
// an object page names each identifier's catalogue.
struct SimbadSettings {
    std::string serviceUrl = "https://simbad.cds.unistra.fr";
    std::string dictionaryUrl = "https://cds.unistra.fr/cgi-bin/Dic-Simbad?";
    HttpSettings http;
};

// Catalogue names whose SIMBAD spelling the identifier translation keeps (exact case).
inline constexpr std::array<std::string_view, 78> KeptSimbadCatalogs{
    "BD",     "CD",     "CPD",   "Wolf",   "Ross",   "FK5",   "HD",     "HR",     "SAO",    "LHS",
    "LFT",    "LTT",    "Vys",   "2MASS",  "DENIS",  "Luhman", "Lal",   "ADS",    "LDS",    "AC",
    "Lac",    "LP",     "Gmb",   "L",      "SO",     "SCR",   "LPM",    "Kr",     "WISE",   "PPM",
    "Zkh",    "Sm",     "WDS",   "G",      "Sa",     "NLTT",  "VVO",    "Ruiz",   "Wor",    "Heintz",
    "Struve", "Bu",     "Tou",   "SIPS",   "WISEP",  "SDSS",  "VB",     "WD",     "LEHPM",  "WT",
    "SIP",    "BPM",    "LSPM",  "San",    "2MUCD",  "APMPM", "BRI",    "AG",     "UCAC4",  "GSC",
    "GD",     "KIC",    "Ton",   "ULAS",   "PM",     "WISEA", "RAVE",   "RX",     "GSC2.3", "1RXS",
    "URAT1",  "UPM",    "SSSPM", "CWISEP", "UGPS",   "CFBDS", "VHS",    "VVV"};

// Translated catalogue name -> identifier, in the order the page gave them.
using SimbadCatalogMap = std::vector<std::pair<std::string, std::string>>;

// None values of the page fields. They are the page reader's own fills (far outside any real
// value), not those of the star list, so they live here; log g uses the shared kLogGNone.
inline constexpr double kSimbadNoV = 9999.0;
inline constexpr Fixed4 kSimbadNoMag = 99990000;   // 9999.0
inline constexpr Fixed4 kSimbadNoFeH = 9990000;    // 999.0

// One parsed SIMBAD object page. The fields are filled by ParsePage and BuildCatalogMap and
// are read directly or through the getters.
class SimbadData {
public:
    std::string objectText;     // main identifier, then " -- " and the object type when given
    bool partOfGroup = false;   // belongs to a larger grouping of objects
    double radialVelocity = 0;  // km/s; 0 without a radial-velocity section
    std::string spectralType;   // cleaned; empty when the page has none
    double vMag = kSimbadNoV;
    std::optional<StringList> rawIdentifiers;  // catalogue name, identifier, catalogue name, ...
    std::optional<SimbadCatalogMap> catalogMap;
    std::string names;       // identifiers of "NAME", "*" and "V*", comma-separated
    std::string otherTypes;  // object-type codes, comma-separated, each maybe with " [note]"
    std::uint8_t kind = 0;   // 0 single, 2 spectroscopic binary, 4 double or multiple, 5 eclipsing
    std::int32_t teffCount = 0;
    std::int32_t teffMean = 0;
    std::int32_t teffMiddle = 0;
    std::int32_t teffHalfRange = 0;
    std::int32_t fehCount = 0;
    Fixed4 fehMean = kSimbadNoFeH;
    Fixed4 fehMiddle = kSimbadNoFeH;
    Fixed4 fehSpread = 0;
    Fixed4 uMag = kSimbadNoMag;
    Fixed4 bMag = kSimbadNoMag;
    Fixed4 bMagError = 0;
    Fixed4 rMag = kSimbadNoMag;
    Fixed4 gMag = kSimbadNoMag;
    Fixed4 iMag = kSimbadNoMag;
    Fixed4 jMag = kSimbadNoMag;
    Fixed4 hMag = kSimbadNoMag;
    Fixed4 kMag = kSimbadNoMag;
    Fixed4 kMagError = 0;
    bool hasPlanets = false;
    std::string raText;
    std::string decText;
    std::string pmRAText;  // mas/yr, as shown
    std::string pmDecText;
    Fixed4 logG = kLogGNone;
    bool young = false;  // T Tauri or pre-main-sequence

    // Reads an object page into this (new) object. False when a required marker or value is
    // missing or the identifier list is empty; the object is then half filled and to be
    // discarded. dictionaryUrl is the start of the identifiers' catalogue links.
    bool ParsePage(const std::string& page, std::string_view dictionaryUrl);
    // Translates the raw identifiers into a new catalogue map and names text; returns the
    // number of map entries (0 without raw identifiers).
    int BuildCatalogMap();

    // The spectral type with "J" appended for a multiple object (kind not 0).
    std::string GetSpectralType() const;
    bool IsPartOfGroup() const { return partOfGroup; }
    double GetRadialVelocity() const { return radialVelocity; }
    double GetVMag() const { return vMag; }
    const std::string& GetNames() const { return names; }
    std::int32_t GetTeffCount() const { return teffCount; }
    double GetTeff() const { return teffMean; }
    bool HasFeH() const { return fehCount > 0; }
    Fixed4 GetFeH() const { return fehMiddle; }
    Fixed4 GetFeHError() const { return fehSpread; }
    std::uint8_t GetSystemKind() const { return kind; }
    bool IsYoung() const { return young; }
    bool HasPlanets() const { return hasPlanets; }
    Fixed4 GetUMag() const { return uMag; }
    Fixed4 GetBMag() const { return bMag; }
    Fixed4 GetBMagError() const { return bMagError; }
    Fixed4 GetGMag() const { return gMag; }
    Fixed4 GetRMag() const { return rMag; }
    Fixed4 GetIMag() const { return iMag; }
    Fixed4 GetJMag() const { return jMag; }
    Fixed4 GetHMag() const { return hMag; }
    Fixed4 GetKMag() const { return kMag; }
    Fixed4 GetKMagError() const { return kMagError; }

    // Case-sensitive; an empty text is never contained.
    bool ObjectTextContains(std::string_view text) const;

    // The translated identifiers, comma-separated: system catalogues and component
    // identifiers first, then the Hipparcos number, then the rest. Empty without a map.
    std::string CatalogIDsText() const;
    // Every raw pair as "catalogue identifier", joined by ",".
    std::string RawIdentifiersText() const;
    // "middle" or "middle±half-range" in kelvin.
    std::string TeffText() const;
    // Empty without a metallicity; else "+0.12", "-0.12 ± 0.18 (-0.14) [4]" and the like.
    std::string FeHText() const;
    // "V: 11.510  B: 12.950  Rc: ----  Ic: ----".
    std::string FluxesText() const;
    // Appends the summary shown before the data is applied; brief leaves out the group,
    // planet, radial-velocity and V lines. Lines end with CR LF, the last ("Log g : ") without.
    void SummaryText(std::string& text, bool brief) const;
    // Appends the shorter summary shown before a log g is applied.
    void LogGSummaryText(std::string& text) const;

private:
    void AppendIdentifierLines(std::string& text) const;
};

// Address of a position query. frameCode 0..7 names the frame and epoch of the position
// (0 B1950, 1 B1975, 2 J2000, 3 J2014, 4 J2015, 5 J2017, 6 J2015.5, 7 J1991.25); any other
// code adds no frame. A radius below 1 or an empty RA or Dec text is an assertion.
std::string MakeSimbadCoordURL(std::string_view raText, std::string_view decText, int radiusArcmin, int frameCode,
                               const SimbadSettings& settings = SimbadSettings{});
// Address of an identifier query that also asks for the metallicity and spectral tables.
// An empty identifier is an assertion.
std::string MakeSimbadIDURL(std::string_view identifier, const SimbadSettings& settings = SimbadSettings{});

// What a look-up found.
enum class SimbadLookupStatus {
    Found,           // one object page, parsed
    NotFound,        // the service answered that no object matches
    SeveralObjects,  // the service answered with a list of objects instead of one page
    ServiceFailed,   // no page: no reply, an HTTP failure or an empty reply
    Unreadable,      // a page arrived that is none of the above (an error page) or does not parse
};

struct SimbadLookup {
    SimbadLookupStatus status = SimbadLookupStatus::ServiceFailed;
    std::unique_ptr<SimbadData> data;  // only with Found; belongs to the caller
    long httpStatus = 0;               // the HTTP status when one arrived
    std::string message;               // why the service failed or the page was unreadable
    bool NothingDownloaded() const { return status == SimbadLookupStatus::ServiceFailed; }
    // No answer the program can read: a run stops (or pauses) on it as on a lost connection,
    // never taking it for "not found".
    bool Failed() const {
        return status == SimbadLookupStatus::ServiceFailed || status == SimbadLookupStatus::Unreadable;
    }
    // What a run tells the user when it stops on a failed look-up, as one clause without a
    // closing stop: the service's own failure when no page came (it could not be reached and
    // why, an error status, an empty reply), "SIMBAD gave no usable answer (<why>)" when a page
    // came that cannot be read.
    std::string FailureText() const;
};

// Classifies and parses one reply text (the identifier catalogue map included).
SimbadLookup ReadSimbadPage(const std::string& page, const SimbadSettings& settings = SimbadSettings{});
// An http or https address on the configured service's host.
bool IsSimbadAddress(const std::string& url, const SimbadSettings& settings = SimbadSettings{});
// GETs the address and reads the reply. Only addresses on the service's host are fetched,
// redirects included; any other is a service failure with a message.
SimbadLookup FetchSimbadData(const std::string& url, const SimbadSettings& settings = SimbadSettings{});
// The same, reduced to an object or none: nothingDownloaded is true when no page arrived
// (the service could not be reached or failed) and false when a page arrived, parsed or not.
std::unique_ptr<SimbadData> FetchSimbadData(const std::string& url, bool& nothingDownloaded,
                                            const SimbadSettings& settings = SimbadSettings{});

}  // namespace zb
