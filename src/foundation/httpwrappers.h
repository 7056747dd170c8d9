#pragma once
// The two HTTP wrappers through which every request to an outside service goes: a GET that
// returns the page text and a form POST whose reply is converted to UTF-8 from a chosen code
// page. Both block the calling thread; each call uses its own request object, so two threads
// may make requests at the same time.
//
// Only http and https URLs are accepted; certificates are checked; at most 5 redirects are
// followed, each only to an https address on the host first asked (a 307 or 308 posts the
// form again, other redirects fetch); a reply larger than the cap is refused. A reply whose
// final status is not 2xx is a failure carrying that status.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace zb {

struct HttpSettings {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds totalTimeout{60000};
    std::size_t maxReplyBytes = 32u * 1024u * 1024u;
    // When set and true, a request ends early (checked while it waits) with kHttpStopped.
    // A worker passes its stop flag so that a stalled service does not hold it until the
    // time-out. Not owned; must outlive the request.
    const std::atomic<bool>* stop = nullptr;
    // When not empty, the address must name this host (letter case ignored); any other host is
    // refused before a request is sent. Redirects keep to the first address's host anyway.
    std::string onlyHost;
};

// The error text of a request ended by the stop flag.
inline constexpr const char* kHttpStopped = "The request was stopped";

struct HttpResult {
    bool ok = false;
    long status = 0;    // final HTTP status; 0 when no reply arrived
    bool statusFailed = false;  // the failure is the reply's status outside 2xx
    std::string error;  // why the request failed; empty when ok
    std::string body;   // the reply text when ok; empty otherwise
};

// What to tell the user about a failed request to the named service: unreachable, an error
// status, or another reason (time-out, oversized reply, refused redirect), with the reason.
std::string ServiceFailureText(std::string_view service, const HttpResult& failed);

// A redirect from the address first asked to next is followed only over https to the same
// host (upper or lower case alike).
bool RedirectAllowed(const std::string& first, const std::string& next);

// Code-page choices of PostFormAndDecode.
inline constexpr int kCodePageNone = 0;  // reply bytes kept as they are
inline constexpr int kCodePageLatin1 = 1;
inline constexpr int kCodePageWindows1251 = 2;
inline constexpr int kCodePageWindows1252 = 3;
inline constexpr int kCodePage932 = 4;
inline constexpr int kCodePage936 = 5;
inline constexpr int kCodePage949 = 6;

// HTTP GET of the URL. On success the body holds the page with every line (ended by CR, LF
// or CR LF in the reply) ending in CR LF.
HttpResult FetchURLText(const std::string& url, const HttpSettings& settings = {});

// HTTP POST of an already URL-encoded form body, sent byte for byte as
// "application/x-www-form-urlencoded". On success the body holds the reply converted to
// UTF-8 from the chosen code page (bytes that do not decode become U+FFFD). A choice outside
// 0 .. 6 is a programming error (assertion).
HttpResult PostFormAndDecode(const std::string& url, const std::string& formBody, int codePage,
                             const HttpSettings& settings = {});

// The host of an http or https address in lower case; empty for any other address or one that
// does not parse.
std::string URLHost(const std::string& url);

// Converts text from the chosen code page to UTF-8 (kCodePageNone keeps the bytes).
std::string DecodeCodePage(const std::string& bytes, int codePage);

}  // namespace zb
