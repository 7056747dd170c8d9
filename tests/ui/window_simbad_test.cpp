// The SIMBAD download items of the Import menu in the running program ask the window's SIMBAD
// service, here a stand-in on 127.0.0.1 serving the project's page of V1581 Cyg (LHS 3494),
// never the public one.
#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "box_answers.h"
#include "loopback_simbad.h"
#include "newstar.h"
#include "session.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starsystem.h"
#include "startup.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

class WindowSimbadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        simbad_.AnswerID("LHS 3494", zbtest::ReadWholeFile(zbtest::FixturePath("simbad_object_full.html")));
        ServiceSettings services;
        services.simbad = simbad_.Settings();
        window_ = uitest::ShowMainWindow(services);
    }
    void TearDown() override { window_.reset(); }

    zb::StarList& List() { return window_->GetSession().List(); }
    // The item chosen as a user does: its menu opened first (which sets the items' states).
    void Trigger(const char* name) { uitest::TriggerAsUser(*window_, name); }
    bool WaitForBoxes() { return QTest::qWaitFor([this] { return boxes_.UsedUp(); }, 30000); }

    // System > New System, whose one identifier is LHS 3494; shown.
    zb::StarSystem* NewLHS3494() {
        Trigger("NewSystem1");
        zb::StarSystem* system = List().Proxy().System();
        if (system == nullptr || !system->GetNames()->Add("LHS 3494")) return nullptr;
        window_->ShowCurrentSystem();
        return system;
    }

    uitest::LoopbackSimbad simbad_;
    BoxAnswers boxes_;
    std::unique_ptr<TZorbetMainForm> window_;
};

// Each item on a new system: the page is asked for by the system's identifier and what it
// gives is applied. The values are the page's: V 13.41, J 8.28, log g 5.00 (its first
// measurement), and Hip 98189 among its identifiers.
TEST_F(WindowSimbadTest, DownloadItemsAskTheWindowsService) {
    struct Case {
        const char* item;
        std::function<void(const zb::StarSystem&)> check;
    };
    const std::vector<Case> cases{
        {"SimbadDataFetch",
         [](const zb::StarSystem& s) {
             EXPECT_EQ(s.GetNames()->GetIDText("Hip"), "Hip 98189");
             EXPECT_EQ(static_cast<const zb::StarInfo&>(*s.GetStar(1)).VisualMagnitudeText(), "+13.410");
         }},
        {"SimbadIDFluxMI",
         [](const zb::StarSystem& s) {
             ASSERT_TRUE(s.GetStar(1)->HasFluxes());
             EXPECT_EQ(s.GetStar(1)->GetFluxes()->J(), 82800);
             EXPECT_FALSE(s.GetNames()->HasCatalog("Hip"));  // photometry only
         }},
        {"GetLoggMI",
         [](const zb::StarSystem& s) {
             ASSERT_TRUE(s.GetStar(1)->HasFluxes());
             EXPECT_EQ(s.GetStar(1)->GetFluxes()->LogG(), 50000);
             EXPECT_FALSE(s.GetNames()->HasCatalog("Hip"));
         }},
    };
    std::size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        zb::StarSystem* system = NewLHS3494();
        ASSERT_NE(system, nullptr);
        boxes_.Then(QStringLiteral("Yes"));  // "Do you want to use this data?"
        Trigger(c.item);
        ASSERT_TRUE(WaitForBoxes());
        ASSERT_EQ(simbad_.Asked().size(), asked + 1);
        EXPECT_EQ(simbad_.Asked()[asked], "id LHS 3494");
        ++asked;
        c.check(*system);
        EXPECT_TRUE(system->HasSimbadData());
    }
}

}  // namespace
