#pragma once
// The dialog of the Gaia DR2 adding run: its three groups of settings, the count line, the
// source put before the user and the decisions. It lives for the rest of the program's run and
// keeps its settings. Stop works at any time; closing the dialog stops a run.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "dr2addnew.h"
#include "dr2relay.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class GaiaDR2Jobs;

class TGaiaDR2AddForm final : public QDialog {
    Q_OBJECT
public:
    TGaiaDR2AddForm(GaiaDR2Jobs& jobs, QWidget* parent);
    ~TGaiaDR2AddForm() override;
    bool IsRunning() const { return run_.IsRunning(); }
    bool DecisionPending() const { return pending_ != nullptr; }

    QLabel* AlertDoLbl;
    QLineEdit* MinPllxEdit;
    QCheckBox* IgnoreRejectCB;
    QCheckBox* DownSimCB;
    QCheckBox* Viz2MCB;
    QLineEdit* GMagEdit;
    QLineEdit* MaxPllxErrEdit;
    QCheckBox* SelACB;
    QCheckBox* SelCCB;
    QLineEdit* ARGMagEdit;
    QLineEdit* ARMinPllxErrEdit;
    QLineEdit* ARMaxPMEdit;
    QLineEdit* ARMaxGLat;
    QCheckBox* CB2MassNRej;
    QPushButton* StartStopButton;
    QLabel* AddCountLabel;
    QLabel* ObjInfoLabel;
    QPushButton* AddStarButton;
    QPushButton* SkipButton;
    QPushButton* RejectButton;

    void StartStopButtonClick();
    void AddStarButtonClick();
    void SkipButtonClick();
    void RejectButtonClick();
    void IgnoreRejectCBChange();

    // The run's reports (main thread).
    void Started();
    void Refused(const std::string& text);
    void Failed(const std::string& text);
    void AutoAdded();
    void Decision(std::unique_ptr<zb::DR2AddBundle> bundle);
    void Finished(const std::string& note);
    // Runs a handler or report at the GUI boundary; after an error the controls are as the run
    // and the decision in waiting leave them.
    void Guarded(const std::function<void()>& action);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Sink;
    void ReadSettings();
    void SetSettingsEnabled(bool enabled);
    void SetDecisionsEnabled(bool enabled);
    void Continue(bool stop);
    void ShowAdded();
    void RunOver();
    void StopRun();
    void RestoreControls();

    GaiaDR2Jobs& jobs_;
    zb::DR2AddParams add_;
    zb::DR2AutoAddParams autoAdd_;
    zb::DR2AutoRejectParams autoReject_;
    zb::DR2DecisionWait wait_;
    std::unique_ptr<zb::DR2AddBundle> pending_;
    QGroupBox* addGroup_;
    QGroupBox* autoAddGroup_;
    QGroupBox* autoRejectGroup_;
    DR2DialogRun run_;
    bool ignoreRejects_ = true;
    int added_ = 0;
};
