/*
 * Builds the import options, checks them before each import and hands the chosen files to a
 * zb::TGASFileLoad that parses them on worker threads. A 10 ms timer drives MergeStep, which
 * merges finished work into the collection and moves the progress bar by files merged. EndLoad
 * then takes the load, restores the controls and cursor, updates the count and tells the load's
 * message. From StartLoad until EndLoad, a halt or a failed merge, the controls are off and busy_
 * holds a cursor. IsLoading gates every button and the activation refresh, so nothing else touches
 * the collection mid-load.
 */
#include "tgas_import.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "boundary.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"
#include "tgasload.h"

namespace {

constexpr const char* kCSVFilter = "Comma Separated Values (*.csv)|*.csv";

// hardware_concurrency may report 0 when unknown; the clamp turns 0 into 1 thread and, say, 16
// cores into 8.
int DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

}  // namespace

TTGASImportForm::TTGASImportForm(zb::TGASCollection& collection, zb::Prompter& prompter, QWidget* parent,
                                 zb::JobRegistry* jobs)
    : QDialog(parent), collection_(collection), prompter_(prompter), jobs_(jobs), threads_(DefaultThreads()) {
    setObjectName(QStringLiteral("TGASImportForm"));
    setWindowTitle(QStringLiteral("TGAS Import"));
    setModal(false);

    ImportAlterGB = Named(new QGroupBox(QStringLiteral("Import Alterations"), this), "ImportAlterGB");
    ParallaxChangeRG = Named(new QGroupBox(QStringLiteral("Parallax Correction"), ImportAlterGB), "ParallaxChangeRG");
    auto* radios = new QVBoxLayout(ParallaxChangeRG);
    // The order of these captions is the index MakeOptions passes as the mode: 0 for "None"
    // through 4 for "Jao Hemisphere-based".
    for (const char* caption : {"None", "Add Offset", "Lindegren Hemisphere-based",
                                "Stassun and Torres Latitude Based", "Jao Hemisphere-based"}) {
        auto* item = new QRadioButton(QString::fromLatin1(caption), ParallaxChangeRG);
        radios->addWidget(item);
        ParallaxChangeItems.push_back(item);
    }
    // All five buttons share ParallaxChangeRG as parent, so one of them is checked at a time and
    // MakeOptions starts from mode 0.
    ParallaxChangeItems[0]->setChecked(true);

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    MaxLYE = DigitsEdit(ImportAlterGB, "MaxLYE", 7);
    MaxLYE->setFont(fixed);
    MaxLYE->setAlignment(Qt::AlignRight);
    maxLY_ = new MaskedField(MaxLYE, "9990.0");
    MaxErrorEdit = DigitsEdit(ImportAlterGB, "MaxErrorEdit", 5);
    maxError_ = new MaskedField(MaxErrorEdit, "00.0");
    OffsetEdit = DigitsEdit(ImportAlterGB, "OffsetEdit", 7);
    // Only a sign at the first position.
    offset_ = new MaskedField(OffsetEdit, "#0.000", keyrules::OnlyAt({{0, QStringLiteral("+-")}}));
    // Starting values, in the units the labels show: 300 LY, 15 mas and a +0.240 mas offset.
    maxLY_->Show(QStringLiteral(" 300.0"));
    maxError_->Show(QStringLiteral("15.0"));
    offset_->Show(QStringLiteral("+0.240"));

    auto* limits = new QGridLayout;
    const auto row = [&](int r, const char* label, QLineEdit* edit, const char* unit) {
        limits->addWidget(new QLabel(QString::fromLatin1(label), ImportAlterGB), r, 0);
        limits->addWidget(edit, r, 1);
        limits->addWidget(new QLabel(QString::fromLatin1(unit), ImportAlterGB), r, 2);
    };
    row(0, "Maximum Distance :", MaxLYE, "LY");
    row(1, "Max. Parallax Error :", MaxErrorEdit, "mas");
    row(2, "Offset :", OffsetEdit, "mas");
    auto* alterLayout = new QHBoxLayout(ImportAlterGB);
    alterLayout->addWidget(ParallaxChangeRG);
    alterLayout->addLayout(limits);

    ImportFileBtn = Named(new QPushButton(QStringLiteral("Import TGAS File..."), this), "ImportFileBtn");
    ImportDirBtn = Named(new QPushButton(QStringLiteral("Import TGAS Directory..."), this), "ImportDirBtn");
    ClearButton = Named(new QPushButton(QStringLiteral("Clear"), this), "ClearButton");
    ImportCountLabel = Named(new QLabel(this), "ImportCountLabel");
    QFont larger = ImportCountLabel->font();
    // Half as large again, e.g. a 10 pt font becomes 15 pt.
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    ImportCountLabel->setFont(larger);
    ImportFileProgress = Named(new QProgressBar(this), "ImportFileProgress");
    // A 0..1 range at 0 shows an empty bar until StartLoad sets the range to the file count.
    ImportFileProgress->setRange(0, 1);
    ImportFileProgress->setValue(0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ImportFileBtn);
    buttons->addWidget(ImportDirBtn);
    buttons->addWidget(ClearButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImportAlterGB);
    layout->addLayout(buttons);
    layout->addWidget(ImportCountLabel);
    layout->addWidget(ImportFileProgress);

    // A load that could not start gives the controls back.
    const auto notStarted = [this] {
        // A load that is running keeps its cursor and disabled controls; otherwise both are
        // released, since StartLoad may have taken them before the failure.
        if (IsLoading()) return;
        busy_.reset();
        SetControlsEnabled(true);
    };
    ConnectGuarded(prompter_, ImportFileBtn, &QPushButton::clicked, this, [this] { ImportFileBtnClick(); }, notStarted);
    ConnectGuarded(prompter_, ImportDirBtn, &QPushButton::clicked, this, [this] { ImportDirBtnClick(); }, notStarted);
    ConnectGuarded(prompter_, ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    // A 10 ms gap between merge steps lets window events run between merges.
    mergeTimer_.setInterval(10);
    // Only a failed allocation can throw in a merge: reading stops, what was merged is kept.
    ConnectGuarded(prompter_, &mergeTimer_, &QTimer::timeout, this, [this] { MergeStep(); }, [this] {
        // The load is cancelled and dropped so that IsLoading turns false and the buttons work
        // again.
        mergeTimer_.stop();
        busy_.reset();
        if (load_) load_->Cancel();
        load_.reset();
        SetControlsEnabled(true);
        ShowCount();
    });
    ShowCount();
}

TTGASImportForm::~TTGASImportForm() {
    // The timer stops first so no MergeStep runs against a load being destroyed.
    mergeTimer_.stop();
    load_.reset();  // cancels and joins the workers
}

bool TTGASImportForm::event(QEvent* event) {
    // While rows load, activation leaves the options and the count alone.
    if (event->type() == QEvent::WindowActivate && !IsLoading()) RunGuarded(prompter_, [this] { FormActivate(); });
    return QDialog::event(event);
}

void TTGASImportForm::reject() {
    // Closing the window while rows load only hides it; the load goes on and ends as usual.
    QDialog::reject();
}

void TTGASImportForm::FormActivate() {
    // Dropping the options makes every import re-read and re-check the fields in MakeOptions.
    options_.reset();
    ShowCount();
}

void TTGASImportForm::ShowCount() {
    // shownCount_ keeps the count the label last showed.
    shownCount_ = collection_.Count();
    ImportCountLabel->setText(Q(zb::TGASCountText(shownCount_)));
}

void TTGASImportForm::Tell(const std::string& message) {
    NormalCursor normal;
    prompter_.Inform(message);
}

bool TTGASImportForm::MakeOptions() {
    int mode = -1;
    for (std::size_t i = 0; i < ParallaxChangeItems.size(); ++i) {
        // The last checked button wins; mode stays -1 if none is checked, for MakeTGASOptions to
        // judge.
        if (ParallaxChangeItems[i]->isChecked()) mode = static_cast<int>(i);
    }
    zb::TGASAlterParams params;
    std::string message;
    if (!zb::MakeTGASOptions(mode, S(MaxLYE->text()), S(MaxErrorEdit->text()), S(OffsetEdit->text()), params,
                             message)) {
        // With options_ cleared, StartLoad would refuse with "Empty parameters!".
        options_.reset();
        Tell(message);
        return false;
    }
    options_ = params;
    return true;
}

void TTGASImportForm::ImportFileBtnClick() {
    if (IsLoading() || !MakeOptions()) return;
    const std::optional<std::string> file = prompter_.ChooseOpenFile("Import TGAS File", kCSVFilter, "");
    // No value means the user cancelled the chooser; an empty name is told instead.
    if (!file) return;
    if (file->empty()) {
        Tell("Empty filename!");
        return;
    }
    StartLoad({*file}, false);
}

void TTGASImportForm::ImportDirBtnClick() {
    if (IsLoading() || !MakeOptions()) return;
    const std::optional<std::string> folder = prompter_.ChooseFolder("Import TGAS Directory", "");
    if (!folder) return;
    // true marks a folder load, which TGASLoadMessage is given when the load ends.
    StartLoad(zb::TGASFolderFiles(*folder), true);
}

void TTGASImportForm::ClearButtonClick() {
    if (IsLoading()) return;
    collection_.Clear();
    // The bar told of the last import's files; with the rows gone it starts empty again.
    ImportFileProgress->setValue(ImportFileProgress->minimum());
    ShowCount();
}

void TTGASImportForm::StartLoad(std::vector<std::string> files, bool folder) {
    if (!options_) {
        Tell("Empty parameters!");
        return;
    }
    folderLoad_ = folder;
    // The max keeps a usable 0..1 range when the list holds no files, rather than 0..0.
    ImportFileProgress->setRange(0, std::max<int>(static_cast<int>(files.size()), 1));
    ImportFileProgress->setValue(0);
    SetControlsEnabled(false);
    busy_.emplace();
    load_ = std::make_unique<zb::TGASFileLoad>(collection_, std::move(files), *options_, threads_, jobs_);
    // A load already ended on construction is finished at once, without the timer or the ended
    // callback.
    if (load_->Ended()) {
        EndLoad();
        return;
    }
    // Stopped with every job: what was merged stays, the controls come back without a word.
    load_->ended = [this] {
        // Normal ends go through MergeStep and EndLoad; this callback only releases the form when
        // the load was halted.
        if (!load_->Halted()) return;
        mergeTimer_.stop();
        busy_.reset();
        SetControlsEnabled(true);
        ShowCount();
    };
    mergeTimer_.start();
}

// No load, or one that has ended, both count as not loading.
bool TTGASImportForm::IsLoading() const { return load_ != nullptr && !load_->Ended(); }

void TTGASImportForm::MergeStep() {
    if (!IsLoading()) return;
    // Merge returns true once the load has ended; the bar then follows the files merged so far.
    const bool ended = load_->Merge(false);
    ImportFileProgress->setValue(load_->FilesMerged());
    if (ended) EndLoad();
}

void TTGASImportForm::EndLoad() {
    mergeTimer_.stop();
    // Moving load_ out first makes IsLoading false while the message is up; the load is destroyed
    // when this method returns.
    const std::unique_ptr<zb::TGASFileLoad> load = std::move(load_);
    ImportFileProgress->setValue(load->FilesMerged());
    busy_.reset();
    SetControlsEnabled(true);
    ShowCount();
    const std::string message = zb::TGASLoadMessage(*load, folderLoad_);
    // An empty message means there is nothing to tell.
    if (!message.empty()) Tell(message);
}

void TTGASImportForm::WaitForLoad() {
    while (load_) {
        // Merges blocking until the load reports its end; each round moves the bar as MergeStep
        // would.
        if (load_->Merge(true)) {
            EndLoad();
            return;
        }
        ImportFileProgress->setValue(load_->FilesMerged());
    }
}

void TTGASImportForm::SetControlsEnabled(bool enabled) {
    // The radio buttons go on and off with their group box ParallaxChangeRG.
    for (QWidget* w : std::initializer_list<QWidget*>{ParallaxChangeRG, MaxLYE, MaxErrorEdit, OffsetEdit,
                                                      ImportFileBtn, ImportDirBtn, ClearButton}) {
        w->setEnabled(enabled);
    }
}
