#pragma once
// The core's main-thread calls for Qt: a worker's call is queued to the GUI thread, which runs
// it at its next event; a thread joining a worker runs the calls itself.
#include <QObject>

#include "backgroundjob.h"

class QtMainThreadRunner final : public QObject {
    Q_OBJECT
public:
    explicit QtMainThreadRunner(QObject* parent = nullptr);
    ~QtMainThreadRunner() override;
    zb::QueuedMainThreadCalls& Calls() { return calls_; }

private:
    zb::QueuedMainThreadCalls calls_;
};
