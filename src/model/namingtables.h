#pragma once
// The naming vocabulary of the catalogue model: constellations, Bayer letters, catalogue
// abbreviations and priorities, binary-status labels and the catalogues that name a whole
// system. The list file stores indexes into these tables, so their order is part of the file
// format and must never change. Read-only; safe to read from any thread.
#include <array>
#include <string>
#include <string_view>

namespace zb {

struct ConstellationRow {
    std::string_view name;          // Latin name, shown in messages and lists
    std::string_view genitive;      // used to build designations
    std::string_view abbreviation;  // IAU three-letter abbreviation
};

inline constexpr int kConstellationCount = 88;

// Constellation number n (1..88) is element n - 1.
inline constexpr std::array<ConstellationRow, kConstellationCount> ConstellationNames{{
    {"Andromeda", "Andromedae", "And"},
    {"Antlia", "Antliae", "Ant"},
    {"Apus", "Apodis", "Aps"},
    {"Aquarius", "Aquarii", "Aqr"},
    {"Aquila", "Aquilae", "Aql"},
    {"Ara", "Arae", "Ara"},
    {"Aries", "Arietis", "Ari"},
    {"Auriga", "Aurigae", "Aur"},
    {"Boötes", "Boötis", "Boo"},
    {"Caelum", "Caeli", "Cae"},
    {"Camelopardalis", "Camelopardalis", "Cam"},
    {"Cancer", "Cancri", "Cnc"},
    {"Canes Venatici", "Canum Venaticorum", "CVn"},
    {"Canis Major", "Canis Majoris", "CMa"},
    {"Canis Minor", "Canis Minoris", "CMi"},
    {"Capricornus", "Capricorni", "Cap"},
    {"Carina", "Carinae", "Car"},
    {"Cassiopeia", "Cassiopeiae", "Cas"},
    {"Centaurus", "Centauri", "Cen"},
    {"Cepheus", "Cephei", "Cep"},
    {"Cetus", "Ceti", "Cet"},
    {"Chamaeleon", "Chamaeleontis", "Cha"},
    {"Circinus", "Circini", "Cir"},
    {"Columba", "Columbae", "Col"},
    {"Coma Berenices", "Comae Berenices", "Com"},
    {"Corona Australis", "Coronae Australis", "CrA"},
    {"Corona Borealis", "Coronae Borealis", "CrB"},
    {"Corvus", "Corvi", "Crv"},
    {"Crater", "Crateris", "Crt"},
    {"Crux", "Crucis", "Cru"},
    {"Cygnus", "Cygni", "Cyg"},
    {"Delphinus", "Delphini", "Del"},
    {"Dorado", "Doradus", "Dor"},
    {"Draco", "Draconis", "Dra"},
    {"Equuleus", "Equulei", "Equ"},
    {"Eridanus", "Eridani", "Eri"},
    {"Fornax", "Fornacis", "For"},
    {"Gemini", "Geminorum", "Gem"},
    {"Grus", "Gruis", "Gru"},
    {"Hercules", "Herculis", "Her"},
    {"Horologium", "Horologii", "Hor"},
    {"Hydra", "Hydrae", "Hya"},
    {"Hydrus", "Hydri", "Hyi"},
    {"Indus", "Indi", "Ind"},
    {"Lacerta", "Lacertae", "Lac"},
    {"Leo", "Leonis", "Leo"},
    {"Leo Minor", "Leonis Minoris", "LMi"},
    {"Lepus", "Leporis", "Lep"},
    {"Libra", "Librae", "Lib"},
    {"Lupus", "Lupi", "Lup"},
    {"Lynx", "Lyncis", "Lyn"},
    {"Lyra", "Lyrae", "Lyr"},
    {"Mensa", "Mensae", "Men"},
    {"Microscopium", "Microscopii", "Mic"},
    {"Monoceros", "Monocerotis", "Mon"},
    {"Musca", "Muscae", "Mus"},
    {"Norma", "Normae", "Nor"},
    {"Octans", "Octantis", "Oct"},
    {"Ophiuchus", "Ophiuchi", "Oph"},
    {"Orion", "Orionis", "Ori"},
    {"Pavo", "Pavonis", "Pav"},
    {"Pegasus", "Pegasi", "Peg"},
    {"Perseus", "Persei", "Per"},
    {"Phoenix", "Phoenicis", "Phe"},
    {"Pictor", "Pictoris", "Pic"},
    {"Pisces", "Piscium", "Psc"},
    {"Piscis Austrinus", "Piscis Austrini", "PsA"},
    {"Puppis", "Puppis", "Pup"},
    {"Pyxis", "Pyxidis", "Pyx"},
    {"Reticulum", "Reticuli", "Ret"},
    {"Sagitta", "Sagittae", "Sge"},
    {"Sagittarius", "Sagittarii", "Sgr"},
    {"Scorpius", "Scorpii", "Sco"},
    {"Sculptor", "Sculptoris", "Scl"},
    {"Scutum", "Scuti", "Sct"},
    {"Serpens", "Serpentis", "Ser"},
    {"Sextans", "Sextantis", "Sex"},
    {"Taurus", "Tauri", "Tau"},
    {"Telescopium", "Telescopii", "Tel"},
    {"Triangulum", "Trianguli", "Tri"},
    {"Triangulum Australe", "Trianguli Australis", "TrA"},
    {"Tucana", "Tucanae", "Tuc"},
    {"Ursa Major", "Ursae Majoris", "UMa"},
    {"Ursa Minor", "Ursae Minoris", "UMi"},
    {"Vela", "Velorum", "Vel"},
    {"Virgo", "Virginis", "Vir"},
    {"Volans", "Volantis", "Vol"},
    {"Vulpecula", "Vulpeculae", "Vul"},
}};

inline constexpr int kBayerLetterCount = 67;

// Bayer index n (1..67) is element n - 1; index 0 means no Bayer letter.
inline constexpr std::array<std::string_view, kBayerLetterCount> BayerLetters{
    "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa",
    "Lambda", "Mu", "Nu", "Xi", "Omicron", "Pi", "Rho", "Sigma", "Tau", "Upsilon",
    "Phi", "Chi", "Psi", "Omega",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q"};

// Abbreviation at each even position, its expansion directly after it.
inline constexpr std::array<std::string_view, 62> CatalogAbbreviations{
    "G", "Giclas", "Gl", "Gliese", "L", "Luyten", "Vys", "Vyssotsky",
    "Sm", "Smethells", "Kr", "Krüger", "Wo", "Woolley", "VB", "Van Biesbroeck",
    "Gr", "Greenstein", "Kui", "Kuiper", "KUI", "Kuiper", "Kpr", "Kuiper",
    "Gmb", "Groombridge", "Zkh", "Zakhozhaj", "Lal", "Lalande", "Lac", "Lacaille",
    "San", "Sanduleak", "Bu", "Burnham",
    "Cin", "Cincinnati", "Cou", "Couteau", "H", "Herschel", "HJ", "J.Herschel",
    "I", "Innes", "Mel", "Melotte", "Rob", "Roberts", "Wor", "Worley",
    "Tou", "Toulouse", "Steph", "Stephenson", "Tok", "Tokovinin", "Wg", "Wegner",
    "Ton", "Tonantzintla"};

// Catalogues in order of preference for short identifier lists (first = most wanted).
// "GaiaDR2" never matches: Gaia DR2 identifiers are held under "Gaia DR2".
inline constexpr std::array<std::string_view, 34> CatalogPriority{
    "Gl", "GJ", "Wolf", "Ross", "HD", "Hip", "LHS", "2MASS", "Tyc", "BD", "CD", "L",
    "WD", "LP", "LTT", "NLTT", "CPD", "VB", "EG", "Gr", "UCAC4", "Wo", "G", "Vys",
    "DENIS", "WISE", "Gmb", "Luhman", "SCR", "Sao", "YPC", "Sm", "WISEA", "GaiaDR2"};

inline constexpr int kArityLabelCount = 7;

// Binary-status labels; a star holds the index, the star data line stores the label.
inline constexpr std::array<std::string_view, kArityLabelCount> ArityLabels{
    "Single", "Possibly Double", "Spectroscopic Binary", "Other Binary",
    "Double or Multiple", "Eclipsing Binary", "White Dwarf Companion"};

using TSysCat = std::array<std::string_view, 32>;

// Catalogues whose identifiers name the whole system rather than one component.
// "Tok" and "Balega" appear twice; only membership matters.
inline constexpr TSysCat SystemCatalogs{
    "Gl", "GJ", "ADS", "WDS", "BD", "HD", "CD", "CPD", "Struve", "Vys", "Bu",
    "Kpr", "LDS", "Luhman", "Sm", "Wo", "I", "HJ", "Wor", "LSPM", "H", "Kr",
    "Tok", "Balega", "O.Struve", "Stein", "Tok", "Rob", "Scholz", "Balega", "UPM", "PM"};

// Replaces an abbreviation by its expansion (exact, case-sensitive) and answers true. A text
// that is not found, or is found as an expansion, stays unchanged and the answer is false.
bool ExpandCatalogAbbreviation(std::string& text);

// Checked look-ups: a number outside the table gives an empty text (constellation 0 and
// Bayer index 0 mean "none").
std::string_view ConstellationName(int number);      // 1..88
std::string_view ConstellationGenitive(int number);  // 1..88
std::string_view BayerLetter(int index);             // 1..67
std::string_view ArityLabel(int index);              // 0..6
// Index of a binary-status label (exact match), or -1.
int ArityIndexOf(std::string_view label);
bool IsSystemCatalog(std::string_view catalog);

}  // namespace zb
