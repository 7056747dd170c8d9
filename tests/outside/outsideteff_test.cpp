// A component's effective temperature from outside the program (catalogue imports, SIMBAD
// pages, VizieR look-ups, Gaia DR2 matching and adding) is written with the note of the source
// that gave it, or with none: never beside another source's note. A source that brings no
// temperature leaves the stored one and its note alone. Whatever is written reads back from
// the list file unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dr2_run_support.h"
#include "dr2addnew.h"
#include "importmodel.h"
#include "importsources.h"
#include "lookupcommands.h"
#include "newlocation.h"
#include "newstar.h"
#include "scripted_simbad.h"
#include "simbad.h"
#include "starfluxplus.h"
#include "starmake.h"
#include "starproxy.h"
#include "starsystem.h"
#include "systemoutside.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

using zbtest::ScriptedPrompter;

// ---- VizieR result pages as the service writes them (see lookupcommands_test) ----

std::string Row(const std::vector<std::string>& cells) {
    std::string row = "<TR class='tuple-2'><TD class=\"full\"><A HREF=\"/viz-bin/VizieR-5?-ref=x\">Full</A></TD>";
    for (const std::string& cell : cells) row += "<TD class=\"number\" nowrap>" + cell + "</TD>";
    return row + "</TR>\n";
}

std::string Page(const std::string& title, const std::string& rows) {
    return "<HTML><HEAD><TITLE>VizieR result</TITLE></HEAD><BODY>\n<h1>VizieR</h1>\n<h2>" + title +
           "</h2>\n<TABLE>\n<TR><TH>Full</TH><TH>_r</TH></TR>\n" + rows + "</TABLE>\n</BODY></HTML>\n";
}

// Barnard's star in APASS (V 9.511, B 11.240), 2MASS (J 5.244, H 4.830, Ks 4.524 +- 0.020) and
// Gaia DR2 (G 12.0, BP 12.8, RP 11.7; placeholder parallax 12.000 +- 0.050 mas).
const std::string kAPASSPage =
    Page("II/336/apass9: AAVSO Photometric All Sky Survey (APASS) DR9 (Henden+, 2016)",
         Row({"0.05", "269.452083", "+04.693364", "12345", "269.452080", "+04.693360", "20110", "3", "4", "1.700",
              "0.050", "9.511", "0.045", "11.240", "0.061", "", "0.030", "", "0.020", "", "0.040"}));
const std::string k2MASSPage =
    Page("II/246/out: 2MASS All-Sky Catalog of Point Sources (Cutri+ 2003)",
         Row({"269.452083", "+04.693364", "17574849+0441405", "5.244", "0.020", "4.830", "0.034", "4.524", "0.020",
              "AAA", "000", "0", "0"}));
const std::string kGaiaPage =
    Page("I/345/gaia2: Gaia DR2 (Gaia Collaboration, 2018)",
         Row({"17 57 48.49803", "+04 41 36.2072", "4472832130942575872", "12.000", "0.050", "-798.58", "10326.931",
              "12.0000", "0.0010", "12.8000", "0.0100", "11.7000", "0.0100", "", ""}));

// Services that answer with the object and the pages given.
class Services : public zb::LookupFetcher {
public:
    std::unique_ptr<zb::SimbadData> simbad;

    zb::SimbadLookup SimbadPage(const std::string&, const std::atomic<bool>&) override {
        zb::SimbadLookup reply;
        reply.status = simbad ? zb::SimbadLookupStatus::Found : zb::SimbadLookupStatus::NotFound;
        if (simbad) reply.data = std::make_unique<zb::SimbadData>(*simbad);
        return reply;
    }
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return Read<zb::APASSVizieRData>(kAPASSPage);
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override {
        return Read<zb::VizieR2MASSData>(k2MASSPage);
    }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override {
        return Read<zb::VizieRGaiaData>(kGaiaPage);
    }

private:
    template <class Data>
    static zb::VizierFetch<Data> Read(const std::string& page) {
        zb::VizierFetch<Data> fetch;
        auto data = std::make_unique<Data>();
        bool ok = false;
        if constexpr (std::is_same_v<Data, zb::APASSVizieRData>) {
            ok = data->ReadPage(page, zb::kFixedNone);
        } else {
            ok = data->ReadPage(page);
        }
        EXPECT_TRUE(ok) << page;
        fetch.status = ok ? zb::VizierFetchStatus::Found : zb::VizierFetchStatus::NoResult;
        if (ok) fetch.data = std::move(data);
        return fetch;
    }
};

// A SIMBAD object with four temperatures from 3100 to 3300 K, mean 3213 K: the page's text is
// the middle and the half-range, 3200±100, and a fill from three or more measurements adds the
// rounded mean and the count.
zb::SimbadData ObjectWithTemperatures() {
    zb::SimbadData object = zbtest::SimbadObject({{"HD", "1"}});
    object.teffCount = 4;
    object.teffMean = 3213;
    object.teffMiddle = 3200;
    object.teffHalfRange = 100;
    return object;
}
const std::string kSimbadNote = "3200\xC2\xB1" "100 (3213) [4]";

zb::SimbadData ObjectWithoutTemperature() { return zbtest::SimbadObject({{"HD", "1"}}); }

// A catalogue row at 10, 10 degrees with a parallax of 100 +- 1 mas and the given temperature.
std::unique_ptr<zb::ImportedData> ImportRow(std::int32_t teff) {
    auto row = std::make_unique<zb::ImportedData>();
    EXPECT_TRUE(row->SetRADegrees(10.0) && row->SetDecDegrees(10.0) && row->SetParallax(100.0, 1.0));
    row->AddName("LSPM", "J0040+1000");
    row->teff = teff;
    return row;
}

// A Gaia DR2 source at 10, 10 degrees; extra is its stored extra fields, Teff first.
zb::GaiaDR2Star Source(const std::string& extra) {
    zbtest::SourceSpec spec;
    spec.extra = extra;
    return zbtest::MakeSource(spec);
}

constexpr int kCONCHSHELL = 14;
constexpr int kRAVE = 15;

class OutsideTeff : public zbtest::DR2RunFixture {
public:
    static void SetUpTestSuite() {
        zbtest::InstallComponentTables();
        zb::InitImportSources();
    }

    // A listed star at 10, 10 degrees (parallax 50 +- 10 mas, which every row above betters)
    // with a literature temperature and its note, and the identifiers the look-ups ask for.
    static std::unique_ptr<zb::StarSystem> Listed() {
        auto system = std::make_unique<zb::StarSystem>(2, false);
        EXPECT_TRUE(system->GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 10.0, 10.0));
        EXPECT_TRUE(system->GetLocation()->SetParallax(50.0, 10.0));
        zb::StarNames& names = system->NamesOrCreate();
        EXPECT_TRUE(names.Add("Hip 87937"));
        EXPECT_TRUE(names.Add("2MASS J17574849+0441405"));
        EXPECT_TRUE(names.Add("Gaia DR2 4472832130942575872"));
        zb::StarFluxPlus& fluxes = system->GetStar(1)->FluxesOrCreate();
        EXPECT_TRUE(fluxes.SetTeffText("9940"));
        fluxes.SetTeffNote("Adelman 2004");
        return system;
    }

    // One look-up command on the listed star, the user answering as scripted.
    void LookUp(zb::StarSystem& system, const std::function<bool(zb::LookupCommands&)>& command,
                ScriptedPrompter::YesNo answer) {
        prompter.Then(answer);
        Look(system, command);
    }
    void LookUp(zb::StarSystem& system, const std::function<bool(zb::LookupCommands&)>& command,
                ScriptedPrompter::Button answer) {
        prompter.Then(answer);
        Look(system, command);
    }

    // A new system from a row of the source, and the SIMBAD object when there is one.
    static std::unique_ptr<zb::StarSystem> NewFromRow(int source, std::int32_t teff, const zb::SimbadData* object) {
        zb::HandleImportParams settings;
        settings.source = &zb::ImportSourceAt(source);
        auto row = ImportRow(teff);
        auto system = zb::NewSystemFromRow(3, *row, object, settings);
        EXPECT_NE(system, nullptr);
        return system;
    }

    // The system the Gaia DR2 adding run makes from the source and the SIMBAD object.
    zb::StarSystem* Added(const zb::GaiaDR2Star& source, const zb::SimbadData* object) {
        zb::NewSystemFromSource(list, source, object, nullptr);
        return list.SystemAt(list.SystemCount() - 1);
    }

    ScriptedPrompter prompter;
    Services services;

private:
    void Look(zb::StarSystem& system, const std::function<bool(zb::LookupCommands&)>& command) {
        zb::StarProxy proxy;
        proxy.SetSystem(system);
        zb::TGASCollection tgas;
        std::unique_ptr<zb::GaiaDR2Collection> gaia;
        zb::InlineFetchRunner runner;
        zb::LookupCommands commands(proxy, tgas, gaia, prompter, services, runner, zb::SimbadSettings{});
        EXPECT_TRUE(command(commands));
    }
};

using System = std::unique_ptr<zb::StarSystem>;
using Path = std::function<zb::StarSystem*(OutsideTeff&, System&)>;

// A row of the source, with the temperature given (0: none), updates the listed star.
Path UpdatedByRow(int source, std::int32_t teff) {
    return [source, teff](OutsideTeff&, System& s) {
        auto row = ImportRow(teff);
        EXPECT_EQ(zb::UpdateSystemFromRow(*s, *row, zb::ImportSourceAt(source)), zb::ImportRowOutcome::Updated);
        return s.get();
    };
}

// A new system from a row of the source, with or without the SIMBAD object that has temperatures.
Path NewSystemFromRow(int source, std::int32_t teff, bool withObject) {
    return [source, teff, withObject](OutsideTeff&, System& s) {
        const zb::SimbadData object = ObjectWithTemperatures();
        s = OutsideTeff::NewFromRow(source, teff, withObject ? &object : nullptr);
        return s.get();
    };
}

TEST_F(OutsideTeff, EveryPathWritesItsSourcesNoteOrNone) {
    const struct {
        const char* path;
        // Runs the path; returns the system whose first component it wrote.
        Path run;
        std::int32_t teff;
        std::string note;
    } cases[] = {
        // Imports: the row's temperature with the source's name, as its parallax is written.
        {"CONCH-SHELL row updates a listed star", UpdatedByRow(kCONCHSHELL, 3600), 3600, "CONCH-SHELL"},
        {"RAVE row updates a listed star", UpdatedByRow(kRAVE, 5345), 5345, "RAVE DR5"},
        {"CONCH-SHELL row without a temperature", UpdatedByRow(kCONCHSHELL, 0), 9940, "Adelman 2004"},
        {"RAVE row with 500000 K, more than a list file holds", UpdatedByRow(kRAVE, 500000), 9940,
         "Adelman 2004"},
        {"new system from a CONCH-SHELL row and a SIMBAD object with temperatures",
         NewSystemFromRow(kCONCHSHELL, 3600, true), 3600, "CONCH-SHELL"},
        {"new system from a RAVE row and a SIMBAD object with temperatures", NewSystemFromRow(kRAVE, 5345, true),
         5345, "RAVE DR5"},
        {"new system from a CONCH-SHELL row without a temperature and that SIMBAD object",
         NewSystemFromRow(kCONCHSHELL, 0, true), 3213, kSimbadNote},
        {"new system from a RAVE row alone", NewSystemFromRow(kRAVE, 5345, false), 5345, "RAVE DR5"},
        // SIMBAD: the page's temperature with the page's note.
        {"SIMBAD page with temperatures",
         [](OutsideTeff& t, System& s) {
             t.services.simbad = std::make_unique<zb::SimbadData>(ObjectWithTemperatures());
             t.LookUp(*s, [](zb::LookupCommands& c) { return c.ApplySimbadData("https://simbad.example/p", false); },
                      ScriptedPrompter::YesNo{true});
             return s.get();
         },
         3213, kSimbadNote},
        {"SIMBAD page without a temperature",
         [](OutsideTeff& t, System& s) {
             t.services.simbad = std::make_unique<zb::SimbadData>(ObjectWithoutTemperature());
             t.LookUp(*s, [](zb::LookupCommands& c) { return c.ApplySimbadData("https://simbad.example/p", false); },
                      ScriptedPrompter::YesNo{true});
             return s.get();
         },
         9940, "Adelman 2004"},
        // VizieR: no look-up brings a temperature.
        {"VizieR Gaia DR2 magnitudes, position and parallax",
         [](OutsideTeff& t, System& s) {
             t.LookUp(*s, [](zb::LookupCommands& c) { return c.FetchGaiaDR2Data(); }, ScriptedPrompter::Button{2});
             return s.get();
         },
         9940, "Adelman 2004"},
        {"VizieR APASS magnitudes",
         [](OutsideTeff& t, System& s) {
             t.LookUp(*s, [](zb::LookupCommands& c) { return c.FetchAPASSMagnitudes(false); },
                      ScriptedPrompter::YesNo{true});
             return s.get();
         },
         9940, "Adelman 2004"},
        {"VizieR 2MASS magnitudes",
         [](OutsideTeff& t, System& s) {
             t.LookUp(*s, [](zb::LookupCommands& c) { return c.Fetch2MASSMagnitudes(); },
                      ScriptedPrompter::YesNo{true});
             return s.get();
         },
         9940, "Adelman 2004"},
        // Gaia DR2: its temperature comes without a note.
        {"Gaia DR2 match with 8500 K",
         [](OutsideTeff&, System& s) {
             EXPECT_TRUE(s->ApplyGaiaDR2Match(1, Source("8500;;;;;"), false));
             return s.get();
         },
         8500, ""},
        {"Gaia DR2 match without a temperature",
         [](OutsideTeff&, System& s) {
             EXPECT_TRUE(s->ApplyGaiaDR2Match(1, Source(";;;;;"), false));
             return s.get();
         },
         9940, "Adelman 2004"},
        {"Gaia DR2 add with SIMBAD temperatures and 8500 K from Gaia",
         [](OutsideTeff& t, System&) {
             const zb::SimbadData object = ObjectWithTemperatures();
             return t.Added(Source("8500;;;;;"), &object);
         },
         8500, ""},
        {"Gaia DR2 add with SIMBAD temperatures and none from Gaia",
         [](OutsideTeff& t, System&) {
             const zb::SimbadData object = ObjectWithTemperatures();
             return t.Added(Source(";;;;;"), &object);
         },
         3213, kSimbadNote},
        {"Gaia DR2 add with 8500 K from Gaia and no SIMBAD object",
         [](OutsideTeff& t, System&) { return t.Added(Source("8500;;;;;"), nullptr); }, 8500, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        prompter = ScriptedPrompter();
        services.simbad.reset();
        System listed = Listed();
        zb::StarSystem* system = c.run(*this, listed);
        ASSERT_NE(system, nullptr);
        const zb::StarFluxPlus* fluxes = system->GetStar(1)->GetFluxes();
        ASSERT_NE(fluxes, nullptr);
        EXPECT_EQ(fluxes->Teff(), c.teff);
        EXPECT_EQ(fluxes->TeffNote(), c.note);
        // Saved and read back, the same.
        const System read = zbtest::ReadSystem(zbtest::Written(*system));
        const zb::StarFluxPlus* back = read->GetStar(1)->GetFluxes();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Teff(), c.teff);
        EXPECT_EQ(back->TeffNote(), c.note);
    }
}

}  // namespace
