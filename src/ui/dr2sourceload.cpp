/*
 * Builds the archive-load dialog and drives one load at a time. PickSourceBtnClick stores the
 * chosen file in params_ and enables Start Import. StartImportBtnClick parses both edits, asks the
 * port to release the current collection, and then starts RunDR2SourceLoad on a worker with a
 * tagged DR2Relay sink. Reports arrive queued on the GUI thread: BytesRead moves the bar, Progress
 * counts sources into loaded_, and each final report ends the run through the port before enabling
 * the inputs again, so another load can follow. Handlers and reports share one guard, whose
 * restore step sets the inputs from whether a run is on.
 */
#include "dr2sourceload.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>


#include "boundary.h"
#include "df_strings.h"
#include "dr2iothreads.h"
#include "dr2matchthread.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"

// The path is made native for the platform, for example with backslashes on Windows, because the
// user reads it in the first label.
std::string TGaiaDR2LSourceForm::QueryFileLocation() {
    // Beside the program in its data folder, as the other data files are installed.
    const QString dir = QCoreApplication::applicationDirPath();
    return QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("data/gaia_adql.txt"))).toStdString();
}

TGaiaDR2LSourceForm::TGaiaDR2LSourceForm(DR2JobPort& port, QWidget* parent) : QDialog(parent), port_(port) {
    setObjectName(QStringLiteral("GaiaDR2LSourceForm"));
    setWindowTitle(QStringLiteral("Load Gaia DR2 Data from ADQL CSV"));
    auto* grid = new QGridLayout(this);
    implabel = Named(new QLabel(QString::fromStdString(
                                    "Import Gaia DR2 Stars from CSV Source (see gaia_adql.txt for the type of ADQL "
                                    "query to use).\nThe query file is " +
                                    QueryFileLocation()),
                                this),
                     "implabel");
    implabel->setWordWrap(true);
    grid->addWidget(implabel, 0, 0, 1, 3);
    PickSourceBtn = Named(new QPushButton(QStringLiteral("Pick Source File..."), this), "PickSourceBtn");
    FilepathLabel = Named(new ElidedLabel(QStringLiteral("No File Specified"), this), "FilepathLabel");
    grid->addWidget(PickSourceBtn, 1, 0);
    grid->addWidget(FilepathLabel, 1, 1, 1, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("Maximum ID Matching Distance:"), this), "MaxIDDistLabel"), 2, 0);
    MinIDDistEdit = DigitsEdit(this, "MinIDDistEdit", 4);
    new MaskedField(MinIDDistEdit, "0.00");
    MinIDDistEdit->setText(QStringLiteral("0.50"));
    grid->addWidget(MinIDDistEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("arcsec"), this), 2, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("Parallax Offset to add:"), this), "PllxOffsetLbl"), 3, 0);
    PllxOffsetEdit = DigitsEdit(this, "PllxOffsetEdit", 6);
    // Only a sign at the first place, then digits.
    new MaskedField(PllxOffsetEdit, "#0.000", keyrules::OnlyAt({{0, QStringLiteral("+-")}}));
    PllxOffsetEdit->setText(QStringLiteral("+0.029"));
    grid->addWidget(PllxOffsetEdit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("mas"), this), 3, 2);
    LoadProgressBar = Named(new QProgressBar(this), "LoadProgressBar");
    // The range of 1000 gives tenths of a percent: BytesRead sets the value to 10 times the
    // percentage.
    LoadProgressBar->setRange(0, 1000);
    LoadProgressBar->setValue(0);
    // The bar's own text is hidden; the label placed over it shows the percentage instead.
    LoadProgressBar->setTextVisible(false);
    grid->addWidget(LoadProgressBar, 4, 0, 1, 3);
    // Laid over the bar, covering it exactly.
    PBarOverlayLabel = Named(new QLabel(QStringLiteral("0% done"), this), "PBarOverlayLabel");
    PBarOverlayLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(PBarOverlayLabel, 4, 0, 1, 3);
    StartImportBtn = Named(new QPushButton(QStringLiteral("Start Import"), this), "StartImportBtn");
    // The button stays disabled until PickSourceBtnClick has stored a file.
    StartImportBtn->setEnabled(false);
    StarsLoadedLabel = Named(new ElidedLabel(QStringLiteral("No Stars Loaded"), this, Qt::ElideRight), "StarsLoadedLabel");
    grid->addWidget(StartImportBtn, 5, 0);
    grid->addWidget(StarsLoadedLabel, 5, 1, 1, 2);
    // The unit labels stay beside their narrow edits; the last column takes the spare width.
    grid->setColumnStretch(2, 1);
    // A failing handler gives back the inputs, as Guarded does.
    const auto restore = [this] { RestoreInputs(); };
    ConnectGuarded(port_.Prompter(), PickSourceBtn, &QPushButton::clicked, this, [this] { PickSourceBtnClick(); },
                   restore);
    ConnectGuarded(port_.Prompter(), StartImportBtn, &QPushButton::clicked, this, [this] { StartImportBtnClick(); },
                   restore);
    resize(640, 230);
}

// Unlike the load/store dialog, this one sets no delete-on-close, so a close alone does not reach
// this destructor; here StopJob ends a run that is still on.
TGaiaDR2LSourceForm::~TGaiaDR2LSourceForm() { port_.StopJob(run_); }

void TGaiaDR2LSourceForm::Guarded(const std::function<void()>& action) {
    port_.Guarded(action, [this] { RestoreInputs(); });
}

// Inputs are enabled exactly when no run is on, whatever state the failing handler left them in.
void TGaiaDR2LSourceForm::RestoreInputs() { SetInputsEnabled(!run_.IsRunning()); }

void TGaiaDR2LSourceForm::closeEvent(QCloseEvent* event) {
    Guarded([this] {
        // StopJob is true only when a run was on; the inputs then come back and the status says
        // the load stopped, ready for a later load.
        if (port_.StopJob(run_)) {
            SetInputsEnabled(true);
            StarsLoadedLabel->setText(QStringLiteral("Loading stopped."));
        }
    });
    event->accept();
}

void TGaiaDR2LSourceForm::PickSourceBtnClick() {
    std::optional<std::string> file =
        port_.Prompter().ChooseOpenFile("Open", "Comma Separated Values (*.csv)|*.csv", "");
    // A cancelled chooser keeps the earlier file, its label and the button state.
    if (!file) return;
    params_.fileName = *file;
    FilepathLabel->SetFullText(QString::fromStdString(*file));
    StartImportBtn->setEnabled(true);
}

void TGaiaDR2LSourceForm::SetInputsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{MinIDDistEdit, PllxOffsetEdit, PickSourceBtn, StartImportBtn}) {
        w->setEnabled(enabled);
    }
}

void TGaiaDR2LSourceForm::StartImportBtnClick() {
    double distance = 0.0, offset = 0.0;
    // Spaces anywhere in the offset are removed before parsing, while the distance text is only
    // trimmed at its ends; either failure leaves the current collection and the run untouched.
    if (!zb::ParseReal(zb::Trim(MinIDDistEdit->text().toStdString()), distance) ||
        !zb::ParseReal(zb::Trim(PllxOffsetEdit->text().remove(QLatin1Char(' ')).toStdString()), offset)) {
        port_.Prompter().Inform("Unable to convert numbers (should be impossible");
        return;
    }
    // The new collection replaces the loaded one only once complete; its unstored marks are
    // not dropped without a question.
    if (!port_.ReleaseCollection()) return;
    // The settings go into params_ only after the release is granted; the lambda below captures
    // its own copy, so later edits cannot reach the running job.
    params_.maxIDDistance = static_cast<float>(distance);
    params_.parallaxOffset = offset;
    // The tag is taken before Start, so a report from an earlier stopped run no longer matches
    // run_.
    auto sink = std::make_shared<DR2Relay<TGaiaDR2LSourceForm>>(this, run_, run_.NextTag());
    const zb::DR2SourceParams params = params_;
    // The worker gets the slot's address, so RunDR2SourceLoad can put the new collection into it.
    std::unique_ptr<zb::GaiaDR2Collection>* slot = &port_.Context().collection;
    zb::MainThreadRunner* calls = &port_.Calls();
    if (!port_.Start(zb::JobKind::GaiaDR2ArchiveLoad, [params, slot, calls, sink](const std::atomic<bool>& stop) {
            zb::RunDR2SourceLoad(params, *slot, *calls, stop, *sink);
        }, sink)) {
        // When Start refuses, the port has already shown its message; the inputs stay enabled and
        // run_ is not marked running.
        return;
    }
    // Reports are queued and run only after this handler returns, so loaded_ is reset before any
    // Progress can set it.
    run_.SetRunning();
    loaded_ = 0;
    SetInputsEnabled(false);
}

void TGaiaDR2LSourceForm::Started() { StarsLoadedLabel->setText(QStringLiteral("File thread has started.")); }

void TGaiaDR2LSourceForm::OpenFailed(const std::string& text) {
    port_.End(run_);
    const std::string t = "File Opening has failed: " + text;
    StarsLoadedLabel->setText(QString::fromStdString(t));
    SetInputsEnabled(true);
    port_.Prompter().Inform(t);
}

// Only the count is used; the bar follows bytes, not sources.
void TGaiaDR2LSourceForm::Progress(std::int64_t count, std::int64_t) {
    loaded_ = count;
    StarsLoadedLabel->setText(QString::fromStdString(std::to_string(count) + " source objects loaded"));
}

void TGaiaDR2LSourceForm::BytesRead(std::int64_t bytes, std::int64_t size) {
    // An empty or unknown size leaves the bar and the label as they are. For example, 512 of 2048
    // bytes gives p = 25, a bar value of 250 and a label of about 25%.
    if (size <= 0) return;
    const double p = static_cast<double>(bytes) / static_cast<double>(size) * 100.0;
    LoadProgressBar->setValue(static_cast<int>(10.0 * p));
    PBarOverlayLabel->setText(QString::fromStdString(zb::FormatReal(p, 1)) + QLatin1Char('%'));
}

void TGaiaDR2LSourceForm::Finished(const std::string& note) {
    // End first, so reports still queued from this run are dropped before the message box.
    port_.End(run_);
    // Appends to whatever status the last Progress wrote.
    StarsLoadedLabel->setText(StarsLoadedLabel->text() + QStringLiteral(" DONE."));
    LoadProgressBar->setValue(1000);
    PBarOverlayLabel->setText(QStringLiteral("100% DONE"));
    SetInputsEnabled(true);
    // loaded_ holds the count from the last Progress report, or 0 when none arrived.
    std::string message = "Finished. " + std::to_string(loaded_) + " stars/brown dwarfs loaded";
    if (!note.empty()) message += "\r\n" + note;
    port_.Prompter().Inform(message);
}

void TGaiaDR2LSourceForm::Failed(const std::string& text) {
    port_.End(run_);
    StarsLoadedLabel->setText(QString::fromStdString("Loading has failed: " + text));
    SetInputsEnabled(true);
    port_.Prompter().Inform(text + "\r\n");
}
