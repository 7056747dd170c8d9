#pragma once
// What the two whole-list check dialogs share: the progress controls, the OK, Cancel and
// Pause/Resume buttons, and a CheckRunner driven one system at a time from a zero-interval
// timer, so that the main window stays usable and the buttons are heard between two systems
// without a nested event loop.
#include <QDialog>
#include <QTimer>

#include <string>

#include "checkrunner.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class ListCheckDialog : public QDialog {
    Q_OBJECT
public:
    // A running or paused check: the dialog must not be released, and the list it reads must
    // not be released either.
    bool IsRunning() const { return runner_.IsRunning(); }
    const zb::CheckRunner& Runner() const { return runner_; }
    // How long one timer event may keep checking before the window is served again; 0 checks
    // one system per event.
    void SetStepSlice(qint64 milliseconds) { sliceMilliseconds_ = milliseconds; }
    // A next step of the check is scheduled; without one nothing more is checked or reported.
    bool StepPending() const { return stepTimer_.isActive(); }

    QLabel* SystemCountLabel;
    QLabel* CheckInfoLabel;
    QLabel* ProgressLabel;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* PauseResumeBtn;

public slots:
    void OKButtonClick();
    void PauseResumeBtnClick();
    void CancelButtonClick();
    // Cancel, Escape and the window's close box all cancel a running check.
    void reject() override;

protected:
    // list, prompter and jobs (may be null: the check runs unseen) must outlive the dialog.
    // refreshEvery: systems checked between two updates of the progress controls.
    ListCheckDialog(zb::StarList& list, zb::Prompter& prompter, zb::CheckRunner::Kind kind,
                    std::string reportName, int refreshEvery, QWidget* parent, zb::JobRegistry* jobs);

    // The controls every dialog has, made here; the subclass lays them out.
    void MakeCommonControls(QProgressBar* progressBar);
    // OK, Pause and Cancel in one row, spread across it.
    QHBoxLayout* MakeButtonRow();
    // Reads what the run needs from the dialog's own controls into the runner; false (after
    // telling the user) when something does not read.
    virtual bool ReadSettings(zb::CheckRunner& runner) = 0;
    // The dialog's own settings controls are locked while a check runs.
    virtual void SetSettingsEnabled(bool enabled) = 0;

    void showEvent(QShowEvent* event) override;
    // A message to the user, with the normal cursor.
    void Tell(const std::string& message);

private slots:
    void RunStep();

private:
    void Prepare();
    // The run ended (done, cancelled, failed, or stopped with every job): the idle controls,
    // and what the user should hear.
    void RunEnded();
    void ShowProgress();
    // Back to the idle controls: OK on, Pause off and named "Pause", settings unlocked.
    void ShowIdle();
    // After a handler failed: a running check is paused (Resume goes on), one that never
    // started shows the idle controls.
    void HoldAfterFailure();

    zb::Prompter& prompter_;
    zb::CheckRunner runner_;
    int refreshEvery_;
    int sinceRefresh_ = 0;
    qint64 sliceMilliseconds_ = 15;
    bool prepared_ = false;
    QProgressBar* progressBar_ = nullptr;
    QTimer stepTimer_;
};
