/*
 * Builds the Plorex and Gravimap export texts of star systems and writes them to files.
 * SystemOutputter holds the export settings and one current system, set by SetSystem before each
 * PlorexLines or GravimapLines call; each call returns CR LF lines for every component. An
 * unresolved pair adds a line for a guessed companion. The guess adjusts the primary's estimators,
 * and EstimatorGuard puts them back once the lines are built. The writers gather every system's
 * text in memory as ISO-8859-1 bytes and write the file in one call, reporting every failure as
 * ExportError.
 */
#include "sysoutput.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "atomicfile.h"
#include "companionguess.h"
#include "df_strings.h"
#include "namingtables.h"
#include "newlocation.h"
#include "star_names.h"
#include "starestimator.h"
#include "zb_errors.h"

namespace zb {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Leading blanks skipped, then the whole rest must be the number.
bool ParseIntSkippingLeadingBlanks(std::string_view text, int& value) {
    // Only spaces and tabs are skipped, and trailing blanks are left in the text that ParseInt32
    // sees, unlike ParseTrimmedInt.
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::int32_t parsed = 0;
    if (!ParseInt32(text.substr(start), parsed)) return false;
    // value changes only on success, so a failed parse leaves the previous setting in place.
    value = parsed;
    return true;
}

bool ParseTrimmedInt(std::string_view text, int& value) {
    std::int32_t parsed = 0;
    if (!ParseInt32(Trim(text), parsed)) return false;
    value = parsed;
    return true;
}

std::string Replaced(std::string text, char from, char to) {
    // Every occurrence is replaced, not only the first.
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// A Gravimap field must never hold the separator.
std::string CsvField(std::string text) { return Replaced(std::move(text), ',', ';'); }

std::string_view ConstellationLatinName(int number) {
    // Numbers start at 1; 0 or a number past kConstellationCount gives an empty name, so the
    // Plorex constellation field is left empty.
    if (number < 1 || number > kConstellationCount) return {};
    return ConstellationNames[static_cast<std::size_t>(number - 1)].name;
}

const EstimationParser* ParserOf(const StarEstimates* estimator) {
    // Null when there is no estimator or it is some other StarEstimates kind; callers then fall
    // back to the star's own type text.
    return dynamic_cast<const EstimationParser*>(estimator);
}

// The location a line of component i uses: its own, else the system's; with system averages
// a copy carrying the averaged parallax and motion (held by keep).
const Location* LocationFor(const StarSystem& system, int i, bool averaged, std::unique_ptr<Location>& keep) {
    // i counts from 0, while GetStar counts from 1.
    const NewStarBase* star = system.GetStar(i + 1);
    const Location* location = star && star->GetLocation() ? star->GetLocation() : system.GetLocation();
    // Without averages asked, or without an averager, the location is returned as it is and keep
    // stays empty.
    if (location && averaged && system.Averager()) {
        // keep owns the averaged copy, so the returned pointer is valid only while the caller
        // holds keep.
        keep = system.Averager()->MakeLocation(location);
        return keep.get();
    }
    return location;
}

std::string PlaceholderOffset(int i, bool companion) {
    static constexpr std::string_view kPrimary[] = {"0,0,0", "5,0,0", "10,0,0", "15,0,0"};
    static constexpr std::string_view kCompanion[] = {"2,0,0", "7,0,0", "12,0,0", "17,0,0"};
    ZB_ASSERT(i >= 0);
    // Components past the fourth share the last offsets: i = 5 gives "15,0,0", and its companion
    // gets "17,0,0".
    const std::size_t k = static_cast<std::size_t>(std::min(i, 3));
    return std::string(companion ? kCompanion[k] : kPrimary[k]);
}

std::string BrownDwarfMassText(const BrownDwarfInfo& dwarf, bool withMinimum) {
    // A brown dwarf whose mass is zero is written as 0.04 solar masses.
    if (dwarf.IsMassZero()) return "0.04";
    return withMinimum ? dwarf.SolarMassTextMin() : dwarf.SolarMassText();
}

// Keeps a star's estimators while its companion is guessed (the guess adjusts the primary for
// the companion's light) and puts them back exactly when the scope ends, also on an error.
class EstimatorGuard {
public:
    explicit EstimatorGuard(StarInfo& star) : star_(star) {
        // The estimators are copied by value; a star whose estimator is not an EstimationParser
        // keeps nothing, and nothing is put back for it.
        if (auto* own = dynamic_cast<EstimationParser*>(star.GetEstimator(false))) own_ = *own;
        if (star.HasAveragedEstimator())
            if (auto* averaged = dynamic_cast<EstimationParser*>(star.GetEstimator(true))) averaged_ = *averaged;
    }
    ~EstimatorGuard() {
        // The kept values are assigned into the star's existing estimator objects, so the objects
        // themselves stay the same.
        if (own_)
            if (auto* own = dynamic_cast<EstimationParser*>(star_.GetEstimator(false))) *own = *own_;
        // The averaged copy is put back only while the star still has an averaged estimator.
        if (averaged_ && star_.HasAveragedEstimator())
            if (auto* averaged = dynamic_cast<EstimationParser*>(star_.GetEstimator(true))) *averaged = *averaged_;
    }
    // A copy would put the same values back twice, at two different times.
    EstimatorGuard(const EstimatorGuard&) = delete;
    EstimatorGuard& operator=(const EstimatorGuard&) = delete;

private:
    StarInfo& star_;
    std::optional<EstimationParser> own_;
    std::optional<EstimationParser> averaged_;
};

// The guessed companion's type: "/" as "-", the default white dwarf's "DA7??" as "DA??".
std::string CompanionTypeText(const EstimationParser& companion, bool replaceSlash) {
    std::string type = companion.SpectralTypeText();
    // Only this exact text is shortened.
    if (type == "DA7??") type = "DA??";
    return replaceSlash ? Replaced(std::move(type), '/', '-') : type;
}

// The companion of an unresolved pair. A star that only may be double ("Possibly Double")
// gets no guess, yet its line is written: it gets the default M5 dwarf.
std::unique_ptr<EstimationParser> GuessCompanion(StarInfo& star, bool averaged, double parallaxMas) {
    std::unique_ptr<EstimationParser> companion;
    // When GuessComponentEstimator leaves companion empty, the default M5 dwarf takes its place,
    // so the result is never null.
    GuessComponentEstimator(&star, averaged, parallaxMas, companion);
    if (!companion) companion = DefaultMDwarfCompanion(false);
    return companion;
}

}  // namespace

// ---- SysOutParams ----------------------------------------------------------------------

bool SysOutParams::SetIDOffsetText(std::string_view text) { return ParseTrimmedInt(text, idOffset); }

bool SysOutParams::SetLuminosityLimitText(std::string_view text) { return ParseTrimmedInt(text, luminosityLimit); }

bool SysOutParams::SetTargetYearText(std::string_view text) { return ParseIntSkippingLeadingBlanks(text, targetYear); }

// ---- SystemOutputter -------------------------------------------------------------------

StarSystem& SystemOutputter::System() const {
    ZB_ASSERT(system_ != nullptr);
    return *system_;
}

std::string SystemOutputter::DistanceQuestionMarks() const {
    const StarSystem& system = System();
    const Location* location = system.GetLocation();
    // The Sun, and a system without a location, get no marks.
    if (system.IsSun() || location == nullptr) return {};
    // Infinite when the parallax is at most twice its error: the most marks.
    const double spread = location->DistanceSpread(Sigma::Two);
    // The negated test also sends a NaN spread here, so it gets at most one mark.
    if (!(spread > 0.3)) return location->IsUncertain() ? "?" : "";
    std::string marks = "?";
    for (double step : {1.0, 2.0, 4.0, 10.0})
        if (spread > step) marks += '?';
    return marks;
}

std::string SystemOutputter::SystemLabel(bool replaceSlash) const {
    const StarSystem& system = System();
    std::string name = system.LabelName(params_.useVexlorNames);
    // A negative limit turns capitals off; the first component must not be a brown dwarf because
    // it is read as a StarInfo below.
    if (params_.luminosityLimit >= 0 && !system.IsSun() && system.StarCount() > 0 &&
        !system.IsStarBrownDwarf(1)) {
        const auto* first = static_cast<const StarInfo*>(system.GetStar(1));
        const StarEstimates* estimator = first->GetEstimator(false);
        // Example: with limit 10, a first star with V luminosity 12.5 gets its name in upper case.
        if (estimator && estimator->VLuminosity() >= params_.luminosityLimit) name = UpperUtf8(name);
    }
    // In Plorex, '/' separates fields, so a slash inside the name becomes '|'.
    if (replaceSlash) name = Replaced(std::move(name), '/', '|');
    const int most = system.MaxStarCount();
    if (most > 1) {
        name += " (" + FormatInt(most);
        // Example: at most 3 and at least 2 stars gives " (3?)".
        if (system.MinStarCount() != most) name += '?';
        name += ')';
    }
    // With no marks this leaves a trailing blank, which PlorexLines trims.
    if (params_.addQuestionMarks) name += " " + DistanceQuestionMarks();
    return name;
}

namespace {

// The parts of a Plorex line of one component; the line is f1/f2/.../f8.
struct PlorexFields {
    std::string name, distance, type, mass, constellation, ids, xyz;
};

std::string JoinPlorex(std::string_view first, const PlorexFields& f) {
    std::string line(first);
    // The first field is followed by the seven fields, each preceded by '/', so a line has eight
    // fields.
    for (const std::string* part : {&f.name, &f.distance, &f.type, &f.mass, &f.constellation, &f.ids, &f.xyz}) {
        line += '/';
        line += *part;
    }
    return line;
}

// What the fields other than the identifiers use of the line's 255 characters.
int UsedLength(int labelLength, const PlorexFields& f) {
    // The added constants count the separators and extra characters around the fields; the
    // identifiers get what is left of the line's length.
    return labelLength - 1 + static_cast<int>(f.distance.size() + 2) + static_cast<int>(f.constellation.size() + 3) +
           static_cast<int>(f.xyz.size()) + static_cast<int>(f.name.size()) + static_cast<int>(f.type.size()) + 1 +
           static_cast<int>(f.mass.size());
}

}  // namespace

std::string SystemOutputter::PlorexLines() {
    StarSystem& system = System();
    const std::string label = Trim(SystemLabel(true));
    // The Sun gets a fixed line with no components.
    if (system.IsSun()) return label + "/Sol/0/G2V/1///0,0,0";
    const int labelLength = static_cast<int>(label.size());
    const std::string displayName = Trim(system.DisplayName());
    const std::string constellation(ConstellationLatinName(system.Constellation()));
    const bool averaged = params_.useSystemAverages;
    // Every negative year is made -1, which chooses the present position texts below.
    const int year = params_.targetYear < 0 ? -1 : params_.targetYear;

    std::string text = label;
    for (int i = 0; i < system.StarCount(); ++i) {
        NewStarBase& star = *system.GetStar(i + 1);
        std::unique_ptr<Location> averagedCopy;
        const Location* location = LocationFor(system, i, averaged, averagedCopy);
        // Each component must have a location of its own or from its system.
        ZB_ASSERT(location != nullptr);
        PlorexFields f;
        f.distance = location->DistanceText(4, year, DistanceUnit::LightYears);
        f.constellation = constellation;
        f.xyz = year < 0 ? location->EquatorialXYZText(4) : location->EquatorialXYZAtYearText(year, 4);
        const std::string letter = Trim(star.GetComponent());
        const StarNames* names = system.NamesForStar(i);
        if (star.IsBrownDwarf()) {
            const auto& dwarf = static_cast<const BrownDwarfInfo&>(star);
            // Brown-dwarf names turn '/' into a blank, while star names below turn it into '|'.
            f.name = Replaced(displayName, '/', ' ') + " " + letter;
            f.type = Replaced(star.GetSpectralType(), '/', '-');
            f.mass = BrownDwarfMassText(dwarf, true);
            // Brown-dwarf lines give the identifiers two characters fewer than star lines do.
            if (names) f.ids = names->PriorityIDsText(253 - UsedLength(labelLength, f));
            text += JoinPlorex("", f) + std::string(kCrLf);
            continue;
        }
        auto& info = static_cast<StarInfo&>(star);
        const EstimationParser* parser = ParserOf(info.GetEstimator(averaged));
        std::string shownLetter = letter;
        // A component that may hold two stars is written as a primary line and a guessed companion
        // line, each with its own pair letter.
        const bool pair = info.MaxStarCount() >= 2;
        if (pair) PairComponentLetter(letter, true, shownLetter);
        f.name = Replaced(displayName, '/', '|') + " " + shownLetter;
        f.type = Replaced(parser ? parser->SpectralTypeText() : star.GetSpectralType(), '/', '-');
        // Luminosity class III types are marked with a trailing '*'.
        if (parser && parser->LumClassCode() == kLumIII) f.type += '*';
        // The primary's mass is read here, before the guess below adjusts its estimators.
        f.mass = info.MassText(averaged);
        if (names) f.ids = names->PriorityIDsText(255 - UsedLength(labelLength, f));
        text += JoinPlorex("", f) + std::string(kCrLf);
        if (!pair) continue;
        std::string companionLetter = letter;
        PairComponentLetter(letter, false, companionLetter);
        // The guard must exist before the guess; it puts the estimators back at the end of this
        // loop step.
        EstimatorGuard guard(info);
        const std::unique_ptr<EstimationParser> companion = GuessCompanion(info, averaged, location->GetParallax());
        PlorexFields c;
        c.name = Replaced(displayName, '/', '|') + " " + companionLetter;
        // The companion shares the primary's distance, constellation and position, and gets no
        // identifiers.
        c.distance = f.distance;
        c.type = CompanionTypeText(*companion, true);
        c.mass = companion->MassValueText();
        c.constellation = f.constellation;
        c.xyz = f.xyz;
        text += JoinPlorex("", c) + std::string(kCrLf);
    }
    return text;
}

std::string SystemOutputter::GravimapLines() {
    StarSystem& system = System();
    // The sum is done in long long, so a large offset cannot overflow int.
    const std::string id = FormatInt(static_cast<long long>(params_.idOffset) + system.GetID());
    const bool averaged = params_.useSystemAverages;
    const int year = params_.targetYear < 0 ? -1 : params_.targetYear;
    // A system that may hold a single star is written as one star line for component 0 alone.
    const bool single = system.MinStarCount() < 2;

    std::unique_ptr<Location> averagedSystem;
    const Location* systemLocation = system.GetLocation();
    if (systemLocation && averaged && system.Averager()) {
        averagedSystem = system.Averager()->MakeLocation(systemLocation);
        systemLocation = averagedSystem.get();
    }
    const auto positionText = [&]() -> std::string {
        // The Sun, and a system without a location, sit at the origin.
        if (system.IsSun() || systemLocation == nullptr) return "0,0,0";
        return year < 0 ? systemLocation->GravimapXYZText(4) : systemLocation->GravimapXYZAtYearText(year, 4);
    };
    const auto idsNote = [&](int i) -> std::string {
        // With several components each line uses its star's own names, otherwise the system's
        // names.
        const StarNames* names = system.StarCount() > 1 ? system.GetStar(i + 1)->GetNames() : system.GetNames();
        if (names == nullptr || names->HasNoIDs()) return {};
        return " Catalog IDs : " + names->IDsText();
    };
    const auto componentName = [&](int i, bool withLetter) -> std::string {
        const NewStarBase& star = *system.GetStar(i + 1);
        std::string name;
        // A Bayer or proper name is used on its own, without a component letter.
        if (star.BayerOrProperName(name, system.Constellation())) return name;
        name = system.LabelName(params_.useVexlorNames);
        if (withLetter && system.StarCount() > 1) name += " " + star.GetComponent();
        return name;
    };
    const auto offsetTexts = [&](int i, std::string& text, std::string& text2) -> bool {
        const NewStarBase& star = *system.GetStar(i + 1);
        // Without both locations no offset can be computed, and callers fall back to placeholders.
        if (!star.GetLocation() || systemLocation == nullptr) return false;
        std::unique_ptr<Location> averagedOwn;
        const Location* own = star.GetLocation();
        if (averaged && system.Averager()) {
            averagedOwn = system.Averager()->MakeLocation(own);
            own = averagedOwn.get();
        }
        // The offsets are relative to the system's location; text is for the star itself and text2
        // for a companion.
        systemLocation->GravimapOffsetText(own, text, text2);
        return true;
    };
    const auto starLine = [&](int i, const std::string& estimates) -> std::string {
        const NewStarBase& star = *system.GetStar(i + 1);
        std::string position;
        if (single) {
            position = positionText();
        } else {
            std::string second;
            if (!offsetTexts(i, position, second)) position = PlaceholderOffset(i, false);
        }
        const std::string type = system.IsSun() ? std::string("G2V") : star.GetSpectralType();
        // Kind 2 is written as "White Dwarf", any other kind as "Star"; the empty field between
        // the type and the note stays blank.
        return std::string(star.StarKind() == 2 ? "White Dwarf" : "Star") + "," + id + "," +
               CsvField(componentName(i, true)) + "," + position + "," + estimates + "," + CsvField(type) + ",," +
               CsvField(system.DistanceToSolText(i) + idsNote(i)) + std::string(kCrLf);
    };
    const auto estimatesOf = [&](int i) -> std::string {
        const NewStarBase& star = *system.GetStar(i + 1);
        if (star.IsBrownDwarf())
            return BrownDwarfMassText(static_cast<const BrownDwarfInfo&>(star), false) + ",0.1,0.0000001";
        return static_cast<const StarInfo&>(star).EstimatesTriple(averaged);
    };

    // An unresolved pair: its primary, adjusted for the companion's light, and the companion.
    const auto binaryLines = [&](int i) -> std::string {
        auto& info = static_cast<StarInfo&>(*system.GetStar(i + 1));
        ZB_ASSERT(info.MaxStarCount() >= 2);
        const std::string letter = info.GetComponent();
        std::string primaryLetter = letter, companionLetter = letter;
        PairComponentLetter(letter, true, primaryLetter);
        PairComponentLetter(letter, false, companionLetter);
        std::string position, position2;
        // Without offsets the companion is placed 2 units from the primary's placeholder.
        if (!offsetTexts(i, position, position2)) {
            position = PlaceholderOffset(i, false);
            position2 = PlaceholderOffset(i, true);
        }
        std::unique_ptr<Location> averagedCopy;
        const Location* location = LocationFor(system, i, averaged, averagedCopy);
        ZB_ASSERT(location != nullptr);
        const std::string name = CsvField(componentName(i, false));
        // Here the guess comes before the primary's estimates are read, so the primary line
        // carries the estimates adjusted for the companion's light; the guard puts them back when
        // this lambda returns.
        EstimatorGuard guard(info);
        const std::unique_ptr<EstimationParser> companion = GuessCompanion(info, averaged, location->GetParallax());
        const EstimationParser* primary = ParserOf(info.GetEstimator(averaged));
        // Here white dwarfs are told by luminosity code, not by star kind as in starLine.
        std::string text = std::string(primary && primary->LumClassCode() == kLumWhiteDwarf ? "White Dwarf" : "Star") +
                           "," + id + "," + name + " " + CsvField(primaryLetter) + "," + position + "," +
                           info.EstimatesTriple(averaged) + "," +
                           CsvField(primary ? primary->SpectralTypeText() : info.GetSpectralType()) + ",," +
                           CsvField(system.DistanceToSolText(i) + idsNote(i)) + std::string(kCrLf);
        // The companion's estimates are written in mass, radius, luminosity order.
        text += "Star," + id + "," + name + " " + CsvField(companionLetter) + "," + position2 + "," +
                companion->MassRadiusLuminosityCSV() + "," + CsvField(CompanionTypeText(*companion, false)) +
                ",,Binary with no data for components: many guesses here." + std::string(kCrLf);
        return text;
    };

    if (single) return starLine(0, estimatesOf(0));

    // A multiple system starts with a header line that gives the system's position and leaves the
    // estimate and type fields empty.
    std::string text = "Multiple," + id + "," + CsvField(Trim(SystemLabel(false))) + "," + positionText() + ",,,,,," +
                       CsvField(system.DistanceToSolText(0) + "Catalog IDs : " +
                                (system.GetNames() ? system.GetNames()->IDsText() : std::string())) +
                       std::string(kCrLf);
    for (int i = 0; i < system.StarCount(); ++i) {
        const NewStarBase& star = *system.GetStar(i + 1);
        // Brown dwarfs are never split into a primary and a companion.
        if (star.IsBrownDwarf() || star.MaxStarCount() < 2) {
            text += starLine(i, estimatesOf(i));
            continue;
        }
        text += binaryLines(i);
    }
    return text;
}

// ---- Writers ---------------------------------------------------------------------------

namespace {

// Export bytes of one system's text: U+2212 as "-", trimmed, ISO-8859-1, CR LF.
void AppendExportText(std::string& out, std::string text) {
    // U+2212 has no ISO-8859-1 form, so it must become "-" before the conversion.
    ReplaceUnicodeMinus(text);
    out += Utf8ToLatin1(Trim(text));
    out += kCrLf;
}

template <typename Build>
void WriteExport(const std::string& fileName, Build&& build) {
    std::string bytes;
    try {
        // The whole text is built in memory first, so an error while building stops the export
        // before any file write.
        build(bytes);
    } catch (const ExportError& e) {
        // The file name is added to the message, and ArithmeticError is turned into ExportError as
        // well.
        throw ExportError("Cannot write \"" + fileName + "\": " + e.what());
    } catch (const ArithmeticError& e) {
        throw ExportError("Cannot write \"" + fileName + "\": " + e.what());
    }
    try {
        WriteFileAtomically(fileName, bytes);
    } catch (const FileWriteError& e) {
        // Write failures are also reported as ExportError, so callers catch only one type.
        throw ExportError(e.what());
    }
}

}  // namespace

void WritePlorexList(StarList& list, const std::string& fileName, const SysOutParams& params) {
    WriteExport(fileName, [&](std::string& bytes) {
        // One outputter serves every system; SetSystem must come before each line call.
        SystemOutputter outputter(params);
        for (int k = 0; k < list.SystemCount(); ++k) {
            outputter.SetSystem(*list.SystemAt(k));
            AppendExportText(bytes, outputter.PlorexLines());
        }
    });
}

void WriteGravimapCsv(StarList& list, const std::string& fileName, const SysOutParams& params) {
    WriteExport(fileName, [&](std::string& bytes) {
        SystemOutputter outputter(params);
        for (int k = 0; k < list.SystemCount(); ++k) {
            outputter.SetSystem(*list.SystemAt(k));
            AppendExportText(bytes, outputter.GravimapLines());
        }
    });
}

void WriteClusterPlorexList(const ClusterData& cluster, SystemDirectory& systems, const std::string& fileName,
                            const SysOutParams& params) {
    WriteExport(fileName, [&](std::string& bytes) {
        SystemOutputter outputter(params);
        // Member systems are written first, then linked ones; a key without a system is skipped.
        for (const std::vector<SystemKey>* keys : {&cluster.Members(), &cluster.Linked()}) {
            for (SystemKey key : *keys) {
                StarSystem* system = systems.SystemFor(key);
                if (system == nullptr) continue;
                outputter.SetSystem(*system);
                AppendExportText(bytes, outputter.PlorexLines());
            }
        }
    });
}

}  // namespace zb
