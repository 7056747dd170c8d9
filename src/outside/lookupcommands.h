#pragma once
// The look-up and position commands on the current selection: matching the system or a
// secondary component to TGAS, listing Gaia DR2 candidates, applying SIMBAD pages, fetching
// APASS, 2MASS and Gaia DR2 values from VizieR, placing a secondary by separation and position
// angle, and swapping the parallax with an earlier one.
//
// Each network command takes its inputs on the main thread, hands the request to a
// FetchRunner (the window's runner does it on another thread behind a busy dialog, so the
// window never freezes), and shows and applies the answer back on the main thread. The
// runner returns before any message is shown, so whatever busy indication it gives is gone
// by then. The commands never touch the model from inside the request.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lookupfetcher.h"
#include "simbad.h"
#include "vizier.h"

namespace zb {

class GaiaDR2Collection;
class JobRegistry;
class Prompter;
class StarProxy;
class StarSystem;
class TGASCollection;
class TGASData;

// The real services, with the transfer aborted when cancel becomes true.
class NetworkLookupFetcher : public LookupFetcher {
public:
    NetworkLookupFetcher() = default;
    NetworkLookupFetcher(SimbadSettings simbad, VizierSettings vizier)
        : simbad_(std::move(simbad)), vizier_(std::move(vizier)) {}
    SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>& cancel) override;
    VizierFetch<APASSVizieRData> APASS(const std::string& target, Fixed4 j, const std::atomic<bool>& cancel) override;
    VizierFetch<VizieR2MASSData> TwoMASS(const std::string& designation, const std::atomic<bool>& cancel) override;
    VizierFetch<VizieRGaiaData> GaiaDR2(const std::string& source, const std::atomic<bool>& cancel) override;
    const SimbadSettings& Simbad() const { return simbad_; }

private:
    SimbadSettings simbad_;
    VizierSettings vizier_;
};

// Runs a request to its end and returns; false when the user cancelled it (the command then
// drops whatever the request produced and ends silently). work must have returned before
// RunFetch does.
class FetchRunner {
public:
    virtual ~FetchRunner() = default;
    virtual bool RunFetch(std::string_view what, std::function<void(const std::atomic<bool>& cancel)> work) = 0;
};

// Runs the request on the calling thread; never cancelled.
class InlineFetchRunner : public FetchRunner {
public:
    bool RunFetch(std::string_view what, std::function<void(const std::atomic<bool>& cancel)> work) override;
};

class LookupCommands {
public:
    // gaiaDR2 is the session's slot: empty until a collection is loaded. simbad is the service
    // whose object pages the commands ask for by identifier. jobs (may be null) tells whether a
    // job uses the Gaia DR2 collection. The commands do the model's upkeep themselves; the caller
    // commits the window's edits before a command and shows the current system after it.
    LookupCommands(StarProxy& proxy, TGASCollection& tgas, const std::unique_ptr<GaiaDR2Collection>& gaiaDR2,
                   Prompter& prompter, LookupFetcher& fetcher, FetchRunner& runner, SimbadSettings simbad,
                   const JobRegistry* jobs = nullptr);

    enum class TGASSearch { ByIDs, ByPosition };

    bool MatchToTGAS(TGASSearch search);
    bool MatchSecondaryToTGAS();
    // maxDistance in arcminutes, strictly between 0 and 3.75.
    bool ShowGaiaDR2Matches(double maxDistance);
    bool ApplySimbadData(const std::string& address, bool fluxesOnly);
    bool ApplySimbadLogG(const std::string& address);
    bool CopySimbadIDsToNotes(const std::string& address);
    bool FetchAPASSMagnitudes(bool withSimbad);
    bool Fetch2MASSMagnitudes();
    bool FetchGaiaDR2Data();
    bool SetSecondaryLocation();
    bool SwapParallax();

    // A Gaia DR2 collection is loaded and holds at least one source.
    bool HasGaiaDR2Sources() const;
    // The address of the SIMBAD object page of an identifier, on the commands' service.
    std::string SimbadAddressOf(std::string_view identifier) const;

    // Which look-up items of the Import and Position menus may be used now: the SIMBAD items
    // with a system; the separation with a component after the first; the parallax swap with
    // older parallaxes on the system's location; the TGAS items with TGAS rows loaded; the
    // Gaia DR2 match with Gaia DR2 sources loaded.
    struct ItemStates {
        bool simbad = false;
        bool separation = false;
        bool swapParallax = false;
        bool tgas = false;
        bool gaiaDR2Match = false;
        bool operator==(const ItemStates&) const = default;
    };
    ItemStates CurrentItemStates() const;

    std::vector<TGASData*> FindTGASCandidates(TGASSearch search);
    std::vector<TGASData*> FindTGASForSecondary();
    static std::string TGASCandidatesText(const std::vector<TGASData*>& list);
    void ApplyTGASToSystem(TGASData& entry);

private:
    // The fetched page, or none after a message (false: cancelled or failed).
    std::unique_ptr<SimbadData> FetchPage(const std::string& address);
    // The identifier part of the system's names (single star) or the component's.
    std::string IDPart(std::string_view catalog) const;

    StarProxy& proxy_;
    TGASCollection& tgas_;
    const std::unique_ptr<GaiaDR2Collection>& gaiaDR2_;
    Prompter& prompter_;
    LookupFetcher& fetcher_;
    FetchRunner& runner_;
    SimbadSettings simbad_;
    const JobRegistry* jobs_;
};

}  // namespace zb
