/*
 * Runs one decision job at a time through the port; the start/stop button calls BeginRun or
 * StopRun depending on run_. The wait object is owned by the dialog and reached by the job body
 * through a pointer captured at start.
 */
#include "dr2decisiondialog.h"

#include <QCloseEvent>
#include <QPushButton>

#include <utility>

DR2DecisionDialog::DR2DecisionDialog(DR2JobPort& port, QWidget* parent) : QDialog(parent), port_(port) {}

void DR2DecisionDialog::Guarded(const std::function<void()>& action) {
    port_.Guarded(action, [this] { RestoreControls(); });
}

void DR2DecisionDialog::StartStopClick() {
    if (run_.IsRunning()) {
        StopRun();
        return;
    }
    BeginRun();
}

bool DR2DecisionDialog::StartRun(zb::JobKind kind, std::function<void(const std::atomic<bool>&, zb::DR2DecisionWait&)> body,
                                 std::shared_ptr<zb::DR2JobSink> sink) {
    // The job body captures this pointer, not the dialog, to reach the shared wait object.
    zb::DR2DecisionWait* wait = &wait_;
    // A decision left from an earlier run must not answer this one.
    wait_.Reset();
    if (!port_.Start(kind, [wait, body = std::move(body)](const std::atomic<bool>& stop) { body(stop, *wait); },
                     std::move(sink))) {
        return false;
    }
    run_.SetRunning();
    return true;
}

void DR2DecisionDialog::StopRun() {
    SetDecisionsEnabled(false);
    if (startStop_ != nullptr) startStop_->setEnabled(false);
    // The wait is answered only after the stop request, so a job waiting on a decision is released
    // when the stop is already in place.
    port_.Stop();
    wait_.Continue(true);
    RunOver();
}

void DR2DecisionDialog::RunOver() {
    // When End returns false, nothing is shown and the button stays disabled.
    if (!port_.End(run_)) return;
    ShowRunOver();
    if (startStop_ != nullptr) startStop_->setEnabled(true);
}

void DR2DecisionDialog::closeEvent(QCloseEvent* event) {
    // Closing during a run stops it first, and the close is accepted in either case.
    Guarded([this] {
        if (run_.IsRunning()) StopRun();
    });
    event->accept();
}
