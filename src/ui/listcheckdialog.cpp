#include "listcheckdialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <utility>

#include "boundary.h"
#include "busycursor.h"
#include "df_strings.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starlist.h"
#include "zb_errors.h"

ListCheckDialog::ListCheckDialog(zb::StarList& list, zb::Prompter& prompter, zb::CheckRunner::Kind kind,
                                 std::string reportName, int refreshEvery, QWidget* parent, zb::JobRegistry* jobs)
    : QDialog(parent),
      prompter_(prompter),
      runner_(list, kind, std::move(reportName), jobs),
      refreshEvery_(refreshEvery) {
    setModal(false);
    runner_.ended = [this] { RunGuarded(prompter_, [this] { RunEnded(); }); };
    stepTimer_.setSingleShot(true);
    stepTimer_.setInterval(0);
    // A step that fails pauses the run for the user to decide: Resume goes on, Cancel ends it.
    ConnectGuarded(prompter_, &stepTimer_, &QTimer::timeout, this, [this] { RunStep(); },
                   [this] { HoldAfterFailure(); });
}

void ListCheckDialog::MakeCommonControls(QProgressBar* progressBar) {
    progressBar_ = progressBar;
    progressBar_->setTextVisible(false);
    progressBar_->setMinimum(0);
    SystemCountLabel = new QLabel(this);
    SystemCountLabel->setObjectName(QStringLiteral("SystemCountLabel"));
    CheckInfoLabel = new QLabel(QStringLiteral("Checking all of these systems could take several minutes."), this);
    CheckInfoLabel->setObjectName(QStringLiteral("CheckInfoLabel"));
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setDefault(true);
    PauseResumeBtn = new QPushButton(QStringLiteral("Pause"), this);
    PauseResumeBtn->setObjectName(QStringLiteral("PauseResumeBtn"));
    PauseResumeBtn->setAutoDefault(false);
    PauseResumeBtn->setEnabled(false);
    ConnectGuarded(prompter_, OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); },
                   [this] { HoldAfterFailure(); });
    ConnectGuarded(prompter_, PauseResumeBtn, &QPushButton::clicked, this, [this] { PauseResumeBtnClick(); },
                   [this] { HoldAfterFailure(); });
    ConnectGuarded(prompter_, CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void ListCheckDialog::showEvent(QShowEvent* event) {
    // Later showings (back from the main window or a message) change nothing.
    if (!prepared_) {
        prepared_ = true;
        RunGuarded(prompter_, [this] { Prepare(); });
    }
    QDialog::showEvent(event);
}

void ListCheckDialog::Prepare() {
    runner_.Prepare();
    progressBar_->setMaximum(std::max(runner_.SystemCount(), 1));
    progressBar_->setValue(0);
    SystemCountLabel->setText(QString::number(runner_.SystemCount()) + QStringLiteral(" Systems found to check."));
    PauseResumeBtn->setEnabled(false);
    ShowProgress();
}

QHBoxLayout* ListCheckDialog::MakeButtonRow() {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    buttons->addWidget(PauseResumeBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    return buttons;
}

void ListCheckDialog::ShowProgress() {
    // A finished run fills the bar.
    progressBar_->setValue(runner_.IsDone() ? progressBar_->maximum() : std::min(runner_.Checked(), progressBar_->maximum()));
    ProgressLabel->setText(Q(runner_.ProgressText()));
    sinceRefresh_ = 0;
}

void ListCheckDialog::ShowIdle() {
    OKButton->setEnabled(true);
    PauseResumeBtn->setEnabled(false);
    PauseResumeBtn->setText(QStringLiteral("Pause"));
    SetSettingsEnabled(true);
}

void ListCheckDialog::Tell(const std::string& message) {
    // The user never reads a message under an hourglass.
    const NormalCursor normal;
    prompter_.Inform(message);
}

void ListCheckDialog::OKButtonClick() {
    if (runner_.IsRunning()) return;
    stepTimer_.stop();
    OKButton->setEnabled(false);
    PauseResumeBtn->setEnabled(true);
    PauseResumeBtn->setText(QStringLiteral("Pause"));
    if (!ReadSettings(runner_)) {
        ShowIdle();
        return;
    }
    SetSettingsEnabled(false);
    try {
        runner_.Start();
    } catch (...) {
        return;  // the run ended failed, and said so
    }
    // The count is the list's now, which may differ from when the dialog was shown.
    progressBar_->setMaximum(std::max(runner_.SystemCount(), 1));
    SystemCountLabel->setText(QString::number(runner_.SystemCount()) + QStringLiteral(" Systems found to check."));
    ShowProgress();
    progressBar_->setValue(std::min(1, progressBar_->maximum()));
    stepTimer_.start();
}

void ListCheckDialog::RunStep() {
    if (runner_.GetState() != zb::JobState::Running) return;
    // Steps run in slices of a few milliseconds: one step per timer event spends more time in
    // the event loop and in repainting than in checking, and the clicks still arrive between
    // slices.
    const int before = runner_.Checked();
    bool more = false;
    try {
        more = runner_.Advance(std::chrono::milliseconds(sliceMilliseconds_));
    } catch (...) {
        return;  // the run ended failed, and said so
    }
    if (!more) return;  // the end shows itself
    sinceRefresh_ += runner_.Checked() - before;
    if (sinceRefresh_ >= refreshEvery_) ShowProgress();
    stepTimer_.start();
}

void ListCheckDialog::RunEnded() {
    stepTimer_.stop();
    ShowProgress();
    ShowIdle();
    if (runner_.Halted()) return;
    if (runner_.GetState() == zb::JobState::Failed) {
        Tell(runner_.Failure());
    } else if (runner_.IsDone()) {
        Tell(runner_.DoneMessage());
    }
}

void ListCheckDialog::PauseResumeBtnClick() {
    if (runner_.IsPaused()) {
        PauseResumeBtn->setText(QStringLiteral("Pause"));
        try {
            runner_.Resume();
        } catch (...) {
            return;  // the run ended failed, and said so
        }
        // One runner, scheduled once, however often Resume is clicked.
        if (!stepTimer_.isActive()) stepTimer_.start();
    } else if (runner_.IsRunning()) {
        PauseResumeBtn->setText(QStringLiteral("Resume"));
        runner_.Pause();
        stepTimer_.stop();
        ShowProgress();
    }
}

void ListCheckDialog::CancelButtonClick() {
    stepTimer_.stop();
    try {
        runner_.Cancel();
    } catch (const std::exception&) {
        // Cancelled all the same; only the report of what was found could not be written.
        Tell(zb::ErrorText(std::current_exception()));
    }
}

void ListCheckDialog::HoldAfterFailure() {
    stepTimer_.stop();
    if (runner_.GetState() == zb::JobState::Running) runner_.Pause();
    if (runner_.IsPaused()) {
        OKButton->setEnabled(false);
        PauseResumeBtn->setEnabled(true);
        PauseResumeBtn->setText(QStringLiteral("Resume"));
    } else if (!runner_.IsRunning()) {
        ShowIdle();
    }
}

void ListCheckDialog::reject() {
    RunGuarded(prompter_, [this] {
        CancelButtonClick();
        // A check that could not be cancelled stays in view, so that the user can try again.
        if (!runner_.IsRunning()) QDialog::reject();
    });
}
