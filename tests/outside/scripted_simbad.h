#pragma once
// A SIMBAD that answers from a script: each address (as the look-ups build it) gives one
// object, a "not found" page, or a service failure; every other address is not found. It
// records the addresses asked, in order. VizieR is not used by the callers that take it.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lookupfetcher.h"
#include "simbad.h"

namespace zbtest {

// An object with the given identifiers ("catalogue", "identifier" pairs, as a page lists them).
inline zb::SimbadData SimbadObject(std::vector<std::pair<std::string, std::string>> ids) {
    zb::SimbadData object;
    zb::StringList raw;
    for (auto& [catalogue, id] : ids) {
        raw.push_back(catalogue);
        raw.push_back(id);
    }
    object.objectText = ids.empty() ? std::string() : ids.front().first + " " + ids.front().second;
    object.rawIdentifiers = std::move(raw);
    object.BuildCatalogMap();
    return object;
}

class ScriptedSimbad final : public zb::LookupFetcher {
public:
    void Answer(const std::string& url, const zb::SimbadData& object) {
        std::lock_guard lock(mutex_);
        objects_[url] = object;
    }
    // Every request from now on fails as a busy service does (the wrapper's text for it).
    void FailAll(bool fail) {
        std::lock_guard lock(mutex_);
        failAll_ = fail;
    }
    std::vector<std::string> Asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>&) override {
        std::lock_guard lock(mutex_);
        asked_.push_back(url);
        zb::SimbadLookup reply;
        if (failAll_) {
            reply.status = zb::SimbadLookupStatus::ServiceFailed;
            reply.httpStatus = 503;
            reply.message = "The SIMBAD service answered with an error (HTTP status 503).";
            return reply;
        }
        const auto found = objects_.find(url);
        if (found == objects_.end()) {
            reply.status = zb::SimbadLookupStatus::NotFound;
            return reply;
        }
        reply.status = zb::SimbadLookupStatus::Found;
        reply.data = std::make_unique<zb::SimbadData>(found->second);
        return reply;
    }
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override { return {}; }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override { return {}; }

private:
    mutable std::mutex mutex_;
    std::map<std::string, zb::SimbadData> objects_;
    std::vector<std::string> asked_;
    bool failAll_ = false;
};

}  // namespace zbtest
