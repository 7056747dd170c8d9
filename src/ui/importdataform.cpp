/*
 * Drives a parallax import from a dialog: the user picks a source, loads its rows from a file,
 * then starts an ImportRun that a zero-interval timer advances in short slices. FormActivate runs
 * on the first showing and selects the first source; LoadDataButtonClick builds rows_ and freezes
 * the limit fields; StartButtonClick makes the run once and starts the timer; RunStep copies the
 * run's state onto the buttons and tells a pause reason and the end to the user. Because the run
 * reads rows_, every teardown ends and destroys run_ before rows_.
 */
#include "importdataform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "boundary.h"
#include "busycursor.h"
#include "df_strings.h"
#include "importrun.h"
#include "mainhooks.h"
#include "maskedfield.h"
#include "importsources.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starlist.h"
#include "zb_errors.h"

namespace {

// Choosing the source at this picker index ticks the no-Simbad box; choosing any other index
// clears it.
constexpr int kNoSimbadSource = 7;
constexpr const char* kMinutes = "Checking all of the Stars in the source (via Simbad) could take several minutes.";
// Why the limit fields are off once a file is loaded.
constexpr const char* kLimitsTaken =
    "The limits were taken when the file was loaded; pick the source again to change them.";
// Replaces kMinutes once a loaded file holds 15000 rows or more.
constexpr const char* kHours = "Checking all of the Stars in the source (via Simbad) could take several hours.";

}  // namespace

TImportForm::TImportForm(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks,
                         zb::LookupFetcher& fetcher, zb::SimbadSettings simbad, QWidget* parent,
                         zb::JobRegistry* jobs)
    : QDialog(parent),
      list_(list),
      prompter_(prompter),
      hooks_(hooks),
      fetcher_(fetcher),
      simbad_(std::move(simbad)),
      jobs_(jobs) {
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import Parallaxes"));
    setModal(false);

    ImportPickerLabel = Named(new QLabel(QStringLiteral("Pick the type of Import:"), this), "ImportPickerLabel");
    ImportSourcePicker = Named(new QComboBox(this), "ImportSourcePicker");
    // The picker rows follow the source table's order, so a picker index is also the index passed
    // to ImportSourceAt.
    for (int i = 0; i < zb::kImportSourceCount; ++i) ImportSourcePicker->addItem(Q(zb::ImportSourceAt(i).pickerText));
    SystemCountLabel = Named(new QLabel(QStringLiteral("Nothing to check."), this), "SystemCountLabel");
    CutoffDistEdit = DigitsEdit(this, "CutoffDistEdit", 6);
    CutoffDistEdit->setAlignment(Qt::AlignRight);
    cutoff_ = new MaskedField(CutoffDistEdit, "000.00");
    MaxPEEdit = DigitsEdit(this, "MaxPEEdit", 4);
    maxError_ = new MaskedField(MaxPEEdit, "00.0");
    // The error limit gets its start value only here; the cutoff gets its own in FormActivate.
    maxError_->Show(QStringLiteral("15.0"));
    ImportInfoLabel1 = Named(new QLabel(QString::fromLatin1(kMinutes), this), "ImportInfoLabel1");
    ImportInfoLabel2 = Named(
        new QLabel(QStringLiteral("Stars will be skipped if they are part of a multiple, or not in Simbad, or just not used."),
                   this),
        "ImportInfoLabel2");
    NoSimbadMatching = Named(new QCheckBox(QStringLiteral("Match system without Simbad"), this), "NoSimbadMatching");
    PercentPCB = Named(new QCheckBox(QStringLiteral("Percent"), this), "PercentPCB");
    ImportProgressBar = Named(new QProgressBar(this), "ImportProgressBar");
    ImportProgressBar->setTextVisible(false);
    ProgressLabel = Named(new QLabel(this), "ProgressLabel");
    LoadDataButton = Named(new QPushButton(QStringLiteral("Load from File..."), this), "LoadDataButton");
    StartButton = Named(new QPushButton(QStringLiteral("Start"), this), "StartButton");
    CancelButton = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    PauseResumeButton = Named(new QPushButton(QStringLiteral("Pause"), this), "PauseResumeButton");
    // With auto-default off, Enter typed in a limit field presses none of these buttons.
    for (QPushButton* b : {LoadDataButton, StartButton, CancelButton, PauseResumeButton}) b->setAutoDefault(false);

    auto* limits = new QGridLayout;
    limits->addWidget(new QLabel(QStringLiteral("Minimum Parallax :"), this), 0, 0);
    limits->addWidget(CutoffDistEdit, 0, 1);
    limits->addWidget(NoSimbadMatching, 0, 2);
    limits->addWidget(new QLabel(QStringLiteral("Max Parallax Error :"), this), 1, 0);
    limits->addWidget(MaxPEEdit, 1, 1);
    limits->addWidget(PercentPCB, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LoadDataButton);
    buttons->addWidget(StartButton);
    buttons->addWidget(PauseResumeButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImportPickerLabel);
    layout->addWidget(ImportSourcePicker);
    layout->addWidget(SystemCountLabel);
    layout->addLayout(limits);
    layout->addWidget(ImportInfoLabel1);
    layout->addWidget(ImportInfoLabel2);
    layout->addWidget(ImportProgressBar);
    layout->addWidget(ProgressLabel);
    layout->addLayout(buttons);

    ConnectGuarded(prompter_, ImportSourcePicker, QOverload<int>::of(&QComboBox::activated), this,
                   [this](int index) { ImportSourcePickerSelect(index); });
    ConnectGuarded(prompter_, LoadDataButton, &QPushButton::clicked, this, [this] { LoadDataButtonClick(); });
    // A start that failed before the run began (no memory) leaves the dialog as it was, to try again.
    ConnectGuarded(prompter_, StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); },
                   [this] { ShowNotStarted(); });
    ConnectGuarded(prompter_, PauseResumeButton, &QPushButton::clicked, this, [this] { PauseResumeButtonClick(); });
    ConnectGuarded(prompter_, CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    // An interval of 0 fires whenever the event loop is idle, so the run's 15 ms slices alternate
    // with the dialog's own events.
    stepTimer_.setInterval(0);
    // A step that fails stops the timer, so the user is told once.
    ConnectGuarded(prompter_, &stepTimer_, &QTimer::timeout, this, [this] { RunStep(); },
                   [this] { stepTimer_.stop(); });
}

TImportForm::~TImportForm() {
    // Stopped first, so no timer step reaches the run while it is being torn down.
    stepTimer_.stop();
    // The run ends before the rows it reads are freed.
    if (run_) run_->Cancel();
    run_.reset();
    rows_.reset();
}

bool TImportForm::IsRunning() const { return run_ && run_->IsActive(); }

void TImportForm::showEvent(QShowEvent* event) {
    // prepared_ limits FormActivate to the first showing; a later show keeps the loaded rows and
    // the run.
    if (!prepared_) {
        prepared_ = true;
        RunGuarded(prompter_, [this] { FormActivate(); });
    }
    QDialog::showEvent(event);
}

void TImportForm::Tell(const std::string& message) {
    // The message appears with the normal cursor even while a busy cursor is set.
    NormalCursor normal;
    prompter_.Inform(message);
}

void TImportForm::ResetCounts() {
    // The run goes before the rows it reads.
    run_.reset();
    rows_.reset();
    pauseTold_ = false;
    ImportProgressBar->setValue(0);
    // Start stays off until a file has been loaded.
    StartButton->setEnabled(false);
    PercentPCB->setEnabled(true);
    ImportInfoLabel1->setText(QString::fromLatin1(kMinutes));
}

void TImportForm::FormActivate() {
    ResetCounts();
    // Before any load the total counts the list's systems; ShowProgress judges the "not enough"
    // case from it.
    total_ = list_.SystemCount();
    ImportProgressBar->setRange(0, 5);
    ImportProgressBar->setValue(0);
    SystemCountLabel->setText(QString::number(total_) + QStringLiteral(" Systems found to check."));
    PauseResumeButton->setEnabled(false);
    // No source counts as picked until the selection below sets it.
    pickerIndex_ = -1;
    cutoff_->Show(QStringLiteral("032.62"));
    settings_ = zb::HandleImportParams();
    ShowProgress();
    ImportSourcePicker->setCurrentIndex(0);
    ImportSourcePickerSelect(0);
}

void TImportForm::ImportSourcePickerSelect(int index) {
    // An index outside the picker is ignored.
    if (index < 0 || index >= ImportSourcePicker->count()) return;
    ZB_ASSERT(index < zb::kImportSourceCount);
    pickerIndex_ = index;
    settings_.source = &zb::ImportSourceAt(index);
    NoSimbadMatching->setChecked(index == kNoSimbadSource);
    // A new source needs its own file: Start is off until one loads, and the limit fields, shut by
    // the last load, open again.
    StartButton->setEnabled(false);
    for (QLineEdit* limit : {CutoffDistEdit, MaxPEEdit}) {
        limit->setEnabled(true);
        limit->setToolTip(QString());
    }
    LoadDataButton->setEnabled(true);
}

bool TImportForm::ReadLimits() {
    double minimum = 0.0;
    double error = 0.0;
    // Both texts must parse; the minimum must be above 0 (the negated test also refuses NaN) and
    // the error not negative; example: a cutoff of 0 is refused and settings_ keep their earlier
    // limits, which the message quotes.
    if (!zb::ParseRealPair(S(CutoffDistEdit->text()), S(MaxPEEdit->text()), minimum, error) || !(minimum > 0.0) ||
        error < 0.0) {
        Tell("The minimum parallax must be a number above 0, and the error limit a number; the limits stay " +
             zb::FormatReal(settings_.minimumParallax, 2) + " and " + zb::FormatReal(settings_.maximumError, 1) + ".");
        return false;
    }
    settings_.minimumParallax = minimum;
    settings_.maximumError = error;
    return true;
}

void TImportForm::LoadDataButtonClick() {
    // Ignored while a run is active or before a source is picked.
    if (IsRunning() || settings_.source == nullptr) return;
    // The previous run and rows go before the file is chosen, so a cancelled chooser also leaves
    // no rows loaded.
    ResetCounts();
    ImportProgressBar->setRange(0, 5);
    total_ = list_.SystemCount();
    const std::optional<std::string> file =
        prompter_.ChooseOpenFile("Load from File", settings_.source->fileFilter, "");
    if (file) {
        // The rows are kept only when the load succeeds; on failure rows_ stays empty from the
        // reset above.
        auto rows = std::make_unique<zb::ImportedDataList>(settings_.source);
        bool loaded = false;
        std::string failure;
        try {
            // The busy cursor ends with this block, before any message is shown.
            BusyCursor busy;
            loaded = rows->LoadFromFile(*file);
        } catch (const std::exception& e) {
            // A reader's error without words leaves the dialog's own message below.
            if (e.what()[0] != '\0') failure = zb::ErrorText(std::current_exception());
        }
        if (!loaded) {
            // One message: the reader's own when it gave one.
            Tell(failure.empty() ? std::string("Unable to read anything from the file!") : failure);
        } else {
            rows_ = std::move(rows);
            total_ = rows_->Count();
            SystemCountLabel->setText(QString::number(total_) + QStringLiteral(" stars to check."));
            // At least 1: a range of 0 to 0 would show the bar as a busy indicator for an empty
            // file.
            ImportProgressBar->setRange(0, std::max(total_, 1));
            if (total_ >= 15000) ImportInfoLabel1->setText(QString::fromLatin1(kHours));
            StartButton->setEnabled(true);
        }
    }
    // The limits are read after every load attempt, even a cancelled one, and then locked; limits
    // ReadLimits refuses leave the earlier values in settings_.
    ReadLimits();
    for (QLineEdit* limit : {CutoffDistEdit, MaxPEEdit}) {
        limit->setEnabled(false);
        limit->setToolTip(QString::fromLatin1(kLimitsTaken));
    }
    ShowProgress();
}

void TImportForm::StartButtonClick() {
    // Needs loaded rows and no active run.
    if (!rows_ || IsRunning()) return;
    // Another job could add the same star, each matching rows against the names as it saw them.
    if (jobs_ != nullptr && !jobs_->MayStart(prompter_, zb::ImportRunTraits())) return;
    StartButton->setEnabled(false);
    LoadDataButton->setEnabled(false);
    ImportSourcePicker->setEnabled(false);
    PauseResumeButton->setEnabled(true);
    PauseResumeButton->setText(QStringLiteral("Pause"));
    // The percent choice is taken at start and its box stays locked while the run lasts.
    settings_.percent = PercentPCB->isChecked();
    PercentPCB->setEnabled(false);
    // An existing run is kept and started again, so a failed run goes on from its row; a new run
    // is made only after ResetCounts or reject cleared run_.
    if (!run_) {
        run_ = std::make_unique<zb::ImportRun>(list_, *rows_, settings_, NoSimbadMatching->isChecked(), fetcher_,
                                               simbad_, calls_, hooks_, jobs_);
    }
    run_->Start();
    stepTimer_.start();
    // The first slice runs at once instead of waiting for the timer.
    RunStep();
}

void TImportForm::ShowNotStarted() {
    // A run that is already active keeps the controls as they are.
    if (IsRunning()) return;
    stepTimer_.stop();
    StartButton->setEnabled(rows_ != nullptr);
    LoadDataButton->setEnabled(true);
    ImportSourcePicker->setEnabled(true);
    PercentPCB->setEnabled(true);
    PauseResumeButton->setEnabled(false);
    PauseResumeButton->setText(QStringLiteral("Pause"));
}

void TImportForm::RunStep() {
    // With no run the timer has nothing to drive.
    if (!run_) {
        stepTimer_.stop();
        return;
    }
    bool active = false;
    // The run keeps what its work throws; only the driving itself can fail here: the run is
    // paused for the user to decide.
    RunGuarded(prompter_, [&] { active = run_->Step(std::chrono::milliseconds(15)); },
               [&] {
                   run_->Pause();
                   active = run_->IsActive();
               });
    ShowProgress();
    const std::string reason = run_->PauseReason();
    if (run_->GetState() == zb::ImportRun::State::Paused) {
        PauseResumeButton->setText(QStringLiteral("Resume"));
        // pauseTold_ lets each pause reason be told once; Resume and ResetCounts clear it.
        if (!reason.empty() && !pauseTold_) {
            pauseTold_ = true;
            Tell(reason + ". The import is paused: Resume tries the row again, Cancel ends the import.");
        }
    }
    // Once the run is no longer active the timer stops; only Finished and Failed are told, and
    // only they turn Start on again.
    if (!active) {
        stepTimer_.stop();
        PauseResumeButton->setEnabled(false);
        PauseResumeButton->setText(QStringLiteral("Pause"));
        if (run_->GetState() == zb::ImportRun::State::Finished) {
            StartButton->setEnabled(true);
            Tell(run_->EndMessage());
        } else if (run_->GetState() == zb::ImportRun::State::Failed) {
            // Start goes on from the row that failed; another file or source may be chosen.
            StartButton->setEnabled(true);
            LoadDataButton->setEnabled(true);
            ImportSourcePicker->setEnabled(true);
            Tell(run_->EndMessage());
        }
    }
}

void TImportForm::WaitForRun() {
    while (run_ && run_->IsActive() && run_->GetState() != zb::ImportRun::State::Paused) RunStep();
    if (run_ && run_->GetState() != zb::ImportRun::State::Paused) RunStep();
}

void TImportForm::ShowProgress() {
    if (run_) {
        // The bar counts checked rows against the range set to the loaded row count.
        ImportProgressBar->setValue(run_->Checked());
        ProgressLabel->setText(Q(run_->ProgressText()));
    } else {
        ImportProgressBar->setValue(0);
        // Loaded rows can be checked however few they are; before a load the total counts the
        // list's systems.
        ProgressLabel->setText(!rows_ && total_ < 2 ? QStringLiteral("Not enough Stars to check.")
                                          : QStringLiteral("Nothing checked yet."));
    }
}

void TImportForm::PauseResumeButtonClick() {
    if (!run_) return;
    // Resume starts the timer again; a run neither Paused nor Running is left alone.
    if (run_->GetState() == zb::ImportRun::State::Paused) {
        PauseResumeButton->setText(QStringLiteral("Pause"));
        pauseTold_ = false;
        run_->Resume();
        stepTimer_.start();
    } else if (run_->GetState() == zb::ImportRun::State::Running) {
        PauseResumeButton->setText(QStringLiteral("Resume"));
        run_->Pause();
    }
}

void TImportForm::CancelButtonClick() { reject(); }

void TImportForm::reject() {
    // The timer stops first, so no step runs while the run is being ended.
    stepTimer_.stop();
    // The run ends (its calls on the list run meanwhile) before the rows it reads go; a run
    // whose end failed is still ended by its destruction.
    RunGuarded(prompter_, [this] {
        if (run_) run_->Cancel();
    });
    // The run is destroyed before the rows it reads are freed.
    run_.reset();
    rows_.reset();
    QDialog::reject();
}
