#include "gaiadr2job.h"

#include <optional>
#include <string>
#include <utility>

#include "boundary.h"
#include "busycursor.h"
#include "dr2addnew.h"
#include "gaiadr2collection.h"
#include "mainhooks.h"
#include "session.h"

namespace {

// Every Gaia DR2 job uses the collection and holds the list: the matching and adding runs
// change systems by key, and a store or load is stopped before the list is replaced as well.
zb::JobTraits GaiaTraits(zb::JobKind kind) {
    zb::JobTraits traits = zb::ChangingSystems(kind);
    traits.gaiaDR2 = true;
    traits.stopQuestion = GaiaDR2Job::kStopQuestion;
    return traits;
}

}  // namespace

GaiaDR2Job::GaiaDR2Job(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks,
                       std::function<void()> halted)
    : session_(session),
      prompter_(prompter),
      halted_(std::move(halted)),
      runner_(prompter),
      job_(&session.Jobs(), GaiaTraits(zb::JobKind::GaiaDR2Load), runner_.Calls()),
      context_{session.List(), session.GaiaDR2(), hooks} {}

GaiaDR2Job::~GaiaDR2Job() = default;

void GaiaDR2Job::SetAddServices(zb::LookupFetcher* fetcher, zb::SimbadSettings simbad) {
    fetcher_ = fetcher;
    simbad_ = std::move(simbad);
}

bool GaiaDR2Job::Start(zb::JobKind kind, std::function<void(const std::atomic<bool>& stop)> body,
                       std::shared_ptr<zb::DR2JobSink> sink) {
    if (job_.Active()) {
        prompter_.Inform(kJobRunning);
        return false;
    }
    // The matching and adding runs change the list; the other jobs use only the collection.
    const bool changesList = kind == zb::JobKind::GaiaDR2Matching || kind == zb::JobKind::GaiaDR2Adding;
    if (changesList && !session_.Jobs().MayStart(prompter_, GaiaTraits(kind))) return false;
    // The dialog ends the run when its final report arrives; what the body throws is that report.
    job_.workEnded = [sink = std::move(sink)](const std::optional<std::string>& failure) {
        if (failure) sink->Failed(*failure);
    };
    job_.ended = [this] {
        // Stopped with every job: the dialog that drove it hears that its run is over.
        if (job_.Halted() && halted_) halted_();
    };
    if (job_.Start(GaiaTraits(kind), std::move(body))) return true;
    // No worker could be made: the run has ended already and holds nothing, and no report of
    // it will come, so the dialog starts nothing.
    prompter_.Inform(job_.Failure());
    return false;
}

bool GaiaDR2Job::End(DR2DialogRun& run) {
    if (!run.End()) return false;
    job_.Wait();
    return true;
}

zb::DR2AddServices GaiaDR2Job::AddServices() const {
    zb::DR2AddServices services;
    services.fetcher = fetcher_;
    services.simbad = simbad_;
    return services;
}

bool GaiaDR2Job::ReleaseCollection() {
    if (Runs()) {
        prompter_.Inform(kJobRunning);
        return false;
    }
    return DiscardUnsavedMarks();
}

bool GaiaDR2Job::DiscardUnsavedMarks() {
    const zb::GaiaDR2Collection* collection = session_.GaiaDR2().get();
    if (collection == nullptr || !collection->MarksUnsaved()) return true;
    NormalCursor normal;
    return prompter_.AskYesNo(kMarksQuestion);
}
