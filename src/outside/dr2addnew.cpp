#include "dr2addnew.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

#include "df_strings.h"
#include "gaiadr2collection.h"
#include "newstar.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starmake.h"
#include "starsystem.h"
#include "systemoutside.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

bool DR2AutoReject(const GaiaDR2Star& source, const DR2AutoAddParams& add, const DR2AutoRejectParams& reject) {
    const GaiaDR2Astrometry* a = source.Astrometry();
    const GaiaDR2Mags* mags = source.Magnitudes();
    if (a == nullptr || mags == nullptr) return false;
    if (mags->G() < reject.brightestG) return false;
    if (reject.keep2MASSMatches && !source.IDs()->TwoMass().empty()) return false;
    const double e = a->parallaxError;
    const double pm = std::sqrt(a->pmRA * a->pmRA + a->pmDec * a->pmDec);
    if (std::fabs(a->galacticB) > reject.maxGalacticLatitude) {
        return e >= reject.minParallaxError && (e >= 2.0 * reject.minParallaxError || pm <= reject.maxProperMotion);
    }
    // The threshold is the larger of the auto-add error and the mean of the two errors. The
    // settings are typed to 0.01 mas, so in ten-thousandths they are exact and their sum is
    // the mean in twenty-thousandths; one division then gives the double nearest the exact
    // threshold, the one an error read from the same decimal text has (a mean taken in double
    // lands beside it: 0.30 and 1.60 give 0.9500000000000001).
    const Fixed4 addError = RealToFixed(add.maxParallaxError);
    const Fixed4 minError = RealToFixed(reject.minParallaxError);
    const double t = static_cast<double>(std::max(2 * addError, addError + minError)) / 20000.0;
    return e >= t && (e >= reject.minParallaxError || pm <= reject.maxProperMotion);
}

bool DR2AutoAdd(const GaiaDR2Star& source, const DR2AutoAddParams& add) {
    const GaiaDR2Astrometry* a = source.Astrometry();
    const GaiaDR2Mags* mags = source.Magnitudes();
    if (a == nullptr || mags == nullptr) return false;
    return !source.SelectionBFailed() && !(a->parallaxError > add.maxParallaxError) && mags->G() <= add.dimmestG &&
           !(add.requireSelectionA && source.SelectionAFailed()) && !(add.requireSelectionC && source.SelectionCFailed());
}

GaiaDR2Refusal NewSystemRefusal(const GaiaDR2Star& source) {
    ZB_ASSERT(source.IsLoaded());
    return Location().GaiaDR2RefusalOf(*source.Astrometry(), false);
}

std::string RefusedSourcesNote(const std::array<int, kGaiaDR2RefusalCount>& counts) {
    std::string note;
    for (int why = 0; why < kGaiaDR2RefusalCount; ++why) {
        const int n = counts[static_cast<std::size_t>(why)];
        if (n > 0) {
            AppendNoteLine(note, SourcesText(n) + " with " + GaiaDR2RefusalText(static_cast<GaiaDR2Refusal>(why)) +
                                     " skipped");
        }
    }
    return note;
}

bool NewSystemFromSource(StarList& list, const GaiaDR2Star& source, const SimbadData* simbad,
                         const VizieR2MASSData* twoMass) {
    ZB_ASSERT(source.IsLoaded());
    const bool brownDwarf = simbad != nullptr && IsBrownDwarfSpectralType(simbad->GetSpectralType());
    auto system = std::make_unique<StarSystem>(list.NextSystemID(), brownDwarf);
    if (simbad != nullptr) ApplySimbadData(*system, 1, *simbad, false);
    // The system is the caller's until it joins the list: one the source cannot place is
    // dropped here, and the list never hears of it.
    if (!system->ApplyGaiaDR2Match(1, source, false)) return false;
    if (twoMass != nullptr && !twoMass->AllBandsBad()) {
        system->EditPhotometry(1, [&](NewStarBase& star) {
            StarFluxPlus& fluxes = star.FluxesOrCreate();
            if (!twoMass->JBad()) fluxes.SetJ(twoMass->J());
            if (!twoMass->HBad()) fluxes.SetH(twoMass->H());
            if (!twoMass->KsBad()) {
                fluxes.SetKs(twoMass->Ks());
                fluxes.SetKsError(twoMass->KsError());
            }
        });
    }
    list.AddSystem(std::move(system));
    return true;
}

namespace {

// The source at index, still loaded and with the same identifier; null otherwise.
GaiaDR2Star* SourceOf(DR2Context& context, int index, std::int64_t sourceID) {
    GaiaDR2Collection* collection = context.collection.get();
    if (collection == nullptr || index < 0 || index >= collection->StarCount()) return nullptr;
    GaiaDR2Star& source = collection->At(index);
    return source.SourceID() == sourceID ? &source : nullptr;
}

// A system of the list holds the source's identifier now (deleted systems do not count).
bool InCatalogue(StarList& list, const GaiaDR2Star& source) {
    return list.GetCatalogue().GaiaDR2Holder(list, std::to_string(source.SourceID())) != nullptr;
}

// Main thread: the source becomes a new system between the window's commit and show. A
// source the list refuses is left as it was, the window untouched; the refusal is returned.
GaiaDR2Refusal AddSource(DR2Context& context, GaiaDR2Star& source, const SimbadData* simbad,
                         const VizieR2MASSData* twoMass) {
    if (const GaiaDR2Refusal why = NewSystemRefusal(source); why != GaiaDR2Refusal::None) return why;
    context.window.CommitEdits();
    // What the location takes does not hang on what SIMBAD put there before.
    const bool added = NewSystemFromSource(context.list, source, simbad, twoMass);
    ZB_ASSERT(added);
    source.SetMatched(true);
    source.SetPermaReject(false);
    context.collection->NoteMarksChanged();
    context.window.ShowCurrentSystem();
    return GaiaDR2Refusal::None;
}

}  // namespace

bool DR2AddBundle::AddStar(DR2Context& context) {
    GaiaDR2Star* source = SourceOf(context, index, sourceID);
    if (source == nullptr) return false;
    if (InCatalogue(context.list, *source)) {
        source->SetMatched(true);
        context.collection->NoteMarksChanged();
        return false;
    }
    if (AddSource(context, *source, simbad.get(), twoMass.get()) != GaiaDR2Refusal::None) return false;
    if (runAdded) ++*runAdded;
    return true;
}

bool DR2AddBundle::Reject(DR2Context& context) {
    GaiaDR2Star* source = SourceOf(context, index, sourceID);
    if (source == nullptr) return false;
    source->SetPermaReject(true);
    context.collection->NoteMarksChanged();
    return true;
}

namespace {

class AddRun {
public:
    AddRun(DR2Context& context, const DR2AddParams& params, const DR2AutoAddParams& autoAdd,
           const DR2AutoRejectParams& autoReject, DR2AddServices services, MainThreadRunner& calls,
           DR2DecisionProvider& decisions, const std::atomic<bool>& stop, DR2AddSink& sink)
        : context_(context), params_(params), autoAdd_(autoAdd), autoReject_(autoReject),
          services_(std::move(services)), calls_(calls), decisions_(decisions), stop_(stop), sink_(sink) {}

    void Run() {
        bool refused = false;
        calls_.RunAndWait([&] {
            GaiaDR2Collection* collection = context_.collection.get();
            refused = collection == nullptr || collection->StarCount() == 0;
            if (!refused) collection->ResetIteration();
        });
        if (refused) {
            sink_.Refused(kDR2NothingToAdd);
            return;
        }
        sink_.Started();
        while (!stop_.load()) {
            std::optional<Candidate> candidate;
            bool end = false;
            calls_.RunAndWait([&] { end = !NextCandidate(candidate); });
            if (end) break;
            if (!candidate) continue;
            if (!Process(*candidate)) return;  // failed, reported
        }
        sink_.Finished(RefusedSourcesNote(refused_));
    }

private:
    struct Candidate {
        int index = -1;
        std::int64_t sourceID = 0;
        GaiaDR2IDs ids;
    };

    // Main thread: leaves out sources as the first four steps say, a batch at a time; false
    // once no unmatched source is left. candidate stays empty when the batch ended without one.
    bool NextCandidate(std::optional<Candidate>& candidate) {
        GaiaDR2Collection* collection = context_.collection.get();
        if (collection == nullptr) return false;
        for (int k = 0; k < 4096; ++k) {
            int index = -1;
            GaiaDR2Star* source = collection->NextUnmatched(index);
            if (source == nullptr) return false;
            if (params_.useRejections && source->PermaReject()) continue;
            if (source->Astrometry()->parallax < params_.minParallax) continue;
            if (InCatalogue(context_.list, *source)) {
                source->SetMatched(true);
                collection->NoteMarksChanged();
                continue;
            }
            if (params_.useRejections && DR2AutoReject(*source, autoAdd_, autoReject_)) {
                source->SetPermaReject(true);
                collection->NoteMarksChanged();
                continue;
            }
            // Nothing is fetched for a source the list would refuse, nor is it marked: a later
            // run tells of it again.
            if (const GaiaDR2Refusal why = NewSystemRefusal(*source); why != GaiaDR2Refusal::None) {
                ++refused_[static_cast<std::size_t>(why)];
                continue;
            }
            candidate = Candidate{index, source->SourceID(), *source->IDs()};
            return true;
        }
        return true;
    }

    // Worker: fetches, then adds or asks. False when a request failed (reported).
    bool Process(const Candidate& candidate) {
        std::unique_ptr<SimbadData> simbad;
        std::unique_ptr<VizieR2MASSData> twoMass;
        if (params_.fetchSimbad && services_.fetcher != nullptr) {
            const std::string id = SimbadID(candidate.ids);
            if (!id.empty()) {
                Pace();
                if (stop_.load()) return Stopped();
                SimbadLookup lookup = services_.fetcher->SimbadPage(MakeSimbadIDURL(id, services_.simbad), stop_);
                if (stop_.load()) return Stopped();
                if (lookup.Failed()) return Fail(lookup.FailureText(), candidate);
                if (lookup.status == SimbadLookupStatus::Found) simbad = std::move(lookup.data);
            }
        }
        if (params_.fetch2MASS && services_.fetcher != nullptr && (!simbad || simbad->GetKMagError() == 0) &&
            !candidate.ids.TwoMass().empty()) {
            Pace();
            if (stop_.load()) return Stopped();
            VizierFetch<VizieR2MASSData> fetch = services_.fetcher->TwoMASS(std::string(candidate.ids.TwoMass()), stop_);
            if (stop_.load()) return Stopped();
            if (fetch.status == VizierFetchStatus::ServiceFailed) {
                const std::string why = fetch.message.empty() ? std::string("no reply") : WithoutClosingStops(fetch.message);
                return Fail("The 2MASS magnitudes could not be fetched (" + why + ")", candidate);
            }
            if (fetch.status == VizierFetchStatus::Found) twoMass = std::move(fetch.data);
        }

        std::unique_ptr<DR2AddBundle> bundle;
        bool added = false;
        calls_.RunAndWait([&] {
            GaiaDR2Star* source = SourceOf(context_, candidate.index, candidate.sourceID);
            if (source == nullptr || source->Matched()) return;
            // The window stays usable during the requests: the source may be in the list now.
            if (InCatalogue(context_.list, *source)) {
                source->SetMatched(true);
                context_.collection->NoteMarksChanged();
                return;
            }
            if (DR2AutoAdd(*source, autoAdd_)) {
                const GaiaDR2Refusal why = AddSource(context_, *source, simbad.get(), twoMass.get());
                if (why != GaiaDR2Refusal::None) {
                    ++refused_[static_cast<std::size_t>(why)];
                    return;
                }
                ++*added_;
                added = true;
                return;
            }
            bundle = std::make_unique<DR2AddBundle>();
            bundle->index = candidate.index;
            bundle->sourceID = candidate.sourceID;
            bundle->summary = source->SummaryText();
            bundle->runAdded = added_;
        });
        if (added) sink_.AutoAdded();
        if (bundle) {
            bundle->simbad = std::move(simbad);
            bundle->twoMass = std::move(twoMass);
            sink_.Decision(std::move(bundle));
            if (!decisions_.AwaitDecision(stop_)) return Stopped();
        }
        return true;
    }

    static std::string SimbadID(const GaiaDR2IDs& ids) {
        if (!ids.Tycho2().empty()) return "Tyc " + std::string(ids.Tycho2());
        if (!ids.TwoMass().empty()) return "2MASS " + std::string(ids.TwoMass());
        if (ids.hipparcos != 0) return "Hip " + std::to_string(ids.hipparcos);
        return std::string();
    }

    // At most one request per pause, so that a long run does not flood the services.
    void Pace() {
        const auto due = lastRequest_ + services_.pause;
        while (std::chrono::steady_clock::now() < due && !stop_.load()) {
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                std::chrono::milliseconds(20), due - std::chrono::steady_clock::now()));
        }
        lastRequest_ = std::chrono::steady_clock::now();
    }

    bool Stopped() {
        sink_.Finished(RefusedSourcesNote(refused_));
        return false;
    }

    // What failed, the source that was not added because of it, and what the run had added.
    bool Fail(const std::string& failure, const Candidate& candidate) {
        const int added = added_->load();
        const std::string note = RefusedSourcesNote(refused_);
        sink_.Failed(failure + ". The run stopped at Gaia DR2 " + std::to_string(candidate.sourceID) +
                     ", which was not added; " + FormatInt(added) + (added == 1 ? " system was" : " systems were") +
                     " added before it." + (note.empty() ? std::string() : "\r\n" + note));
        return false;
    }

    DR2Context& context_;
    DR2AddParams params_;
    DR2AutoAddParams autoAdd_;
    DR2AutoRejectParams autoReject_;
    DR2AddServices services_;
    MainThreadRunner& calls_;
    DR2DecisionProvider& decisions_;
    const std::atomic<bool>& stop_;
    DR2AddSink& sink_;
    std::chrono::steady_clock::time_point lastRequest_{};
    // Systems this run added, automatically or by the user's decision.
    std::shared_ptr<std::atomic<int>> added_ = std::make_shared<std::atomic<int>>(0);
    // Sources skipped because the list refuses their astrometry, by refusal; written in the
    // main-thread calls, read by the worker after them.
    std::array<int, kGaiaDR2RefusalCount> refused_{};
};

}  // namespace

void RunDR2Adding(DR2Context& context, const DR2AddParams& params, const DR2AutoAddParams& autoAdd,
                  const DR2AutoRejectParams& autoReject, DR2AddServices services, MainThreadRunner& calls,
                  DR2DecisionProvider& decisions, const std::atomic<bool>& stop, DR2AddSink& sink) {
    AddRun(context, params, autoAdd, autoReject, std::move(services), calls, decisions, stop, sink).Run();
}

}  // namespace zb
