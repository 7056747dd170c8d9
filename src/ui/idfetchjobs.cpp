#include "idfetchjobs.h"

#include <QApplication>

#include <optional>
#include <string>
#include <utility>

#include "boundary.h"
#include "busycursor.h"
#include "qtprompter.h"
#include "starlist.h"
#include "starsystem.h"

namespace {

// A count with thousands separated by commas, as the status bar shows it: "20,000".
QString GroupedCount(int count) {
    QString digits = QString::number(count);
    for (int at = digits.size() - 3; at > (count < 0 ? 1 : 0); at -= 3) digits.insert(at, QLatin1Char(','));
    return digits;
}

// The first line of a report, for the status bar.
QString FirstLine(const QString& text) { return text.section(QStringLiteral("\r\n"), 0, 0); }

}  // namespace

// Turns a job's reports into this object's signals, tagged with the job's kind and start.
class IDFetchJobs::Sink final : public zb::IDFetchSink {
public:
    Sink(IDFetchJobs& owner, int kind, int generation) : owner_(owner), kind_(kind), generation_(generation) {}
    void Started() override { emit owner_.jobStarted(kind_, generation_); }
    void Notice(const std::string& text) override {
        emit owner_.jobNotice(kind_, generation_, QString::fromStdString(text));
    }
    void Result(const std::string& text) override {
        emit owner_.jobResult(kind_, generation_, QString::fromStdString(text));
    }
    void Progress(int done, int total) override { emit owner_.jobProgress(kind_, generation_, done, total); }

private:
    IDFetchJobs& owner_;
    int kind_;
    int generation_;
};

namespace {

// Both jobs change systems by key; Yes to the question stops them before the list is released.
// They only add the identifiers they found, so the two may run together.
zb::JobTraits FetchTraits(zb::JobKind kind) {
    zb::JobTraits traits = zb::ChangingSystems(kind);
    traits.stopQuestion = IDFetchJobs::kStopQuestion;
    traits.sharesSystems = true;
    return traits;
}

}  // namespace

IDFetchJobs::IDFetchJobs(zb::StarList& list, zb::Prompter& prompter, zb::EditCycle& window, QObject* owner,
                         zb::JobRegistry* jobs)
    : QObject(owner), list_(list), prompter_(prompter), window_(window), registry_(jobs), runner_(prompter, this) {
    jobs_[SystemJob] = std::make_unique<zb::ThreadJob>(jobs, FetchTraits(zb::JobKind::IdentifierFetch), runner_.Calls());
    jobs_[ListJob] = std::make_unique<zb::ThreadJob>(jobs, FetchTraits(zb::JobKind::ListIdentifierFetch), runner_.Calls());
    // The signals come from workers: queued, so the handlers run on the GUI thread.
    ConnectGuarded(
        prompter_, this, &IDFetchJobs::jobNotice, this,
        [this](int kind, int generation, const QString& text) { Finished(kind, generation, text, false); }, {},
        Qt::QueuedConnection);
    ConnectGuarded(
        prompter_, this, &IDFetchJobs::jobResult, this,
        [this](int kind, int generation, const QString& text) { Finished(kind, generation, text, true); }, {},
        Qt::QueuedConnection);
    ConnectGuarded(
        prompter_, this, &IDFetchJobs::jobProgress, this,
        [this](int kind, int generation, int done, int total) {
            if (kind != ListJob || generation != generation_[kind] || !jobs_[kind]->Active()) return;
            ShowStatus(QStringLiteral("Fetching identifiers: %1 of %2 systems")
                           .arg(GroupedCount(done + 1), GroupedCount(total)));
        },
        {}, Qt::QueuedConnection);
}

IDFetchJobs::~IDFetchJobs() { StopAll(); }

void IDFetchJobs::ShowStatus(const QString& text) {
    if (showStatus) showStatus(text);
}

bool IDFetchJobs::Start(Kind kind, std::function<void(const std::atomic<bool>&, zb::IDFetchSink&)> body) {
    zb::ThreadJob& job = *jobs_[kind];
    if (job.Active()) {
        prompter_.Inform(kAlreadyRunning);
        return false;
    }
    if (registry_ != nullptr && !registry_->MayStart(prompter_, job.Traits())) return false;
    const int generation = ++generation_[kind];
    sinks_[kind] = std::make_unique<Sink>(*this, kind, generation);
    Sink* sink = sinks_[kind].get();
    if (busyCursor_[kind]) {  // a stopped job's final report never came
        QApplication::restoreOverrideCursor();
        busyCursor_[kind] = false;
    }
    // The job's final report ends it; what the body throws ends it with a notice, as its own
    // failures do.
    job.workEnded = [sink](const std::optional<std::string>& failure) {
        if (failure) sink->Notice("The identifier fetch failed: " + *failure);
    };
    job.ended = [this, kind, &job] {
        // Stopped with every job: its last reports are not shown.
        if (job.Halted()) Release(kind);
    };
    if (!job.Start([body = std::move(body), sink](const std::atomic<bool>& stop) { body(stop, *sink); })) {
        // No worker could be made: the run has ended already and holds nothing; it is told as a
        // failed job is, and never shown as running.
        Release(kind);
        if (kind == ListJob) ShowStatus(FirstLine(QString::fromStdString(job.Failure())));
        prompter_.Inform(job.Failure());
        return false;
    }
    // Its reports are queued, so they come after this.
    if (kind == ListJob) {
        // The user keeps working while it runs: the normal cursor, progress in the status bar.
        ShowStatus(QStringLiteral("Fetching identifiers..."));
    } else {
        // A busy cursor that still lets the window be used.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        busyCursor_[kind] = true;
    }
    return true;
}

bool IDFetchJobs::StartForComponent(zb::SystemKey key, int component) {
    if (key == zb::SystemKey::None) {
        prompter_.Inform(kNoSystem);
        return false;
    }
    const zb::VizierSettings settings = this->settings;
    zb::StarList& list = list_;
    zb::MainThreadRunner& calls = runner_.Calls();
    zb::EditCycle* window = &window_;
    return Start(SystemJob, [settings, &list, &calls, key, component, window](const std::atomic<bool>& stop,
                                                                              zb::IDFetchSink& sink) {
        zb::ServiceFormPoster poster(settings, &stop);
        zb::RunSystemIDFetch(list, key, component, calls, poster, settings, stop, sink, window);
    });
}

bool IDFetchJobs::StartForList() {
    const zb::VizierSettings settings = this->settings;
    zb::StarList& list = list_;
    zb::MainThreadRunner& calls = runner_.Calls();
    zb::EditCycle* window = &window_;
    return Start(ListJob, [settings, &list, &calls, window](const std::atomic<bool>& stop, zb::IDFetchSink& sink) {
        zb::ServiceFormPoster poster(settings, &stop);
        zb::RunListIDFetch(list, calls, poster, settings, stop, sink, window);
    });
}

bool IDFetchJobs::JobHoldsList() const {
    for (const auto& job : jobs_)
        if (job->Active()) return true;
    return false;
}

void IDFetchJobs::EndJob(int kind) {
    jobs_[kind]->Wait();
    Release(kind);
}

void IDFetchJobs::Release(int kind) {
    ++generation_[kind];  // a report still queued from it is stale now
    if (busyCursor_[kind]) {
        QApplication::restoreOverrideCursor();
        busyCursor_[kind] = false;
    }
}

void IDFetchJobs::StopAll() {
    for (auto& job : jobs_) job->Stop();
    for (int kind = 0; kind < 2; ++kind)
        if (jobs_[kind]->Active()) EndJob(kind);
}

void IDFetchJobs::Finished(int kind, int generation, const QString& text, bool isResult) {
    if (kind < 0 || kind > 1 || generation != generation_[kind]) return;  // ended already
    EndJob(kind);
    // Whatever was applied before the job ended is shown, whether it ended well or not.
    window_.CommitEdits();
    window_.ShowCurrentSystem();
    if (kind == ListJob) ShowStatus(isResult ? QStringLiteral("Identifier fetch done: ") + text : FirstLine(text));
    if (!isResult) {
        prompter_.Inform(text.toStdString());
        return;
    }
    prompter_.Inform(text.isEmpty() ? std::string("No IDs found.") : "IDs added: " + text.toStdString());
}

void IDFetchJobs::GetVizIDMIClick() {
    // The job reads the component's identifiers: what the user typed goes in first.
    window_.CommitEdits();
    const zb::StarSystem* system = list_.Proxy().System();
    if (system == nullptr || system->IsSun()) return;  // the Sun has no identifiers to fetch
    StartForComponent(system->Key(), list_.Proxy().StarIndex());
}

void IDFetchJobs::MI_AddVizForAllClick() { StartForList(); }

void IDFetchJobs::StopVizIDMIClick() {
    if (!JobHoldsList()) return;
    {
        BusyCursor busy;
        for (auto& job : jobs_) job->Stop();
        for (auto& job : jobs_) job->Wait();
    }
    // The jobs' final reports ("stopped", with what was added) are still queued and shown.
    ShowStatus(QStringLiteral("Stopping the identifier fetch..."));
}
