#pragma once
// The dialog of the Gaia DR2 adding run: its three groups of settings, the count line, the
// source put before the user and the decisions. It lives for the rest of the program's run and
// keeps its settings. Stop works at any time; closing the dialog stops a run.
#include <memory>
#include <string>

#include "dr2addnew.h"
#include "dr2decisiondialog.h"
#include "qtext.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TGaiaDR2AddForm final : public DR2DecisionDialog {
    Q_OBJECT
public:
    // port must outlive the dialog.
    TGaiaDR2AddForm(DR2JobPort& port, QWidget* parent);
    ~TGaiaDR2AddForm() override;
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
    ElidedLabel* AddCountLabel;  // with a failure's text: never widening the dialog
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

private:
    class Sink;
    void BeginRun() override;
    void SetDecisionsEnabled(bool enabled) override;
    void ShowRunOver() override;
    void RestoreControls() override;
    void ReadSettings();
    void SetSettingsEnabled(bool enabled);
    void Continue(bool stop);
    void ShowAdded();

    bool runFailed_ = false;
    zb::DR2AddParams add_;
    zb::DR2AutoAddParams autoAdd_;
    zb::DR2AutoRejectParams autoReject_;
    std::unique_ptr<zb::DR2AddBundle> pending_;
    QGroupBox* addGroup_;
    QGroupBox* autoAddGroup_;
    QGroupBox* autoRejectGroup_;
    bool ignoreRejects_ = true;
    int added_ = 0;
};
