#pragma once
// The clipboard and the web browser behind small interfaces, so that frames are tested without
// touching either; and the addresses the browser is sent to.
#include <string>
#include <string_view>

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
};

class BrowserService {
public:
    virtual ~BrowserService() = default;
    // Opens the address in the default web browser; false when it could not be handed over.
    virtual bool Open(const std::string& address) = 0;
};

class QtClipboard final : public ClipboardService {
public:
    void SetText(const std::string& text) override;
    std::string Text() const override;
};

class QtBrowser final : public BrowserService {
public:
    bool Open(const std::string& address) override;
};

// The web search the identifier frame offers: the service's name (for the menu caption) and
// the address of its search page, which takes the query in its parameter "q".
struct WebSearchSettings {
    std::string serviceName = "DuckDuckGo";
    std::string address = "https://duckduckgo.com/";
};

// The search page for a designation: the text quoted and encoded, then "+star". Scheme and host
// are the setting's; nothing of the text can change them.
std::string WebSearchAddress(std::string_view text, const WebSearchSettings& settings);
