#pragma once
// The catalogue import dialog: pick one of the twenty sources, load its file, set the parallax
// limits, and start, pause, resume or cancel the run. The dialog is modeless; a timer drives
// the run in slices (the worker's calls on the list run then), so the main window stays
// usable. A running or paused import holds the list.
#include <QDialog>
#include <QTimer>

#include <memory>

#include "backgroundjob.h"
#include "simbad.h"
#include "starmake.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class MainWindowHooks;
class MaskedField;

namespace zb {
class ImportRun;
class JobRegistry;
class LookupFetcher;
class Prompter;
class StarList;
}  // namespace zb

class TImportForm final : public QDialog {
    Q_OBJECT
public:
    // Everything given must outlive the dialog; jobs (may be null) holds a run while it goes.
    TImportForm(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, zb::LookupFetcher& fetcher,
                zb::SimbadSettings simbad, QWidget* parent, zb::JobRegistry* jobs = nullptr);
    // Cancels a run still going, then frees the rows.
    ~TImportForm() override;

    // A run is going or paused: the dialog and the list must not be released.
    bool IsRunning() const;
    const zb::ImportRun* Run() const { return run_.get(); }
    // Runs the run to its end or to a pause (tests).
    void WaitForRun();

    QLabel* ImportPickerLabel;
    QComboBox* ImportSourcePicker;
    QLabel* SystemCountLabel;
    QLineEdit* CutoffDistEdit;
    QLabel* ImportInfoLabel1;
    QLabel* ImportInfoLabel2;
    QCheckBox* NoSimbadMatching;
    QLineEdit* MaxPEEdit;
    QCheckBox* PercentPCB;
    QProgressBar* ImportProgressBar;
    QLabel* ProgressLabel;
    QPushButton* LoadDataButton;
    QPushButton* StartButton;
    QPushButton* CancelButton;
    QPushButton* PauseResumeButton;

    void ImportSourcePickerSelect(int index);
    void LoadDataButtonClick();
    void StartButtonClick();
    void PauseResumeButtonClick();
    void CancelButtonClick();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void ResetCounts();
    bool ReadLimits();
    void RunStep();
    // The controls as before Start, when no run began.
    void ShowNotStarted();
    void ShowProgress();
    void Tell(const std::string& message);

    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    zb::LookupFetcher& fetcher_;
    zb::SimbadSettings simbad_;
    zb::JobRegistry* jobs_;
    zb::HandleImportParams settings_;
    int pickerIndex_ = -1;
    int total_ = 0;
    std::unique_ptr<zb::ImportedDataList> rows_;
    zb::QueuedMainThreadCalls calls_;
    std::unique_ptr<zb::ImportRun> run_;
    bool prepared_ = false;
    bool pauseTold_ = false;
    QTimer stepTimer_;
    MaskedField* cutoff_ = nullptr;
    MaskedField* maxError_ = nullptr;
};
