#pragma once
// The "TGAS Import" dialog: the selection options of a TGAS import, and reading one published
// TGAS file or every CSV file of a folder into the session's collection. Files are read and
// parsed on worker threads and merged here between window events (in file-name order), so the
// window stays usable; meanwhile the dialog's controls are off and the busy cursor is up.
#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "busycursor.h"
#include "tgas.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class MaskedField;

namespace zb {
class JobRegistry;
class Prompter;
class TGASFileLoad;
}  // namespace zb

class TTGASImportForm final : public QDialog {
    Q_OBJECT
public:
    // collection, prompter and jobs (may be null) must outlive the dialog; jobs holds a load while
    // it runs.
    TTGASImportForm(zb::TGASCollection& collection, zb::Prompter& prompter, QWidget* parent,
                    zb::JobRegistry* jobs = nullptr);
    // Stops and ends a load still running (what was merged stays).
    ~TTGASImportForm() override;

    // Rows are being loaded: nothing else may use the collection.
    bool IsLoading() const;
    // Worker threads of a load (the machine's cores, at most 8).
    void SetThreads(int threads) { threads_ = threads; }
    // Waits until a running load has ended (tests).
    void WaitForLoad();

    QGroupBox* ImportAlterGB;
    QGroupBox* ParallaxChangeRG;
    std::vector<QRadioButton*> ParallaxChangeItems;
    QLineEdit* MaxLYE;
    QLineEdit* MaxErrorEdit;
    QLineEdit* OffsetEdit;
    QPushButton* ImportFileBtn;
    QPushButton* ImportDirBtn;
    QPushButton* ClearButton;
    QLabel* ImportCountLabel;
    QProgressBar* ImportFileProgress;

    void ImportFileBtnClick();
    void ImportDirBtnClick();
    void ClearButtonClick();
    void FormActivate();

protected:
    bool event(QEvent* event) override;
    void reject() override;

private:
    bool MakeOptions();
    void StartLoad(std::vector<std::string> files, bool folder);
    void MergeStep();
    void EndLoad();
    void SetControlsEnabled(bool enabled);
    void ShowCount();
    void Tell(const std::string& message);

    zb::TGASCollection& collection_;
    zb::Prompter& prompter_;
    zb::JobRegistry* jobs_;
    std::optional<zb::TGASAlterParams> options_;
    std::unique_ptr<zb::TGASFileLoad> load_;
    std::optional<BusyCursor> busy_;
    bool folderLoad_ = false;
    int threads_;
    int shownCount_ = 0;
    QTimer mergeTimer_;
    MaskedField* maxLY_ = nullptr;
    MaskedField* maxError_ = nullptr;
    MaskedField* offset_ = nullptr;
};
