#pragma once
// The road to the VizieR catalogue service: the search-form bodies of seven catalogues (APASS,
// 2MASS, Gaia DR2, UCAC4, Gaia DR1, DENIS, SDSS), the reader of a VizieR HTML result table, the
// three result records the data commands use (APASS magnitudes, 2MASS magnitudes, Gaia DR2
// astrometry and magnitudes) and the fetches that post a form and read the reply.
//
// Nothing here keeps shared state: each call makes its own body, request and cursor, so the
// identifier-fetch worker may post queries while the main thread does. A result record
// belongs to its caller and is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gaiadr2base.h"
#include "httpwrappers.h"
#include "stringparser.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

// Where the queries go. The service address is the scheme and host (with port) only; the form
// path is appended to it. The portal address travels inside every form body (the service
// expects it there); it is a value like any other and is encoded.
struct VizierSettings {
    std::string serviceUrl = "https://vizier.cds.unistra.fr";
    std::string portalStoreUrl = "https://cdsportal.u-strasbg.fr/StoreVizierData.html";
    HttpSettings http;
};

// Path of the search form on the service.
inline constexpr std::string_view kVizierFormPath = "/viz-bin/VizieR-4";

// ---- Form bodies ------------------------------------------------------------------------

// Percent-encodes one value for a form body: bytes 00..20 and 7F..FF and every character
// among "\|`%<>[]^{}#&+/:;=?@ become %XX (upper-case hex); letters, digits and -._~,*!$'()
// stay. Whatever the value holds, it stays one value.
std::string EncodeURLElement(std::string_view value);

// "RA Dec" of a cone search: RA in degrees with 6 decimals, Dec with 5, encoded ("%20").
// A non-finite coordinate throws ArithmeticError.
std::string FormatQueryPosition(double raDeg, double decDeg);

// APASS DR9 rows within radiusArcmin of the target (a name or a position text).
std::string BuildAPASSQuery(std::string_view target, double radiusArcmin,
                            const VizierSettings& settings = VizierSettings{});
// The 2MASS point source of a designation, sent as given.
std::string Build2MASSQuery(std::string_view designation, const VizierSettings& settings = VizierSettings{});
// The Gaia DR2 source of an identifier.
std::string BuildGaiaDR2Query(std::string_view source, const VizierSettings& settings = VizierSettings{});
// UCAC4 entries within 30 arcseconds of the position whose 2MASS J, H and Ks are those given.
std::string BuildUCAC4Query(double raDeg, double decDeg, Fixed4 j, Fixed4 h, Fixed4 ks,
                            const VizierSettings& settings = VizierSettings{});
// Gaia DR1 sources within 6 arcseconds of the position whose mean G lies in lowG .. highG.
std::string BuildGaiaDR1Query(double raDeg, double decDeg, double lowG, double highG,
                              const VizierSettings& settings = VizierSettings{});
// DENIS sources within radiusArcsec of the position whose J and K lie within 0.35 of those given.
std::string BuildDENISQuery(double raDeg, double decDeg, std::uint16_t radiusArcsec, double j, double k,
                            const VizierSettings& settings = VizierSettings{});
// The primary SDSS DR9 object of an objID.
std::string BuildSDSSQuery(std::string_view objID, const VizierSettings& settings = VizierSettings{});

// ---- Result pages -----------------------------------------------------------------------

// The reading state over one result page: a case-sensitive cursor, the parsed flag and which
// row class the next row search looks for (rows alternate "tuple-2", "tuple-1", ...).
// Once a row is entered, cell reads stay inside it: a short row never borrows cells of the
// next one. Every read is bounded by the page; a truncated page makes the read fail.
class VizieRDataBase {
public:
    VizieRDataBase() = default;
    virtual ~VizieRDataBase() = default;
    VizieRDataBase(const VizieRDataBase&) = delete;
    VizieRDataBase& operator=(const VizieRDataBase&) = delete;

    bool Parsed() const { return parsed_; }

    // Opens the page and moves past the VizieR heading, the catalogue title and the first
    // "tuple-2" row. False for an empty page or when a step fails.
    bool OpenTable(std::string_view title, const std::string& page);
    // Moves past n cells of the current row; 0 gives False.
    bool SkipCells(std::uint16_t n);
    // The next cell's text without tags and blanks ("&nbsp;" reads as empty). False when the
    // page has no further complete cell in the row. Without an open page: assertion.
    bool ReadCell(std::string& text);
    // The next cell as a number; a cell that is not a number gives the default.
    bool ReadRealCell(double defaultValue, double& value);
    // Two cells that must both be numbers; the outputs change only on success.
    bool ReadValueErrorCells(double& value, double& error);
    // Moves past the start of the next row of the expected class, then flips the class.
    bool NextRow();

protected:
    // A new cursor over the page; true when it moved past the VizieR heading.
    bool OpenPage(const std::string& page);
    bool EnterRow(std::string_view rowMarker);
    void Release() { cursor_.reset(); }

    std::optional<StringParsing> cursor_;
    bool parsed_ = false;
    bool rowToggle_ = false;
};

// The rows of an APASS result, in page order. None values: V 99.999, B, Rc, Ic kFixedNone;
// errors 0.
class APASSVizieRData : public VizieRDataBase {
public:
    static constexpr double kNoV = 99.999;

    // Reads every row; rows with g', r' and i' are converted to V, B, Rc and Ic with J.
    // True when at least one row was taken.
    bool ReadPage(const std::string& page, Fixed4 j);

    bool HasRows() const { return hasRows_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(v_.size()); }
    // "V: 11.234±0.045  B: 12.500±0.061  Rc: 99.999  Ic: 99.999"; False for a bad index.
    bool RowText(std::int32_t index, std::string& text) const;
    // False for a bad index or a value that is none (V from 99.0, the others from 99.0000).
    bool GetV(std::int32_t index, double& v) const;
    bool GetVError(std::int32_t index, double& error) const;
    bool GetB(std::int32_t index, Fixed4& b, Fixed4& bError) const;
    bool GetRc(std::int32_t index, Fixed4& rc) const;
    bool GetIc(std::int32_t index, Fixed4& ic) const;

private:
    bool ValidIndex(std::int32_t index) const { return index >= 0 && index < Count(); }

    bool hasRows_ = false;
    std::vector<double> v_;
    std::vector<double> vError_;
    std::vector<Fixed4> b_;
    std::vector<Fixed4> bError_;
    std::vector<Fixed4> rc_;
    std::vector<Fixed4> ic_;
};

// One 2MASS point source. A band is good only when it was read and its contamination flag
// says clean.
class VizieR2MASSData : public VizieRDataBase {
public:
    // Reads the first row. False when the page, the row, every band or the flags do not read.
    bool ReadPage(const std::string& page);

    Fixed4 J() const { return j_; }
    Fixed4 JError() const { return jError_; }
    Fixed4 H() const { return h_; }
    Fixed4 HError() const { return hError_; }
    Fixed4 Ks() const { return ks_; }
    Fixed4 KsError() const { return ksError_; }
    bool JBad() const { return jBad_; }
    bool HBad() const { return hBad_; }
    bool KsBad() const { return ksBad_; }
    bool AllBandsBad() const { return jBad_ && hBad_ && ksBad_; }
    // The good bands, one line each (CR LF): "J : 9.644 ( ± 0.024 )", "H : ...", "Ks: 8.218 ± 0.023".
    std::string Text() const;

private:
    Fixed4 j_ = kFixedNone;
    Fixed4 jError_ = 0;
    Fixed4 h_ = kFixedNone;
    Fixed4 hError_ = 0;
    Fixed4 ks_ = kFixedNone;
    Fixed4 ksError_ = 0;
    bool jBad_ = true;
    bool hBad_ = true;
    bool ksBad_ = true;
};

// One Gaia DR2 source as VizieR gives it. The parallax (mas) carries the +0.029 mas zero-point
// correction; -1 means none.
class VizieRGaiaData : public VizieRDataBase {
public:
    static constexpr double kParallaxZeroPoint = 0.029;  // mas, Lindegren et al. 2018

    // Reads the first row. False when any step fails; the record is then to be discarded.
    bool ReadPage(const std::string& page);

    const GaiaDR2Mags* Magnitudes() const { return magnitudes_.get(); }
    const std::string& RAText() const { return raText_; }
    const std::string& DecText() const { return decText_; }
    double Parallax() const { return parallax_; }
    double ParallaxError() const { return parallaxError_; }
    const std::string& PMRAText() const { return pmRAText_; }
    const std::string& PMDecText() const { return pmDecText_; }
    bool HasParallax() const { return parallax_ > 0.0; }
    // Magnitude summary, position and (when there is one) parallax, lines ended by CR LF.
    std::string Text() const;

private:
    std::unique_ptr<GaiaDR2Mags> magnitudes_;
    std::string raText_;
    std::string decText_;
    double parallax_ = -1.0;
    double parallaxError_ = 0.0;
    std::string pmRAText_;
    std::string pmDecText_;
};

// ---- Fetches ----------------------------------------------------------------------------

enum class VizierFetchStatus {
    Found,          // a result was read
    NoResult,       // a page arrived that holds no readable result
    ServiceFailed,  // no reply, a status outside 2xx or an empty reply
};

// One posted form: the page when a non-empty 2xx reply arrived, else why not.
struct VizierReply {
    bool ok = false;
    long httpStatus = 0;  // 0 when no reply arrived
    std::string page;     // ISO-8859-1 reply converted to UTF-8
    std::string message;  // the service failure text; empty when ok
};

// Posts a form body to the service's search form. A failure carries one of:
// "The VizieR service could not be reached: <reason>"
// "The VizieR service answered with an error (HTTP status <n>)."
// "The VizieR service sent an empty reply."
VizierReply PostVizierForm(const std::string& body, const VizierSettings& settings = VizierSettings{});

template <class Data>
struct VizierFetch {
    VizierFetchStatus status = VizierFetchStatus::ServiceFailed;
    std::unique_ptr<Data> data;  // only with Found; belongs to the caller
    long httpStatus = 0;
    std::string message;  // with ServiceFailed: why

    // What to tell the user: empty when found, the service failure text, or
    // "Unable to find valid <catalogue> results!" when the page held nothing readable.
    std::string Problem(std::string_view catalogue) const {
        switch (status) {
            case VizierFetchStatus::Found: return std::string();
            case VizierFetchStatus::ServiceFailed: return message;
            case VizierFetchStatus::NoResult: break;
        }
        return "Unable to find valid " + std::string(catalogue) + " results!";
    }
};

// APASS rows within 0.2 arcminutes of the target, converted with J.
VizierFetch<APASSVizieRData> FetchAPASSByPosition(std::string_view target, Fixed4 j,
                                                  const VizierSettings& settings = VizierSettings{});
// The 2MASS source of a designation; a leading "J" is dropped first. Whether every band is bad
// is the caller's test.
VizierFetch<VizieR2MASSData> Fetch2MASSByID(std::string_view designation,
                                            const VizierSettings& settings = VizierSettings{});
// The Gaia DR2 source of an identifier.
VizierFetch<VizieRGaiaData> FetchGaiaDR2BySource(std::string_view source,
                                                 const VizierSettings& settings = VizierSettings{});

}  // namespace zb
