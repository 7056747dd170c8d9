// The identifier fetch in the running program: queued reports, one job of each kind, stopping
// before the list is released, and closing the window while a request hangs. The service is a
// socket on 127.0.0.1 made by the test.
#include "idfetchjobs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "../outside/scripted_simbad.h"
#include "catalogue.h"
#include "data_menu_test.h"
#include "menu_test_helpers.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starlistmodel.h"
#include "starsystem.h"
#include "session.h"
#include "test_doubles.h"
#include "test_support.h"
#include "utilities2.h"
#include "zorbetmain.h"

namespace {

// A listening socket on a free loopback port. Without Serve it accepts connections (the
// system completes them) and never answers; with Serve it answers every request with reply.
class LoopbackSocket {
public:
    LoopbackSocket() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackSocket() {
        done_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (server_.joinable()) server_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return port_ > 0; }
    // Requests read so far (counted only when Serve limits the answers).
    int Requests() const { return requests_.load(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Answers the first `answered` requests (all when negative); later ones are read and
    // held unanswered.
    void Serve(std::string reply, int answered = -1) {
        server_ = std::thread([this, reply = std::move(reply), answered] {
            while (!done_) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                ReadRequest(c);
                if (answered >= 0 && requests_++ >= answered) {
                    while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    ::close(c);
                    return;
                }
                std::size_t sent = 0;
                while (sent < reply.size()) {
                    const ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<std::size_t>(n);
                }
                ::close(c);
            }
        });
    }

    static std::string Http(int status, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/html\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    // Reads the head and a body of Content-Length bytes.
    static void ReadRequest(int c) {
        std::string in;
        char buffer[4096];
        std::size_t want = std::string::npos;
        while (true) {
            const std::size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos && want == std::string::npos) {
                const std::size_t at = in.find("Content-Length: ");
                const std::size_t length = at != std::string::npos && at < head ? std::stoul(in.substr(at + 16)) : 0;
                want = head + 4 + length;
            }
            if (want != std::string::npos && in.size() >= want) return;
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            in.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> done_{false};
    std::atomic<int> requests_{0};
    std::thread server_;
};

std::string UCAC4Page(const std::string& id) {
    return "<HTML><BODY>\n<h1>VizieR</h1>\n<h2>I/322A/out: UCAC4 Catalogue (Zacharias+, 2012)</h2>\n<TABLE>\n"
           "<TR class='tuple-2'><TD class=\"full\"><A HREF=\"x\">Full</A></TD><TD>0.1</TD><TD>2</TD>"
           "<TD>3</TD><TD>" + id + "</TD></TR>\n</TABLE>\n</BODY></HTML>\n";
}

// A page where the table asked for is missing: no identifier, no failure.
const std::string kNoMatchPage = "<HTML><BODY>\n<h1>VizieR</h1>\nNo table found\n</BODY></HTML>\n";

// A southern system (UCAC4, then DENIS) with a 2MASS identifier and J, H, Ks.
zb::StarSystem& AddSouthernSystem(zb::StarList& list) {
    list.AddNewSystem(false);
    zb::StarSystem& s = *list.ShownSystem(list.CurrentIndex());
    EXPECT_TRUE(s.GetNames()->Add("2MASS J10000000-3000000"));
    EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 150.0, -30.0));
    zb::StarFluxPlus& flux = s.GetStar(1)->FluxesOrCreate();
    flux.SetJ(90000);
    flux.SetH(85000);
    flux.SetKs(82000);
    return s;
}

// A northern system (no DENIS) with a 2MASS identifier and J, H, Ks: it asks UCAC4 only.
zb::StarSystem& AddAskingSystem(zb::StarList& list) {
    list.AddNewSystem(false);
    zb::StarSystem& s = *list.ShownSystem(list.CurrentIndex());
    EXPECT_TRUE(s.GetNames()->Add("2MASS J10000000+3000000"));
    EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 150.0, 30.0));
    zb::StarFluxPlus& flux = s.GetStar(1)->FluxesOrCreate();
    flux.SetJ(90000);
    flux.SetH(85000);
    flux.SetKs(82000);
    return s;
}

class IDFetchJobsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    void SetUp() override {
        if (!server_.Ok()) GTEST_SKIP() << "no loopback socket could be opened";
        jobs_.settings.serviceUrl = server_.Url();
    }
    // Runs events until no job holds the list (the final report was handled).
    bool WaitForEnd() { return QTest::qWaitFor([this] { return !jobs_.JobHoldsList(); }, 30000); }

    LoopbackSocket server_;
    zb::Catalogue catalogue_;
    zb::NoListView view_;
    zb::StarList list_{catalogue_, view_};
    zbtest::ScriptedPrompter prompter_;
    zbtest::ScriptedEditFrames window_;
    zb::JobRegistry registry_;
    IDFetchJobs jobs_{list_, prompter_, window_, nullptr, &registry_};
    // What New and Open ask before the list is replaced.
    bool ReleaseList() { return registry_.ReleaseList(prompter_, zb::ListRelease::Replace); }
};

TEST_F(IDFetchJobsTest, ResultOfTheServiceIsAppliedAndShown) {
    zb::StarSystem& s = AddAskingSystem(list_);
    server_.Serve(LoopbackSocket::Http(200, UCAC4Page("301-123456")));
    ASSERT_TRUE(jobs_.StartForComponent(s.Key(), 1));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{"IDs added: UCAC4 301-123456"}));
    EXPECT_EQ(s.GetNames()->GetIDText("UCAC4"), "UCAC4 301-123456");
    // The shown system committed and shown around the change, and again when the job ended.
    EXPECT_EQ(window_.steps, (std::vector<std::string>{"commit", "show", "commit", "show"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone

    // The whole list: "IDs added: " followed by the job's own count text.
    AddAskingSystem(list_);
    ASSERT_TRUE(jobs_.StartForList());
    ASSERT_TRUE(WaitForEnd());
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "IDs added: Identifiers Added: 1");
}

TEST_F(IDFetchJobsTest, FailingServiceEndsTheJobWithItsMessage) {
    zb::StarSystem& s = AddAskingSystem(list_);
    server_.Serve(LoopbackSocket::Http(503, "busy"));
    ASSERT_TRUE(jobs_.StartForComponent(s.Key(), 1));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(prompter_.Shown(),
              (std::vector<std::string>{"The VizieR service answered with an error (HTTP status 503)."}));
    EXPECT_FALSE(s.GetNames()->HasCatalog("UCAC4"));
}

// The socket never answers, so the jobs stay under way until stopped.
TEST_F(IDFetchJobsTest, SecondStartOfTheSameKindIsRefusedAndTheFirstKept) {
    zb::StarSystem& s = AddAskingSystem(list_);
    ASSERT_TRUE(jobs_.StartForList());
    EXPECT_FALSE(jobs_.StartForList());
    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{IDFetchJobs::kAlreadyRunning}));
    // The other kind may run beside it.
    EXPECT_TRUE(jobs_.StartForComponent(s.Key(), 1));
    EXPECT_TRUE(jobs_.JobHoldsList());

    prompter_.Then(zbtest::ScriptedPrompter::YesNo{false});
    EXPECT_FALSE(ReleaseList());
    EXPECT_TRUE(jobs_.JobHoldsList());
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), IDFetchJobs::kStopQuestion);

    prompter_.Then(zbtest::ScriptedPrompter::YesNo{true});
    EXPECT_TRUE(ReleaseList());
    EXPECT_FALSE(jobs_.JobHoldsList());
    EXPECT_TRUE(prompter_.ScriptUsedUp());
    // The stopped jobs' last reports are not shown afterwards.
    const std::size_t shown = prompter_.Shown().size();
    // The workers are joined: whatever they reported is already queued, and is delivered now.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(prompter_.Shown().size(), shown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // And a new job may start.
    EXPECT_TRUE(jobs_.StartForList());
    jobs_.StopAll();
}

// The identifier-fetch items in the four menus as the window makes them.
class IDFetchMenuTest : public uitest::DataMenuTest<zbtest::ScriptedPrompter> {
protected:
    // Every job stopped while the server still answers.
    ~IDFetchMenuTest() override { jobs_.StopAll(); }
    void SetUp() override {
        if (!server_.Ok()) GTEST_SKIP() << "no loopback socket could be opened";
        jobs_.settings.serviceUrl = server_.Url();
    }
    bool WaitForEnd() { return QTest::qWaitFor([this] { return !jobs_.JobHoldsList(); }, 30000); }
    bool Enabled(const char* name) { return rig_.Enabled(rig_.menus.ToolsMenu, name); }

    LoopbackSocket server_;
    IDFetchJobs& jobs_ = rig_.idFetch;
};

// UCAC4 answered, DENIS hangs, the user stops: nothing is written after the stop, the final
// notice is shown, and the frames show the names again.
TEST_F(IDFetchMenuTest, StopFromTheMenuWritesNothingMoreAndReportsTheStop) {
    zb::StarSystem& s = AddSouthernSystem(list_);
    server_.Serve(LoopbackSocket::Http(200, UCAC4Page("301-123456")), 1);
    std::vector<QString> status;
    jobs_.showStatus = [&status](const QString& text) { status.push_back(text); };
    ASSERT_TRUE(jobs_.StartForList());
    ASSERT_TRUE(QTest::qWaitFor([this] { return server_.Requests() >= 2; }, 30000));  // DENIS under way
    ASSERT_TRUE(Enabled("StopVizIDMI"));
    rig_.Item("StopVizIDMI")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !prompter_.Shown().empty(); }, 30000));
    EXPECT_EQ(prompter_.Shown(),
              (std::vector<std::string>{"The identifier fetch was stopped.\r\nIdentifiers Added: 0"}));
    EXPECT_FALSE(s.GetNames()->HasCatalog("UCAC4"));
    // When the job ended: one commit and one show.
    EXPECT_EQ(hooks_.commits, 1);
    EXPECT_EQ(hooks_.shown.size(), 1u);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), QStringLiteral("The identifier fetch was stopped."));
    EXPECT_FALSE(jobs_.JobHoldsList());
    EXPECT_TRUE(Enabled("MI_AddVizForAll"));
}

// The whole-list job's progress in the status bar, with the normal cursor and its start item
// disabled while it runs.
TEST_F(IDFetchMenuTest, WholeListJobShowsItsProgressAndKeepsTheNormalCursor) {
    for (int i = 0; i < 3; ++i) AddAskingSystem(list_);
    server_.Serve(LoopbackSocket::Http(200, kNoMatchPage));
    std::vector<QString> status;
    jobs_.showStatus = [&status](const QString& text) { status.push_back(text); };
    ASSERT_TRUE(Enabled("MI_AddVizForAll"));
    EXPECT_FALSE(Enabled("StopVizIDMI"));
    rig_.Item("MI_AddVizForAll")->trigger();
    EXPECT_FALSE(Enabled("MI_AddVizForAll"));
    EXPECT_TRUE(Enabled("StopVizIDMI"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(status, (std::vector<QString>{QStringLiteral("Fetching identifiers..."),
                                            QStringLiteral("Fetching identifiers: 1 of 3 systems"),
                                            QStringLiteral("Fetching identifiers: 2 of 3 systems"),
                                            QStringLiteral("Fetching identifiers: 3 of 3 systems"),
                                            QStringLiteral("Identifier fetch done: Identifiers Added: 0")}));
    EXPECT_TRUE(Enabled("MI_AddVizForAll"));
    EXPECT_FALSE(Enabled("StopVizIDMI"));
}

TEST_F(IDFetchJobsTest, NoJobMeansNoQuestion) {
    EXPECT_TRUE(ReleaseList());
    EXPECT_TRUE(prompter_.Shown().empty());
}

// Answers every message box as it comes: Yes to stopping the job, Discard to saving.
class BoxAnswerer {
public:
    BoxAnswerer() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts.push_back(box->text().toStdString());
            for (QAbstractButton* b : box->buttons()) {
                const QString caption = b->text().remove(QLatin1Char('&'));
                if (caption == QStringLiteral("Yes") || caption == QStringLiteral("Discard")) {
                    b->click();
                    return;
                }
            }
            box->reject();
        });
        timer_.start();
    }
    std::vector<std::string> texts;

private:
    QTimer timer_;
};

TEST(IDFetchMainWindow, ClosingWhileARequestHangsStopsTheJobAndCloses) {
    zbtest::InstallComponentTables();
    LoopbackSocket stalled;
    if (!stalled.Ok()) GTEST_SKIP() << "no loopback socket could be opened";
    TZorbetMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A request that only the stop flag can end: its own time-outs are far away.
    form.IDFetch().settings.serviceUrl = stalled.Url();
    form.IDFetch().settings.http.connectTimeout = std::chrono::minutes(10);
    form.IDFetch().settings.http.totalTimeout = std::chrono::minutes(10);
    zb::StarSystem& s = AddAskingSystem(form.GetSession().List());
    const zb::SystemKey key = s.Key();

    auto* start = form.findChild<QAction*>(QStringLiteral("MI_AddVizForAll"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("Add IDs from VizieR..."));
    ASSERT_NE(form.findChild<QAction*>(QStringLiteral("GetVizIDMI")), nullptr);
    start->trigger();
    EXPECT_TRUE(form.JobHoldsList());
    QTest::qWait(200);  // let the request reach the socket
    EXPECT_TRUE(form.JobHoldsList());

    BoxAnswerer answerer;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.JobHoldsList());
    ASSERT_FALSE(answerer.texts.empty());
    EXPECT_EQ(answerer.texts.front(), IDFetchJobs::kStopQuestion);
    EXPECT_NE(form.GetSession().List().SystemFor(key), nullptr);  // the list is intact
}

// "Get IDs from VizieR" follows "Gaia DR2 Fluxes..." and is disabled while the Sun is current.
TEST(IDFetchMainWindow, GetIDsFollowsGaiaFluxesAndIsDisabledForTheSun) {
    zbtest::InstallComponentTables();
    TZorbetMainForm form;
    auto* get = form.findChild<QAction*>(QStringLiteral("GetVizIDMI"));
    auto* gaia = form.findChild<QAction*>(QStringLiteral("GaiaMagGetMI"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(gaia, nullptr);
    auto* import = form.findChild<QMenu*>(QStringLiteral("Import1"));
    ASSERT_NE(import, nullptr);
    const QList<QAction*> items = import->actions();
    ASSERT_GE(items.indexOf(gaia), 0);
    EXPECT_EQ(items.indexOf(get), items.indexOf(gaia) + 1);

    ASSERT_TRUE(form.GetSession().List().Proxy().System()->IsSun());
    emit import->aboutToShow();
    EXPECT_FALSE(get->isEnabled());
    AddAskingSystem(form.GetSession().List());
    emit import->aboutToShow();
    EXPECT_TRUE(get->isEnabled());
}

}  // namespace
