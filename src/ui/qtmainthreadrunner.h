#pragma once
// The core's main-thread calls for Qt: a worker's call is queued to the GUI thread, which runs
// it at its next event; a thread joining a worker runs the calls itself. A posted call that fails
// (a job's end heard by its owner) is shown through the prompter.
#include <QObject>

#include "backgroundjob.h"

namespace zb {
class Prompter;
}

class QtMainThreadRunner final : public QObject {
    Q_OBJECT
public:
    // prompter must outlive the runner.
    explicit QtMainThreadRunner(zb::Prompter& prompter, QObject* parent = nullptr);
    ~QtMainThreadRunner() override;
    zb::QueuedMainThreadCalls& Calls() { return calls_; }

private:
    zb::QueuedMainThreadCalls calls_;
};
