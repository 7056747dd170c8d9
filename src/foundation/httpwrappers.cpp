/*
 * Turns the two public request calls into libcurl transfers and post-processes their replies.
 * Perform does the work: it rejects non-web or off-host addresses, configures one easy handle
 * (protocols, certificate checks, time-outs, size cap, stop callback), and follows redirects
 * itself so each hop passes RedirectAllowed first. Reply bytes collect in a Sink through
 * WriteToSink. FetchURLText then rewrites line breaks as CR LF, and PostFormAndDecode converts the
 * reply through iconv. InitCurlOnce runs before any handle is made.
 */
#include "httpwrappers.h"

#include <curl/curl.h>
#include <iconv.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "df_strings.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Done on the first request, not at load time; std::call_once makes it safe from any thread.
void InitCurlOnce() {
    // If curl_global_init fails, the lambda throws; std::call_once then leaves the flag unset, so
    // a later request tries the start again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl could not start");
    });
}

bool HasWebScheme(const std::string& url) {
    const std::string lower = AsciiLower(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Collects one reply up to cap bytes. overflow records why the write stopped, because curl itself
// only reports a write error.
struct Sink {
    std::string data;
    std::size_t cap = 0;
    bool overflow = false;
};

std::size_t WriteToSink(char* ptr, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // This is written as a subtraction because data.size() never exceeds cap, so it cannot wrap.
    // With cap 10, size 8 and n 3, the check is 3 > 2, and it overflows.
    if (n > sink->cap - sink->data.size()) {
        sink->overflow = true;
        return 0;  // makes curl stop with a write error
    }
    sink->data.append(ptr, n);
    return n;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Scheme and host of an absolute address, lower case; false when it does not parse.
bool SchemeAndHost(const std::string& url, std::string& scheme, std::string& host) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    char* part = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return false;
    scheme = AsciiLower(part);
    curl_free(part);
    part = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) return false;
    host = AsciiLower(part);
    curl_free(part);
    return true;
}

// A transfer-info callback that curl calls repeatedly during the transfer. The byte counts are
// ignored, and only the flag decides.
int StopCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* stop = static_cast<const std::atomic<bool>*>(user);
    return stop->load() ? 1 : 0;  // non-zero aborts the transfer
}

// Runs one request; formBody is sent as a form POST when post is set.
HttpResult Perform(const std::string& url, bool post, const std::string& formBody, const HttpSettings& settings) {
    HttpResult result;
    if (url.empty()) {
        result.error = "No URL given";
        return result;
    }
    if (!HasWebScheme(url)) {
        result.error = "Only http and https addresses are allowed";
        return result;
    }
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = "Could not create a request";
        return result;
    }
    CURL* c = curl.get();
    Sink sink;
    sink.cap = settings.maxReplyBytes;
    // curl keeps a pointer to this buffer and writes its message there. It is emptied before each
    // attempt, so an old message is never reported.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, SlistDeleter> headers;

    // With a host to keep to, the first address is checked here; redirects keep to its host.
    if (!settings.onlyHost.empty()) {
        // URLHost returns a lower-case host, or an empty one for an address it cannot parse. Since
        // onlyHost is not empty here, such an address never matches.
        const std::string onlyHost = AsciiLower(settings.onlyHost);
        if (URLHost(url) != onlyHost) {
            result.error = "Only addresses of " + onlyHost + " are fetched, not " + QuoteForMessage(url);
            return result;
        }
    }

    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Left off because the loop below follows redirects itself.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
    // This lets curl refuse a reply whose declared size is too big. WriteToSink caps replies that
    // declare no size.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxReplyBytes));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // signals are process-wide; requests run on workers
    curl_easy_setopt(c, CURLOPT_PROXY, "");     // no proxy, not even from the environment
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteToSink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // A flag that is already set ends the request before any connection. NOPROGRESS must be 0, or
    // the transfer-info callback is never called.
    if (settings.stop) {
        if (settings.stop->load()) {
            result.error = kHttpStopped;
            return result;
        }
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, StopCheck);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(settings.stop));
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    if (post) {
        // If adding "Expect:" fails, the list with only the content type is kept. An empty Expect
        // header stops curl waiting for a 100-continue answer.
        curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        if (list) {
            curl_slist* more = curl_slist_append(list, "Expect:");  // send the body at once
            if (more) list = more;
        }
        headers.reset(list);
        if (!headers) {
            result.error = "Could not create a request";
            return result;
        }
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    }

    // Redirects are followed here, one at a time, so each new address can be checked first.
    std::string address = url;
    // Becomes false after a redirect other than 307 or 308; from then on every hop is a GET.
    bool posting = post;
    // One request per pass. Redirects 0 to 4 are followed; a sixth 3xx with a location fails at
    // redirects == 5.
    for (int redirects = 0;; ++redirects) {
        curl_easy_setopt(c, CURLOPT_URL, address.c_str());
        if (posting) {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formBody.size()));
            // The size is set before COPYPOSTFIELDS, so curl copies exactly formBody.size() bytes,
            // including any zero bytes.
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, formBody.data());
        } else {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
            // This drops the form content type once the request turns into a GET. The list itself
            // stays owned by headers.
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
        }
        sink.data.clear();
        errorBuffer[0] = '\0';
        const CURLcode code = curl_easy_perform(c);
        long status = 0;
        // Read even when the transfer failed; it is 0 when no reply arrived.
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        result.status = status;
        // Checked before the general error: a cap hit through WriteToSink surfaces as a write
        // error, whose curl text would say less.
        if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
            result.error = "The reply is larger than " + FormatInt(static_cast<long long>(settings.maxReplyBytes)) + " bytes";
            return result;
        }
        if (code == CURLE_ABORTED_BY_CALLBACK) {
            result.error = kHttpStopped;
            return result;
        }
        if (code != CURLE_OK) {
            result.error = errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
            return result;
        }
        char* location = nullptr;
        // curl reports the absolute next address without following it. The pointer belongs to the
        // handle, so it is copied into next before the next perform.
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (status >= 300 && status <= 399 && location != nullptr) {
            const std::string next = location;
            if (redirects >= 5) {
                result.error = "Too many redirects (more than 5)";
                return result;
            }
            // Compared with the address first asked, not the previous hop, so a chain of redirects
            // cannot drift to another host.
            if (!RedirectAllowed(url, next)) {
                result.error = "The redirect to " + QuoteForMessage(next) +
                               " was refused: only https addresses on the same host are followed";
                return result;
            }
            // 307 and 308 repeat the request as it was; the others fetch the new address.
            if (status != 307 && status != 308) posting = false;
            address = next;
            continue;
        }
        // This also catches a 3xx that came without a location.
        if (status < 200 || status > 299) {
            result.statusFailed = true;
            result.error = "HTTP status " + FormatInt(status);
            return result;
        }
        break;
    }
    result.ok = true;
    result.body = std::move(sink.data);
    return result;
}

// Every line break (CR, LF or CR LF) becomes CR LF, and the last line gets one too.
std::string WithCrLfLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    std::size_t i = 0;
    bool openLine = false;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            out += "\r\n";
            openLine = false;
            i += (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            out += ch;
            openLine = true;
            ++i;
        }
    }
    if (openLine) out += "\r\n";
    return out;
}

// Returns nullptr for kCodePageNone and for unknown values; DecodeCodePage returns early for
// kCodePageNone before calling it.
const char* IconvName(int codePage) {
    switch (codePage) {
        case kCodePageLatin1: return "ISO-8859-1";
        case kCodePageWindows1251: return "WINDOWS-1251";
        case kCodePageWindows1252: return "WINDOWS-1252";
        case kCodePage932: return "CP932";
        case kCodePage936: return "CP936";
        case kCodePage949: return "CP949";
        default: return nullptr;
    }
}

// Closes the converter on every way out of DecodeCodePage, including a throw while appending.
struct IconvCloser {
    iconv_t cd;
    ~IconvCloser() { iconv_close(cd); }
};

}  // namespace

// The first address may be http; only the target must be https, with a non-empty host equal to the
// first one.
bool RedirectAllowed(const std::string& first, const std::string& next) {
    std::string firstScheme, firstHost, nextScheme, nextHost;
    if (!SchemeAndHost(first, firstScheme, firstHost) || !SchemeAndHost(next, nextScheme, nextHost)) return false;
    return nextScheme == "https" && !nextHost.empty() && nextHost == firstHost;
}

// statusFailed is tested first, because such a failure still carries a non-zero status. A status
// of 0 means no reply came at all.
std::string ServiceFailureText(std::string_view service, const HttpResult& failed) {
    const std::string name(service);
    if (failed.statusFailed) {
        return "The " + name + " service answered with an error (HTTP status " + FormatInt(failed.status) + ").";
    }
    if (failed.status == 0) return "The " + name + " service could not be reached: " + failed.error;
    return "The " + name + " service request failed: " + failed.error;
}

std::string DecodeCodePage(const std::string& bytes, int codePage) {
    ZB_ASSERT(codePage >= kCodePageNone && codePage <= kCodePage949);
    if (codePage == kCodePageNone || bytes.empty()) return bytes;
    iconv_t cd = iconv_open("UTF-8", IconvName(codePage));
    // iconv_open reports failure as (iconv_t)-1, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("No converter for ") + IconvName(codePage));
    IconvCloser closer{cd};

    std::string out;
    out.reserve(bytes.size() * 2);
    char buffer[4096];
    // iconv's POSIX signature takes char**, but it only reads the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // iconv advances in and outPtr past what it converted, and that output is kept before the
        // result is checked. E2BIG only means the buffer filled, so the loop flushes it and goes
        // on.
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // An invalid or cut-off sequence: one replacement character, then go on after it.
        out += "\xEF\xBF\xBD";
        // Skips one byte past the bad or cut-off sequence. The call with null pointers below
        // resets the converter's shift state.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    // With no input, iconv writes any closing shift sequence the state still needs.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return out;
}

std::string URLHost(const std::string& url) {
    std::string scheme, host;
    // HasWebScheme runs first, so a parsable address with another scheme still yields an empty
    // host.
    if (!HasWebScheme(url) || !SchemeAndHost(url, scheme, host)) return {};
    return host;
}

HttpResult FetchURLText(const std::string& url, const HttpSettings& settings) {
    // Line breaks are rewritten only on success; a failed result keeps its empty body.
    HttpResult result = Perform(url, false, std::string(), settings);
    if (result.ok) result.body = WithCrLfLines(result.body);
    return result;
}

HttpResult PostFormAndDecode(const std::string& url, const std::string& formBody, int codePage,
                             const HttpSettings& settings) {
    ZB_ASSERT(codePage >= kCodePageNone && codePage <= kCodePage949);
    // Decoding runs only on success, so a failed result keeps its empty body.
    HttpResult result = Perform(url, true, formBody, settings);
    if (result.ok) result.body = DecodeCodePage(result.body, codePage);
    return result;
}

}  // namespace zb
