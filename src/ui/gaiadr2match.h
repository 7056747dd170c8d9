#pragma once
// The Gaia DR2 matching dialog: the run's options, its count line, the component put before
// the user with its candidates (one a row), and the decisions. It lives for the rest of the
// program's run; each opening from the menu resets the options to their defaults and sets the
// start index. Stop works at any time; closing the dialog stops a run.
#include <memory>
#include <string>

#include "dr2decisiondialog.h"
#include "dr2matchthread.h"
#include "qtext.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TGaiaDR2Picker final : public DR2DecisionDialog {
    Q_OBJECT
public:
    // port must outlive the dialog.
    TGaiaDR2Picker(DR2JobPort& port, QWidget* parent);
    ~TGaiaDR2Picker() override;

    // From the menu: start index (0 becomes 1); the options are reset unless a run is active.
    void ShowForm(int startIndex);
    bool DecisionPending() const { return pending_ != nullptr; }

    QCheckBox* SkipDR2CB;
    QCheckBox* SkipMatchCB;
    QCheckBox* SkipIgnoreCB;
    QCheckBox* AutoMatchCB;
    QCheckBox* AutoMatchVmagCB;
    QCheckBox* UseOldCB;
    QLineEdit* MaxDistEdit;
    QPushButton* StartMatchBtn;
    ElidedLabel* MatchCountLbl;  // with a refusal's text: never widening the dialog
    QLabel* Star2MatchLbl;
    ElidedLabel* StarInfo1Lbl;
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

private:
    class Sink;
    void BeginRun() override;
    void SetDecisionsEnabled(bool enabled) override;
    void ShowRunOver() override;
    void RestoreControls() override;
    void ShowOptions(const zb::DR2MatchParams& params);
    bool ReadOptions();
    void SetOptionsEnabled(bool enabled);
    // The selected candidate row, -1 for none.
    int SelectedRow() const;
    void FillGrid();
    void EmptyGrid();
    // The pending decision is done: the run goes on (or stops).
    void Continue(bool stop);
    void ShowCount();

    zb::DR2MatchParams params_;
    std::unique_ptr<zb::DR2MatchData> pending_;
    int startIndex_ = 1;
    int matched_ = 0;
};
