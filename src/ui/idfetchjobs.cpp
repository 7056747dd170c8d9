#include "idfetchjobs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>

#include <string>
#include <utility>

#include "boundary.h"
#include "busycursor.h"
#include "starlist.h"

QtMainThreadRunner::QtMainThreadRunner(QObject* parent) : QObject(parent) {
    // Posted from the worker; runs on this object's (the GUI) thread at its next event.
    QPointer<QtMainThreadRunner> self(this);
    calls_.SetWake([self] {
        if (self) QMetaObject::invokeMethod(self.data(), [self] { if (self) self->calls_.RunPending(); }, Qt::QueuedConnection);
    });
}

QtMainThreadRunner::~QtMainThreadRunner() { calls_.SetWake(nullptr); }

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

private:
    IDFetchJobs& owner_;
    int kind_;
    int generation_;
};

IDFetchJobs::IDFetchJobs(zb::StarList& list, zb::Prompter& prompter, QObject* owner)
    : QObject(owner), list_(list), prompter_(prompter), runner_(this) {
    for (auto& job : jobs_) job = std::make_unique<zb::BackgroundJob>(runner_.Calls());
    // The signals come from workers: queued, so the handlers run on the GUI thread.
    connect(this, &IDFetchJobs::jobNotice, this,
            [this](int kind, int generation, const QString& text) { Finished(kind, generation, text, false); },
            Qt::QueuedConnection);
    connect(this, &IDFetchJobs::jobResult, this,
            [this](int kind, int generation, const QString& text) { Finished(kind, generation, text, true); },
            Qt::QueuedConnection);
}

IDFetchJobs::~IDFetchJobs() { StopAll(); }

void IDFetchJobs::AddMenuItems(QMenu* importMenu, QMenu* toolsMenu) {
    if (importMenu) {
        GetVizIDMI = importMenu->addAction(QStringLiteral("Get IDs from VizieR"));
        GetVizIDMI->setObjectName(QStringLiteral("GetVizIDMI"));
        connect(GetVizIDMI, &QAction::triggered, this, [this] { GetVizIDMIClick(); });
    }
    if (toolsMenu) {
        MI_AddVizForAll = toolsMenu->addAction(QStringLiteral("Add IDs from VizieR..."));
        MI_AddVizForAll->setObjectName(QStringLiteral("MI_AddVizForAll"));
        connect(MI_AddVizForAll, &QAction::triggered, this, [this] { MI_AddVizForAllClick(); });
        StopVizIDMI = toolsMenu->addAction(QStringLiteral("Stop IDs from VizieR"));
        StopVizIDMI->setObjectName(QStringLiteral("StopVizIDMI"));
        connect(StopVizIDMI, &QAction::triggered, this, [this] { StopVizIDMIClick(); });
    }
    UpdateActions();
}

void IDFetchJobs::UpdateActions() {
    if (StopVizIDMI) StopVizIDMI->setEnabled(JobHoldsList());
}

bool IDFetchJobs::Start(Kind kind, std::function<void(const std::atomic<bool>&, zb::IDFetchSink&)> body) {
    zb::BackgroundJob& job = *jobs_[kind];
    if (job.Active()) {
        prompter_.Inform(kAlreadyRunning);
        return false;
    }
    const int generation = ++generation_[kind];
    sinks_[kind] = std::make_unique<Sink>(*this, kind, generation);
    Sink* sink = sinks_[kind].get();
    // A busy cursor that still lets the window be used: the job may run a long time.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    busyCursor_[kind] = true;
    job.Start([body = std::move(body), sink](const std::atomic<bool>& stop) { body(stop, *sink); });
    UpdateActions();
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
    return Start(SystemJob, [settings, &list, &calls, key, component](const std::atomic<bool>& stop,
                                                                       zb::IDFetchSink& sink) {
        zb::ServiceFormPoster poster(settings, &stop);
        zb::RunSystemIDFetch(list, key, component, calls, poster, settings, stop, sink);
    });
}

bool IDFetchJobs::StartForList() {
    const zb::VizierSettings settings = this->settings;
    zb::StarList& list = list_;
    zb::MainThreadRunner& calls = runner_.Calls();
    return Start(ListJob, [settings, &list, &calls](const std::atomic<bool>& stop, zb::IDFetchSink& sink) {
        zb::ServiceFormPoster poster(settings, &stop);
        zb::RunListIDFetch(list, calls, poster, settings, stop, sink);
    });
}

bool IDFetchJobs::JobHoldsList() const {
    for (const auto& job : jobs_)
        if (job->Active()) return true;
    return false;
}

void IDFetchJobs::EndJob(int kind) {
    jobs_[kind]->Join();
    ++generation_[kind];  // a report still queued from it is stale now
    if (busyCursor_[kind]) {
        QApplication::restoreOverrideCursor();
        busyCursor_[kind] = false;
    }
    UpdateActions();
}

void IDFetchJobs::StopAll() {
    for (auto& job : jobs_) job->Stop();
    for (int kind = 0; kind < 2; ++kind)
        if (jobs_[kind]->Active()) EndJob(kind);
}

bool IDFetchJobs::ReleaseList() {
    if (!JobHoldsList()) return true;
    bool stop = false;
    {
        NormalCursor normal;
        stop = prompter_.AskYesNo(kStopQuestion);
    }
    if (!stop) return false;
    BusyCursor busy;
    StopAll();
    return true;
}

void IDFetchJobs::Finished(int kind, int generation, const QString& text, bool isResult) {
    if (kind < 0 || kind > 1 || generation != generation_[kind]) return;  // ended already
    EndJob(kind);
    if (!isResult) {
        prompter_.Inform(text.toStdString());
        return;
    }
    prompter_.Inform(text.isEmpty() ? std::string("No IDs found.") : "IDs added: " + text.toStdString());
    if (reloadFrames) reloadFrames();
}

void IDFetchJobs::GetVizIDMIClick() {
    zb::SystemKey key = zb::SystemKey::None;
    int component = 0;
    if (currentComponent) currentComponent(key, component);
    if (key == zb::SystemKey::None) return;  // nothing selectable
    StartForComponent(key, component);
}

void IDFetchJobs::MI_AddVizForAllClick() { StartForList(); }

void IDFetchJobs::StopVizIDMIClick() {
    if (!JobHoldsList()) return;
    BusyCursor busy;
    StopAll();
}
