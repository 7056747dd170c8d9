// What the SIMBAD runs tell the user when SIMBAD fails them, with the real HTTP wrappers on
// loopback: a service that cannot be reached (a port where nothing listens) is said to be
// unreachable, with the wrapper's reason; a page that arrived but cannot be read (a server
// answering garbage) is said to be no usable answer. The two are never told alike.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ui/loopback_simbad.h"
#include "df_strings.h"
#include "dr2_run_support.h"
#include "extraimports.h"
#include "importmodel.h"
#include "importrun.h"
#include "linereader.h"
#include "lookupcommands.h"
#include "starmake.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

// A loopback port that refuses connections: bound, never listening, held until destroyed so
// that nothing else takes it meanwhile.
class RefusingPort {
public:
    // Binding to port 0 lets the system choose a free loopback port, and getsockname reads back
    // which one it chose. Because listen is never called, connections to that port are refused.
    // Any failed step leaves port_ at 0, so Ready() is false and the test skips.
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // A failed socket call leaves fd_ negative, so the destructor skips close and port_ stays
        // 0.
        if (fd_ < 0) return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        // If either call fails, the descriptor stays open until the destructor closes it, but
        // port_ remains 0.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        // The port arrives in network byte order; ntohs turns it into the number the URL needs.
        port_ = ntohs(address.sin_port);
    }
    // The port is released only here, so it keeps refusing for as long as the test holds the
    // object.
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Copying is deleted so that no two objects ever close the same descriptor.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    bool Ready() const { return port_ > 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Answers every request with bytes that are no SIMBAD page of any kind.
class GarbageServer {
public:
    GarbageServer() {
        // The ".*" pattern matches every path, so whatever address a look-up builds gets the same
        // unreadable body.
        server_.Handlers().Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\x01\x02 qwerty <<<>>> 12 34 nothing here\n", "text/html");
        });
        // The test builds this server inside a try block and skips if construction throws a
        // std::exception.
        server_.Start("garbage server");
    }
    std::string Url() const { return server_.Url(); }

private:
    uitest::LoopbackServer server_;
};

// One row of the import run's test source: "name|RA degrees|Dec degrees".
std::unique_ptr<zb::ImportedData> NameLine(std::string_view line) {
    // A line with fewer than three fields yields no row. Every row gets a parallax of 60 +- 1 mas.
    // A coordinate that does not parse is simply left unset.
    const zb::StringList f = zb::SplitStrict(line, '|');
    if (f.size() < 3) return nullptr;
    auto row = std::make_unique<zb::ImportedData>();
    row->names.push_back(f[0]);
    row->parallax = 60.0;
    row->parallaxError = 1.0;
    double ra = 0.0;
    double dec = 0.0;
    if (zb::ParseReal(f[1], ra)) row->SetRADegrees(ra);
    if (zb::ParseReal(f[2], dec)) row->SetDecDegrees(dec);
    return row;
}

class SimbadFailureTextsTest : public zbtest::DR2RunFixture {
public:
    // The import run reads its lines through NameLine, via importSettings_.source pointing at
    // source_.
    SimbadFailureTextsTest() {
        source_.idHeader = "ID";
        source_.lineParser = NameLine;
        source_.shortName = "Test Cat";
        source_.leftoverCSVName = "test_leftover.csv";
        importSettings_.source = &source_;
    }

    // Both the fetcher and the run get these settings. The timeouts (connect 5 s, total 10 s)
    // bound how long a failing request can hold the runs.
    zb::SimbadSettings Simbad(const std::string& url) const {
        zb::SimbadSettings settings;
        settings.serviceUrl = url;
        settings.http.connectTimeout = std::chrono::seconds(5);
        settings.http.totalTimeout = std::chrono::seconds(10);
        return settings;
    }
    // The SN 35 and unmatched TGAS runs get the fixture's list and main-thread calls, plus the
    // fetcher and SIMBAD settings under test.
    zb::ImportRowContext Context(zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad) {
        zb::ImportRowContext c;
        c.list = &list;
        c.main = &calls;
        c.fetcher = &fetcher;
        c.simbad = simbad;
        return c;
    }

    // The catalogue import: why it paused on its first row.
    std::string ImportRunText(zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad) {
        zb::ImportedDataList rows(&source_);
        zb::TextLines lines("LP 700-1|10.0|10.0\n");
        EXPECT_TRUE(rows.LoadFromLines(lines));
        zb::QueuedMainThreadCalls queued;
        zb::ImportRun run(list, rows, importSettings_, false, fetcher, simbad, queued, window);
        // Each Step takes at most 20 ms. The loop ends when Step returns false, when the run
        // reaches Paused, or after 30 s. A SIMBAD failure on the single row is expected to pause
        // the run.
        run.Start();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (run.Step(std::chrono::milliseconds(20)) && run.GetState() != zb::ImportRun::State::Paused &&
               std::chrono::steady_clock::now() < limit) {
        }
        EXPECT_EQ(run.GetState(), zb::ImportRun::State::Paused);
        // The pause reason is read before Cancel, so the text compared is the one the run gave at
        // its pause.
        const std::string reason = run.PauseReason();
        run.Cancel();
        return reason;
    }

    // The SN 35 photometry import: its end text.
    std::string Sn35Text(zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad) {
        zb::Sn35PhotoList rows;
        zb::TextLines lines(zbtest::Sn35Line("LHS 9999", "11.00") + "\n");
        EXPECT_TRUE(rows.LoadFromLines(lines));
        std::string failure;
        const zb::Sn35Outcome outcome = zb::RunSn35Import(rows, Context(fetcher, simbad), stop, nullptr, failure);
        EXPECT_EQ(outcome, zb::Sn35Outcome::ServiceFailed);
        return rows.EndText(outcome, failure);
    }

    // New systems from unmatched TGAS rows: its end text.
    std::string UnmatchedTGASText(zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad) {
        zb::TGASCollection tgas;
        // scratch_ holds whatever files zbtest::OneUnmatchedTGASRow writes for its row.
        std::vector<zb::TGASData*> rows = zbtest::OneUnmatchedTGASRow(tgas, scratch_);
        zb::UnmatchedTGASCounts counts;
        std::string failure;
        const zb::UnmatchedTGASOutcome outcome =
            zb::AddUnmatchedTGAS(rows, Context(fetcher, simbad), stop, nullptr, counts, failure);
        EXPECT_EQ(outcome, zb::UnmatchedTGASOutcome::ServiceFailed);
        return zb::UnmatchedTGASEndText(outcome, counts, failure);
    }

    // The Gaia DR2 adding run: its failure report.
    std::string DR2AddText(zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad) {
        collection = std::make_unique<zb::GaiaDR2Collection>();
        // Source 61 is the id named in this run's expected tail. With fetchSimbad on, the run asks
        // SIMBAD about it and fails there.
        Add(zbtest::SimbadAskedSource(61));
        zb::DR2AddParams params;
        params.fetchSimbad = true;
        zb::DR2AddServices services;
        services.fetcher = &fetcher;
        services.simbad = simbad;
        // With a zero pause, the run does not wait between SIMBAD requests.
        services.pause = std::chrono::milliseconds(0);
        Sink sink;
        zbtest::ScriptedDecisions<zb::DR2AddBundle> decisions;
        zb::RunDR2Adding(context, params, zb::DR2AutoAddParams{}, zb::DR2AutoRejectParams{}, services, calls,
                         decisions, stop, sink);
        // Exactly one failure is expected. If there is none, an empty string is returned, so the
        // later comparisons fail rather than read past the end.
        EXPECT_EQ(sink.failures.size(), 1u);
        return sink.failures.empty() ? std::string() : sink.failures.front();
    }

protected:
    // Of all the sink's calls, only Failed keeps its text. The other calls are ignored.
    class Sink final : public zb::DR2AddSink {
    public:
        void Started() override {}
        void Finished(const std::string&) override {}
        void Failed(const std::string& text) override { failures.push_back(text); }
        void AutoAdded() override {}
        void Decision(std::unique_ptr<zb::DR2AddBundle>) override {}
        std::vector<std::string> failures;
    };

    zbtest::TempDir scratch_{"zb-simbadtexts"};
    zb::ImportParameters source_;
    zb::HandleImportParams importSettings_;
};

TEST_F(SimbadFailureTextsTest, UnreachableAndUnreadableAreToldApartInEveryRun) {
    RefusingPort refusing;
    // Without a bound port, the unreachable case cannot be produced, so the whole test is skipped.
    if (!refusing.Ready()) GTEST_SKIP() << "no loopback port could be bound";
    std::unique_ptr<GarbageServer> garbage;
    try {
        garbage = std::make_unique<GarbageServer>();
    } catch (const std::exception&) {
        GTEST_SKIP() << "no loopback server could be started";
    }

    using Job = std::function<std::string(SimbadFailureTextsTest&, zb::LookupFetcher&, const zb::SimbadSettings&)>;
    struct Case {
        const char* job;
        Job run;
        // Each expected text is a failure sentence followed by this tail. The import run's pause
        // reason has an empty tail.
        std::string tail;  // what the run says after the failure itself
    };
    const Case cases[] = {
        {"import run", &SimbadFailureTextsTest::ImportRunText, ""},
        {"SN 35", &SimbadFailureTextsTest::Sn35Text,
         "; the Import stopped.   0 stars have been updated,\r\n0entries have not been matched, and 0 stars have "
         "been skipped."},
        {"unmatched TGAS", &SimbadFailureTextsTest::UnmatchedTGASText,
         "; the import stopped. 0 stars added. 0 stars skipped."},
        {"Gaia DR2 add", &SimbadFailureTextsTest::DR2AddText,
         ". The run stopped at Gaia DR2 61, which was not added; 0 systems were added before it."},
    };
    // The unreachable text is prefixed by these words and then carries the wrapper's reason. The
    // unreadable text is fixed, with nothing variable in it.
    const std::string unreachable = "The SIMBAD service could not be reached: ";
    const std::string unreadable = "SIMBAD gave no usable answer (the page that arrived is neither an object nor \"not found\")";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        {
            // Each case runs twice: once against the refusing port and once against the garbage
            // server. Each pass uses a fresh fetcher built from that pass's settings.
            const zb::SimbadSettings simbad = Simbad(refusing.Url());
            zb::NetworkLookupFetcher fetcher(simbad, zb::VizierSettings{});
            const std::string text = c.run(*this, fetcher, simbad);
            // The wrapper's reason stands between the two (its wording is libcurl's).
            ASSERT_GT(text.size(), unreachable.size() + c.tail.size()) << text;
            EXPECT_EQ(text.substr(0, unreachable.size()), unreachable) << text;
            EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail) << text;
            // The reason is whatever lies between the prefix and the tail. For SN 35, for example,
            // it is the text minus the prefix's length at the front and the tail's length at the
            // end. It must not be blank.
            const std::string reason =
                text.substr(unreachable.size(), text.size() - unreachable.size() - c.tail.size());
            EXPECT_FALSE(zb::Trim(reason).empty()) << text;
            // An unreachable service must never be reported with the unreadable-page wording.
            EXPECT_EQ(text.find("usable"), std::string::npos) << text;
        }
        {
            const zb::SimbadSettings simbad = Simbad(garbage->Url());
            zb::NetworkLookupFetcher fetcher(simbad, zb::VizierSettings{});
            // The garbage server's page does arrive, so no wrapper reason is added and the text
            // must match exactly.
            EXPECT_EQ(c.run(*this, fetcher, simbad), unreadable + c.tail);
        }
    }
}

}  // namespace
