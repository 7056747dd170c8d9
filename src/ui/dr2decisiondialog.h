#pragma once
// The run life cycle of the two Gaia DR2 dialogs that put decisions before the user (matching
// and adding): one button starts and stops the run; Stop works at any time (a decision in
// waiting is answered with stop, a search ends at its next step); closing the dialog stops a
// run; the run's end puts the controls back.
#include <QDialog>

#include <functional>
#include <memory>

#include "dr2relay.h"
#include "qtprompter.h"

class QPushButton;

class DR2DecisionDialog : public QDialog {
public:
    bool IsRunning() const { return run_.IsRunning(); }
    // Runs a handler or report at the GUI boundary; after an error the controls are as the run
    // and the decision in waiting leave them.
    void Guarded(const std::function<void()>& action);

protected:
    // port must outlive the dialog. A derived dialog's destructor calls StopRun when IsRunning.
    DR2DecisionDialog(DR2JobPort& port, QWidget* parent);

    // A control's signal connected to a handler through the guard, as Guarded runs it.
    template <class Sender, class Signal>
    void ConnectHandler(Sender* sender, Signal signal, std::function<void()> handler) {
        ConnectGuarded(port_.Prompter(), sender, signal, this, std::move(handler), [this] { RestoreControls(); });
    }

    // The start button's click: stops a run, or starts one through BeginRun.
    void StartStopClick();
    // Starts body as the dialog's run (its reports go to sink); false when the port refused.
    bool StartRun(zb::JobKind kind, std::function<void(const std::atomic<bool>& stop, zb::DR2DecisionWait& wait)> body,
                  std::shared_ptr<zb::DR2JobSink> sink);
    void StopRun();
    // The run's final report, or a stop: the run is over and ShowRunOver shows it.
    void RunOver();
    // A decision is taken: the run goes on, or ends.
    void Decided(bool stop) { wait_.Continue(stop); }

    void closeEvent(QCloseEvent* event) override;

    // Reads the settings and starts the run (StartRun).
    virtual void BeginRun() = 0;
    virtual void SetDecisionsEnabled(bool enabled) = 0;
    // The run is over: no decision waits; the settings come back.
    virtual void ShowRunOver() = 0;
    // After an error in a handler.
    virtual void RestoreControls() = 0;

    DR2JobPort& port_;
    DR2DialogRun run_;
    // Set by the derived dialog: the button that starts and stops the run.
    QPushButton* startStop_ = nullptr;

private:
    zb::DR2DecisionWait wait_;
};
