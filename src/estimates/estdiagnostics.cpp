/*
 * Writes one CSV row per estimator, comparing its own values with published calibrations.
 * DiagnosticRowOf chooses one of four files: late dwarf, white dwarf, giant, or main. It writes
 * the common columns first, then the columns that belong to that file. EstimationDiagnostics
 * creates all four files and writes their headers in Open. It then appends a row per call and
 * flushes each line, and closes them in CloseAll. Any failed create or write closes every file and
 * throws DiagnosticFileError. WriteEstimatorDataRows feeds a star system's estimators through it.
 */
#include "estdiagnostics.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

#include "calibrations.h"
#include "df_strings.h"
#include "estbasics.h"
#include "fluxtransform.h"
#include "mathlib.h"
#include "physestimates.h"
#include "starconstants.h"
#include "starestimator.h"
#include "starsystem.h"
#include "utilities.h"
#include "whitedwarf.h"

namespace zb {

namespace {

// Indexed by the DiagnosticFile value; kHeaders follows the same order, so Open gives file i
// header i.
constexpr std::array<const char*, kDiagnosticFileCount> kFileNames = {"estdata.csv", "estdata_m.csv",
                                                                      "estdata_d.csv", "estdata_g.csv"};

// The blanks after some commas and the trailing commas are part of the lines.
constexpr std::array<const char*, kDiagnosticFileCount> kHeaders = {
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,BB BoMag,BB BCv,SatK,"
    "Cas B-V TEff,Cas V-I TEff, Cas V-K TEff,Cas B-V BCv,Cas V-I BCv,Cas V-K BCv,Al B-V TEff,Al V-K TEff,"
    "Al V-K BCv,Boy B-V Teff,Boy MK TEff,PM V-K TEff,PM V-J Teff,PM V-K BCv,PM V-J BCv,HB B-V TEff,HB V-K TEff,"
    "HB V-K BCv,HB V-J BCv,Huang B-V TEff,Huang V-K TEff,Torres Mass 1,Torres Mass 2,Moya Mass,",
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,C Teff,Teff Diff 2,"
    "EPD 2,C BCv,BCv Diff,% BCv Diff,CKB,% BCv Diff 2,CJB,Casa TEff, Casa EPD,Byj TEff,Byj EPD, DupK Bmag, "
    "Dup BCv, DupH Bmag, Dup BC,Mann Mass",
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,BB BoMag,BB BCv,"
    "Z Mass 1,BCv,Blackbody Radius,ZMass 2",
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,BB BoMag,BB BCv,SatK,"
    "Alonso TEff,Alonso BCv,TEff EPD,HB V-K TEff,HB V-J TEff,Huang B-V TEff,Huang V-H TEff,",
};

// Every line, header or row, ends in CR LF.
constexpr std::string_view kLineEnd = "\r\n";


// A colour of two absolute magnitudes; nothing when either is unknown, since 999 - 999 would
// land inside many calibration windows.
std::optional<double> Colour(double a, double b) {
    if (!KnownBelow90(a) || !KnownBelow90(b)) return std::nullopt;
    return a - b;
}

// ---- Field formats ----

std::string Fixed(double value, int decimals) { return FormatReal(value, decimals); }

// Temperatures: rounded, halves to even, only above 50.
std::string IntField(double value) {
    // The negated test also empties NaN. Example: 3200.5 becomes 3200 and 3201.5 becomes 3202.
    if (!(value > 50.0)) return {};
    return FormatReal(RoundHalfEven(value), 0);
}

// Magnitudes and corrections: three decimals, only below 60.
std::string MagField(double value) {
    // Empties NaN as well as unknown magnitudes such as 90 or 999.
    if (!(value < 60.0)) return {};
    return FormatReal(value, 3);
}

// A calibration temperature of a colour as an Int field; empty when the colour is unknown or
// the calibration does not apply.
std::string TeffField(const std::optional<double>& colour, const std::function<bool(double, double&)>& relation) {
    double t = 0.0;
    // The relation is not called without a colour. A failed calibration and a temperature of 50 K
    // or less both give an empty field.
    if (!colour || !relation(*colour, t)) return {};
    return IntField(t);
}

// The same for a relation that also takes [Fe/H].
std::string TeffField(const std::optional<double>& colour, bool (*relation)(double, Fixed4, double&), Fixed4 feh) {
    // Wraps the [Fe/H] relation so that both overloads share the same empty-field rules.
    return TeffField(colour, [relation, feh](double x, double& t) { return relation(x, feh, t); });
}

// Builds a row: each Add puts a comma before the field.
class RowText {
public:
    explicit RowText(std::string_view id) : text_(id) {}
    // The common part uses Add, giving ID,a,b,...; the class part uses AddOwn, giving a,b,... each
    // with a trailing comma.
    void Add(std::string_view field) {
        text_ += ',';
        text_ += field;
    }
    // Own-part fields are each followed by a comma.
    void AddOwn(std::string_view field) {
        text_ += field;
        text_ += ',';
    }
    // Moves the text out, so a row is taken once.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// The estimator's values that several parts use.
struct StarValues {
    const EstimationParser& e;
    double v, ks, j, h, ic, b;
    Fixed4 feh;
    Fixed4 logG;
    double mbol;
    double luminosity;
    // Teff B when positive, else Teff A when positive, else 0.
    double teff;
};

StarValues ValuesOf(const EstimationParser& e) {
    // Example: Teff B 0 and Teff A 4500 give 4500.
    const double teff = e.TeffB() > 0.0 ? e.TeffB() : e.TeffA() > 0.0 ? e.TeffA() : 0.0;
    return StarValues{e,        e.AbsoluteV(),  e.AbsoluteKs(), e.AbsoluteJ(),
                      e.AbsoluteH(), e.AbsoluteIc(), e.AbsoluteB(), e.FeH(),
                      e.LogG(), MbolFromLuminosity(e.Luminosity()), e.Luminosity(), teff};
}

bool IsLateDwarfRow(const EstimationParser& e) {
    const int code = e.LumClassCode();
    // The class code must be V or later but not white dwarf, and the estimator's own late-dwarf
    // test must pass.
    return code >= kLumV && code != kLumWhiteDwarf && e.LateDwarfTest();
}

void AddCommonPart(RowText& row, const StarValues& s, int radiusDecimals) {
    const EstimationParser& e = s.e;
    row.Add(e.SpectralTypeText());
    row.Add(LumClassName(e.LumClassCode()));
    row.Add(MagField(s.v));
    row.Add(MagField(s.ks));
    row.Add(IntField(e.TeffA()));
    row.Add(IntField(e.TeffB()));
    row.Add(MagField(s.mbol));
    // BcV 1 is Mbol - V, written only when V is known.
    row.Add(KnownBelow90(s.v) ? MagField(s.mbol - s.v) : std::string());
    row.Add(Fixed(FixedToReal(s.feh), 2));
    row.Add(Fixed(e.Radius(), radiusDecimals));
    row.Add(Fixed(e.Mass(), 3));
    if (const auto vk = Colour(s.v, s.ks)) {
        double t = 0.0;
        // A failed polynomial writes 0 in V-K TEff rather than an empty field.
        if (!TeffFromVKPolynomial(*vk, t)) t = 0.0;
        row.Add(Fixed(*vk, 3));
        row.Add(Fixed(t, 0));
    } else {
        row.Add({});
        row.Add({});
    }
}

// BB BoMag and BB BCv from the black-body correction at the star's temperature.
void AddBlackBodyFields(RowText& row, const StarValues& s) {
    // BlackbodyBCV needs 100 K or more; a lower measured Teff gives no columns.
    if (!(s.teff >= 100.0)) {
        row.AddOwn({});
        row.AddOwn({});
        return;
    }
    // BlackbodyBCV is 0 for the Sun, whose own correction is 4.74 - 4.862 = -0.122.
    const double bc = BlackbodyBCV(s.teff) + (kSolarMbol - kSolarAbsV);
    row.AddOwn(MagField(s.v + bc));
    row.AddOwn(MagField(bc));
}

void AddSatK(RowText& row, const StarValues& s) { row.AddOwn(s.e.KsUnreliable() ? "T" : "F"); }

// Mbol - V from a bolometric luminosity; empty unless the luminosity is positive.
std::string BCFromLuminosityField(double luminosity, double v) {
    // Guarded because MbolFromLuminosity throws for L <= 0.
    if (!(luminosity > 0.0) || !std::isfinite(luminosity)) return {};
    return MagField(MbolFromLuminosity(luminosity) - v);
}

double Epd(double a, double b) { return FourthPowerPercentDifference(a, b); }

void AddMainPart(RowText& row, const StarValues& s) {
    const auto bv = Colour(s.b, s.v);
    const auto vi = Colour(s.v, s.ic);
    const auto vk = Colour(s.v, s.ks);
    const auto vj = Colour(s.v, s.j);
    const Fixed4 feh = s.feh;

    AddBlackBodyFields(row, s);
    AddSatK(row, s);
    row.AddOwn(TeffField(bv, CasagrandeTeffBV, feh));
    row.AddOwn(TeffField(vi, CasagrandeTeffVI, feh));
    row.AddOwn(TeffField(vk, CasagrandeTeffVK, feh));

    // Mbol = z - 2.5 log10(10^(-0.4 V) r), so Mbol - V = z - 2.5 log10 r.
    auto casagrandeBC = [&](const std::optional<double>& colour, bool (*flux)(double, Fixed4, double&), double z) {
        double r = 0.0;
        if (!colour || !flux(*colour, feh, r) || !(r > 0.0) || !std::isfinite(r)) return std::string();
        return MagField(z - 2.5 * Log10(r));
    };
    row.AddOwn(casagrandeBC(bv, CasagrandeFluxBV, 0.98472324));
    row.AddOwn(casagrandeBC(vi, CasagrandeFluxVI, 0.9661));
    row.AddOwn(casagrandeBC(vk, CasagrandeFluxVK, 0.974511));

    row.AddOwn(TeffField(bv, AlonsoTeffBV, feh));
    row.AddOwn(TeffField(vk, AlonsoTeffVK, feh));
    double bcK = 0.0;
    // Mbol = Ks + BCK, so Mbol - V is written as Ks + BCK - V; the J correction below works the
    // same way.
    row.AddOwn(vk && AlonsoBCK(*vk, feh, bcK) ? Fixed(s.ks + bcK - s.v, 3) : std::string());

    row.AddOwn(TeffField(bv, BoyajianTeffBV));
    row.AddOwn(TeffField(vk, BoyajianTeffVK, feh));

    row.AddOwn(TeffField(vk, YoungTeffVK));
    row.AddOwn(TeffField(vj, YoungTeffVJ));
    double bcV = 0.0;
    row.AddOwn(vk && YoungBCVFromVK(*vk, bcV) ? MagField(bcV) : std::string());
    double bcJ = 0.0;
    row.AddOwn(vj && YoungBCJFromVJ(*vj, bcJ) ? MagField(s.j + bcJ - s.v) : std::string());

    row.AddOwn(TeffField(bv, HBTeffBVDwarf, feh));
    row.AddOwn(TeffField(vk, HBTeffVKDwarf, feh));
    double l = 0.0;
    // No colour check here: HBLuminosityVK tests both magnitudes against 90 itself.
    row.AddOwn(HBLuminosityVK(s.v, s.ks, feh, l) ? BCFromLuminosityField(l, s.v) : std::string());
    l = 0.0;
    row.AddOwn(HBLuminosityVJ(s.v, s.j, feh, l) ? BCFromLuminosityField(l, s.v) : std::string());

    row.AddOwn(TeffField(bv, HuangTeffBV, feh));
    double huangVK = 0.0;
    // huangVK stays 0 when the colour is unknown or out of range, which empties its field and
    // skips both Huang-based masses below.
    if (vk && !HuangTeffVK(*vk, feh, huangVK)) huangVK = 0.0;
    row.AddOwn(IntField(huangVK));

    double m = 0.0;
    // Masses are written both from the star's own Teff and from the Huang V-Ks Teff; log g and
    // [Fe/H] ranges are checked inside.
    row.AddOwn(s.teff > 0.0 && TorresMass(s.teff, feh, s.logG, m) ? MagField(m) : std::string());
    m = 0.0;
    row.AddOwn(huangVK > 50.0 && TorresMass(huangVK, feh, s.logG, m) ? MagField(m) : std::string());
    m = 0.0;
    row.AddOwn(s.teff > 0.0 && MoyaMass(s.teff, s.luminosity, feh, m) ? MagField(m) : std::string());
    m = 0.0;
    row.AddOwn(huangVK > 50.0 && MoyaMass(huangVK, s.luminosity, feh, m) ? MagField(m) : std::string());
}

void AddLateDwarfPart(RowText& row, const StarValues& s) {
    const EstimationParser& e = s.e;
    // tref can be 0 or negative when neither temperature is set; epdField then writes nothing.
    const double tref = e.TeffB() > 0.0 ? e.TeffB() : e.TeffA();
    const double bc1 = s.mbol - s.v;
    const auto vk = Colour(s.v, s.ks);
    const auto vj = Colour(s.v, s.j);
    // The percent difference needs two positive temperatures.
    auto epdField = [tref](double t) { return t > 0.0 && tref > 0.0 ? Fixed(Epd(t, tref), 1) : std::string(); };

    double tc = 0.0;
    // A successful late-dwarf V-J Teff gives three fields: the Teff, its difference from tref, and
    // their percent difference.
    if (e.LateDwarfTeffVJ(tc)) {
        row.AddOwn(Fixed(tc, 0));
        row.AddOwn(Fixed(tc - tref, 0));
        row.AddOwn(epdField(tc));
    } else {
        for (int i = 0; i < 3; ++i) row.AddOwn({});
    }

    double bc = 0.0;
    if (vj && KnownBelow90(s.v) && MannBCV(*vj, s.feh, bc)) {
        row.AddOwn(Fixed(bc, 3));
        row.AddOwn(Fixed(std::fabs(bc - bc1), 3));
        // Flux difference in percent of the two corrections. Example: bc - bc1 = 0.1 gives
        // 10^-0.04 = 0.912, written as 8.80.
        row.AddOwn(Fixed(100.0 * std::fabs(1.0 - Exp10(-0.4 * (bc - bc1))), 2));
    } else {
        for (int i = 0; i < 3; ++i) row.AddOwn({});
    }

    if (KnownBelow90(s.ks) && KnownBelow90(s.v)) {
        // A linear bolometric magnitude in Ks; the columns are its difference from V and the
        // matching flux difference against BcV 1.
        const double m = 1.08 * s.ks + 2.07;
        row.AddOwn(Fixed(m - s.v, 3));
        row.AddOwn(Fixed(100.0 * std::fabs(1.0 - Exp10(-0.4 * (m - s.v - bc1))), 2));
    } else {
        row.AddOwn({});
        row.AddOwn({});
    }

    // The same kind of linear relation in J, written as a difference from V.
    row.AddOwn(KnownBelow90(s.j) && KnownBelow90(s.v) ? Fixed(1.07 * s.j + 1.22 - s.v, 3) : std::string());

    double t = 0.0;
    if (vk && CasagrandeMDwarfTeff(*vk, t)) {
        row.AddOwn(Fixed(t, 0));
        row.AddOwn(epdField(t));
    } else {
        row.AddOwn({});
        row.AddOwn({});
    }
    t = 0.0;
    if (vk && BoyajianTeffVK(*vk, s.feh, t)) {
        row.AddOwn(Fixed(t, 0));
        row.AddOwn(epdField(t));
    } else {
        row.AddOwn({});
        row.AddOwn({});
    }

    // Writes two fields per band, Mbol and Mbol - V, or two empties so that later columns keep
    // their place.
    auto dupuy = [&](double mag, DupuyBand band) {
        double l = 0.0;
        if (KnownBelow90(mag) && DupuyLuminosity(mag, band, l) && l > 0.0 && std::isfinite(l)) {
            const double mb = MbolFromLuminosity(l);
            row.AddOwn(Fixed(mb, 3));
            row.AddOwn(KnownBelow90(s.v) ? Fixed(mb - s.v, 3) : std::string());
        } else {
            row.AddOwn({});
            row.AddOwn({});
        }
    };
    dupuy(s.ks, DupuyBand::kKs);
    dupuy(s.h, DupuyBand::kH);

    double mass = 0.0;
    // Writes nothing, not even an empty field, when Ks is unknown or out of range.
    if (KnownBelow90(s.ks) && MannMassKs(s.ks, mass)) row.AddOwn(Fixed(mass, 3));
}

void AddWhiteDwarfPart(RowText& row, const StarValues& s) {
    const EstimationParser& e = s.e;
    AddBlackBodyFields(row, s);
    // The fit needs a positive radius; an unset radius (-1) gives no mass.
    row.AddOwn(e.Radius() > 0.0 ? Fixed(WDMassFromRadius(e.Radius(), false), 2) : std::string());

    // The hydrogen or helium model follows the type text alone, not the atmosphere setting.
    const bool hydrogen = e.SpectralTypeText().starts_with("DA");
    // An unknown log g is stored negative (-9.99), and then 8.0 is used for the model lookup.
    const Fixed4 logG = e.LogG() < 0 ? RealToFixed(8.0) : e.LogG();
    double bc = 0.0;
    double ratio = 1.0;
    // The ratio divides the radius below, so it must be positive and finite; otherwise the three
    // columns stay empty.
    if (!WhiteDwarfModelsLoaded() || !WhiteDwarfModels().Lookup(hydrogen, logG, e.TeffA(), bc, ratio) ||
        !(ratio > 0.0) || !std::isfinite(ratio)) {
        for (int i = 0; i < 3; ++i) row.AddOwn({});
        return;
    }
    // The star's radius rescaled by the model's ratio gives the radius that a black body would
    // have.
    const double bbRadius = e.Radius() / ratio;
    double mass = 0.0;
    row.AddOwn(Fixed(bc, 3));
    row.AddOwn(Fixed(bbRadius, 4));
    row.AddOwn(WDMassFromRadiusTable(bbRadius, mass) ? Fixed(mass, 2) : std::string());
}

void AddGiantPart(RowText& row, const StarValues& s) {
    const EstimationParser& e = s.e;
    const auto vk = Colour(s.v, s.ks);
    const auto vj = Colour(s.v, s.j);
    const auto bv = Colour(s.b, s.v);
    const auto vh = Colour(s.v, s.h);
    const Fixed4 feh = s.feh;

    AddBlackBodyFields(row, s);
    AddSatK(row, s);
    double ta = 0.0;
    if (vk && !AlonsoGiantTeffVK(*vk, feh, ta)) ta = 0.0;
    row.AddOwn(IntField(ta));
    // No Alonso temperature means the correction and difference fields are empty, keeping the
    // columns aligned.
    if (ta <= 0.0) {
        row.AddOwn({});
        row.AddOwn({});
    } else {
        double bc = 0.0;
        row.AddOwn(AlonsoGiantBC(ta, feh, bc) ? Fixed(bc, 3) : std::string());
        // Percent difference against Teff A, at three decimals.
        row.AddOwn(e.TeffA() > 0.0 ? Fixed(Epd(ta, e.TeffA()), 3) : std::string());
    }
    row.AddOwn(TeffField(vk, HBTeffVKGiant, feh));
    row.AddOwn(TeffField(vj, HBTeffVJGiant, feh));
    row.AddOwn(TeffField(bv, HuangTeffBVGiant, feh));
    row.AddOwn(TeffField(vh, HuangTeffVHGiant, feh));
}

}  // namespace

const char* DiagnosticFileName(DiagnosticFile file) { return kFileNames[static_cast<std::size_t>(file)]; }
const char* DiagnosticHeader(DiagnosticFile file) { return kHeaders[static_cast<std::size_t>(file)]; }

std::optional<DiagnosticRow> DiagnosticRowOf(const EstimationParser& e, std::string_view idText) {
    // A type text beginning with '?' gives no row in any file.
    if (e.SpectralTypeText().starts_with('?')) return std::nullopt;
    // An unset luminosity is -1, but 0 or a non-finite value is no estimate either (and has no
    // bolometric magnitude).
    if (!(e.Luminosity() > 0.0) || !std::isfinite(e.Luminosity())) return std::nullopt;
    const bool lateDwarf = IsLateDwarfRow(e);
    // A late dwarf needs a known Ks or V; a missing one still yields empty fields.
    if (lateDwarf && !KnownBelow90(e.AbsoluteKs()) && !KnownBelow90(e.AbsoluteV())) return std::nullopt;

    const StarValues s = ValuesOf(e);
    DiagnosticRow result;
    RowText row(idText);
    if (lateDwarf) {
        result.file = DiagnosticFile::kLateDwarf;
        AddCommonPart(row, s, 3);
        row.Add({});  // the own part follows a comma
        AddLateDwarfPart(row, s);
    } else if (e.SpectralTypeText().starts_with('D')) {
        result.file = DiagnosticFile::kWhiteDwarf;
        AddCommonPart(row, s, 4);
        row.Add({});
        AddWhiteDwarfPart(row, s);
    } else if (e.LumClassCode() >= kLumHypergiant && e.LumClassCode() <= kLumIIIIV) {
        result.file = DiagnosticFile::kGiant;
        AddCommonPart(row, s, 4);
        row.Add({});
        AddGiantPart(row, s);
    } else {
        result.file = DiagnosticFile::kMain;
        AddCommonPart(row, s, 3);
        row.Add({});
        AddMainPart(row, s);
    }
    result.text = row.Take();
    return result;
}

// ---- The files ----

namespace {

std::string ErrorText(const char* what, const std::filesystem::path& path, int error) {
    std::string text = std::string(what) + " \"" + path.string() + "\"";
    // The system message is added only when errno was set.
    if (error != 0) text += ": " + std::string(std::strerror(error));
    return text;
}

}  // namespace

// A destructor cannot report failure, so any close failure is dropped here; Close throws instead.
EstimationDiagnostics::~EstimationDiagnostics() { (void)CloseAll(); }

bool EstimationDiagnostics::Open(const std::filesystem::path& folder) {
    // A second Open while open leaves the current files alone and returns false.
    if (open_) return false;
    for (int i = 0; i < kDiagnosticFileCount; ++i) {
        paths_[i] = folder / kFileNames[i];
        // Reset so that ErrorText reports fopen's own errno, or no suffix when it set none.
        errno = 0;
        files_[i] = std::fopen(paths_[i].c_str(), "wb");
        if (files_[i] == nullptr) {
            const std::string message = ErrorText("Cannot create file", paths_[i], errno);
            (void)CloseAll();
            throw DiagnosticFileError(message);
        }
    }
    open_ = true;
    // Headers are written only after all four files exist; a failed header write closes everything
    // and throws.
    for (int i = 0; i < kDiagnosticFileCount; ++i) WriteLine(i, kHeaders[i]);
    return true;
}

void EstimationDiagnostics::WriteLine(int index, std::string_view text) {
    std::FILE* f = files_[index];
    errno = 0;
    // Short-circuits, so nothing follows a short write. Flushing after each line means an
    // interruption leaves whole lines.
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
                    std::fwrite(kLineEnd.data(), 1, kLineEnd.size(), f) == kLineEnd.size() && std::fflush(f) == 0;
    if (!ok) {
        const std::string message = ErrorText("Cannot write file", paths_[index], errno);
        (void)CloseAll();
        throw DiagnosticFileError(message);
    }
}

bool EstimationDiagnostics::WriteDiagnosticRow(const EstimationParser& estimator, std::string_view idText) {
    // Rows are dropped with false before Open or after any close.
    if (!open_) return false;
    const auto row = DiagnosticRowOf(estimator, idText);
    // Rows that DiagnosticRowOf rejects write nothing and return false.
    if (!row) return false;
    WriteLine(static_cast<int>(row->file), row->text);
    return true;
}

// Every file is flushed and closed even after one fails; only the first failure is reported,
// naming the flush error when the flush failed.
std::string EstimationDiagnostics::CloseAll() {
    std::string failure;
    for (int i = 0; i < kDiagnosticFileCount; ++i) {
        if (files_[i] == nullptr) continue;
        errno = 0;
        const bool flushed = std::fflush(files_[i]) == 0;
        const int flushError = errno;
        errno = 0;
        const bool closed = std::fclose(files_[i]) == 0;
        const int closeError = errno;
        files_[i] = nullptr;
        if ((!flushed || !closed) && failure.empty()) {
            failure = ErrorText("Cannot write file", paths_[i], flushed ? closeError : flushError);
        }
    }
    open_ = false;
    return failure;
}

bool EstimationDiagnostics::Close() {
    const std::string failure = CloseAll();
    // Unlike the destructor, Close turns a close failure into DiagnosticFileError.
    if (!failure.empty()) throw DiagnosticFileError(failure);
    return true;
}

int WriteEstimatorDataRows(const StarSystem& system, EstimationDiagnostics& diagnostics) {
    return system.EstimatorDataRows([&diagnostics](const StarEstimates& estimates, std::string_view idText) {
        const auto* parser = dynamic_cast<const EstimationParser*>(&estimates);
        // Only estimators that are EstimationParser objects are written; all others report false
        // to EstimatorDataRows.
        return parser != nullptr && diagnostics.WriteDiagnosticRow(*parser, idText);
    });
}

}  // namespace zb
