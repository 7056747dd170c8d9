/*
 * Builds the Gaia DR2 adding dialog and drives its run. BeginRun reads the three groups of
 * settings into add_, autoAdd_ and autoReject_. It copies them with the services and hands a
 * worker body to StartRun, which calls RunDR2Adding. The run reports back through Sink. Each
 * candidate it cannot settle itself arrives as a bundle held in pending_. Add, Skip or Mark as
 * Ignore then acts on that bundle, clears it and lets the run go on through Decided. Refused,
 * Failed and Finished end the run through RunOver, and ShowRunOver puts the controls back.
 */
#include "gaiadr2add.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "boundary.h"
#include "df_strings.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"
#include "utilities.h"

// Relays the adding run's reports to the form through DR2Relay's Post and PostOwned. Decision
// passes ownership of the bundle on to TGaiaDR2AddForm::Decision.
class TGaiaDR2AddForm::Sink final : public DR2Relay<TGaiaDR2AddForm, zb::DR2AddSink> {
public:
    using DR2Relay::DR2Relay;
    void AutoAdded() override { Post([](TGaiaDR2AddForm& f) { f.AutoAdded(); }); }
    void Decision(std::unique_ptr<zb::DR2AddBundle> bundle) override {
        PostOwned(std::move(bundle), &TGaiaDR2AddForm::Decision);
    }
};

namespace {

// mask in the frames' notation (every place here a required digit).
QLineEdit* Edit(QWidget* parent, const char* name, const char* mask, const char* text) {
    // The field's width is the mask's length: "000.0" gives 5 digits.
    auto* edit = DigitsEdit(parent, name, static_cast<int>(std::strlen(mask)));
    auto* field = new MaskedField(edit, mask);
    field->Show(QString::fromLatin1(text));
    return edit;
}

QCheckBox* Box(QWidget* parent, const char* name, const char* text, bool checked) {
    auto* box = Named(new QCheckBox(QString::fromUtf8(text), parent), name);
    box->setChecked(checked);
    return box;
}

// A field that does not read keeps the previous value.
void ReadReal(const QLineEdit* edit, double& value) {
    double read = 0.0;
    if (zb::ParseReal(zb::Trim(edit->text().toStdString()), read)) value = read;
}

// Works like ReadReal, but stores the value as Fixed4 through RealToFixed. A field that does not
// parse keeps the previous magnitude.
void ReadFixed(const QLineEdit* edit, zb::Fixed4& value) {
    double read = 0.0;
    if (zb::ParseReal(zb::Trim(edit->text().toStdString()), read)) value = zb::RealToFixed(read);
}

// Uses three grid columns: caption, field, and an optional unit label. The check boxes below span
// all three columns.
void Row(QGridLayout* grid, int row, const char* caption, QWidget* field, const char* unit = nullptr) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
    grid->addWidget(field, row, 1);
    if (unit != nullptr) grid->addWidget(new QLabel(QString::fromUtf8(unit)), row, 2);
}

}  // namespace

TGaiaDR2AddForm::TGaiaDR2AddForm(DR2JobPort& port, QWidget* parent) : DR2DecisionDialog(port, parent) {
    setObjectName(QStringLiteral("GaiaDR2AddForm"));
    setWindowTitle(QStringLiteral("Add Stars From Gaia DR2"));
    auto* layout = new QVBoxLayout(this);
    AlertDoLbl = Named(new QLabel(QStringLiteral("Please make sure you run the matching Dialog first before adding new "
                                                 "Stars/Brown Dwarfs."),
                                  this),
                       "AlertDoLbl");
    layout->addWidget(AlertDoLbl);

    auto* groups = new QHBoxLayout;
    addGroup_ = new QGroupBox(QStringLiteral("Add Settings"), this);
    auto* addGrid = new QGridLayout(addGroup_);
    MinPllxEdit = Edit(addGroup_, "MinPllxEdit", "000.0", "030.0");
    Row(addGrid, 0, "Minimum Parallax:", MinPllxEdit, "mas");
    IgnoreRejectCB = Box(addGroup_, "IgnoreRejectCB", " Ignore Rejects", true);
    DownSimCB = Box(addGroup_, "DownSimCB", " Download Simbad Data", false);
    Viz2MCB = Box(addGroup_, "Viz2MCB", "Download 2MASS Mags if needed.", false);
    addGrid->addWidget(IgnoreRejectCB, 1, 0, 1, 3);
    addGrid->addWidget(DownSimCB, 2, 0, 1, 3);
    addGrid->addWidget(Viz2MCB, 3, 0, 1, 3);
    groups->addWidget(addGroup_);

    autoAddGroup_ = new QGroupBox(QStringLiteral("Auto-Add Settings"), this);
    auto* autoGrid = new QGridLayout(autoAddGroup_);
    GMagEdit = Edit(autoAddGroup_, "GMagEdit", "00.0", "17.0");
    Row(autoGrid, 0, "Dimmest G Magnitude :", GMagEdit);
    MaxPllxErrEdit = Edit(autoAddGroup_, "MaxPllxErrEdit", "0.00", "0.30");
    Row(autoGrid, 1, "Maximum Parallax Error :", MaxPllxErrEdit);
    SelACB = Box(autoAddGroup_, "SelACB", " Passes Selection A Test", true);
    SelCCB = Box(autoAddGroup_, "SelCCB", " Passes Selection C Test", false);
    autoGrid->addWidget(SelACB, 2, 0, 1, 3);
    autoGrid->addWidget(SelCCB, 3, 0, 1, 3);
    groups->addWidget(autoAddGroup_);

    autoRejectGroup_ = new QGroupBox(QStringLiteral("Auto-Reject Settings"), this);
    auto* rejectGrid = new QGridLayout(autoRejectGroup_);
    ARGMagEdit = Edit(autoRejectGroup_, "ARGMagEdit", "00.0", "19.0");
    Row(rejectGrid, 0, "Brightest G Magnitude:", ARGMagEdit);
    ARMinPllxErrEdit = Edit(autoRejectGroup_, "ARMinPllxErrEdit", "0.00", "1.60");
    Row(rejectGrid, 1, "Minimum Parallax Error :", ARMinPllxErrEdit);
    ARMaxPMEdit = Edit(autoRejectGroup_, "ARMaxPMEdit", "000", "050");
    Row(rejectGrid, 2, "Maximum Proper Motion:", ARMaxPMEdit, "mas/yr");
    ARMaxGLat = Edit(autoRejectGroup_, "ARMaxGLat", "00.0", "08.0");
    Row(rejectGrid, 3, "Max(\u00B1) Galactic Latitude :", ARMaxGLat);
    CB2MassNRej = Box(autoRejectGroup_, "CB2MassNRej", "  Don't reject 2MASS Matches", false);
    rejectGrid->addWidget(CB2MassNRej, 4, 0, 1, 3);
    groups->addWidget(autoRejectGroup_);
    layout->addLayout(groups);

    auto* runRow = new QHBoxLayout;
    StartStopButton = Named(new QPushButton(QStringLiteral("Start Adding"), this), "StartStopButton");
    // startStop_ is set to the same button, so the base class's start/stop handling and this
    // dialog share one control.
    startStop_ = StartStopButton;
    AddCountLabel = Named(new ElidedLabel(QStringLiteral("Nothing added yet."), this, Qt::ElideRight), "AddCountLabel");
    runRow->addWidget(StartStopButton);
    runRow->addWidget(AddCountLabel, 1);
    layout->addLayout(runRow);

    auto* objectGroup = new QGroupBox(QStringLiteral("Star / Brown Dwarf to (Possibly) add :"), this);
    auto* objectLayout = new QVBoxLayout(objectGroup);
    ObjInfoLabel = Named(new QLabel(QStringLiteral("(Nothing)"), objectGroup), "ObjInfoLabel");
    QFont larger = ObjInfoLabel->font();
    // The candidate summary is shown 1.2 times the normal font size and word-wrapped, so long
    // summaries grow down, not across.
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    ObjInfoLabel->setFont(larger);
    ObjInfoLabel->setWordWrap(true);
    ObjInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    objectLayout->addWidget(ObjInfoLabel, 1);
    auto* decisions = new QHBoxLayout;
    AddStarButton = Named(new QPushButton(QStringLiteral("Add Object"), objectGroup), "AddStarButton");
    SkipButton = Named(new QPushButton(QStringLiteral("Skip Object"), objectGroup), "SkipButton");
    RejectButton = Named(new QPushButton(QStringLiteral("Mark as Ignore"), objectGroup), "RejectButton");
    decisions->addWidget(AddStarButton);
    decisions->addWidget(SkipButton);
    decisions->addWidget(RejectButton);
    objectLayout->addLayout(decisions);
    layout->addWidget(objectGroup, 1);

    ConnectHandler(StartStopButton, &QPushButton::clicked, [this] { StartStopButtonClick(); });
    ConnectHandler(AddStarButton, &QPushButton::clicked, [this] { AddStarButtonClick(); });
    ConnectHandler(SkipButton, &QPushButton::clicked, [this] { SkipButtonClick(); });
    ConnectHandler(RejectButton, &QPushButton::clicked, [this] { RejectButtonClick(); });
    ConnectHandler(IgnoreRejectCB, &QCheckBox::toggled, [this] { IgnoreRejectCBChange(); });

    // The Auto-Reject group starts enabled only when "Ignore Rejects" is checked, and
    // IgnoreRejectCBChange keeps it that way.
    ignoreRejects_ = IgnoreRejectCB->isChecked();
    autoRejectGroup_->setEnabled(ignoreRejects_);
    // The decision buttons stay disabled until a Decision bundle arrives.
    SetDecisionsEnabled(false);
    resize(781, 456);
}

TGaiaDR2AddForm::~TGaiaDR2AddForm() {
    // Closing or destroying the dialog stops a run still going.
    if (IsRunning()) StopRun();
}

void TGaiaDR2AddForm::IgnoreRejectCBChange() {
    if (IgnoreRejectCB->isChecked() == ignoreRejects_) return;
    ignoreRejects_ = IgnoreRejectCB->isChecked();
    autoRejectGroup_->setEnabled(ignoreRejects_);
}

void TGaiaDR2AddForm::ReadSettings() {
    ReadReal(MinPllxEdit, add_.minParallax);
    // The "Ignore Rejects" box is what sets useRejections.
    add_.useRejections = IgnoreRejectCB->isChecked();
    add_.fetchSimbad = DownSimCB->isChecked();
    add_.fetch2MASS = Viz2MCB->isChecked();
    ReadFixed(GMagEdit, autoAdd_.dimmestG);
    ReadReal(MaxPllxErrEdit, autoAdd_.maxParallaxError);
    autoAdd_.requireSelectionA = SelACB->isChecked();
    autoAdd_.requireSelectionC = SelCCB->isChecked();
    ReadFixed(ARGMagEdit, autoReject_.brightestG);
    ReadReal(ARMinPllxErrEdit, autoReject_.minParallaxError);
    ReadReal(ARMaxPMEdit, autoReject_.maxProperMotion);
    ReadReal(ARMaxGLat, autoReject_.maxGalacticLatitude);
    autoReject_.keep2MASSMatches = CB2MassNRej->isChecked();
}

void TGaiaDR2AddForm::SetSettingsEnabled(bool enabled) {
    addGroup_->setEnabled(enabled);
    autoAddGroup_->setEnabled(enabled);
    // The Auto-Reject group needs both the enable request and a checked "Ignore Rejects", so
    // re-enabling after a run keeps that rule.
    autoRejectGroup_->setEnabled(enabled && IgnoreRejectCB->isChecked());
}

void TGaiaDR2AddForm::SetDecisionsEnabled(bool enabled) {
    for (QPushButton* b : {AddStarButton, SkipButton, RejectButton}) b->setEnabled(enabled);
}

void TGaiaDR2AddForm::StartStopButtonClick() { StartStopClick(); }

// The counters are reset and the fields read before the worker starts. If StartRun returns false,
// the settings stay enabled and the button keeps "Start Adding".
void TGaiaDR2AddForm::BeginRun() {
    added_ = 0;
    runFailed_ = false;
    ReadSettings();
    auto sink = std::make_shared<Sink>(this, run_, run_.NextTag());
    zb::DR2Context* context = &port_.Context();
    zb::MainThreadRunner* calls = &port_.Calls();
    const zb::DR2AddServices services = port_.AddServices();
    // Parameters and services are copied by value into the body, so edits made during a run do not
    // reach it. context and calls point into port_, which must outlive the run.
    const zb::DR2AddParams add = add_;
    const zb::DR2AutoAddParams autoAdd = autoAdd_;
    const zb::DR2AutoRejectParams autoReject = autoReject_;
    if (!StartRun(zb::JobKind::GaiaDR2Adding, [=](const std::atomic<bool>& stop, zb::DR2DecisionWait& wait) {
            zb::RunDR2Adding(*context, add, autoAdd, autoReject, services, *calls, wait, stop, *sink);
        }, sink)) {
        return;
    }
    SetSettingsEnabled(false);
    StartStopButton->setText(QStringLiteral("Stop Adding"));
}

// The failure flag is used once and then reset. After a clean run the count line reads, for
// example, "3 stars/brown dwarfs added. All Done".
void TGaiaDR2AddForm::ShowRunOver() {
    pending_.reset();
    SetDecisionsEnabled(false);
    SetSettingsEnabled(true);
    // A failed run keeps its failure on the count line.
    if (!runFailed_) AddCountLabel->setText(AddCountLabel->text() + QStringLiteral(" All Done"));
    runFailed_ = false;
    ObjInfoLabel->setText(QStringLiteral("(Nothing, Done.)"));
    StartStopButton->setText(QStringLiteral("Start Adding"));
}

void TGaiaDR2AddForm::ShowAdded() {
    AddCountLabel->setText(QString::fromStdString(std::to_string(added_) + " stars/brown dwarfs added."));
}

void TGaiaDR2AddForm::Started() { AddCountLabel->setText(QStringLiteral("Thread started.")); }

void TGaiaDR2AddForm::Refused(const std::string& text) {
    // Unlike Failed, a refusal only shows its text on the count line, with no message box.
    AddCountLabel->setText(QString::fromStdString("FAILED: " + text));
    runFailed_ = true;
    RunOver();
}

void TGaiaDR2AddForm::Failed(const std::string& text) {
    AddCountLabel->setText(QString::fromStdString("FAILED: " + text));
    runFailed_ = true;
    RunOver();
    // The message box is shown after RunOver, so the controls are already back when the user reads
    // it.
    port_.Prompter().Inform("Gaia DR2 adding failed: " + text);
}

// The settings are enabled only when no run is going, and the decision buttons only while a bundle
// waits. Start/Stop is always enabled again.
void TGaiaDR2AddForm::RestoreControls() {
    SetSettingsEnabled(!run_.IsRunning());
    SetDecisionsEnabled(pending_ != nullptr);
    StartStopButton->setEnabled(true);
}

void TGaiaDR2AddForm::AutoAdded() {
    ++added_;
    ShowAdded();
}

void TGaiaDR2AddForm::Finished(const std::string& note) {
    RunOver();
    // The sources the list refused, which the run skipped.
    if (!note.empty()) port_.Prompter().Inform("Gaia DR2 adding: " + note);
}

void TGaiaDR2AddForm::Decision(std::unique_ptr<zb::DR2AddBundle> bundle) {
    pending_ = std::move(bundle);
    // A new bundle replaces any earlier one. Windows line ends in the summary become "\n" for the
    // label.
    ObjInfoLabel->setText(QString::fromStdString(pending_->summary).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    SetDecisionsEnabled(true);
}

// The bundle is dropped before Decided lets the run go on, so a button click cannot act on it
// twice. Every caller here passes false.
void TGaiaDR2AddForm::Continue(bool stop) {
    pending_.reset();
    ObjInfoLabel->setText(QStringLiteral("(Nothing...)"));
    Decided(stop);
}

void TGaiaDR2AddForm::AddStarButtonClick() {
    if (!pending_) return;
    SetDecisionsEnabled(false);
    // The count rises only when AddStar reports success, but the run goes on either way.
    if (pending_->AddStar(port_.Context())) {
        ++added_;
        ShowAdded();
    }
    Continue(false);
}

void TGaiaDR2AddForm::RejectButtonClick() {
    if (!pending_) return;
    SetDecisionsEnabled(false);
    pending_->Reject(port_.Context());
    Continue(false);
}

// Skipping leaves the bundle unchanged and only lets the run go on.
void TGaiaDR2AddForm::SkipButtonClick() {
    if (!pending_) return;
    SetDecisionsEnabled(false);
    Continue(false);
}
