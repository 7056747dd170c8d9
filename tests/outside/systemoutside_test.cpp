/*
 * Checks how outside catalogue data reaches a star system. ApplySimbadData and ApplySimbadLogG
 * copy a parsed SIMBAD page into one component and its system. SimbadDataForTGAS and
 * SimbadDataForGaiaDR2IDs fetch pages from a loopback httplib server that logs, in order, each
 * identifier asked for. TGAS rows are paired, matched and applied to double systems, marked as
 * used, and chosen as look-up identifiers. Pages come either from fixture HTML files or are built
 * in memory with only the object text set; the suite installs the component tables once before any
 * test.
 */
#include "systemoutside.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "constellation.h"
#include "estimatormaker.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;
using zb::SimbadData;
using zb::StarFluxPlus;
using zb::StarInfo;
using zb::StarSystem;
using zb::TGASData;

class SystemOutsideTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() {
        // What start-up does for components: their estimators and the constellation table.
        zbtest::InstallComponentTables();
    }
};

std::string ReadFixture(const std::string& name) {
    std::ifstream in(zbtest::FixturePath(name), std::ios::binary);
    // A fixture that cannot be opened is reported, and the empty text read from it is still
    // returned.
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page must parse with status Found. The data pointer is moved out of the lookup result and
// can be null, so callers check it with ASSERT_TRUE.
std::unique_ptr<SimbadData> FixturePage(const std::string& name) {
    zb::SimbadLookup r = zb::ReadSimbadPage(ReadFixture(name));
    EXPECT_EQ(r.status, zb::SimbadLookupStatus::Found) << name;
    return std::move(r.data);
}

// A page built in memory: only the object text (and so its type) is set.
SimbadData PageOfType(const std::string& objectText) {
    // Every other field keeps its default value, so only the type derived from objectText can
    // change the star.
    SimbadData d;
    d.objectText = objectText;
    return d;
}

// Components are numbered from 1. The tests call this only on systems built with false as the
// second argument; the brown-dwarf cases go through GetStar instead.
StarInfo& Star(StarSystem& system, int n) { return static_cast<StarInfo&>(*system.GetStar(n)); }

// ---- ApplySimbadData -------------------------------------------------------------------

TEST_F(SystemOutsideTest, FullPageFillsASingleStarSystem) {
    const auto page = FixturePage("simbad_object_full.html");
    ASSERT_TRUE(page);
    // System id 2 with its single component. The false passed to ApplySimbadData below means
    // everything on the page is taken, not only the photometry.
    StarSystem sys(2, false);
    ASSERT_TRUE(zb::ApplySimbadData(sys, 1, *page, false));

    const StarInfo& star = Star(sys, 1);
    EXPECT_TRUE(sys.HasSimbadData());
    EXPECT_TRUE(sys.HasPlanets());                   // the page lists a planet
    EXPECT_EQ(star.GetSpectralType(), "M5.5VJ");     // "M5.5V", and "J" for a double
    EXPECT_DOUBLE_EQ(sys.GetLocation()->GetRadialVelocity(), 5.35);
    EXPECT_EQ(star.VisualMagnitudeText(), "+13.410");  // V 13.41 on the page
    EXPECT_EQ(star.GetArityIndex(), 4);                // "**" in the other types: double
    EXPECT_EQ(star.GetVariableType(), 2);              // "-- Flare Star": UV Ceti type
    EXPECT_FALSE(star.IsYoung());
    EXPECT_EQ(star.Notes(), "");
    // A single star: the names go into the system's notes, the identifiers into its name set.
    EXPECT_EQ(sys.Notes(), "Gliese-Jahreiss Pair,V1581 Cyg");
    const zb::StarNames* names = sys.GetNames();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetIDText("LHS"), "LHS 3494");
    EXPECT_EQ(names->GetIDText("Hip"), "Hip 98189");
    EXPECT_EQ(names->GetIDText("Gaia DR2"), "Gaia DR2 2079000330051813504");
    // Every identifier went into the system's name set, so the component gets no name set of its
    // own.
    EXPECT_FALSE(star.HasNames());

    // Photometry as the page gives it, kept at 0.001 mag: Rc 12.6034 becomes 12.603.
    const StarFluxPlus* f = star.GetFluxes();
    ASSERT_NE(f, nullptr);
    // Magnitudes are fixed-point at 10000 per mag: U 168200 is 16.82 and the B error 300 is 0.03.
    EXPECT_EQ(f->U(), 168200);
    EXPECT_EQ(f->B(), 151700);
    EXPECT_EQ(f->BError(), 300);
    EXPECT_EQ(f->G1(), 112300);
    EXPECT_EQ(f->Rc(), 126030);
    EXPECT_EQ(f->Ic(), 107240);
    EXPECT_EQ(f->J(), 82800);
    EXPECT_EQ(f->H(), 77100);
    EXPECT_EQ(f->Ks(), 73900);
    EXPECT_EQ(f->KsError(), 200);
    EXPECT_EQ(f->Teff(), 3213);   // mean of the four measurements, 3212.5 rounded up
    EXPECT_EQ(f->LogG(), 50000);  // 5.00
    EXPECT_EQ(f->FeH(), -1200);   // -0.12
}

TEST_F(SystemOutsideTest, DoubleSystemPutsTheIdentifierListIntoTheComponentsNotes) {
    const auto page = FixturePage("simbad_object_full.html");
    ASSERT_TRUE(page);
    StarSystem sys(2, false);
    // Adds component 2. The page is applied to it, so the system's name set must keep only its
    // earlier "LHS 1".
    sys.AddStar();
    ASSERT_TRUE(sys.NamesOrCreate().Add("LHS 1"));
    ASSERT_TRUE(zb::ApplySimbadData(sys, 2, *page, false));

    // For a component of a multiple system, the names and the page's identifier list both go into
    // its notes, separated by CRLF, rather than into any name set.
    EXPECT_EQ(Star(sys, 2).Notes(),
              "Gliese-Jahreiss Pair,V1581 Cyg\r\n"
              "GJ 1245 B,LDS 6334,LSPM J1953+4424,Hip 98189,G 208-44,LHS 3494,Gaia DR2 2079000330051813504,"
              "2MASS J19535443+4424541,Tyc 3146-1066-1,Wolf 1130$2");
    EXPECT_FALSE(Star(sys, 2).HasNames());
    EXPECT_EQ(sys.GetNames()->IDCount(), 1);  // still only "LHS 1"
    EXPECT_EQ(sys.GetNames()->GetIDText("LHS"), "LHS 1");
    EXPECT_EQ(sys.Notes(), "");
    // Component 1 must be untouched by data aimed at component 2.
    EXPECT_EQ(Star(sys, 1).Notes(), "");
    EXPECT_EQ(Star(sys, 1).GetSpectralType(), "");
    EXPECT_EQ(Star(sys, 2).GetSpectralType(), "M5.5VJ");
    // Only component 1 stands for the system's radial velocity.
    EXPECT_EQ(sys.GetLocation()->GetRadialVelocity(), 0.0);
    EXPECT_TRUE(Star(sys, 2).HasFluxes());
    EXPECT_FALSE(Star(sys, 1).HasFluxes());
}

TEST_F(SystemOutsideTest, PhotometryOnlyLeavesEverythingElseAlone) {
    const auto page = FixturePage("simbad_object_full.html");
    ASSERT_TRUE(page);
    StarSystem sys(2, false);
    StarInfo& star = Star(sys, 1);
    ASSERT_TRUE(star.SetVisualMagnitude(12.0));
    ASSERT_TRUE(star.SetSpectralType("M4V"));
    star.SetNotes("own notes");
    // true selects photometry only. Every field set before the call must survive, and only the
    // flux record and the SIMBAD flag change.
    ASSERT_TRUE(zb::ApplySimbadData(sys, 1, *page, true));

    EXPECT_EQ(star.VisualMagnitudeText(), "+12.000");
    EXPECT_EQ(star.GetSpectralType(), "M4V");
    EXPECT_EQ(star.Notes(), "own notes");
    EXPECT_EQ(star.GetArityIndex(), 0);
    EXPECT_EQ(star.GetVariableType(), 0);
    EXPECT_FALSE(sys.HasPlanets());
    EXPECT_EQ(sys.GetLocation()->GetRadialVelocity(), 0.0);
    // The page's identifiers are not added to the name set in this mode.
    EXPECT_TRUE(sys.GetNames()->HasNoIDs());
    EXPECT_EQ(sys.Notes(), "");
    ASSERT_TRUE(star.HasFluxes());
    EXPECT_EQ(star.GetFluxes()->J(), 82800);
    EXPECT_TRUE(sys.HasSimbadData());
}

TEST_F(SystemOutsideTest, APageWithoutPhotometryDropsOnlyARecordItMade) {
    const auto minimal = FixturePage("simbad_object_minimal.html");
    ASSERT_TRUE(minimal);
    // U, B and Teff only: a brown dwarf takes none of them.
    SimbadData ubTeff;
    ubTeff.uMag = 120000;
    ubTeff.bMag = 110000;
    ubTeff.teffCount = 1;
    ubTeff.teffMean = 1500;
    // A metallicity only: not counted as a magnitude, but a value the record keeps.
    SimbadData fehOnly;
    fehOnly.fehCount = 1;
    fehOnly.fehMean = -2500;
    fehOnly.fehMiddle = -2500;

    struct Case {
        const char* name;
        bool brownDwarf;
        // J 8.000 is stored as 80000.
        bool hadRecord;  // with J 8.000
        const SimbadData* page;
        bool recordAfter;
    };
    const std::vector<Case> cases{
        {"star, no record, nothing on the page", false, false, minimal.get(), false},
        {"star, own record, nothing on the page", false, true, minimal.get(), true},
        {"brown dwarf, no record, only U B Teff", true, false, &ubTeff, false},
        {"brown dwarf, own record, only U B Teff", true, true, &ubTeff, true},
        {"star, no record, U B Teff", false, false, &ubTeff, true},
        {"star, no record, [Fe/H] only", false, false, &fehOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second constructor argument makes component 1 a brown dwarf, so it is reached
        // through NewStarBase rather than the StarInfo cast.
        StarSystem sys(2, c.brownDwarf);
        zb::NewStarBase& comp = *sys.GetStar(1);
        if (c.hadRecord) {
            ASSERT_TRUE(comp.FluxesOrCreate().SetJText("8.000"));
        }
        // The call reports success even when nothing goes into the record. An existing record is
        // never removed, and a new one exists afterwards only if the page gave it a value.
        EXPECT_TRUE(zb::ApplySimbadData(sys, 1, *c.page, false));
        EXPECT_EQ(comp.HasFluxes(), c.recordAfter);
        if (c.hadRecord) {
            ASSERT_TRUE(comp.HasFluxes());
            EXPECT_EQ(comp.GetFluxes()->J(), 80000);
            EXPECT_EQ(comp.GetFluxes()->U(), zb::kFixedNone);  // never U for a brown dwarf, none on the page
        }
        // The system is flagged as having SIMBAD data in every case, including the cases that
        // stored no photometry.
        EXPECT_TRUE(sys.HasSimbadData());
    }
}

TEST_F(SystemOutsideTest, BinaryKindIsTakenOnlyWhenThePageNamesOne) {
    struct Case {
        int before;
        std::uint8_t pageKind;
        int after;
    };
    // A pageKind of 0 keeps the earlier arity, whatever it was, even 0. A non-zero kind replaces
    // it, as in {4, 2, 2}.
    for (const Case& c : std::vector<Case>{{2, 0, 2}, {4, 0, 4}, {0, 0, 0}, {0, 5, 5}, {4, 2, 2}}) {
        SCOPED_TRACE(std::to_string(c.before) + " page " + std::to_string(c.pageKind));
        StarSystem sys(2, false);
        ASSERT_TRUE(Star(sys, 1).SetArityIndex(c.before));
        SimbadData page = PageOfType("X");
        page.kind = c.pageKind;
        ASSERT_TRUE(zb::ApplySimbadData(sys, 1, page, false));
        EXPECT_EQ(Star(sys, 1).GetArityIndex(), c.after);
    }
}

// Every case starts at variable type 6, so a 6 afterwards means the object text left the type
// alone.
TEST_F(SystemOutsideTest, ObjectTypeSetsVariableTypeAndNotes) {
    struct Case {
        const char* objectText;
        int variableType;  // the star starts as 6 (RS CVn): 6 after means unchanged
        const char* notes;
    };
    // The candidate forms of young stellar object and brown dwarf add no note, while the plain
    // forms do.
    const std::vector<Case> cases{
        {"X -- Variable of BY Dra", 3, ""},
        {"X -- Variable Star of delta Sct", 4, ""},  // also holds "Variable Star": the particular text wins
        {"X -- Pulsating White Dwarf", 5, ""},
        {"X -- Flare Star", 2, ""},
        {"X -- Variable Star", 1, ""},
        {"X -- Variable of RS CVn", 6, ""},
        {"X -- High Proper Motion Star", 6, ""},
        {"X -- Young Stellar Object", 6, "Young Stellar Object."},
        {"X -- Young Stellar Object Candidate", 6, ""},
        {"X -- Brown Dwarf", 6, "Brown Dwarf?."},
        {"X -- Brown Dwarf Candidate", 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectText);
        StarSystem sys(2, false);
        ASSERT_TRUE(Star(sys, 1).SetVariableType(6));
        ASSERT_TRUE(zb::ApplySimbadData(sys, 1, PageOfType(c.objectText), false));
        EXPECT_EQ(Star(sys, 1).GetVariableType(), c.variableType);
        EXPECT_EQ(Star(sys, 1).Notes(), c.notes);
    }
    // The type note follows the star's own notes without a line break.
    StarSystem sys(2, false);
    Star(sys, 1).SetNotes("Seen in 2019.");
    // The note is appended straight after "Seen in 2019." with no space or break.
    ASSERT_TRUE(zb::ApplySimbadData(sys, 1, PageOfType("X -- Brown Dwarf"), false));
    EXPECT_EQ(Star(sys, 1).Notes(), "Seen in 2019.Brown Dwarf?.");
}

TEST_F(SystemOutsideTest, StarDataSkipsABrownDwarfAndAMissingV) {
    const auto page = FixturePage("simbad_object_full.html");
    ASSERT_TRUE(page);
    // A brown-dwarf system: it takes the spectral type and J, but not U, B or Teff.
    StarSystem dwarf(2, true);
    ASSERT_TRUE(zb::ApplySimbadData(dwarf, 1, *page, false));
    EXPECT_EQ(dwarf.GetStar(1)->GetSpectralType(), "M5.5VJ");  // a type still goes on
    ASSERT_TRUE(dwarf.GetStar(1)->HasFluxes());
    EXPECT_EQ(dwarf.GetStar(1)->GetFluxes()->U(), zb::kFixedNone);  // U, B and Teff are not a brown dwarf's
    EXPECT_EQ(dwarf.GetStar(1)->GetFluxes()->B(), zb::kFixedNone);
    // An unset Teff reads as 0, whereas unset magnitudes read as kFixedNone.
    EXPECT_EQ(dwarf.GetStar(1)->GetFluxes()->Teff(), 0);
    EXPECT_EQ(dwarf.GetStar(1)->GetFluxes()->J(), 82800);

    StarSystem sys(2, false);
    ASSERT_TRUE(Star(sys, 1).SetVisualMagnitude(9.5));
    // The page has no V, so the V of 9.5 set earlier remains.
    ASSERT_TRUE(zb::ApplySimbadData(sys, 1, PageOfType("X"), false));  // V none on the page
    EXPECT_EQ(Star(sys, 1).VisualMagnitudeText(), "+09.500");
}

TEST_F(SystemOutsideTest, TheSunAndComponentsOutOfRangeAreRefused) {
    const auto page = FixturePage("simbad_object_full.html");
    ASSERT_TRUE(page);
    struct Case {
        int id;
        int stars;
        int n;
    };
    // System id 1 is refused even for component 1. The other cases ask for components 0 and 2 of a
    // single star, and 3 and -1 of a double.
    for (const Case& c : std::vector<Case>{{1, 1, 1}, {2, 1, 0}, {2, 1, 2}, {2, 2, 3}, {2, 2, -1}}) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " n " + std::to_string(c.n));
        StarSystem sys(c.id, false);
        if (c.stars == 2) sys.AddStar();
        std::string before;
        // Comparing the written text before and after shows that a refused call leaves every field
        // unchanged, in both modes and for log g.
        sys.WriteToFile(before);
        EXPECT_FALSE(zb::ApplySimbadData(sys, c.n, *page, false));
        EXPECT_FALSE(zb::ApplySimbadData(sys, c.n, *page, true));
        EXPECT_FALSE(zb::ApplySimbadLogG(sys, c.n, *page));
        std::string after;
        sys.WriteToFile(after);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(sys.HasSimbadData());
    }
}

// ---- ApplySimbadLogG -------------------------------------------------------------------

TEST_F(SystemOutsideTest, LogGGoesIntoTheComponentsRecord) {
    SimbadData page = PageOfType("X");
    // 45670 rounds to 45700 at the 0.01 step.
    page.logG = 45670;  // 4.567 dex, kept at 0.01 as the fluxes line stores it: 4.57
    page.jMag = 70000;  // not a log g: not taken

    StarSystem sys(2, false);
    sys.AddStar();
    ASSERT_TRUE(Star(sys, 2).FluxesOrCreate().SetJText("8.000"));
    // Only log g is taken. J keeps its 8.000 and component 1 gets no record.
    ASSERT_TRUE(zb::ApplySimbadLogG(sys, 2, page));
    EXPECT_EQ(Star(sys, 2).GetFluxes()->LogG(), 45700);
    EXPECT_EQ(Star(sys, 2).GetFluxes()->J(), 80000);
    EXPECT_FALSE(Star(sys, 1).HasFluxes());
    EXPECT_TRUE(sys.HasSimbadData());

    StarSystem fresh(3, false);
    // A component without a record gets a new one holding just log g.
    ASSERT_TRUE(zb::ApplySimbadLogG(fresh, 1, page));
    ASSERT_TRUE(Star(fresh, 1).HasFluxes());
    EXPECT_EQ(Star(fresh, 1).GetFluxes()->LogG(), 45700);
}

TEST_F(SystemOutsideTest, APageWithoutLogGChangesNothing) {
    const auto minimal = FixturePage("simbad_object_minimal.html");
    ASSERT_TRUE(minimal);
    StarSystem sys(2, false);
    ASSERT_TRUE(Star(sys, 1).FluxesOrCreate().SetLogGText("4.50"));
    // A page without log g returns false and neither changes the 4.50 nor sets the SIMBAD flag.
    EXPECT_FALSE(zb::ApplySimbadLogG(sys, 1, *minimal));
    EXPECT_EQ(Star(sys, 1).GetFluxes()->LogG(), 45000);
    EXPECT_FALSE(sys.HasSimbadData());

    StarSystem bare(3, false);
    EXPECT_FALSE(zb::ApplySimbadLogG(bare, 1, *minimal));
    // It does not create a record either.
    EXPECT_FALSE(Star(bare, 1).HasFluxes());
}

// ---- SIMBAD look-ups through a loopback server -----------------------------------------

class SimbadServer {
public:
    // Maps identifiers to fixture pages. The handler runs on the server's thread, so each
    // requested Ident is logged under the mutex. "Hip 500" gets an HTTP 500 response, and any
    // other unknown identifier gets the not-found page.
    SimbadServer() {
        pages_["Hip 98189"] = ReadFixture("simbad_object_full.html");
        pages_["Tyc 3146-1066-1"] = ReadFixture("simbad_object_full.html");
        pages_["2MASS J11024596-1624222"] = ReadFixture("simbad_object_minimal.html");
        server_.Get("/simbad/sim-id", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("Ident");
            {
                std::lock_guard lock(mutex_);
                asked_.push_back(id);
            }
            if (id == "Hip 500") {
                res.status = 500;
                return;
            }
            const auto found = pages_.find(id);
            res.set_content(found != pages_.end() ? found->second : ReadFixture("simbad_notfound.html"), "text/html");
        });
        // bind_to_any_port returns the chosen port, or a value not above 0 when no port can be
        // bound; in that case no thread is started and Running reports false.
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (port_ > 0 && !server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~SimbadServer() {
        // stop ends listen_after_bind, which lets the join below return.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    bool Running() const { return port_ > 0; }
    zb::SimbadSettings Settings() const {
        zb::SimbadSettings s;
        s.serviceUrl = "http://127.0.0.1:" + std::to_string(port_);
        // Ten seconds bounds each look-up, so a stuck request ends the case instead of the run.
        s.http.totalTimeout = 10s;
        return s;
    }
    // Returns and clears the log, so each case sees only the requests it made itself.
    std::vector<std::string> TakeAsked() {
        std::lock_guard lock(mutex_);
        return std::exchange(asked_, {});
    }

private:
    httplib::Server server_;
    std::map<std::string, std::string> pages_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> asked_;
};

TEST_F(SystemOutsideTest, TGASRowIsLookedUpByHipparcosElseTycho) {
    SimbadServer server;
    // Skips the test, rather than failing it, when the loopback port cannot be bound.
    if (!server.Running()) GTEST_SKIP() << "no loopback port could be bound";
    const zb::SimbadSettings settings = server.Settings();
    const std::string numbers = "10.5,0.25,20.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8,False";
    struct Case {
        std::string line;  // reduced TGAS row; empty: no row
        std::vector<std::string> asked;
        std::string object;  // empty: no object
    };
    // A row with a Hipparcos number is looked up by that number alone. A row without one uses its
    // Tycho-2 identifier. A not-found page and a failed request both give null, and no row means
    // nothing is asked.
    const std::vector<Case> cases{
        {"98189,3146-1066-1," + numbers, {"Hip 98189"}, "V* V1581 Cyg -- Flare Star"},
        {",3146-1066-1," + numbers, {"Tyc 3146-1066-1"}, "V* V1581 Cyg -- Flare Star"},
        {"77,," + numbers, {"Hip 77"}, ""},    // the service knows no such object
        {"500,," + numbers, {"Hip 500"}, ""},  // the service fails
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TGASData row;
        if (!c.line.empty()) {
            ASSERT_TRUE(zb::ParseReducedTGASRow(c.line, row));
        }
        // An empty line stands for no row at all, so a null pointer is passed.
        const auto data = zb::SimbadDataForTGAS(c.line.empty() ? nullptr : &row, settings);
        EXPECT_EQ(server.TakeAsked(), c.asked);
        ASSERT_EQ(data != nullptr, !c.object.empty());
        if (data) {
            EXPECT_EQ(data->objectText, c.object);
        }
    }
}

TEST_F(SystemOutsideTest, GaiaCrossIdentifiersAreLookedUpByTychoThen2MASSThenHipparcos) {
    SimbadServer server;
    if (!server.Running()) GTEST_SKIP() << "no loopback port could be bound";
    const zb::SimbadSettings settings = server.Settings();
    struct Case {
        std::string tycho2;
        std::string twoMass;
        int hip;
        std::vector<std::string> asked;
        std::string object;
    };
    // Only the first identifier present is asked: Tycho-2, then 2MASS, then Hipparcos, with a
    // Hipparcos number of 0 counting as absent. The SDSS identifier set below is never sent.
    const std::vector<Case> cases{
        {"3146-1066-1", "J11024596-1624222", 98189, {"Tyc 3146-1066-1"}, "V* V1581 Cyg -- Flare Star"},
        {"", "J11024596-1624222", 98189, {"2MASS J11024596-1624222"}, "LP 791-18"},
        {"", "", 98189, {"Hip 98189"}, "V* V1581 Cyg -- Flare Star"},
        {"", "", 0, {}, ""},
        {"", "", 500, {"Hip 500"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tycho2 + "/" + c.twoMass + "/" + std::to_string(c.hip));
        zb::GaiaDR2IDs ids;
        ids.SetTycho2(c.tycho2);
        ids.SetTwoMass(c.twoMass);
        ids.hipparcos = c.hip;
        ids.SetSDSSObjID("1237");  // other catalogues are never asked for
        const auto data = zb::SimbadDataForGaiaDR2IDs(&ids, settings);
        EXPECT_EQ(server.TakeAsked(), c.asked);
        ASSERT_EQ(data != nullptr, !c.object.empty());
        if (data) {
            EXPECT_EQ(data->objectText, c.object);
        }
    }
    // Null identifiers give null without any request to the server.
    EXPECT_EQ(zb::SimbadDataForGaiaDR2IDs(nullptr, settings), nullptr);
    EXPECT_TRUE(server.TakeAsked().empty());
}

// ---- TGAS pairs ------------------------------------------------------------------------

TGASData Row(const std::string& hip, const std::string& tycho, const std::string& numbers) {
    TGASData row;
    // Assembles "hip,tycho,numbers,False" into the reduced-row layout.
    EXPECT_TRUE(zb::ParseReducedTGASRow(hip + "," + tycho + "," + numbers + ",False", row)) << hip << tycho;
    return row;
}

// The fifth and sixth numbers are the parallax and its error, as the pair test reads them back:
// 50.0 ± 0.3 here and 49.0 ± 0.4 in the far row.
const std::string kNearRow = "10.5,0.25,20.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8";
// The far row is offset by 0.0001 deg in both RA and Dec, and its parallax and motions differ from
// the near row's.
const std::string kFarRow = "10.5001,0.25,20.2501,0.2,49.0,0.4,110.0,1.0,-40.0,0.8";

// A double system with the given identifiers ("" for no name set on a component; the
// system's own set always exists).
std::unique_ptr<StarSystem> Double(const std::string& systemID, const std::string& firstID,
                                   const std::string& secondID) {
    // System id 7 with a second component added, so there are exactly two components.
    auto sys = std::make_unique<StarSystem>(7, false);
    sys->AddStar();
    if (!systemID.empty()) {
        EXPECT_TRUE(sys->NamesOrCreate().Add(systemID));
    }
    if (!firstID.empty()) {
        EXPECT_TRUE(sys->GetStar(1)->NamesOrCreate().Add(firstID));
    }
    if (!secondID.empty()) {
        EXPECT_TRUE(sys->GetStar(2)->NamesOrCreate().Add(secondID));
    }
    return sys;
}

TEST_F(SystemOutsideTest, PairMatchTellsWhichEntryIsThePrimarys) {
    TGASData hip1 = Row("1", "", kNearRow);
    TGASData hip2 = Row("2", "", kFarRow);
    TGASData tyc = Row("", "5-5-1", kFarRow);
    struct Case {
        const char* name;
        std::string systemID, firstID, secondID;
        TGASData* entry1;
        TGASData* entry2;
        int expected;
    };
    // The result is 1 or 2, naming the entry that belongs to the primary, or 0. The system's
    // identifiers are tried before component 1's, so in "system before component 1" the system's
    // Hip 2 wins. Component 2 must then hold the other entry; if it holds no identifier, another
    // star or the primary's own entry, the result is 0.
    const std::vector<Case> cases{
        {"system holds entry 1", "Hip 1", "", "Hip 2", &hip1, &hip2, 1},
        {"system holds entry 2", "Hip 2", "", "Hip 1", &hip1, &hip2, 2},
        {"component 1 holds entry 1", "", "Hip 1", "Hip 2", &hip1, &hip2, 1},
        {"component 1 holds entry 2", "", "Hip 2", "Hip 1", &hip1, &hip2, 2},
        {"system before component 1", "Hip 2", "Hip 1", "Hip 1", &hip1, &hip2, 2},
        {"by Tycho-2 for an entry without Hipparcos", "Tyc 5-5-1", "", "Hip 1", &hip1, &tyc, 2},
        {"component 2 without names", "Hip 1", "", "", &hip1, &hip2, 0},
        {"component 2 holds another star", "Hip 1", "", "Hip 3", &hip1, &hip2, 0},
        {"component 2 holds the primary's entry", "Hip 1", "", "Hip 1", &hip1, &hip2, 0},
        {"nothing matches", "Hip 3", "Hip 4", "Hip 2", &hip1, &hip2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sys = Double(c.systemID, c.firstID, c.secondID);
        EXPECT_EQ(zb::MatchTGASPair(*sys, zb::TGASPair{c.entry1, c.entry2}), c.expected);
    }
    // Only two components and two entries are matched.
    const auto sys = Double("Hip 1", "", "Hip 2");
    // Pairs of one or three entries, and single-star systems, all give 0.
    EXPECT_EQ(zb::MatchTGASPair(*sys, zb::TGASPair{&hip1}), 0);
    EXPECT_EQ(zb::MatchTGASPair(*sys, zb::TGASPair{&hip1, &hip2, &tyc}), 0);
    StarSystem single(8, false);
    ASSERT_TRUE(single.NamesOrCreate().Add("Hip 1"));
    EXPECT_EQ(zb::MatchTGASPair(single, zb::TGASPair{&hip1, &hip2}), 0);
}

TEST_F(SystemOutsideTest, PairIsAppliedToTheSystemAndTheSecondComponent) {
    for (const bool firstIsPrimary : {true, false}) {
        SCOPED_TRACE(firstIsPrimary ? "first is primary" : "second is primary");
        TGASData near = Row("1", "", kNearRow);
        TGASData far = Row("2", "", kFarRow);
        const auto sys = Double("Hip 1", "", "Hip 2");
        ASSERT_TRUE(sys->GetLocation()->SetParallax(10.0, 1.0));
        // The pair order is flipped together with the flag, so the near row is the primary in both
        // passes.
        const zb::TGASPair pair = firstIsPrimary ? zb::TGASPair{&near, &far} : zb::TGASPair{&far, &near};
        ASSERT_TRUE(zb::ApplyTGASPair(*sys, pair, firstIsPrimary));

        const zb::Location* primary = sys->GetLocation();
        // The primary row replaces the earlier 10.0 ± 1.0 parallax in the system location, with
        // source TGAS and epoch J2015.
        EXPECT_DOUBLE_EQ(primary->GetParallax(), 50.0);
        EXPECT_DOUBLE_EQ(primary->GetParallaxError(), 0.3);
        EXPECT_EQ(primary->ParallaxSource(), "TGAS");
        EXPECT_EQ(primary->GetEpoch(), zb::Epoch::J2015);
        const zb::Location* second = sys->GetStar(2)->GetLocation();
        ASSERT_NE(second, nullptr);
        EXPECT_DOUBLE_EQ(second->GetParallax(), 49.0);
        EXPECT_DOUBLE_EQ(second->GetParallaxError(), 0.4);
        EXPECT_EQ(second->ParallaxSource(), "TGAS");
        // Component 2 gets a location of its own, not a copy of the system's, while component 1
        // gets none.
        EXPECT_FALSE(second->IsCopiedFromSystem());
        EXPECT_FALSE(sys->GetStar(1)->HasLocation());
        EXPECT_TRUE(near.IsUsed());
        EXPECT_TRUE(far.IsUsed());
    }
}

// The pair's primary row moves the system. From Pegasus across its boundary with Pisces, to RA
// 3.740 deg, Dec +20, the constellation follows; "10 Ursae Majoris" (Ursa Major chosen, its
// position in Lynx), moved half an arcsecond north, keeps it and its name.
TEST_F(SystemOutsideTest, APairCarriesTheConstellationOnlyWhereItWasThePositions) {
    struct Case {
        const char* what;
        void (*place)(zb::StarSystem&);
        const char* primaryRow;
        const char* secondaryRow;
        double ra, dec;
        int constellation;
    };
    // Each placement is a captureless lambda, so it converts to the plain function pointer in
    // Case.
    const Case cases[] = {
        {"the position's", [](zb::StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(s)); },
         "3.740,0.25,20.0,0.2,50.0,0.3,100.0,1.0,-50.0,0.8", "3.7401,0.25,20.0001,0.2,49.0,0.4,110.0,1.0,-40.0,0.8",
         zbtest::kPiscesRA, zbtest::kBoundaryDec, zbtest::kPisces},
        {"chosen apart", [](zb::StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s)); },
         "135.16,0.25,41.7834722,0.2,50.0,0.3,100.0,1.0,-50.0,0.8",
         "135.1601,0.25,41.7835,0.2,49.0,0.4,110.0,1.0,-40.0,0.8", zbtest::kTenUMaRADegrees,
         zbtest::kTenUMaDecDegrees + 0.5 / 3600.0, zbtest::kUrsaMajor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGASData primary = Row("1", "", c.primaryRow);
        TGASData secondary = Row("2", "", c.secondaryRow);
        const auto sys = Double("Hip 1", "", "Hip 2");
        ASSERT_NO_FATAL_FAILURE(c.place(*sys));
        const std::string name = sys->DisplayName();
        ASSERT_TRUE(zb::ApplyTGASPair(*sys, zb::TGASPair{&primary, &secondary}, true));
        // The position is checked to 1e-6 deg. For 10 UMa, 0.5/3600 is about 0.000139 deg, the
        // half arcsecond added to the helper's declination.
        EXPECT_NEAR(sys->GetLocation()->RADegrees(), c.ra, 1e-6);
        EXPECT_NEAR(sys->GetLocation()->DecDegrees(), c.dec, 1e-6);
        EXPECT_EQ(sys->Constellation(), c.constellation);
        // The display name is compared only for the system whose constellation was chosen apart
        // from its position.
        if (c.constellation == zbtest::kUrsaMajor) {
            EXPECT_EQ(sys->DisplayName(), name);
        }
    }
}

TEST_F(SystemOutsideTest, PairThatCannotBeAppliedChangesNothing) {
    TGASData near = Row("1", "", kNearRow);
    TGASData far = Row("2", "", kFarRow);
    // 100000 mas/yr of motion: more than a location holds (99000).
    TGASData runaway = Row("3", "", "10.5,0.25,20.25,0.2,45.0,0.3,100000.0,1.0,0.0,0.8");
    // Left default-constructed, never parsed from a row.
    TGASData unread;

    struct Case {
        const char* name;
        int stars;
        zb::TGASPair pair;
    };
    const std::vector<Case> cases{
        {"single star", 1, {&near, &far}},
        {"one entry", 2, {&near}},
        {"three entries", 2, {&near, &far, &runaway}},
        {"secondary row refused by the location", 2, {&near, &runaway}},
        {"primary row refused by the location", 2, {&runaway, &far}},
        {"a row that was never read", 2, {&near, &unread}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StarSystem sys(7, false);
        if (c.stars == 2) sys.AddStar();
        ASSERT_TRUE(sys.GetLocation()->SetParallax(10.0, 1.0));
        std::string before;
        sys.WriteToFile(before);
        // Each case is refused before anything is written. The saved text stays the same and no
        // row is marked used.
        EXPECT_FALSE(zb::ApplyTGASPair(sys, c.pair, true));
        std::string after;
        sys.WriteToFile(after);
        EXPECT_EQ(after, before);
        for (const TGASData* row : c.pair) {
            EXPECT_FALSE(row->IsUsed());
        }
    }
}

// ---- Marking used rows and look-up identifiers -----------------------------------------

class TGASFile {
public:
    TGASFile() {
        // The static counter, together with the process id, gives every TGASFile in the run a
        // distinct path.
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("zb_sysout_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".csv");
        std::ofstream out(path_, std::ios::binary);
        // Row 0 is Hip 1 with the near values, row 1 is Hip 2 with the far values, and row 2 is
        // Tyc 5-5-1 with no Hipparcos number.
        out << zb::kReducedTGASHeader << "\r\n"
            << "1,," << kNearRow << ",False\r\n"
            << "2,," << kFarRow << ",False\r\n"
            << ",5-5-1," << kFarRow << ",False\r\n";
    }
    ~TGASFile() {
        // Uses the error_code overload so that a failed removal cannot throw from the destructor.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

TEST_F(SystemOutsideTest, MarkTGASUsedCountsTheRowsOfTGASParallaxes) {
    TGASFile file;
    struct Case {
        const char* name;
        std::string systemID, firstID, secondID;  // secondID "-": single star
        std::string systemSource;
        int secondLocation;  // 0 none, 1 own TGAS, 2 copied from the system, 3 own other source
        int expected;
        std::vector<bool> used;  // rows Hip 1, Hip 2, Tyc 5-5-1
    };
    // With the system source TGAS, the rows of both the system and component 1 are marked, as the
    // first two double cases show. Component 2 adds its own row only when it holds its own TGAS
    // location; a copied location, another source or no location adds nothing. In "component 2
    // alone" the system's Hipparcos source marks nothing, but component 2's own TGAS location
    // still counts.
    const std::vector<Case> cases{
        {"single TGAS star", "Hip 1", "", "-", "TGAS", 0, 1, {true, false, false}},
        {"single star of another source", "Hip 1", "", "-", "Gaia DR2", 0, 0, {false, false, false}},
        {"single star, no TGAS row", "Hip 9", "", "-", "TGAS", 0, 0, {false, false, false}},
        {"Tycho-2 when there is no Hipparcos", "Tyc 5-5-1", "", "-", "TGAS", 0, 1, {false, false, true}},
        {"system, component 1 and own component 2", "Hip 1", "Tyc 5-5-1", "Hip 2", "TGAS", 1, 3, {true, true, true}},
        {"component 2 copied from the system", "Hip 1", "Tyc 5-5-1", "Hip 2", "TGAS", 2, 2, {true, false, true}},
        {"component 2 of another source", "Hip 1", "", "Hip 2", "TGAS", 3, 1, {true, false, false}},
        {"component 2 alone", "Hip 1", "", "Hip 2", "Hipparcos", 1, 1, {false, true, false}},
        {"component 2 without a location", "Hip 1", "", "Hip 2", "TGAS", 0, 1, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::TGASCollection tgas;
        // Each case loads a fresh collection, so marks from earlier cases do not carry over.
        tgas.LoadReducedCSV(file.Path());
        ASSERT_EQ(tgas.Count(), 3);
        auto sys = std::make_unique<StarSystem>(7, false);
        if (c.secondID != "-") {
            sys->AddStar();
            if (!c.secondID.empty()) {
                ASSERT_TRUE(sys->GetStar(2)->NamesOrCreate().Add(c.secondID));
            }
        }
        if (!c.systemID.empty()) {
            ASSERT_TRUE(sys->NamesOrCreate().Add(c.systemID));
        }
        if (!c.firstID.empty()) {
            ASSERT_TRUE(sys->GetStar(1)->NamesOrCreate().Add(c.firstID));
        }
        sys->GetLocation()->SetParallaxSource(c.systemSource);
        if (c.secondLocation != 0) {
            zb::NewStarBase& second = *sys->GetStar(2);
            // A second argument of true (code 2) makes the location a copy of the system's.
            ASSERT_TRUE(second.SetLocationCopy(sys->GetLocation(), c.secondLocation == 2));
            second.GetLocation()->SetParallaxSource(c.secondLocation == 3 ? "Gaia DR2" : "TGAS");
        }
        EXPECT_EQ(zb::MarkTGASUsed(*sys, tgas), c.expected);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tgas.At(i).IsUsed(), c.used[static_cast<std::size_t>(i)]) << i;
        }
    }
    zb::TGASCollection tgas;
    tgas.LoadReducedCSV(file.Path());
    StarSystem sun(StarSystem::kSunID, false);
    // The Sun's system marks nothing.
    EXPECT_EQ(zb::MarkTGASUsed(sun, tgas), 0);
}

TEST_F(SystemOutsideTest, LookupIDsAreTheHipparcosOrTychoIdentifiersOfTheNameSets) {
    struct Case {
        const char* name;
        std::string systemIDs;  // comma-separated
        std::vector<std::string> componentIDs;  // one entry per component; "-" no name set
        std::optional<zb::StringList> expected;
    };
    // For each name set a Hipparcos identifier is preferred to a Tycho-2 one. A single star is
    // looked up by its system's set only. For several components the system's identifier stands
    // for component 1, and the later components follow with their own; without a system
    // identifier, component 1's is used. Sets with neither kind of identifier are skipped, and an
    // empty result is nullopt.
    const std::vector<Case> cases{
        {"single star", "Hip 1,LHS 5", {"-"}, zb::StringList{"Hip 1"}},
        {"Tycho-2 without Hipparcos", "Tyc 5-5-1,LHS 5", {"-"}, zb::StringList{"Tyc 5-5-1"}},
        {"Hipparcos before Tycho-2", "Tyc 5-5-1,Hip 1", {"-"}, zb::StringList{"Hip 1"}},
        {"neither", "LHS 5", {"-"}, std::nullopt},
        {"single star's own names are not asked", "", {"Hip 4"}, std::nullopt},
        {"system, then from component 2", "Hip 1", {"Hip 3", "Hip 2"}, zb::StringList{"Hip 1", "Hip 2"}},
        {"no system identifier: from component 1", "LHS 5", {"Hip 3", "Tyc 5-5-1"},
         zb::StringList{"Hip 3", "Tyc 5-5-1"}},
        {"components without identifiers are skipped", "", {"-", "LHS 6", "Hip 2"}, zb::StringList{"Hip 2"}},
        {"nothing anywhere", "", {"-", "LHS 6"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StarSystem sys(7, false);
        // A new system already has one component, so size() - 1 more are added.
        for (std::size_t i = 1; i < c.componentIDs.size(); ++i) sys.AddStar();
        if (!c.systemIDs.empty()) {
            ASSERT_TRUE(sys.NamesOrCreate().AddList(c.systemIDs));
        }
        for (std::size_t i = 0; i < c.componentIDs.size(); ++i) {
            if (c.componentIDs[i] == "-") continue;
            // Components are numbered from 1, hence i + 1.
            ASSERT_TRUE(sys.GetStar(static_cast<int>(i) + 1)->NamesOrCreate().Add(c.componentIDs[i]));
        }
        EXPECT_EQ(zb::TGASLookupIDs(sys), c.expected);
    }
    // The Sun's system yields no identifiers.
    EXPECT_EQ(zb::TGASLookupIDs(StarSystem(StarSystem::kSunID, false)), std::nullopt);
}

}  // namespace
