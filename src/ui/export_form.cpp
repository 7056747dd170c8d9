/*
 * A non-modal dialog that collects export options and writes the star list in one of two formats.
 * The constructor builds the controls with their starting states, lays them out, and only then
 * connects the handlers. Export commits the main window's edits, asks for a file, reads the
 * options into params_, disables the controls and runs the writer for the selected format.
 * adjustPositions_ and luminosityCapitals_ mirror the two option boxes, so EnableControls can
 * restore the year and limit edits correctly after the controls have been disabled.
 */
#include "export_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "busycursor.h"
#include "df_strings.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starlist.h"

namespace {

// The name with the extension added unless it already ends so in any letter case.
std::string WithExtension(std::string name, std::string_view extension) {
    // The size test keeps substr in range. Example: "map.LST" with ".lst" gives the tail ".LST",
    // which lowers to ".lst", so nothing is added; "map" becomes "map.lst". The tail is lowered
    // but extension is not, so extension must be passed in lower case.
    if (name.size() < extension.size() ||
        zb::AsciiLower(std::string_view(name).substr(name.size() - extension.size())) != extension)
        name += extension;
    return name;
}

// The checked state is set here, before any handler is connected, so starting states never run the
// change handlers.
QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* box = Named(new QCheckBox(caption, parent), name);
    box->setChecked(checked);
    return box;
}

}  // namespace

TExportForm::TExportForm(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* owner)
    : QDialog(owner), list_(list), prompter_(prompter), hooks_(hooks) {
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Export Zorbet List"));
    setModal(false);

    ExportFormatRG = Named(new QGroupBox(QStringLiteral("Export Format"), this), "ExportFormatRG");
    PlorexRB = Named(new QRadioButton(QStringLiteral("Plorex *.lst"), ExportFormatRG), "PlorexRB");
    GravimapRB = Named(new QRadioButton(QStringLiteral("Gravimap *.csv"), ExportFormatRG), "GravimapRB");
    formatGroup_ = new QButtonGroup(this);
    // The button ids match ExportFormatIndex, 0 for Plorex and 1 for Gravimap.
    formatGroup_->addButton(PlorexRB, 0);
    formatGroup_->addButton(GravimapRB, 1);
    PlorexRB->setChecked(true);
    auto* formatLayout = new QVBoxLayout(ExportFormatRG);
    formatLayout->addWidget(PlorexRB);
    formatLayout->addWidget(GravimapRB);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    OffsetEdit = DigitsEdit(this, "OffsetEdit", 5);
    OffsetEdit->setAlignment(Qt::AlignRight);
    OffsetEdit->setFont(fixed);
    // Wide enough for five fixed-pitch digits, plus 16 pixels.
    OffsetEdit->setFixedWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("00000")) + 16);
    offsetField_ = new MaskedField(OffsetEdit, "99990");
    offsetField_->Show(QStringLiteral(" 1000"));
    OffsetLabel = Named(new QLabel(QStringLiteral("Offset to add to system ID"), this), "OffsetLabel");

    AdjustPositionsCB = CheckBox(this, "AdjustPositionsCB", QStringLiteral(" Adjust space postions to match :"), false);
    TargYearEdit = DigitsEdit(this, "TargYearEdit", 5);
    yearField_ = new MaskedField(TargYearEdit, "99990");
    yearField_->Show(QString());
    // Starts disabled, matching the unchecked box and adjustPositions_ being false.
    TargYearEdit->setEnabled(false);
    adLabel = Named(new QLabel(QStringLiteral("AD"), this), "adLabel");

    UseVexlorNamCB = CheckBox(this, "UseVexlorNamCB", QStringLiteral(" Use Vexlor Names"), false);
    AddPUQCB =
        CheckBox(this, "AddPUQCB", QStringLiteral(" Add question marks to labels for imprecise distances"), true);
    // Starts checked, matching luminosityCapitals_ being true, so LumLimEdit starts enabled.
    VisLumACCB =
        CheckBox(this, "VisLumACCB", QStringLiteral(" System label in ALL CAPS if V Luminosity is more than : "), true);
    LumLimEdit = DigitsEdit(this, "LumLimEdit", 3);
    limitField_ = new MaskedField(LumLimEdit, "990");
    limitField_->Show(QStringLiteral(" 10"));
    UseAvgCB = CheckBox(this, "UseAvgCB", QStringLiteral("Use 'System' parallax/motion"), false);
    DoExportBtn = Named(new QPushButton(QStringLiteral("Export"), this), "DoExportBtn");

    auto* grid = new QGridLayout(this);
    grid->addWidget(ExportFormatRG, 0, 0, 1, 4);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(OffsetEdit);
    offsetRow->addWidget(OffsetLabel);
    offsetRow->addStretch(1);
    grid->addLayout(offsetRow, 1, 0, 1, 4);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(AdjustPositionsCB);
    yearRow->addWidget(TargYearEdit);
    yearRow->addWidget(adLabel);
    yearRow->addStretch(1);
    grid->addLayout(yearRow, 2, 0, 1, 4);
    grid->addWidget(UseVexlorNamCB, 3, 0, 1, 4);
    grid->addWidget(AddPUQCB, 4, 0, 1, 4);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(VisLumACCB);
    limitRow->addWidget(LumLimEdit);
    limitRow->addStretch(1);
    grid->addLayout(limitRow, 5, 0, 1, 4);
    grid->addWidget(UseAvgCB, 6, 0, 1, 4);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(DoExportBtn);
    buttonRow->addStretch(1);
    grid->addLayout(buttonRow, 7, 0, 1, 4);
    // The dialog keeps the layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    ConnectGuarded(prompter_, AdjustPositionsCB, &QCheckBox::toggled, this, [this] { AdjustPositionsCBChange(); });
    ConnectGuarded(prompter_, VisLumACCB, &QCheckBox::toggled, this, [this] { VisLumACCBChange(); });
    // The extra lambda is the restore step that DoExportBtnClick relies on. It turns the controls
    // back on when the click fails.
    ConnectGuarded(prompter_, DoExportBtn, &QPushButton::clicked, this, [this] { DoExportBtnClick(); },
                   [this] { EnableControls(true); });
}

void TExportForm::ShowForm() {
    hooks_.CommitEdits();
    show();
    raise();
    activateWindow();
}

int TExportForm::ExportFormatIndex() const { return GravimapRB->isChecked() ? 1 : 0; }

// Any index other than 1, for example 5, selects Plorex.
void TExportForm::SetExportFormatIndex(int index) { (index == 1 ? GravimapRB : PlorexRB)->setChecked(true); }

void TExportForm::AdjustPositionsCBChange() {
    // Nothing happens when the flag already matches the box. The flag keeps the wanted state of
    // the edit while EnableControls has every control turned off.
    if (AdjustPositionsCB->isChecked() == adjustPositions_) return;
    adjustPositions_ = AdjustPositionsCB->isChecked();
    TargYearEdit->setEnabled(adjustPositions_);
}

void TExportForm::VisLumACCBChange() {
    if (VisLumACCB->isChecked() == luminosityCapitals_) return;
    luminosityCapitals_ = VisLumACCB->isChecked();
    LumLimEdit->setEnabled(luminosityCapitals_);
}

bool TExportForm::PickFile() {
    const int format = ExportFormatIndex();
    const std::optional<std::string> chosen =
        prompter_.ChooseSaveFile("Export Zorbet List", format == 0 ? kPlorexFilter : kGravimapFilter, "");
    if (!chosen) return false;
    const std::string trimmed = zb::Trim(*chosen);
    // A name that is only spaces counts as a cancel.
    if (trimmed.empty()) return false;
    fileName_ = WithExtension(trimmed, format == 0 ? ".lst" : ".csv");
    // Asked about the name with its extension: the file that would really be replaced.
    return ConfirmReplace(prompter_, fileName_);
}

bool TExportForm::BuildParams() {
    // params_ is made on the first export and reused afterwards. When a setter fails, the fields
    // set before it keep their new values.
    if (!params_) params_.emplace();
    zb::SysOutParams& params = *params_;
    if (!params.SetIDOffsetText(S(OffsetEdit->text()))) return false;
    if (AdjustPositionsCB->isChecked()) {
        if (!params.SetTargetYearText(S(TargYearEdit->text()))) return false;
    } else {
        // -1 marks the option as off for the writer. The year text is not read at all in this
        // case.
        params.targetYear = -1;
    }
    if (VisLumACCB->isChecked()) {
        if (!params.SetLuminosityLimitText(S(LumLimEdit->text()))) return false;
    } else {
        // Same as the year: -1 means no capitals, and the limit text is ignored.
        params.luminosityLimit = -1;
    }
    params.useVexlorNames = UseVexlorNamCB->isChecked();
    params.addQuestionMarks = AddPUQCB->isChecked();
    params.useSystemAverages = UseAvgCB->isChecked();
    return true;
}

void TExportForm::EnableControls(bool on) {
    ExportFormatRG->setEnabled(on);
    OffsetEdit->setEnabled(on);
    UseVexlorNamCB->setEnabled(on);
    AddPUQCB->setEnabled(on);
    AdjustPositionsCB->setEnabled(on);
    VisLumACCB->setEnabled(on);
    DoExportBtn->setEnabled(on);
    // These two edits are re-enabled only when their boxes are checked, so EnableControls(true)
    // does not enable an edit whose option is off.
    TargYearEdit->setEnabled(on && adjustPositions_);
    LumLimEdit->setEnabled(on && luminosityCapitals_);
}

void TExportForm::DoExportBtnClick() {
    // What is exported is what the user sees, edits still in the main window's controls too.
    hooks_.CommitEdits();
    // The file is chosen before the options are read. A bad number is reported only after a file
    // has been picked, and nothing is written.
    if (!PickFile()) return;
    // The cursor is held in an optional so it can be released before each message box, with no
    // busy cursor left over the message.
    std::optional<BusyCursor> busy(std::in_place);
    if (!BuildParams()) {
        busy.reset();
        prompter_.Inform("There is a problem with the parameters!");
        return;
    }
    // A failed write leaves the controls to the connection's restore step; the busy cursor is
    // gone before its message.
    EnableControls(false);
    // The format is read again here. The controls are already disabled, so it still matches the
    // one PickFile used.
    if (ExportFormatIndex() == 0)
        zb::WritePlorexList(list_, fileName_, *params_);
    else
        zb::WriteGravimapCsv(list_, fileName_, *params_);
    busy.reset();
    prompter_.Inform("Export done!");
    EnableControls(true);
}
