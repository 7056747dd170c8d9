#pragma once
// The Gaia DR2 matching dialog: the run's options, its count line, the component put before
// the user with its candidates (one a row), and the decisions. It lives for the rest of the
// program's run; each opening from the menu resets the options to their defaults and sets the
// start index. Stop works at any time; closing the dialog stops a run.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "dr2matchthread.h"
#include "dr2relay.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class GaiaDR2Jobs;

class TGaiaDR2Picker final : public QDialog {
    Q_OBJECT
public:
    TGaiaDR2Picker(GaiaDR2Jobs& jobs, QWidget* parent);
    ~TGaiaDR2Picker() override;

    // From the menu: start index (0 becomes 1); the options are reset unless a run is active.
    void ShowForm(int startIndex);
    bool IsRunning() const { return run_.IsRunning(); }
    bool DecisionPending() const { return pending_ != nullptr; }

    QCheckBox* SkipDR2CB;
    QCheckBox* SkipMatchCB;
    QCheckBox* SkipIgnoreCB;
    QCheckBox* AutoMatchCB;
    QCheckBox* AutoMatchVmagCB;
    QCheckBox* UseOldCB;
    QLineEdit* MaxDistEdit;
    QPushButton* StartMatchBtn;
    QLabel* MatchCountLbl;
    QLabel* Star2MatchLbl;
    QLabel* StarInfo1Lbl;
    QLabel* StarInfo2Lbl;
    QTableWidget* StarListGrid;
    QPushButton* MatchSelectedBtn;
    QPushButton* SkipStarBtn;
    QPushButton* RejectObjBtn;
    QPushButton* UseNoPllxBtn;
    QPushButton* AddCompMatchBtn;

    void StartMatchBtnClick();
    void MatchSelectedBtnClick();
    void SkipStarBtnClick();
    void RejectObjBtnClick();
    void UseNoPllxBtnClick();
    void AddCompMatchBtnClick();

    // The run's reports (main thread).
    void Started();
    void Refused(const std::string& text);
    void AutoMatched();
    void Candidates(std::unique_ptr<zb::DR2MatchData> data);
    void Finished(const std::string& note);
    void Failed(const std::string& text);
    // Runs a handler or report at the GUI boundary; after an error the controls are as the run
    // and the decision in waiting leave them.
    void Guarded(const std::function<void()>& action);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Sink;
    void ShowOptions(const zb::DR2MatchParams& params);
    bool ReadOptions();
    void SetOptionsEnabled(bool enabled);
    void SetDecisionsEnabled(bool enabled);
    void FillGrid();
    void EmptyGrid();
    // The pending decision is done: the run goes on (or stops).
    void Continue(bool stop);
    void ShowCount();
    void RunOver();
    void StopRun();
    void RestoreControls();

    GaiaDR2Jobs& jobs_;
    zb::DR2MatchParams params_;
    zb::DR2DecisionWait wait_;
    std::unique_ptr<zb::DR2MatchData> pending_;
    int startIndex_ = 1;
    DR2DialogRun run_;
    int matched_ = 0;
};
