#pragma once
// The VizieR identifier fetch in the running program: the handlers of its menu items, the two
// jobs (one for the current component, one for the whole list; at most one of each kind runs),
// their reports turned into queued signals. The jobs are held by the session's job registry,
// which stops them (on Yes to their question) before New, Open or closing releases the list.
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "backgroundjob.h"
#include "idfetch.h"
#include "jobrunner.h"
#include "qtmainthreadrunner.h"
#include "vizier.h"
#include "zb_types.h"

class QWidget;

namespace zb {
class Prompter;
class StarList;
}

class IDFetchJobs final : public QObject {
    Q_OBJECT
public:
    enum Kind { SystemJob = 0, ListJob = 1 };

    static constexpr const char* kStopQuestion = "A background job is running. Stop it?";
    static constexpr const char* kAlreadyRunning =
        "The VizieR identifier fetch is still running. Stop it first, or wait until it ends.";
    static constexpr const char* kNoSystem = "No star system is selected.";

    // list, prompter, window and jobs (may be null) must outlive this object; owner parents it.
    // The window commits what its controls hold before a job starts and before each change a
    // job makes to the current system, and shows the current system again after each and when a
    // job ends. The registry holds a running job: New, Open, closing, delete and merge ask it.
    IDFetchJobs(zb::StarList& list, zb::Prompter& prompter, zb::EditCycle& window, QObject* owner,
                zb::JobRegistry* jobs = nullptr);
    // Stops and joins any running job without asking.
    ~IDFetchJobs() override;

    // Where the whole-list job shows how far it is and how it ended (the status bar).
    std::function<void(const QString&)> showStatus;
    // Where the requests go (tests point it at a loopback server).
    zb::VizierSettings settings;

    // Starts a job; false (with a message) when one of that kind is still running, or another
    // job that changes the list holds its systems (the other kind of fetch may run beside it),
    // or its worker thread could not be made.
    bool StartForComponent(zb::SystemKey key, int component);
    bool StartForList();
    // Any job not yet ended.
    bool JobHoldsList() const;
    // Stops and joins every job without asking.
    void StopAll();

    void GetVizIDMIClick();
    void MI_AddVizForAllClick();
    void StopVizIDMIClick();

signals:
    // Emitted from the worker; delivered queued on the GUI thread.
    void jobStarted(int kind, int generation);
    void jobNotice(int kind, int generation, const QString& text);
    void jobResult(int kind, int generation, const QString& text);
    void jobProgress(int kind, int generation, int done, int total);

private:
    class Sink;
    bool Start(Kind kind, std::function<void(const std::atomic<bool>&, zb::IDFetchSink&)> body);
    // The final report of a job: ends it (joined, cursor back) and tells the user.
    void Finished(int kind, int generation, const QString& text, bool isResult);
    void EndJob(int kind);
    // The job has ended: its reports still queued are stale, the cursor comes back.
    void Release(int kind);
    void ShowStatus(const QString& text);

    zb::StarList& list_;
    zb::Prompter& prompter_;
    zb::EditCycle& window_;
    zb::JobRegistry* registry_;
    QtMainThreadRunner runner_;
    std::array<std::unique_ptr<zb::ThreadJob>, 2> jobs_;
    std::array<std::unique_ptr<Sink>, 2> sinks_;
    std::array<int, 2> generation_{{0, 0}};
    std::array<bool, 2> busyCursor_{{false, false}};
};
