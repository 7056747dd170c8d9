#pragma once
// "Finding Position and Proper Motion Matches": every system of the list compared with every
// later one for positions and proper motions that agree within four limits (common proper
// motion pairs); the matches go to "ppmmatch_report.txt" in the working folder.
#include "listcheckdialog.h"

class QGroupBox;
class QLineEdit;
class MaskedField;

class TPositionProperMotionMatchForm final : public ListCheckDialog {
    Q_OBJECT
public:
    // list, prompter and jobs (may be null) must outlive the dialog. The check starts with "OK".
    TPositionProperMotionMatchForm(zb::StarList& list, zb::Prompter& prompter, QWidget* parent,
                                   zb::JobRegistry* jobs = nullptr);

    QGroupBox* MaxDiffGroupBox;
    QLineEdit* MaxSeparationEdit;
    QLineEdit* MPMAngDiffEdit;
    QLineEdit* MMagPcEdit;
    QLineEdit* MMagAmEdit;
    QProgressBar* MatchProgressBar;

protected:
    bool ReadSettings(zb::CheckRunner& runner) override;
    void SetSettingsEnabled(bool enabled) override;
};
