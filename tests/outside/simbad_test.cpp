/*
 * Tests the SIMBAD reader end to end: parsing object pages into SimbadData, sorting replies into
 * lookup statuses, translating raw identifiers into a catalogue map, building summary texts and
 * query URLs, and fetching over HTTP. The Page builder writes synthetic HTML in the layout the
 * parser accepts. Parse runs ParsePage and then BuildCatalogMap, so each case can change one
 * section. Recorded fixture pages cover whole-page behaviour. SimbadServer serves those fixtures
 * on loopback and records the query parameters it received, so fetch tests can check what reached
 * the server. Fixed4 values are ten thousand times the printed number, as the flux tests show
 * (12.50 becomes 125000).
 */
#include "simbad.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fluxtransform.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

using namespace std::chrono_literals;
using zb::Fixed4;
using zb::SimbadData;
using zb::SimbadLookupStatus;
using zbtest::Replaced;

// Reads in binary mode so the fixture's bytes, including any CR LF line ends, reach the parser
// unchanged. A missing file only records a non-fatal failure and returns an empty string, and the
// tests treat an empty reply as ServiceFailed.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(zbtest::FixturePath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Used only to make assertion messages readable. The trailing "?" covers any value outside the
// five listed enumerators, so the function returns on every path.
const char* StatusName(SimbadLookupStatus s) {
    switch (s) {
        case SimbadLookupStatus::Found:
            return "Found";
        case SimbadLookupStatus::NotFound:
            return "NotFound";
        case SimbadLookupStatus::SeveralObjects:
            return "SeveralObjects";
        case SimbadLookupStatus::ServiceFailed:
            return "ServiceFailed";
        case SimbadLookupStatus::Unreadable:
            return "Unreadable";
    }
    return "?";
}

// Default dictionary prefix for identifier links. Parse passes it explicitly, and the dictionary
// tests show that a page whose links use another prefix is refused unless the settings name that
// prefix.
const std::string kDictionary = "https://cds.unistra.fr/cgi-bin/Dic-Simbad?";

// ---- A small builder of object pages, laid out like the service's pages ------------------

std::string FluxRow(const std::string& band, const std::string& value, const std::string& error,
                    const std::string& source) {
    // For example, FluxRow("B", "12.50", "~", src) gives the text "B 12.50 [~] ". A source of "~"
    // writes a plain cell. Any other source writes two anchors, and the second anchor carries the
    // bibcode that the conversion cases select on.
    std::string row = "<TR><TD><TT>" + band + " " + value + " [" + error + "] </TT></TD><TD>";
    if (source == "~") {
        row += "<TT>~</TT>";
    } else {
        row += "<TT><A HREF=\"q\">C</A> <A HREF=\"r\">" + source + "</A></TT>";
    }
    return row + "</TD></TR>\n";
}

// The default fields give the smallest page Parse accepts: a bold name, an ICRS line, a galactic
// line, an empty flux table and one HD identifier. Optional sections stay out of the HTML entirely
// while their field is empty or unset, which lets tests reach the absent-section paths.
struct Page {
    std::string object = "<B>Test Star</B>";
    std::string otherTypes;  // cell content; no section when empty
    std::string icrs = "10 00 00.00 +10 00 00.0 ";
    std::string properMotion;                // no section when empty
    std::string radialVelocity;              // the text inside the cell; no section when empty
    std::optional<std::string> spectralType;  // no section without
    std::vector<std::string> fluxRows;
    std::string afterFluxes;
    // Each count becomes a hidden INPUT only when set. So nullopt (no field at all) differs from
    // 0, and the group test uses both.
    std::optional<int> parents, children, siblings;
    // One HD pair by default, so the identifier section is never empty and the page stays
    // parseable.
    std::vector<std::pair<std::string, std::string>> ids{{"HD", "12345"}};
    std::string fehTable;  // PRE content; no link when empty

    // Writes the sections in a fixed order. The basic-data table holds the name, other types,
    // ICRS, galactic line, proper motion, radial velocity, spectral type and flux table. After it
    // come afterFluxes, the hierarchy inputs, the identifier table and the metallicity PRE block.
    std::string Html() const {
        std::string h = "<HTML><BODY>\n<TABLE><TR><TD VALIGN=\"TOP\" id=\"basic_data\">\n<TABLE>\n";
        h += "<TR><TD><FONT SIZE=\"+2\">" + object + "</FONT></TD></TR>\n";
        if (!otherTypes.empty()) h += "<TR><TD>Other object types:</TD><TD>" + otherTypes + "</TD></TR>\n";
        h += "<TR><TD>ICRS coord. (ep=J2000) :</TD><TD><TT>" + icrs + "<SPAN>(Optical)</SPAN></TT></TD></TR>\n";
        h += "<TR><TD>Gal coord. :</TD><TD><TT>100.0 +10.0</TT></TD></TR>\n";
        if (!properMotion.empty()) {
            // A fixed error-and-quality suffix follows the two numbers, so the parser must split
            // off just the leading pair. For example, "-801.551   10362.394" yields pmRAText
            // "-801.551".
            h += "<TR><TD>Proper motions <i>mas/yr</i> :</TD><TD><TT>" + properMotion + " [1 1 90] A</TT></TD></TR>\n";
        }
        if (!radialVelocity.empty()) {
            h += "<TR><TD>Radial velocity / Redshift / cz :</TD><TD><TT>" + radialVelocity + "</TT></TD></TR>\n";
        }
        if (spectralType) h += "<TR><TD>Spectral type:</TD><TD><TT>" + *spectralType + "</TT></TD></TR>\n";
        // The count in the flux header comes from fluxRows.size(), so it always matches the rows
        // written below it.
        h += "<TR><TD>Fluxes (" + std::to_string(fluxRows.size()) + ") :</TD></TR>\n<TR><TD><TABLE>\n";
        for (const std::string& row : fluxRows) h += row;
        h += "</TABLE></TD></TR>\n</TABLE>\n</TD></TR></TABLE>\n" + afterFluxes + "\n";
        // The NAME and ID attributes both carry the count's name, for example parents, children or
        // siblings.
        auto count = [&](const char* name, const std::optional<int>& v) {
            if (v) {
                h += std::string("<INPUT TYPE=\"hidden\" NAME=\"") + name + "\" ID=\"" + name + "\" VALUE=\"" +
                     std::to_string(*v) + "\" />\n";
            }
        };
        count("parents", parents);
        count("children", children);
        count("siblings", siblings);
        // The identifier header count is the number of pairs, not of cells.
        h += "<TABLE><TR><TD>Identifiers (" + std::to_string(ids.size()) + ") :</TD></TR></TABLE>\n<TABLE><TR>\n";
        for (const auto& [catalog, id] : ids) {
            // Each identifier is one cell whose link is kDictionary followed by the catalogue,
            // with the link text the catalogue and then the id.
            h += "<TD><TT><A HREF=\"" + kDictionary + catalog + "\">" + catalog + "</A> " + id + " </TT></TD>\n";
        }
        h += "</TR></TABLE>\n";
        // The fe_h anchor comes before the PRE block that holds the table.
        if (!fehTable.empty()) h += "<A HREF=\"sim-id?Ident=x?data=meas#fe_h\">fe_h</A>\n<PRE>" + fehTable + "</PRE>\n";
        return h + "</BODY></HTML>\n";
    }
};

// Returns nullptr when ParsePage refuses the page. Otherwise it builds the catalogue map after
// parsing, the same order WithRawIDs uses, because the map is made from rawIdentifiers.
std::unique_ptr<SimbadData> Parse(const std::string& html) {
    auto data = std::make_unique<SimbadData>();
    if (!data->ParsePage(html, kDictionary)) return nullptr;
    data->BuildCatalogMap();
    return data;
}

// ---- Whole pages -------------------------------------------------------------------------

TEST(SimbadPage, ObjectWithEverySectionIsReadInFull) {
    // Every field read from the recorded full page is checked against known values.
    const zb::SimbadLookup r = zb::ReadSimbadPage(ReadFixture("simbad_object_full.html"));
    ASSERT_EQ(r.status, SimbadLookupStatus::Found) << StatusName(r.status);
    ASSERT_TRUE(r.data);
    const SimbadData& d = *r.data;

    EXPECT_EQ(d.objectText, "V* V1581 Cyg -- Flare Star");
    EXPECT_EQ(d.otherTypes, "* [HIP],BY*,Fl* [FL],** [WDS]");
    // Kind 4 matches the "**" other type; the same code appears in the double-star cases of
    // KindAndYoungFromTypesAndIdentifiers.
    EXPECT_EQ(d.GetSystemKind(), 4);
    EXPECT_FALSE(d.IsYoung());
    EXPECT_EQ(d.raText, "19 53 54.2223");
    EXPECT_EQ(d.decText, "+44 24 54.886");
    EXPECT_EQ(d.pmRAText, "425.104");
    EXPECT_EQ(d.pmDecText, "-470.489");
    EXPECT_DOUBLE_EQ(d.GetRadialVelocity(), 5.35);
    EXPECT_EQ(d.spectralType, "M5.5V");
    // GetSpectralType adds "J" whenever the system kind is non-zero, while the spectralType field
    // keeps the bare type.
    EXPECT_EQ(d.GetSpectralType(), "M5.5VJ");

    EXPECT_EQ(d.GetUMag(), 168200);
    EXPECT_EQ(d.GetBMag(), 151700);
    EXPECT_EQ(d.GetBMagError(), 300);
    EXPECT_DOUBLE_EQ(d.GetVMag(), 13.41);
    EXPECT_EQ(d.GetGMag(), 112300);  // the Gaia DR2 G row is kept aside, the other G stored
    // R and I of the survey, converted with V: Rc = V - (0.62 (V - R) - 0.08) and
    // Ic = V - (0.779 (V - I) + 0.014).
    EXPECT_EQ(d.GetRMag(), 126034);
    EXPECT_EQ(d.GetIMag(), 107240);
    EXPECT_EQ(d.GetJMag(), 82800);
    EXPECT_EQ(d.GetHMag(), 77100);
    EXPECT_EQ(d.GetKMag(), 73900);
    EXPECT_EQ(d.GetKMagError(), 200);

    EXPECT_TRUE(d.HasPlanets());
    EXPECT_TRUE(d.IsPartOfGroup());  // one parent, three siblings

    ASSERT_TRUE(d.rawIdentifiers);
    // Entries alternate catalogue and id, so 28 entries are 14 pairs.
    EXPECT_EQ(d.rawIdentifiers->size(), 28u);
    EXPECT_EQ((*d.rawIdentifiers)[0], "GJ");
    EXPECT_EQ((*d.rawIdentifiers)[1], "1245 B");
    EXPECT_EQ(d.GetNames(), "Gliese-Jahreiss Pair,V1581 Cyg");
    // The comma inside an id is written as "$" (as in "Wolf 1130$2"), because commas separate the
    // entries.
    EXPECT_EQ(d.CatalogIDsText(),
              "GJ 1245 B,LDS 6334,LSPM J1953+4424,Hip 98189,G 208-44,LHS 3494,Gaia DR2 2079000330051813504,"
              "2MASS J19535443+4424541,Tyc 3146-1066-1,Wolf 1130$2");

    // Metallicity table: the 1999 row is skipped, the Teff of 300 loses its log g, the
    // [Fe/H] of +1.20 is dropped while its Teff and log g stay.
    EXPECT_EQ(d.GetTeffCount(), 4);
    EXPECT_DOUBLE_EQ(d.GetTeff(), 3213);  // 3212.5 rounds up
    // The middle and half range together print as "3200±100" in TeffText.
    EXPECT_EQ(d.teffMiddle, 3200);
    EXPECT_EQ(d.teffHalfRange, 100);
    EXPECT_TRUE(d.HasFeH());
    EXPECT_EQ(d.fehCount, 4);
    // Fixed4 -1400 is -0.14. FeHText prints the middle (GetFeH), the spread (GetFeHError), the
    // mean in parentheses and the count in brackets.
    EXPECT_EQ(d.fehMean, -1400);
    EXPECT_EQ(d.GetFeH(), -1200);
    EXPECT_EQ(d.GetFeHError(), 1800);
    // 50000 is log g 5.00.
    EXPECT_EQ(d.logG, 50000);
    EXPECT_EQ(d.TeffText(), "3200±100");
    EXPECT_EQ(d.FeHText(), "-0.12 ± 0.18 (-0.14) [4]");
}

// With no optional sections, the reader leaves the starting values in place, and these act as
// "none" markers. GetVMag gives 9999.0, every Fixed4 magnitude gives 99990000, both Fe/H values
// give 9990000 and logG gives -99900, which prints as -9.99.
TEST(SimbadPage, ObjectWithoutOptionalSectionsKeepsStartingValues) {
    const zb::SimbadLookup r = zb::ReadSimbadPage(ReadFixture("simbad_object_minimal.html"));
    ASSERT_EQ(r.status, SimbadLookupStatus::Found) << StatusName(r.status);
    const SimbadData& d = *r.data;
    EXPECT_EQ(d.objectText, "LP 791-18");
    EXPECT_EQ(d.otherTypes, "");
    EXPECT_EQ(d.GetSystemKind(), 0);
    EXPECT_EQ(d.raText, "11 02 45.9555");
    EXPECT_EQ(d.decText, "-16 24 22.299");
    EXPECT_EQ(d.pmRAText, "");
    EXPECT_EQ(d.pmDecText, "");
    EXPECT_EQ(d.GetRadialVelocity(), 0.0);
    EXPECT_EQ(d.spectralType, "");
    EXPECT_EQ(d.GetSpectralType(), "");
    EXPECT_EQ(d.GetVMag(), 9999.0);
    for (Fixed4 mag : {d.GetUMag(), d.GetBMag(), d.GetGMag(), d.GetRMag(), d.GetIMag(), d.GetJMag(), d.GetHMag(),
                       d.GetKMag()}) {
        EXPECT_EQ(mag, 99990000);
    }
    EXPECT_EQ(d.GetBMagError(), 0);
    EXPECT_EQ(d.GetKMagError(), 0);
    EXPECT_FALSE(d.HasPlanets());
    EXPECT_FALSE(d.IsPartOfGroup());
    EXPECT_EQ(d.GetTeffCount(), 0);
    EXPECT_FALSE(d.HasFeH());
    EXPECT_EQ(d.fehMean, 9990000);
    EXPECT_EQ(d.GetFeH(), 9990000);
    EXPECT_EQ(d.logG, -99900);
    // The only identifier still appears in CatalogIDsText, while GetNames stays empty.
    EXPECT_EQ(d.CatalogIDsText(), "LP 791-18");
    EXPECT_EQ(d.GetNames(), "");

    // SummaryText appends to the string it is given, which keeps the "> " prefix. It separates
    // lines with CR LF, adds none after the last line, and prints the Log g line even with the
    // -9.99 starting value.
    std::string summary = "> ";
    d.SummaryText(summary, false);
    EXPECT_EQ(summary,
              "> LP 791-18\r\n"
              "CATALOG IDS : \r\n"
              "LP 791-18\r\n"
              "Spectral Type : \r\n"
              "\r\n"
              "Log g : -9.99");
    // Each missing magnitude among V, B, Rc and Ic prints as "----".
    EXPECT_EQ(d.FluxesText(), "V: ----  B: ----  Rc: ----  Ic: ----");
}

// Shared default settings are passed here so the overload that takes settings is the one tested.
TEST(SimbadPage, RepliesAreToldApart) {
    zb::SimbadSettings settings;
    struct Case {
        std::string name;
        std::string page;
        SimbadLookupStatus status;
    };
    const std::string full = ReadFixture("simbad_object_full.html");
    const std::vector<Case> cases{
        {"full object", full, SimbadLookupStatus::Found},
        {"minimal object", ReadFixture("simbad_object_minimal.html"), SimbadLookupStatus::Found},
        {"list of objects", ReadFixture("simbad_list.html"), SimbadLookupStatus::SeveralObjects},
        {"not found", ReadFixture("simbad_notfound.html"), SimbadLookupStatus::NotFound},
        {"no object by position", "<html><body>No astronomical object found : </body></html>",
         SimbadLookupStatus::NotFound},
        {"maintenance page", ReadFixture("simbad_error.html"), SimbadLookupStatus::Unreadable},
        {"object page cut short", full.substr(0, full.find("Fluxes")), SimbadLookupStatus::Unreadable},
        {"empty reply", "", SimbadLookupStatus::ServiceFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zb::SimbadLookup r = zb::ReadSimbadPage(c.page, settings);
        EXPECT_EQ(r.status, c.status) << StatusName(r.status);
        // Only Found carries data, and only ServiceFailed reports that nothing was downloaded.
        EXPECT_EQ(static_cast<bool>(r.data), c.status == SimbadLookupStatus::Found);
        // An empty reply is the one case here counted as ServiceFailed, so NothingDownloaded must
        // hold for it alone.
        EXPECT_EQ(r.NothingDownloaded(), c.status == SimbadLookupStatus::ServiceFailed);
    }
}

// Each case damages one required part of the full page, and every result must be Unreadable with
// no data.
TEST(SimbadPage, PageLackingARequiredPartIsUnreadable) {
    const std::string full = ReadFixture("simbad_object_full.html");
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        bool everywhere;
    };
    const std::vector<Case> cases{
        {"empty object name", "<b>V* V1581 Cyg</b>", "<b>  </b>", false},
        {"no ICRS line", "ICRS coord.", "Position", false},
        {"no galactic line", "Gal coord.", "Other coord.", false},
        {"unreadable radial velocity", "V(km/s) 5.35 [", "V(km/s) ~ [", false},
        {"spectral type without its cell", "<TT>M5.5V    C</TT>", "M5.5V", false},
        {"no flux section", "Fluxes (10) :", "Photometry", false},
        {"no identifier section", "Identifiers (14)", "Names", false},
        {"identifiers link to another dictionary", kDictionary, "https://example.org/cgi-bin/Dic-Simbad?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string page = Replaced(full, c.from, c.to);
        // When everywhere is set, this rewrites any occurrences Replaced left, so no identifier
        // link keeps the expected dictionary. The && is checked first, so pos is only read after
        // find has assigned it.
        for (std::size_t pos; c.everywhere && (pos = page.find(c.from)) != std::string::npos;) {
            page.replace(pos, c.from.size(), c.to);
        }
        const zb::SimbadLookup r = zb::ReadSimbadPage(page);
        EXPECT_EQ(r.status, SimbadLookupStatus::Unreadable) << StatusName(r.status);
        EXPECT_FALSE(r.data);
    }
}

// With default settings the moved links make the page Unreadable. Naming the new prefix in
// dictionaryUrl makes the same page Found.
TEST(SimbadPage, DictionaryAddressIsASetting) {
    std::string page = ReadFixture("simbad_object_minimal.html");
    page = Replaced(page, "https://cds.unistra.fr/cgi-bin/Dic-Simbad?", "https://dict.example.net/cgi-bin/Dic-Simbad?");
    EXPECT_EQ(zb::ReadSimbadPage(page).status, SimbadLookupStatus::Unreadable);
    zb::SimbadSettings settings;
    settings.dictionaryUrl = "https://dict.example.net/cgi-bin/Dic-Simbad?";
    const zb::SimbadLookup r = zb::ReadSimbadPage(page, settings);
    ASSERT_EQ(r.status, SimbadLookupStatus::Found);
    EXPECT_EQ(r.data->CatalogIDsText(), "LP 791-18");
}

// While the comma locale is active, the reader must still parse decimal points and print its texts
// with points. The test is skipped where no such locale is installed.
TEST(SimbadPage, NumbersReadTheSameUnderADecimalCommaLocale) {
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    const zb::SimbadLookup r = zb::ReadSimbadPage(ReadFixture("simbad_object_full.html"));
    ASSERT_EQ(r.status, SimbadLookupStatus::Found);
    EXPECT_DOUBLE_EQ(r.data->GetRadialVelocity(), 5.35);
    EXPECT_DOUBLE_EQ(r.data->GetVMag(), 13.41);
    EXPECT_EQ(r.data->logG, 50000);
    EXPECT_EQ(r.data->FeHText(), "-0.12 ± 0.18 (-0.14) [4]");
    EXPECT_EQ(r.data->FluxesText(), "V: 13.410  B: 15.170  Rc: 12.603  Ic: 10.724");
}

// ---- Parts of the page -------------------------------------------------------------------

TEST(SimbadPage, KindAndYoungFromTypesAndIdentifiers) {
    struct Case {
        const char* what;
        std::string object;
        std::string otherTypes;
        std::vector<std::pair<std::string, std::string>> ids;
        int kind;
        bool young;
    };
    const std::vector<std::pair<std::string, std::string>> plain{{"HD", "1"}};
    const std::vector<Case> cases{
        {"SB* beats the object type", "<B>X</B> -- Eclipsing binary</FONT>", "<TT>SB*</TT> <TT title=\"a\">A</TT>",
         plain, 2, false},
        {"spectroscopic binary in the object text", "<B>X</B> -- Spectroscopic binary</FONT>", "", plain, 2, false},
        {"eclipsing type", "<B>X</B>", "<TT>Al*</TT> <TT title=\"a\">A</TT>", plain, 5, false},
        {"W UMa type", "<B>X</B>", "<TT>WU*</TT> <TT title=\"a\">A</TT>", plain, 5, false},
        {"double star type", "<B>X</B>", "<TT>**</TT> <TT title=\"a\">A</TT>", plain, 4, false},
        {"double star object text", "<B>X</B> -- Double or multiple star</FONT>", "", plain, 4, false},
        {"identifier ending in AB", "<B>X</B>", "", {{"HD", "1"}, {"LDS", "6334AB"}}, 4, false},
        {"identifier ending in a lone B", "<B>X</B>", "", {{"HD", "1 B"}}, 0, false},
        {"nothing multiple", "<B>X</B> -- Star</FONT>", "<TT>*</TT> <TT title=\"a\">A</TT>", plain, 0, false},
        {"T Tauri type", "<B>X</B>", "<TT>TT*</TT> <TT title=\"a\">A</TT>", plain, 0, true},
        {"pre-main-sequence type", "<B>X</B>", "<TT>pr*</TT> <TT title=\"a\">A</TT>", plain, 0, true},
        {"T Tauri object text", "<B>X</B> -- T Tau-type Star</FONT>", "", plain, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        page.object = c.object;
        page.otherTypes = c.otherTypes;
        page.ids = c.ids;
        // Setting a spectral type makes the "J" suffix visible when the kind is non-zero.
        page.spectralType = "K2V";
        const auto d = Parse(page.Html());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetSystemKind(), c.kind);
        EXPECT_EQ(d->IsYoung(), c.young);
        EXPECT_EQ(d->GetSpectralType(), c.kind == 0 ? "K2V" : "K2VJ");
    }
}

// Each type's note cell is trimmed and added in brackets, and a note of "Ref" is dropped. Entries
// are joined with a comma and no space.
TEST(SimbadPage, OtherTypesCarryTheirNotesButNotRef) {
    Page page;
    page.otherTypes =
        "<TT>PM*</TT> <TT title=\"Ref\">Ref</TT>, <TT>low*</TT> <TT title=\"Luyten\"> LP </TT>, "
        "<TT>IR</TT> <TT title=\"2MASS\">2MASS</TT>";
    const auto d = Parse(page.Html());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->otherTypes, "PM*,low* [LP],IR [2MASS]");
}

// Each cell text is parsed on its own page; an empty but present cell must still give an empty
// type.
TEST(SimbadPage, SpectralTypeIsCleaned) {
    struct Case {
        std::string text;
        std::string type;
    };
    const std::vector<Case> cases{
        {"M3.5V    D", "M3.5V"},  // quality grade removed
        {"M4", "M4V"},          // no class: dwarf assumed
        {"DA", "DA"},           // white dwarf
        {"K7", "K7V"},          // too short for a grade
        {"M4.0Ve  C", "M4.0Ve"},
        {"G8III  E", "G8III"},
        {"sdM1", "sdM1"},
        {"K0g", "K0g"},
        {"", ""},  // an empty cell gives no type, not "V"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Page page;
        page.spectralType = c.text;
        const auto d = Parse(page.Html());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->spectralType, c.type);
    }
}

// The cases bound where the declination sign may sit. Leading spaces are skipped, and a sign in
// the first character belongs to the right ascension. A sign at the eighth character or later
// splits the text, while one at the seventh or no sign at all refuses the page.
TEST(SimbadPage, PositionSplitsAtTheDeclinationSign) {
    struct Case {
        std::string icrs;
        bool parses;
        std::string ra;
        std::string dec;
    };
    const std::vector<Case> cases{
        {"12 34 56.78901 +12 34 56.789 ", true, "12 34 56.78901", "+12 34 56.789"},  // sign at the 16th
        {"  01 02 03.4567 -05 06 07.89", true, "01 02 03.4567", "-05 06 07.89"},
        {"+1 02 03.45 -05 06 07.8", true, "+1 02 03.45", "-05 06 07.8"},  // a leading sign is no declination
        {"1 2 3.45-05 06 07.8", true, "1 2 3.45", "-05 06 07.8"},          // sign at the 9th character
        {"1 2 3.4-05 06 07.8", true, "1 2 3.4", "-05 06 07.8"},            // sign at the 8th character
        {"1 2 3.-05 06 07.8", false, "", ""},                              // sign at the 7th character
        {"12 34 56.78 12 34 56", false, "", ""},                           // no sign at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icrs);
        Page page;
        page.icrs = c.icrs;
        const auto d = Parse(page.Html());
        ASSERT_EQ(static_cast<bool>(d), c.parses);
        if (!d) continue;
        EXPECT_EQ(d->raText, c.ra);
        EXPECT_EQ(d->decText, c.dec);
    }
}

// Only the V(km/s) value is kept as the radial velocity; its bracketed error and the z part are
// ignored.
TEST(SimbadPage, ProperMotionAndRadialVelocity) {
    Page page;
    page.properMotion = "-801.551   10362.394";
    page.radialVelocity = "V(km/s) -110.51 [0.14] / z(~) -0.000369";
    const auto d = Parse(page.Html());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pmRAText, "-801.551");
    EXPECT_EQ(d->pmDecText, "10362.394");
    EXPECT_DOUBLE_EQ(d->GetRadialVelocity(), -110.51);
}

// The cases fix the rule at its edges. One parent counts as a group with 7 siblings but not with
// 8. A lone child counts as a group unless the page notes a substellar companion. Two children, or
// a child with a sibling, count even then. Absent counts read as zero.
TEST(SimbadPage, GroupDecisionFromTheHierarchy) {
    struct Case {
        std::optional<int> parents, children, siblings;
        bool planet;
        bool group;
    };
    const std::vector<Case> cases{
        {1, 0, 7, false, true},          {1, 0, 8, false, false},        {2, 0, 20, false, true},
        {0, 1, 0, false, true},          {0, 1, 0, true, false},         {0, 2, 0, true, true},
        {0, 1, 1, true, true},           {0, 0, 0, false, false},        {std::nullopt, 3, std::nullopt, false, true},
        {std::nullopt, std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parents.value_or(-1) << "/" << c.children.value_or(-1) << "/"
                                        << c.siblings.value_or(-1) << (c.planet ? " planet" : ""));
        Page page;
        page.parents = c.parents;
        page.children = c.children;
        page.siblings = c.siblings;
        // Text after the flux table mentioning a substellar companion is what makes HasPlanets
        // true.
        if (c.planet) page.afterFluxes = "<P>Substellar companion</P>";
        const auto d = Parse(page.Html());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->HasPlanets(), c.planet);
        EXPECT_EQ(d->IsPartOfGroup(), c.group);
    }
}

TEST(SimbadPage, FluxRows) {
    Page page;
    page.fluxRows = {
        FluxRow("B", "12.50", "~", "2006AJ....132..161R"),  // error shown as "~"
        FluxRow("b", "11.00", "0.01", "~"),                 // lower-case band: ignored
        FluxRow("K", "7.00", "2.5", "2003yCat.2246....0C"),  // error too large: 0
        FluxRow("J", "abc", "0.02", "2003yCat.2246....0C"),  // unreadable value: row skipped
        FluxRow("H", "7.40", "0.03", "2003yCat.2246....0C"),  // read although the row before was bad
        FluxRow("U", "150.0", "0.03", "~"),                 // no magnitude: skipped
        FluxRow("U", "14.00", "0.03", "~"),
        FluxRow("U", "14.20", "0.04", "~"),  // a later row of the band replaces it
        FluxRow("G", "10.10", "0.001", "2018yCat.1345....0G"),
        FluxRow("V", "12.00", "0.01", "~"),
    };
    // Worked results: B 12.50 with error "~" gives 125000 and error 0. For U, the 150.0 row is
    // skipped, and 14.00 is replaced by 14.20, giving 142000.
    const auto d = Parse(page.Html());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetBMag(), 125000);
    EXPECT_EQ(d->GetBMagError(), 0);
    EXPECT_EQ(d->GetKMag(), 70000);
    EXPECT_EQ(d->GetKMagError(), 0);
    EXPECT_EQ(d->GetJMag(), 99990000);
    EXPECT_EQ(d->GetHMag(), 74000);
    EXPECT_EQ(d->GetUMag(), 142000);
    EXPECT_EQ(d->GetGMag(), 99990000);  // only the Gaia DR2 G, which is not stored
    // GetVMag returns a double, unlike the Fixed4 getters.
    EXPECT_DOUBLE_EQ(d->GetVMag(), 12.0);
    EXPECT_EQ(d->GetRMag(), 99990000);
    EXPECT_EQ(d->GetIMag(), 99990000);
}

// The expected values come from the zb conversion functions given the same magnitudes the page
// rows carry. So the test checks that the reader picks and wires the right conversion, not the
// formulas themselves.
TEST(SimbadPage, FluxesFromForeignSystemsAreConverted) {
    using zb::Fixed4;
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        // A pointer to member selects which SimbadData magnitude the case checks.
        Fixed4 SimbadData::*field;
        Fixed4 raw;
        Fixed4 expected;
    };
    Fixed4 photoB = 0, photoR = 0, photoI = 0, ucacR = 0, ucacRNoG = 0;
    // The arguments are the B, J, H and K of the first case's rows (15.00, 10.00, 9.50, 9.30) as
    // Fixed4.
    ASSERT_TRUE(zb::ConvertPhotographicB(150000, 100000, 95000, 93000, photoB));
    ASSERT_TRUE(zb::ConvertPhotographicR(120000, 100000, photoR));
    ASSERT_TRUE(zb::ConvertPhotographicI(110000, 100000, photoI));
    // Uses R 14.00 and J 10.50, with G 12.80 in one call and kFixedNone in the other. The second
    // case's G row has a different bibcode, so the conversion should see no G.
    ASSERT_TRUE(zb::ConvertCatalogueRToRc(140000, 105000, zb::kFixedNone, 128000, ucacR));
    ASSERT_TRUE(zb::ConvertCatalogueRToRc(140000, 105000, zb::kFixedNone, zb::kFixedNone, ucacRNoG));
    const std::string cat = "2003yCat.2246....0C";
    const std::vector<Case> cases{
        {"photographic B",
         {FluxRow("B", "15.00", "~", "2003AJ....125..984M"), FluxRow("J", "10.00", "0.02", cat),
          FluxRow("H", "9.50", "0.02", cat), FluxRow("K", "9.30", "0.02", cat)},
         &SimbadData::bMag, 150000, photoB},
        {"photographic R",
         {FluxRow("R", "12.00", "~", "2003AJ....125..984M"), FluxRow("J", "10.00", "0.02", cat)},
         &SimbadData::rMag, 120000, photoR},
        {"photographic I",
         {FluxRow("I", "11.00", "~", "2003AJ....125..984M"), FluxRow("J", "10.00", "0.02", cat)},
         &SimbadData::iMag, 110000, photoI},
        {"other survey I", {FluxRow("I", "10.00", "~", "2005yCat.2263....0T")}, &SimbadData::iMag, 100000, 98990},
        {"catalogue R with the Gaia DR2 G",
         {FluxRow("R", "14.00", "~", "2012yCat.1322....0Z"), FluxRow("G", "12.80", "0.001", "2018yCat.1345....0G"),
          FluxRow("J", "10.50", "0.02", cat)},
         &SimbadData::rMag, 140000, ucacR},
        {"catalogue R without a Gaia DR2 G",
         {FluxRow("R", "14.00", "~", "2012yCat.1322....0Z"), FluxRow("G", "12.80", "0.001", "2020yCat.1350....0G"),
          FluxRow("J", "10.50", "0.02", cat)},
         &SimbadData::rMag, 140000, ucacRNoG},
        {"a later row from another source takes the note back",
         {FluxRow("R", "12.00", "~", "2003AJ....125..984M"), FluxRow("R", "12.00", "~", "2010AJ....139.2184W"),
          FluxRow("J", "10.00", "0.02", cat)},
         &SimbadData::rMag, 120000, 120000},
        {"survey R without V stays", {FluxRow("R", "12.00", "~", "2002yCat.2237....0D")}, &SimbadData::rMag, 120000,
         120000},
        {"survey R converts, I of another source stays",
         {FluxRow("V", "13.41", "0.01", cat), FluxRow("R", "11.98", "~", "2002yCat.2237....0D"),
          FluxRow("I", "9.98", "~", cat)},
         &SimbadData::iMag, 99800, 99800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        page.fluxRows = c.rows;
        const auto d = Parse(page.Html());
        ASSERT_TRUE(d);
        // Reads the chosen member through the pointer to member and compares it with the expected
        // value.
        EXPECT_EQ((*d).*c.field, c.expected);
    }
    // These inequalities show each conversion really changed its input, so the equality checks
    // above cannot pass merely because nothing was converted.
    EXPECT_NE(photoB, 150000);
    EXPECT_NE(photoR, 120000);
    EXPECT_NE(photoI, 110000);
    EXPECT_NE(ucacR, ucacRNoG);
}

TEST(SimbadPage, MetallicityTableRows) {
    struct Case {
        const char* what;
        std::string table;
        int teffCount;
        int teffMean;
        int fehCount;
        Fixed4 feh;
        Fixed4 logG;
    };
    const std::string header = "\n Teff  log.g  Fe_H  |  Reference |\n";
    // Each row closes with a reference cell whose anchor text is the bibcode that the year check
    // reads.
    auto row = [](const std::string& cells, const std::string& ref) {
        return cells + " | <A HREF=\"b\">" + ref + "</A>\n";
    };
    const std::vector<Case> cases{
        {"one row", header + row("| 5800 4.44    0.02", "2016A&A...591A.118T"), 1, 5800, 1, 200, 44400},
        {"reference before 2000", header + row("| 5800 4.44    0.02", "1998A&A...331..581F"), 0, 0, 0, 9990000,
         -99900},
        {"reference without a year", header + row("| 5800 4.44    0.02", "A&A...331..581F"), 0, 0, 0, 9990000,
         -99900},
        {"unreadable Teff keeps its log g", header + row("|    ~ 4.44    0.02", "2016A&A...591A.118T"), 0, 0, 1, 200,
         44400},
        {"log g alone counts", header + row("|      4.44        ", "2016A&A...591A.118T"), 0, 0, 0, 9990000, 44400},
        {"two log g values are averaged",
         header + row("| 5800 4.44    0.02", "2016A&A...591A.118T") + row("| 5700 4.47    0.04", "2017A&A...591A.118T"),
         2, 5750, 2, 300, 44550},
        {"no Reference header", "\n Teff log.g Fe_H |\n| 5800 4.44    0.02 | <A HREF=\"b\">2016A</A>\n", 0, 0, 0,
         9990000, -99900},
        {"body empty", header, 0, 0, 0, 9990000, -99900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        page.fehTable = c.table;
        const auto d = Parse(page.Html());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetTeffCount(), c.teffCount);
        EXPECT_EQ(d->teffMean, c.teffMean);
        EXPECT_EQ(d->fehCount, c.fehCount);
        EXPECT_EQ(d->GetFeH(), c.feh);
        EXPECT_EQ(d->logG, c.logG);
    }
}

// ---- Identifier translation --------------------------------------------------------------

SimbadData WithRawIDs(std::vector<std::string> raw) {
    SimbadData d;
    d.rawIdentifiers = std::move(raw);
    d.BuildCatalogMap();
    return d;
}

// Each case is a single catalogue and id pair. It is either renamed, kept, reshaped (the Gaia
// release moves into the catalogue, and "**" maps a prefix to a catalogue), or refused, leaving
// the map empty.
TEST(SimbadIdentifiers, PairsAreTranslated) {
    struct Case {
        std::string catalog;
        std::string id;
        std::optional<std::pair<std::string, std::string>> result;  // none: refused
    };
    using P = std::pair<std::string, std::string>;
    const std::vector<Case> cases{
        {"HD", "10700", P{"HD", "10700"}},
        {"2MASS", "J01234567-1234567", P{"2MASS", "J01234567-1234567"}},
        {"hd", "10700", std::nullopt},  // catalogue names match exactly
        {"HIP", "8102", P{"Hip", "8102"}},
        {"PLX", "4300", P{"YPC", "4300"}},
        {"MCC", "10", P{"Vys", "10"}},
        {"Smethells", "20", P{"Sm", "20"}},
        {"MR", "5", P{"Rob", "5"}},
        {"KUI", "99", P{"Kpr", "99"}},
        {"TYC", "8470-1207-1", P{"Tyc", "8470-1207-1"}},
        {"StKM", "1-1234", P{"Steph", "1234"}},
        {"StKM", "2-1234", std::nullopt},
        {"StKM", "1-", std::nullopt},
        {"GJ", "65 A", P{"Gl", "65 A"}},
        {"GJ", "1002", P{"GJ", "1002"}},
        {"GJ", "9100", P{"Wo", "9100"}},
        {"GJ", "105.5", P{"Gl", "105.5"}},
        {"GJ", "3379 F", P{"GJ", "3379 F"}},
        {"GJ", "65 AB", P{"Gl", "65 AB"}},
        {"GJ", "9999 BC", P{"Wo", "9999 BC"}},
        {"GJ", "odd", P{"GJ", "odd"}},
        {"EGGR", "202", P{"EG", "202"}},
        {"EGGR", "203", P{"Gr", "203"}},
        {"EGGR", "300b", P{"Gr", "300b"}},
        {"EGGR", "x1", P{"EG", "x1"}},
        {"Gaia", "DR2 1234", P{"Gaia DR2", "1234"}},
        {"Gaia", "DR3 5678", P{"Gaia DR3", "5678"}},
        {"Gaia", "DR1 42", P{"Gaia DR1", "42"}},
        {"Gaia", "EDR3 1234", std::nullopt},
        {"Gaia", "DR2", std::nullopt},
        {"**", "STF 2398", P{"Struve", "2398"}},
        {"**", "LDS 6", P{"LDS", "6"}},
        {"**", "STT 123AB", P{"O.Struve", "123AB"}},
        {"**", "HJ  4200", P{"HJ", "4200"}},
        {"**", "XYZ 1", std::nullopt},
        {"**", "STF", std::nullopt},
        {"NAME", "Barnard's Star", std::nullopt},
        {"USNO", "244", std::nullopt},
        {"LHS", "12,34", P{"LHS", "12$34"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalog + " " + c.id);
        const SimbadData d = WithRawIDs({c.catalog, c.id});
        // The map is present even when every pair is refused, so the checks can tell an empty map
        // from a missing one.
        ASSERT_TRUE(d.catalogMap);
        if (c.result) {
            ASSERT_EQ(d.catalogMap->size(), 1u);
            EXPECT_EQ(d.catalogMap->front(), *c.result);
        } else {
            EXPECT_TRUE(d.catalogMap->empty());
        }
    }
}

// NAME, "*" and "V*" entries go to GetNames in order, joined by commas, with commas inside a name
// kept. Only the HD pair enters the catalogue map.
TEST(SimbadIdentifiers, NamesCollectTheNamingCatalogues) {
    const SimbadData d =
        WithRawIDs({"NAME", "Barnard's Star", "HD", "1", "*", "alf Cen", "V*", "V645 Cen", "NAME", "Proxima, the"});
    EXPECT_EQ(d.GetNames(), "Barnard's Star,alf Cen,V645 Cen,Proxima, the");
    ASSERT_TRUE(d.catalogMap);
    EXPECT_EQ(d.catalogMap->size(), 1u);
}

// When a catalogue repeats, G with two or more entries keeps none. WD keeps the longest id, and
// the first among equal lengths. Every other catalogue, renamed or not, keeps its first id.
TEST(SimbadIdentifiers, RepeatedCataloguesFollowTheirRules) {
    using P = std::pair<std::string, std::string>;
    struct Case {
        const char* what;
        std::vector<std::string> raw;
        zb::SimbadCatalogMap map;
    };
    const std::vector<Case> cases{
        {"two G numbers leave none", {"G", "1-1", "HD", "5", "G", "2-2", "G", "3-3"}, {P{"HD", "5"}}},
        {"longest WD, first of equal length",
         {"WD", "0000+000", "WD", "J0000+0000", "WD", "J1111+1111", "WD", "00"},
         {P{"WD", "J0000+0000"}}},
        {"first of any other repeat", {"LHS", "1", "LHS", "2222"}, {P{"LHS", "1"}}},
        {"renamed repeat", {"HIP", "1", "HIP", "2"}, {P{"Hip", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SimbadData d = WithRawIDs(c.raw);
        ASSERT_TRUE(d.catalogMap);
        EXPECT_EQ(*d.catalogMap, c.map);
    }
}

// The text order follows catalogue rules rather than raw order: the id with a component letter
// first, then HD, Hip, LHS, 2MASS and G. An object with no identifiers gives an empty text.
TEST(SimbadIdentifiers, CatalogueTextPutsSystemAndComponentIDsFirst) {
    const SimbadData d = WithRawIDs({"LHS", "1", "HIP", "99", "2MASS", "J1", "Wolf", "359 b", "HD", "7", "G", "3-3"});
    EXPECT_EQ(d.CatalogIDsText(), "Wolf 359 b,HD 7,Hip 99,LHS 1,2MASS J1,G 3-3");
    SimbadData none;
    EXPECT_EQ(none.CatalogIDsText(), "");
}

// ---- Texts -------------------------------------------------------------------------------

TEST(SimbadTexts, FullSummaryAndBriefSummary) {
    const zb::SimbadLookup r = zb::ReadSimbadPage(ReadFixture("simbad_object_full.html"));
    ASSERT_EQ(r.status, SimbadLookupStatus::Found);
    const std::string ids =
        "GJ 1245 B,LDS 6334,LSPM J1953+4424,Hip 98189,G 208-44,LHS 3494,Gaia DR2 2079000330051813504,"
        "2MASS J19535443+4424541,Tyc 3146-1066-1,Wolf 1130$2";
    const std::string fluxes =
        "U: 16.820  B: 15.170±0.030  G: 11.230  Rc: 12.603\r\nIc: 10.724  J: 8.280  H: 7.710  K: 7.390±0.020\r\n";
    const std::string tail =
        "Effective Temperature : 3200±100 (3213) from 4\r\n"
        "Metallicity [Fe/H] : -0.12±0.18 (-0.14) from 4\r\n"
        "Log g : 5.00";
    std::string full;
    r.data->SummaryText(full, false);
    EXPECT_EQ(full,
              "V* V1581 Cyg -- Flare Star\r\n"
              "PART OF A GROUP\r\n"
              "HAS ONE OR MORE PLANETS\r\n"
              "NAMES : Gliese-Jahreiss Pair,V1581 Cyg\r\n"
              "CATALOG IDS : \r\n" +
                  ids + "\r\nSpectral Type : M5.5V\r\nRadial Velocity :     5.350 km/s\r\nVisual Magnitude :  13.410\r\n" +
                  fluxes + tail);
    std::string brief;
    r.data->SummaryText(brief, true);
    EXPECT_EQ(brief,
              "V* V1581 Cyg -- Flare Star\r\n"
              "NAMES : Gliese-Jahreiss Pair,V1581 Cyg\r\n"
              "CATALOG IDS : \r\n" +
                  ids + "\r\nSpectral Type : M5.5V\r\n" + fluxes + tail);

    // LogGSummaryText also appends, and after the spectral type it keeps only a blank line and Log
    // g.
    std::string logG = "start\r\n";
    r.data->LogGSummaryText(logG);
    EXPECT_EQ(logG,
              "start\r\nV* V1581 Cyg -- Flare Star\r\n"
              "NAMES : Gliese-Jahreiss Pair,V1581 Cyg\r\n"
              "CATALOG IDS : \r\n" +
                  ids + "\r\nSpectral Type : M5.5V\r\n\r\nLog g : 5.00");
    EXPECT_EQ(r.data->FluxesText(), "V: 13.410  B: 15.170  Rc: 12.603  Ic: 10.724");
}

// Without a catalogue map, the summary lists the raw pairs, including USNO, which the map would
// refuse. The velocity prints in nine characters with three decimals and the magnitude in seven,
// as "-1234.500" and "  9.000" show.
TEST(SimbadTexts, RawIdentifiersStandInWithoutAMap) {
    SimbadData d;
    d.objectText = "X";
    d.rawIdentifiers = zb::StringList{"HD", "1", "USNO", "2"};
    d.radialVelocity = -1234.5;
    d.vMag = 9.0;
    std::string text;
    d.SummaryText(text, false);
    EXPECT_EQ(text,
              "X\r\nRAW IDENTIFIERS:\r\nHD 1,USNO 2\r\nSpectral Type : \r\n"
              "Radial Velocity : -1234.500 km/s\r\nVisual Magnitude :   9.000\r\n\r\nLog g : -9.99");
    std::string logG;
    d.LogGSummaryText(logG);
    EXPECT_EQ(logG, "X\r\nRAW IDENTIFIERS:\r\nHD 1,USNO 2\r\n\r\nLog g : -9.99");
}

// A count of 0 gives an empty text, and a count of 1 gives the signed middle alone. From 2 up, the
// text adds "± spread" when the spread is non-zero and "[count]". The mean appears only in the
// three-row case whose mean differs from the middle.
TEST(SimbadTexts, TemperatureAndMetallicityTexts) {
    struct Case {
        int count;
        Fixed4 middle;
        Fixed4 spread;
        Fixed4 mean;
        std::string text;
    };
    const std::vector<Case> cases{
        {0, 1200, 0, 1200, ""},
        {1, 1200, 0, 1200, "+0.12"},
        {1, 0, 0, 0, "+0.00"},
        {2, -1500, 500, -1400, "-0.15 ± 0.05 [2]"},
        {2, 1500, 0, 1500, "+0.15 [2]"},
        {3, -1500, 500, -1449, "-0.15 ± 0.05 (-0.14) [3]"},
        {3, 1500, 0, 1500, "+0.15 [3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimbadData d;
        d.fehCount = c.count;
        d.fehMiddle = c.middle;
        d.fehSpread = c.spread;
        d.fehMean = c.mean;
        EXPECT_EQ(d.FeHText(), c.text);
    }
    // TeffText adds "±" and the half range only when it is non-zero.
    SimbadData t;
    t.teffMiddle = 3050;
    EXPECT_EQ(t.TeffText(), "3050");
    t.teffHalfRange = 51;
    EXPECT_EQ(t.TeffText(), "3050±51");
}

// A match must be exact in case, and an empty needle never counts as found.
TEST(SimbadTexts, ObjectTextContainsIsCaseSensitive) {
    SimbadData d;
    d.objectText = "V* BY Dra -- Variable of BY Dra type";
    EXPECT_TRUE(d.ObjectTextContains("Variable of BY Dra"));
    EXPECT_FALSE(d.ObjectTextContains("variable of by dra"));
    EXPECT_FALSE(d.ObjectTextContains(""));
}

// ---- Addresses ---------------------------------------------------------------------------

TEST(SimbadAddress, IdentifierQueryEncodesTheWholeIdentifier) {
    zb::SimbadSettings settings;
    settings.serviceUrl = "http://127.0.0.1:8080/";
    const std::string head = "http://127.0.0.1:8080/simbad/sim-id?mescat.fe_h=on&mescat.mk=on&Ident=";
    const std::string tail = "&submit=display+selected+measurements";
    struct Case {
        std::string id;
        std::string encoded;
    };
    const std::vector<Case> cases{
        {"GJ 699", "GJ%20699"},
        {"BD+04 3561a", "BD%2B04%203561a"},
        {"HD 1&Radius=9", "HD%201%26Radius%3D9"},
        {"LHS 1#frag", "LHS%201%23frag"},
        {"NAME Barnard's Star", "NAME%20Barnard%27s%20Star"},
        {"V* α Cen", "V%2A%20%CE%B1%20Cen"},
        {"a/b?c%d", "a%2Fb%3Fc%25d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(zb::MakeSimbadIDURL(c.id, settings), head + c.encoded + tail);
    }
    EXPECT_EQ(zb::MakeSimbadIDURL("HD 1"),
              "https://simbad.cds.unistra.fr/simbad/sim-id?mescat.fe_h=on&mescat.mk=on&Ident=HD%201" + tail);
    EXPECT_THROW(zb::MakeSimbadIDURL("", settings), zb::AssertionFailure);
}

// Codes 0 to 7 each add a fixed frame or epoch suffix, and other codes add none. Right ascension
// and declination are joined by a space and encoded together. A zero radius or an empty coordinate
// throws.
TEST(SimbadAddress, PositionQueryNamesTheFrame) {
    zb::SimbadSettings settings;
    settings.serviceUrl = "http://127.0.0.1:8080";
    const std::string head = "http://127.0.0.1:8080/simbad/sim-coo?Coord=17%2057%2048.5%20%2B04%2041%2036";
    const std::vector<std::pair<int, std::string>> frames{
        {0, "&CooDefinedFrames=FK4-B1950"},
        {1, "&CooFrame=FK4&CooEpoch=1975&CooEqui=1975&CooDefinedFrames=none"},
        {2, "&CooDefinedFrames=ICRS-J2000"},
        {3, "&CooFrame=ICRS&CooEpoch=2014&CooEqui=2000&CooDefinedFrames=none"},
        {4, "&CooFrame=ICRS&CooEpoch=2015&CooEqui=2000&CooDefinedFrames=none"},
        {5, "&CooFrame=ICRS&CooEpoch=2017&CooEqui=2000&CooDefinedFrames=none"},
        {6, "&CooFrame=ICRS&CooEpoch=2015.5&CooEqui=2000&CooDefinedFrames=none"},
        {7, "&CooFrame=ICRS&CooEpoch=1991.25&CooEqui=2000&CooDefinedFrames=none"},
        {8, ""},
        {-1, ""},
    };
    for (const auto& [code, frame] : frames) {
        SCOPED_TRACE(code);
        EXPECT_EQ(zb::MakeSimbadCoordURL("17 57 48.5", "+04 41 36", 2, code, settings),
                  head + frame + "&Radius=2&Radius.unit=arcmin");
    }
    EXPECT_EQ(zb::MakeSimbadCoordURL("1&x=2", "#3", 15, 8, settings),
              "http://127.0.0.1:8080/simbad/sim-coo?Coord=1%26x%3D2%20%233&Radius=15&Radius.unit=arcmin");
    EXPECT_THROW(zb::MakeSimbadCoordURL("1", "2", 0, 2, settings), zb::AssertionFailure);
    EXPECT_THROW(zb::MakeSimbadCoordURL("", "2", 1, 2, settings), zb::AssertionFailure);
    EXPECT_THROW(zb::MakeSimbadCoordURL("1", "", 1, 2, settings), zb::AssertionFailure);
}

// ---- Look-ups against a loopback server --------------------------------------------------

class SimbadServer {
public:
    // Serves the fixture whose key equals the decoded Ident and the not-found page for any other
    // id. The id "trouble" returns status 500 with a not-found body. Every coordinate query gets
    // the list page.
    SimbadServer() {
        pages_["GJ 1245 B"] = ReadFixture("simbad_object_full.html");
        pages_["LP 791-18"] = ReadFixture("simbad_object_minimal.html");
        pages_["NAME NO SUCH STAR"] = ReadFixture("simbad_notfound.html");
        pages_["G 208"] = ReadFixture("simbad_list.html");
        pages_["maintenance"] = ReadFixture("simbad_error.html");
        server_.Get("/simbad/sim-id", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("Ident");
            {
                // Handlers run on the server thread while the test reads these fields, so both
                // sides lock mutex_.
                std::lock_guard lock(mutex_);
                lastId_ = id;
                lastParamCount_ = req.params.size();
            }
            if (id == "trouble") {
                res.status = 500;
                res.set_content(ReadFixture("simbad_notfound.html"), "text/html");
                return;
            }
            const auto found = pages_.find(id);
            res.set_content(found != pages_.end() ? found->second : pages_.at("NAME NO SUCH STAR"), "text/html");
        });
        server_.Get("/simbad/sim-coo", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                lastCoord_ = req.get_param_value("Coord");
                lastParamCount_ = req.params.size();
            }
            res.set_content(pages_.at("G 208"), "text/html");
        });
        // Binding before the listen thread starts makes the chosen port known to Settings. The
        // wait loop below stops the first request from racing the start-up.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop must come before join, or the listen thread would never return and join would block.
    ~SimbadServer() {
        server_.stop();
        thread_.join();
    }
    zb::SimbadSettings Settings() const {
        zb::SimbadSettings s;
        s.serviceUrl = "http://127.0.0.1:" + std::to_string(port_);
        // A total timeout bounds each fetch so a hung loopback request cannot stall the suite.
        s.http.totalTimeout = 10s;
        return s;
    }
    std::string LastId() {
        std::lock_guard lock(mutex_);
        return lastId_;
    }
    std::string LastCoord() {
        std::lock_guard lock(mutex_);
        return lastCoord_;
    }
    std::size_t LastParamCount() {
        std::lock_guard lock(mutex_);
        return lastParamCount_;
    }

private:
    httplib::Server server_;
    // Filled in the constructor before the listen thread starts and only read afterwards, so it is
    // not guarded by mutex_.
    std::map<std::string, std::string> pages_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string lastId_;
    std::string lastCoord_;
    std::size_t lastParamCount_ = 0;
};

// Each case checks the status, the HTTP code kept in the result, and that the id reached the
// server intact. A 500 must be ServiceFailed with "500" in the message.
TEST(SimbadFetch, LookUpsByIdentifierReportWhatTheServiceSaid) {
    SimbadServer server;
    const zb::SimbadSettings settings = server.Settings();
    struct Case {
        std::string id;
        SimbadLookupStatus status;
        long httpStatus;
    };
    const std::vector<Case> cases{
        {"GJ 1245 B", SimbadLookupStatus::Found, 200},
        {"LP 791-18", SimbadLookupStatus::Found, 200},
        {"NAME NO SUCH STAR", SimbadLookupStatus::NotFound, 200},
        {"G 208", SimbadLookupStatus::SeveralObjects, 200},
        {"maintenance", SimbadLookupStatus::Unreadable, 200},
        {"trouble", SimbadLookupStatus::ServiceFailed, 500},  // its body says "not found": never believed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const zb::SimbadLookup r = zb::FetchSimbadData(zb::MakeSimbadIDURL(c.id, settings), settings);
        EXPECT_EQ(r.status, c.status) << StatusName(r.status) << " " << r.message;
        EXPECT_EQ(r.httpStatus, c.httpStatus);
        EXPECT_EQ(static_cast<bool>(r.data), c.status == SimbadLookupStatus::Found);
        if (c.status == SimbadLookupStatus::ServiceFailed) {
            EXPECT_NE(r.message.find("500"), std::string::npos) << r.message;
        }
        EXPECT_EQ(server.LastId(), c.id);
    }
    const zb::SimbadLookup found = zb::FetchSimbadData(zb::MakeSimbadIDURL("GJ 1245 B", settings), settings);
    ASSERT_TRUE(found.data);
    EXPECT_EQ(found.data->objectText, "V* V1581 Cyg -- Flare Star");
    EXPECT_EQ(found.data->GetTeffCount(), 4);  // the metallicity table survives the CR LF lines
}

// The flag starts as the opposite of the expected value, so the test proves FetchSimbadData writes
// it in every case.
TEST(SimbadFetch, TheFlagTellsAMissingReplyFromAnUnusablePage) {
    SimbadServer server;
    const zb::SimbadSettings settings = server.Settings();
    struct Case {
        std::string id;
        bool data;
        bool nothing;
    };
    for (const Case& c : std::vector<Case>{{"GJ 1245 B", true, false},
                                           {"NAME NO SUCH STAR", false, false},
                                           {"maintenance", false, false},
                                           {"trouble", false, true}}) {
        SCOPED_TRACE(c.id);
        bool nothing = !c.nothing;
        const auto d = zb::FetchSimbadData(zb::MakeSimbadIDURL(c.id, settings), nothing, settings);
        EXPECT_EQ(static_cast<bool>(d), c.data);
        EXPECT_EQ(nothing, c.nothing);
    }
}

// Ids containing &, =, # or % must arrive unchanged as one Ident, with exactly four parameters in
// total. So outside text can neither add parameters nor be decoded twice, as "%41" shows.
TEST(SimbadFetch, OutsideTextCannotChangeTheQuery) {
    SimbadServer server;
    const zb::SimbadSettings settings = server.Settings();
    for (const std::string id : {"HD 1&Radius=9", "LHS 1#frag", "BD+04 3561a", "V* α Cen", "x=1&submit=no", "%41"}) {
        SCOPED_TRACE(id);
        zb::FetchSimbadData(zb::MakeSimbadIDURL(id, settings), settings);
        EXPECT_EQ(server.LastId(), id);
        EXPECT_EQ(server.LastParamCount(), 4u);
    }
    // The "&Radius=60" inside the declination must stay part of Coord rather than become a second
    // Radius parameter.
    const zb::SimbadLookup list =
        zb::FetchSimbadData(zb::MakeSimbadCoordURL("19 53 54.2", "+44 24 54&Radius=60", 1, 2, settings), settings);
    EXPECT_EQ(list.status, SimbadLookupStatus::SeveralObjects);
    EXPECT_EQ(server.LastCoord(), "19 53 54.2 +44 24 54&Radius=60");
    EXPECT_EQ(server.LastParamCount(), 4u);  // Coord, CooDefinedFrames, Radius, Radius.unit
}

// Nothing listens on this loopback port. The fetch must report ServiceFailed with HTTP status 0, a
// non-empty message and NothingDownloaded.
TEST(SimbadFetch, UnreachableServiceIsAServiceFailure) {
    const int port = zbtest::ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    zb::SimbadSettings settings;
    settings.serviceUrl = "http://127.0.0.1:" + std::to_string(port);
    const zb::SimbadLookup r = zb::FetchSimbadData(zb::MakeSimbadIDURL("GJ 699", settings), settings);
    EXPECT_EQ(r.status, SimbadLookupStatus::ServiceFailed);
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_NE(r.message, "");
    EXPECT_TRUE(r.NothingDownloaded());
}

}  // namespace
