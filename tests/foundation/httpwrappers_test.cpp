/*
 * Exercises the HTTP helpers FetchURLText, PostFormAndDecode, RedirectAllowed, URLHost and
 * DecodeCodePage. FetchURLText and PostFormAndDecode run against a cpp-httplib server on
 * 127.0.0.1. Each test builds its own LoopbackServer, whose handlers run on the server thread and
 * record request details under a mutex for the test thread to read. The cases cover line endings
 * rewritten to CR LF, the redirect and single-host rules, error statuses, unreachable ports and
 * time-outs, the stop flag, the reply size cap, the scheme filter, form bodies sent unchanged, and
 * code-page conversion to UTF-8.
 */
#include "httpwrappers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "test_support.h"
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zb_errors.h"

namespace {

using namespace std::chrono_literals;

// A cpp-httplib server on 127.0.0.1 at a free port, running for the life of the object.
class LoopbackServer {
public:
    // Handlers are registered before binding, and bind_to_any_port picks a free port. The loop
    // waits until the server runs, so no test connects before it accepts.
    LoopbackServer() {
        // A relative redirect to /lines on the same plain-http server.
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/lines"); });
        // Redirects to itself, so following it would never end.
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // To the same server under another host name.
        server_.Get("/elsewhere", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://localhost:" + std::to_string(port_) + "/lines");
        });
        // Records each Host header, so tests can count the requests that actually reached /lines.
        server_.Get("/lines", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                hosts_.push_back(req.get_header_value("Host"));
            }
            // Mixes LF, CR LF, a lone CR, an empty line and a last line with no terminator;
            // kLinesAsCrLf is the expected normalized form.
            res.set_content("one\ntwo\r\nthree\rfour\n\nsix", "text/plain");
        });
        server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble\n", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1000, 'x'), "text/plain");
        });
        server_.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
            // Ten 100-byte pieces make 1000 bytes sent chunked, so the reply carries no length up
            // front.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string piece(100, 'y');
                for (int i = 0; i < 10; ++i) {
                    if (!sink.write(piece.data(), piece.size())) return false;
                }
                sink.done();
                return true;
            });
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Holds the reply for up to 30 seconds unless release_ is set, which the destructor
            // does.
            released_.wait_for(lock, 30s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                postedBody_ = req.body;
                postedType_ = req.get_header_value("Content-Type");
            }
            // replyBytes_ is read without the lock; tests set it with SetPostReply before sending
            // requests.
            res.set_content(replyBytes_, "text/html");
        });
        server_.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("no", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }

    // Stalled /stall handlers are released first; otherwise stop() and join() could wait up to 30
    // seconds.
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void SetPostReply(std::string bytes) { replyBytes_ = std::move(bytes); }
    std::string PostedBody() {
        std::lock_guard lock(mutex_);
        return postedBody_;
    }
    // The Host headers of the requests for /lines.
    std::vector<std::string> LinesHosts() {
        std::lock_guard lock(mutex_);
        return hosts_;
    }
    std::string PostedType() {
        std::lock_guard lock(mutex_);
        return postedType_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::string postedBody_;
    std::string postedType_;
    std::string replyBytes_;
    std::vector<std::string> hosts_;
};

// Every line of the /lines page, the unterminated "six" included, ends in CR LF.
const std::string kLinesAsCrLf = "one\r\ntwo\r\nthree\r\nfour\r\n\r\nsix\r\n";

TEST(FetchURLText, ReturnsPageWithEveryLineEndingInCrLf) {
    LoopbackServer server;
    const zb::HttpResult r = zb::FetchURLText(server.Url("/lines"));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kLinesAsCrLf);
    EXPECT_EQ(r.error, "");
}

// Redirects go only to https addresses on the host first asked: a plain http one is refused,
// even on the same host, with the reason.
TEST(FetchURLText, RedirectsOverPlainHttpAreRefusedWithTheReason) {
    LoopbackServer server;
    for (const char* path : {"/redirect", "/loop"}) {
        SCOPED_TRACE(path);
        const zb::HttpResult moved = zb::FetchURLText(server.Url(path));
        EXPECT_FALSE(moved.ok);
        // The result carries the 302 from the refused redirect, with an empty body.
        EXPECT_EQ(moved.status, 302);
        EXPECT_EQ(moved.body, "");
        EXPECT_NE(moved.error.find("was refused: only https addresses on the same host are followed"), std::string::npos)
            << moved.error;
    }
}

// A 307 from one host to another would post the form there again: refused, nothing posted.
TEST(PostFormAndDecode, ARedirectToAnotherHostPostsNothingThere) {
    // `other` is the server that a followed redirect would reach; `first` only answers /form with
    // a 307 to it.
    LoopbackServer other;
    httplib::Server first;
    // Another host name for the same machine, so that following it would reach the server.
    std::string elsewhere = other.Url("/echo");
    elsewhere.replace(0, std::string("http://127.0.0.1").size(), "http://localhost");
    first.Post("/form", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere, 307); });
    const int port = first.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { first.listen_after_bind(); });
    while (!first.is_running()) std::this_thread::sleep_for(1ms);
    const zb::HttpResult r =
        zb::PostFormAndDecode("http://127.0.0.1:" + std::to_string(port) + "/form", "secret=1", zb::kCodePageNone);
    // The bare server is stopped and its thread joined before the checks run.
    first.stop();
    thread.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 307);
    EXPECT_NE(r.error.find("was refused"), std::string::npos) << r.error;
    // An empty recorded body proves the form was never posted to `other`.
    EXPECT_EQ(other.PostedBody(), "");
}

TEST(HttpWrappers, RedirectsAreAllowedOnlyToHttpsOnTheSameHost) {
    struct Case {
        const char* first;
        const char* next;
        bool allowed;
    };
    // An http-to-https move on the same host is allowed, as is a host in other letter case with an
    // explicit port 443. A downgrade to http, another host, a host that only starts with the first
    // one, a non-web scheme and unparseable text are all refused.
    const Case cases[] = {
        {"http://vizier.cds.unistra.fr/viz-bin/VizieR-4", "https://vizier.cds.unistra.fr/viz-bin/VizieR-4", true},
        {"https://simbad.cds.unistra.fr/simbad/sim-id?Ident=x", "https://SIMBAD.cds.unistra.fr:443/other", true},
        {"https://simbad.cds.unistra.fr/a", "http://simbad.cds.unistra.fr/a", false},
        {"https://simbad.cds.unistra.fr/a", "https://evil.example/a", false},
        {"https://simbad.cds.unistra.fr/a", "https://simbad.cds.unistra.fr.evil.example/a", false},
        {"https://simbad.cds.unistra.fr/a", "ftp://simbad.cds.unistra.fr/a", false},
        {"https://simbad.cds.unistra.fr/a", "not an address", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        EXPECT_EQ(zb::RedirectAllowed(c.first, c.next), c.allowed);
    }
}

TEST(FetchURLText, WithAHostToKeepToOtherHostsAreRefusedRedirectsIncluded) {
    LoopbackServer server;
    zb::HttpSettings settings;
    // With onlyHost set, any address whose host differs from it is refused before a request is
    // sent.
    settings.onlyHost = "127.0.0.1";
    // Redirects follow the general rule (https on the same host only): the loopback server's
    // plain http redirects are refused before any request goes there.
    for (const char* path : {"/redirect", "/elsewhere"}) {
        SCOPED_TRACE(path);
        const zb::HttpResult moved = zb::FetchURLText(server.Url(path), settings);
        EXPECT_FALSE(moved.ok);
        EXPECT_EQ(moved.body, "");
        // rfind with position 0 checks that the error starts with the given text.
        EXPECT_EQ(moved.error.rfind("The redirect to ", 0), 0u) << moved.error;
    }
    EXPECT_EQ(server.LinesHosts().size(), 0u) << "no redirect reached /lines";
    // An address naming another host from the start is refused; without the setting it is fetched.
    const std::string other = "http://localhost:" + server.Url("/lines").substr(std::string("http://127.0.0.1:").size());
    const zb::HttpResult refused = zb::FetchURLText(other, settings);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error.rfind("Only addresses of 127.0.0.1 are fetched", 0), 0u) << refused.error;
    EXPECT_EQ(server.LinesHosts().size(), 0u);
    // Without the setting the localhost address is fetched, and /lines records exactly one
    // request.
    EXPECT_TRUE(zb::FetchURLText(other).ok);
    EXPECT_EQ(server.LinesHosts().size(), 1u);
}

TEST(URLHost, IsTheLowerCaseHostOfAWebAddressOnly) {
    struct Case {
        const char* url;
        const char* host;
    };
    // The host is lowercased with the port dropped. Schemes other than http and https, and text
    // without a scheme, give an empty host.
    const Case cases[] = {
        {"https://SIMBAD.cds.unistra.fr/simbad/sim-id?Ident=GJ+699", "simbad.cds.unistra.fr"},
        {"http://127.0.0.1:8080/x", "127.0.0.1"},
        // The part before "@" is a user name: the host is what follows.
        {"https://simbad.cds.unistra.fr@evil.example/x", "evil.example"},
        {"ftp://simbad.cds.unistra.fr/x", ""},
        {"file:///etc/passwd", ""},
        {"simbad.cds.unistra.fr/x", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(zb::URLHost(c.url), c.host) << c.url;
}

TEST(FetchURLText, ErrorStatusIsAFailureCarryingTheStatus) {
    LoopbackServer server;
    struct Case {
        const char* path;
        long status;
    };
    for (const Case& c : std::vector<Case>{{"/fail", 500}, {"/missing", 404}}) {
        SCOPED_TRACE(c.path);
        const zb::HttpResult r = zb::FetchURLText(server.Url(c.path));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, c.status);
        // The error text must contain the numeric status.
        EXPECT_NE(r.error.find(std::to_string(c.status)), std::string::npos) << r.error;
        EXPECT_EQ(r.body, "");
    }
}

TEST(FetchURLText, ClosedPortFailsWithoutStatus) {
    // A status of 0 marks a failure where no HTTP reply arrived at all.
    const int port = zbtest::ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    const zb::HttpResult r = zb::FetchURLText("http://127.0.0.1:" + std::to_string(port) + "/lines");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error, "");
    EXPECT_EQ(r.body, "");
}

TEST(FetchURLText, StalledServerHitsTheTimeOut) {
    LoopbackServer server;
    zb::HttpSettings settings;
    // The 300 ms limit ends the request long before the handler's 30-second wait.
    settings.totalTimeout = 300ms;
    const zb::HttpResult r = zb::FetchURLText(server.Url("/stall"), settings);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error, "");
    EXPECT_EQ(r.body, "");
}

TEST(HttpWrappers, StopFlagEndsAStalledRequestBeforeItsTimeOut) {
    LoopbackServer server;
    std::atomic<bool> stop{false};
    zb::HttpSettings settings;
    // The stopper sets the flag after 200 ms, so only the flag can end this request in time.
    settings.totalTimeout = 60s;  // far longer than the test may take
    settings.stop = &stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(200ms);
        stop = true;
    });
    const zb::HttpResult get = zb::FetchURLText(server.Url("/stall"), settings);
    stopper.join();
    EXPECT_FALSE(get.ok);
    // A stop is reported through the kHttpStopped error text rather than a generic failure.
    EXPECT_EQ(get.error, zb::kHttpStopped);
    EXPECT_EQ(get.body, "");

    // Already set: the request is not even sent.
    const zb::HttpResult post = zb::PostFormAndDecode(server.Url("/echo"), "a=1", zb::kCodePageNone, settings);
    EXPECT_FALSE(post.ok);
    EXPECT_EQ(post.error, zb::kHttpStopped);
    EXPECT_EQ(server.PostedBody(), "");
}

TEST(HttpWrappers, ClearStopFlagLetsTheRequestThrough) {
    LoopbackServer server;
    std::atomic<bool> stop{false};
    zb::HttpSettings settings;
    settings.stop = &stop;
    const zb::HttpResult r = zb::FetchURLText(server.Url("/lines"), settings);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, kLinesAsCrLf);
}

TEST(FetchURLText, RepliesOverTheCapAreRefused) {
    LoopbackServer server;
    zb::HttpSettings small;
    // Both replies are exactly 1000 bytes, so 999 is one byte short and 1000 just fits.
    small.maxReplyBytes = 999;
    zb::HttpSettings enough;
    enough.maxReplyBytes = 1000;
    for (const char* path : {"/big", "/bigchunked"}) {
        SCOPED_TRACE(path);
        const zb::HttpResult refused = zb::FetchURLText(server.Url(path), small);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error, "");
        EXPECT_EQ(refused.body, "");
        const zb::HttpResult fits = zb::FetchURLText(server.Url(path), enough);
        EXPECT_TRUE(fits.ok) << fits.error;
        // The cap counts the raw reply; the CR LF added to the single line gives 1002.
        EXPECT_EQ(fits.body.size(), 1002u);  // 1000 bytes and the CR LF of the one line
    }
}

TEST(HttpWrappers, OnlyHttpAndHttpsAddressesAreTried) {
    LoopbackServer server;
    const std::string hostPath = "127.0.0.1:" + server.Url("/lines").substr(std::string("http://127.0.0.1:").size());
    struct Case {
        std::string url;
        bool ok;
    };
    // The scheme is matched in any letter case, and text without a scheme is not given one.
    const std::vector<Case> cases = {
        {"http://" + hostPath, true},
        {"HTTP://" + hostPath, true},
        {"ftp://" + hostPath, false},
        {"file:///etc/hostname", false},
        {"gopher://" + hostPath, false},
        {hostPath, false},  // no scheme: not guessed
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const zb::HttpResult get = zb::FetchURLText(c.url);
        EXPECT_EQ(get.ok, c.ok) << get.error;
        EXPECT_EQ(get.body, c.ok ? kLinesAsCrLf : "");
        if (!c.ok) {
            EXPECT_EQ(get.status, 0);
            EXPECT_NE(get.error, "");
        }
        // Only failing cases are checked for POST, since the server has no POST handler for
        // /lines.
        const zb::HttpResult post = zb::PostFormAndDecode(c.url, "a=1", zb::kCodePageNone);
        if (!c.ok) {
            EXPECT_FALSE(post.ok);
            EXPECT_EQ(post.status, 0);
        }
    }
}

TEST(PostFormAndDecode, SendsFormBodyByteForByte) {
    LoopbackServer server;
    server.SetPostReply("ok");
    // The body holds percent escapes, raw high bytes and a NUL; the NUL is appended separately
    // because a string literal would end there.
    const std::string body = std::string("-source=I%2F239&-out=HIP+Vmag&c=%C3%A9%26x&raw=\xE9\x01\x7F&z=") +
                             std::string(1, '\0') + "end";
    const zb::HttpResult r = zb::PostFormAndDecode(server.Url("/echo"), body, zb::kCodePageNone);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(server.PostedBody(), body);
    // The form goes out as application/x-www-form-urlencoded, byte for byte.
    EXPECT_EQ(server.PostedType(), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body, "ok");
}

TEST(PostFormAndDecode, ConvertsReplyFromTheChosenCodePage) {
    struct Case {
        const char* name;
        int codePage;
        std::string reply;
        std::string utf8;
    };
    // kCodePageNone passes the reply bytes through untouched; the other cases name their source
    // code page.
    const std::vector<Case> cases = {
        {"bytes kept", zb::kCodePageNone, "caf\xE9\nx", "caf\xE9\nx"},
        {"ISO-8859-1", zb::kCodePageLatin1, "caf\xE9 \xB0\nx", "caf\xC3\xA9 \xC2\xB0\nx"},
        {"Windows-1251", zb::kCodePageWindows1251, "\xCF\xF0\xE8\xE2\xE5\xF2",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
    };
    LoopbackServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetPostReply(c.reply);
        const zb::HttpResult r = zb::PostFormAndDecode(server.Url("/echo"), "q=1", c.codePage);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.body, c.utf8);
    }
}

TEST(PostFormAndDecode, ErrorStatusAndClosedPortFail) {
    LoopbackServer server;
    const zb::HttpResult status = zb::PostFormAndDecode(server.Url("/fail"), "a=1", zb::kCodePageLatin1);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.status, 500);
    EXPECT_NE(status.error.find("500"), std::string::npos) << status.error;
    EXPECT_EQ(status.body, "");

    const int port = zbtest::ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    const zb::HttpResult closed =
        zb::PostFormAndDecode("http://127.0.0.1:" + std::to_string(port) + "/echo", "a=1", zb::kCodePageLatin1);
    EXPECT_FALSE(closed.ok);
    EXPECT_EQ(closed.status, 0);
    EXPECT_NE(closed.error, "");
}

TEST(PostFormAndDecode, UnknownCodePageIsAProgrammingError) {
    // -1 and 7 are not code-page choices; the helper must throw zb::AssertionFailure tagged
    // "httpwrappers", and a normal return fails the test.
    for (int choice : {-1, 7}) {
        SCOPED_TRACE(choice);
        try {
            zb::PostFormAndDecode("http://127.0.0.1:1/", "a=1", choice);
            FAIL() << "no assertion";
        } catch (const zb::AssertionFailure& e) {
            EXPECT_EQ(e.Unit(), "httpwrappers");
        }
    }
}

TEST(DecodeCodePage, EveryChoiceGivesUtf8) {
    struct Case {
        int codePage;
        std::string bytes;
        std::string utf8;
    };
    // Each code-page constant is paired with bytes and their expected UTF-8.
    const std::vector<Case> cases = {
        {zb::kCodePageNone, "\xE9\x82\xA0", "\xE9\x82\xA0"},
        {zb::kCodePageLatin1, "\xE9\x80", "\xC3\xA9\xC2\x80"},
        {zb::kCodePageWindows1251, "\xC0\xFF", "\xD0\x90\xD1\x8F"},
        {zb::kCodePageWindows1252, "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {zb::kCodePage932, "\x82\xA0" "A", "\xE3\x81\x82" "A"},
        {zb::kCodePage936, "\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {zb::kCodePage949, "\xC7\xD1", "\xED\x95\x9C"},
        // A cut-off double-byte character at the end becomes U+FFFD.
        {zb::kCodePage932, "A\x82", "A\xEF\xBF\xBD"},
        // A long text crosses the converter's buffer.
        {zb::kCodePageLatin1, std::string(10000, '\xE9'), [] {
             std::string s;
             for (int i = 0; i < 10000; ++i) s += "\xC3\xA9";
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(zb::DecodeCodePage(c.bytes, c.codePage), c.utf8);
    }
}

// A GET on this thread and a POST on a worker run against the same server at once; each must get
// its own complete, correctly decoded reply.
TEST(HttpWrappers, TwoThreadsMayRequestAtOnce) {
    LoopbackServer server;
    server.SetPostReply("caf\xE9");
    zb::HttpResult get;
    zb::HttpResult post;
    std::thread worker([&] { post = zb::PostFormAndDecode(server.Url("/echo"), "a=1", zb::kCodePageLatin1); });
    get = zb::FetchURLText(server.Url("/lines"));
    worker.join();
    EXPECT_EQ(get.body, kLinesAsCrLf);
    EXPECT_EQ(post.body, "caf\xC3\xA9");
}

}  // namespace
