/*
 * Shows one component of a star system for editing and writes the user's edits back to it. SetStar
 * picks the component, fills the shared fields, switches to one of three panels (star, white
 * dwarf, brown dwarf) and applies the component-count rule. Edits are stored when a field is left,
 * through handlers connected in BuildControls, or all at once by SaveAll through SaveCommon and
 * SavePanel. Each field or picker carries a modified mark that decides whether its value is
 * written at all. Values the model can refuse go through unstored_, which is told whether each one
 * was taken. The saving_ flag keeps one save from starting inside another.
 */
#include "stardataedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <string>

#include "boundary.h"
#include "df_strings.h"
#include "estimatormaker.h"
#include "maskedfield.h"
#include "namingtables.h"
#include "newlocation.h"
#include "newstar.h"
#include "qtext.h"
#include "star_names.h"
#include "starestimator.h"
#include "starsystem.h"
#include "qtprompter.h"

namespace {

// Shown when the star has no visual magnitude; SaveVisualMagnitude reads this text, once trimmed,
// as nothing typed and stores nothing for it.
const QString kNoVisualMag = QStringLiteral("+99.999");
// Shown in the secondary magnitude field whenever no fainter magnitude applies: after Clear, and
// on the white-dwarf panel unless it shows Double.
const QString kNoFainterMag = QStringLiteral("99.9");
constexpr std::string_view kFainterMessage =
    "The secondary magnitude must be half or less the\r\nbrightness of the overall (Visual) magnitude!";

// White-dwarf binary status items: "Single", "Pos. Double", "Double".
constexpr int kWDSingle = 0;
constexpr int kWDPossiblyDouble = 1;
constexpr int kWDDouble = 2;
// What "Double" stores when the user picks it (any status from 2 up shows as "Double").
constexpr int kWDDoubleStatus = 6;
// The variable type stored when Pulsating is checked; VariablePickerIndex gives the star picker no
// selection for it.
constexpr int kPulsatingType = 5;

// Converts through S, then trims with the core's own Trim, so saves see the same text the checks
// see.
std::string Trimmed(const QString& text) { return zb::Trim(S(text)); }

bool IsWhiteDwarfType(std::string_view type) {
    return type.starts_with("D") || type.starts_with("?D") || type.starts_with("??D");
}

// 0 shows as Single, 1 as Pos. Double, and any other status, negative ones included, as Double
// (index 2).
int WDArityIndex(int status) { return status == 0 ? kWDSingle : status == 1 ? kWDPossiblyDouble : kWDDouble; }

// The star picker has no item for a pulsating white dwarf (type 5): no selection then.
int VariablePickerIndex(int type) { return type == 6 ? 5 : type == kPulsatingType ? -1 : type; }

}  // namespace

// The controls must exist before the pickers are filled and before Clear and SetControlsEnabled
// touch them.
TCoreStarDataFrame::TCoreStarDataFrame(zb::Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter), unstored_(prompter) {
    setObjectName(QStringLiteral("TCoreStarDataFrame"));
    BuildControls();
    FillPickers();
    // Star panel shown, the other two hidden.
    BrownDwarfPanel->hide();
    WhiteDwarfPanel->hide();
    // Nothing is shown and nothing can be edited until SetStar or ShowSun gives the frame
    // something to show.
    Clear();
    SetControlsEnabled(false);
}

namespace {

// The notes ask for eight lines, not the text box's usual twelve or so: the Components page, which
// takes the height it asks for, then fits the first window with its photometry below, and the
// notes still grow with the window.
class NotesEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Eight line spacings plus the frame and a 4-pixel margin on each side; with a 16-pixel
    // spacing and a 1-pixel frame that is 128 + 10 = 138. min keeps the usual height when it is
    // already smaller.
    QSize sizeHint() const override {
        const QSize usual = QPlainTextEdit::sizeHint();
        const int eightLines = 8 * fontMetrics().lineSpacing() + 2 * (frameWidth() + 4);
        return {usual.width(), std::min(usual.height(), eightLines)};
    }
};

}  // namespace

// Builds every control, wraps each edit in a MaskedField or MemoField and each picker in a
// ChoiceModified, lays the three panels out in rows 3 to 5 of one grid, and connects the exit and
// change signals to the handlers.
void TCoreStarDataFrame::BuildControls() {
    ComponentPicker = Named(new QComboBox(this), "ComponentPicker");
    TypeLabel = Named(new QLabel(this), "TypeLabel");
    SpectralClassEdit = Named(new QLineEdit(this), "SpectralClassEdit");
    VStarDesigEdit = Named(new QLineEdit(this), "VStarDesigEdit");
    BayerBox = Named(new QLineEdit(this), "BayerBox");
    StarNoteEdit = Named(new NotesEdit(this), "StarNoteEdit");
    SecMagEdit = Named(new QLineEdit(this), "SecMagEdit");
    LuminosityDisplay = Named(new QLabel(this), "LuminosityDisplay");
    RadiusLabel = Named(new QLabel(this), "RadiusLabel");
    MassEstLabel = Named(new QLabel(this), "MassEstLabel");
    BLumLabel = Named(new QLabel(this), "BLumLabel");
    TEffLabel = Named(new QLabel(this), "TEffLabel");

    // The panels are plain widgets: they take the frame's own background.
    StarPanel = Named(new QWidget(this), "StarPanel");
    VisualMagEdit = Named(new QLineEdit(StarPanel), "VisualMagEdit");
    ArityPicker = Named(new QComboBox(StarPanel), "ArityPicker");
    VariableTypeCB = Named(new QComboBox(StarPanel), "VariableTypeCB");

    BrownDwarfPanel = Named(new QWidget(this), "BrownDwarfPanel");
    BDMassMEdit = Named(new QLineEdit(BrownDwarfPanel), "BDMassMEdit");
    BDMuncEdit = Named(new QLineEdit(BrownDwarfPanel), "BDMuncEdit");

    WhiteDwarfPanel = Named(new QWidget(this), "WhiteDwarfPanel");
    WDVisMagEdit = Named(new QLineEdit(WhiteDwarfPanel), "WDVisMagEdit");
    AtmosPicker = Named(new QComboBox(WhiteDwarfPanel), "AtmosPicker");
    CBPulsating = Named(new QCheckBox(QStringLiteral("Pulsating"), WhiteDwarfPanel), "CBPulsating");
    WDArityPicker = Named(new QComboBox(WhiteDwarfPanel), "WDArityPicker");
    AtmosPicker->addItems({QStringLiteral("-"), QStringLiteral("H"), QStringLiteral("He")});
    WDArityPicker->addItems({QStringLiteral("Single"), QStringLiteral("Pos. Double"), QStringLiteral("Double")});

    // At the sign position only a sign (or a deleting key, which always passes).
    const auto signFirst = keyrules::OnlyAt({{0, QStringLiteral("+-")}});
    // The wrappers give the handlers what they rely on: a modified mark, an exited signal and
    // Show, which puts a value in the field.
    spectralField_ = new MaskedField(SpectralClassEdit);
    desigField_ = new MaskedField(VStarDesigEdit);
    bayerField_ = new MaskedField(BayerBox, "9");
    secMagField_ = new MaskedField(SecMagEdit, "00.0");
    visualMagField_ = new MaskedField(VisualMagEdit, "#00.000", signFirst);
    wdVisMagField_ = new MaskedField(WDVisMagEdit, "#00.000", signFirst);
    bdMassField_ = new MaskedField(BDMassMEdit, "00.0");
    bdUncField_ = new MaskedField(BDMuncEdit, "00.0");
    // These record that the user changed a picker or the checkbox, so a save writes only choices
    // that were actually changed.
    letterChoice_ = new ChoiceModified(prompter_, ComponentPicker);
    arityChoice_ = new ChoiceModified(prompter_, ArityPicker);
    variableChoice_ = new ChoiceModified(prompter_, VariableTypeCB);
    atmosphereChoice_ = new ChoiceModified(prompter_, AtmosPicker);
    wdArityChoice_ = new ChoiceModified(prompter_, WDArityPicker);
    pulsatingChoice_ = new ChoiceModified(prompter_, CBPulsating);
    noteField_ = new MemoField(StarNoteEdit);

    // Room for two digits plus 16 pixels of frame and padding; the magnitude edits below are sized
    // the same way.
    for (QLineEdit* small : {BayerBox}) small->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
    for (QLineEdit* mag : {SecMagEdit, BDMassMEdit, BDMuncEdit})
        mag->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000.00")) + 16);
    for (QLineEdit* mag : {VisualMagEdit, WDVisMagEdit})
        mag->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("+000.0000")) + 16);
    StarNoteEdit->setTabChangesFocus(true);

    // Star panel.
    auto* starGrid = new QGridLayout(StarPanel);
    starGrid->setContentsMargins(0, 0, 0, 0);
    starGrid->addWidget(Caption("Visual Mag.", StarPanel), 0, 0);
    starGrid->addWidget(VisualMagEdit, 0, 1, Qt::AlignLeft);
    starGrid->addWidget(Caption("Binary Status :", StarPanel), 1, 0);
    starGrid->addWidget(ArityPicker, 1, 1);
    starGrid->addWidget(Caption("Variable Type", StarPanel), 2, 0);
    starGrid->addWidget(VariableTypeCB, 2, 1);
    starGrid->setColumnStretch(1, 1);

    // Brown-dwarf panel.
    auto* bdRow = new QHBoxLayout(BrownDwarfPanel);
    bdRow->setContentsMargins(0, 0, 0, 0);
    bdRow->addWidget(Caption("Mass (in Jupiters)", BrownDwarfPanel));
    bdRow->addWidget(BDMassMEdit);
    bdRow->addWidget(new QLabel(QString::fromUtf8("\u00B1"), BrownDwarfPanel));
    bdRow->addWidget(BDMuncEdit);
    bdRow->addStretch(1);

    // White-dwarf panel.
    auto* wdGrid = new QGridLayout(WhiteDwarfPanel);
    wdGrid->setContentsMargins(0, 0, 0, 0);
    wdGrid->addWidget(Caption("Visual Mag.", WhiteDwarfPanel), 0, 0);
    wdGrid->addWidget(WDVisMagEdit, 0, 1, Qt::AlignLeft);
    wdGrid->addWidget(Caption("Atm.", WhiteDwarfPanel), 0, 2);
    wdGrid->addWidget(AtmosPicker, 0, 3);
    wdGrid->addWidget(CBPulsating, 1, 0, 1, 2);
    wdGrid->addWidget(Caption("Binary Status :", WhiteDwarfPanel), 2, 0);
    wdGrid->addWidget(WDArityPicker, 2, 1, 1, 3);
    wdGrid->setColumnStretch(1, 1);

    // The frame.
    auto* grid = new QGridLayout(this);
    auto* letterRow = new QHBoxLayout;
    letterRow->addWidget(Caption("Comp.", this));
    letterRow->addWidget(ComponentPicker);
    letterRow->addSpacing(12);
    letterRow->addWidget(TypeLabel, 1);
    grid->addLayout(letterRow, 0, 0, 1, 3);
    grid->addWidget(Caption("Spectral Class", this), 1, 0);
    grid->addWidget(SpectralClassEdit, 1, 1, 1, 2);
    grid->addWidget(Caption("Var Desig.", this), 2, 0);
    grid->addWidget(VStarDesigEdit, 2, 1);
    grid->addWidget(BayerBox, 2, 2);
    // Only one of these three panels is visible at a time; SwitchPanels chooses which.
    grid->addWidget(StarPanel, 3, 0, 1, 3);
    grid->addWidget(BrownDwarfPanel, 4, 0, 1, 3);
    grid->addWidget(WhiteDwarfPanel, 5, 0, 1, 3);
    // The secondary magnitude sits alone in column 1 with no caption; SwitchPanels hides it for
    // brown dwarfs.
    grid->addWidget(SecMagEdit, 6, 1, Qt::AlignLeft);
    grid->addWidget(Caption("Notes:", this), 7, 0, Qt::AlignTop);
    grid->addWidget(StarNoteEdit, 7, 1, 1, 2);
    int row = 8;
    for (QLabel* estimate : {LuminosityDisplay, RadiusLabel, MassEstLabel, BLumLabel, TEffLabel})
        grid->addWidget(estimate, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Row 7, the notes, takes any extra height the window gives.
    grid->setRowStretch(7, 1);

    // Each through the frame's own guard too, which keeps one save from starting inside another.
    const auto on = [this](auto* sender, auto signal, void (TCoreStarDataFrame::*handler)()) {
        ConnectGuarded(prompter_, sender, signal, this,
                       [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    on(spectralField_, &MaskedField::exited, &TCoreStarDataFrame::SpectralClassEditExit);
    on(desigField_, &MaskedField::exited, &TCoreStarDataFrame::VStarDesigEditExit);
    // The superscript belongs to the names, written back when either of the two is left.
    on(bayerField_, &MaskedField::exited, &TCoreStarDataFrame::VStarDesigEditExit);
    on(secMagField_, &MaskedField::exited, &TCoreStarDataFrame::SecMagEditExit);
    on(visualMagField_, &MaskedField::exited, &TCoreStarDataFrame::VisualMagEditExit);
    on(noteField_, &MemoField::exited, &TCoreStarDataFrame::StarNoteEditExit);
    on(wdVisMagField_, &MaskedField::exited, &TCoreStarDataFrame::WDVisMagEditExit);
    // Both arity pickers only refresh whether the secondary magnitude can be edited; the arity
    // itself is stored at the next panel save.
    on(ArityPicker, &QComboBox::currentIndexChanged, &TCoreStarDataFrame::ArityPickerChange);
    on(WDArityPicker, &QComboBox::currentIndexChanged, &TCoreStarDataFrame::ArityPickerChange);
    // A new atmosphere, unlike the other pickers, is stored at once and re-estimated.
    on(AtmosPicker, &QComboBox::currentIndexChanged, &TCoreStarDataFrame::AtmosPickerChange);
}

// Each picker is filled only while empty, so a second call adds no duplicate items.
void TCoreStarDataFrame::FillPickers() {
    if (ComponentPicker->count() == 0) {
        for (std::string_view letter : zb::ComponentLetters) ComponentPicker->addItem(Q(letter));
    }
    if (ArityPicker->count() == 0) {
        for (std::string_view label : zb::ArityLabels) ArityPicker->addItem(Q(label));
    }
    if (VariableTypeCB->count() == 0) {
        for (std::string_view type : zb::VariableTypePicker) VariableTypeCB->addItem(Q(type));
    }
}

template <class F>
void TCoreStarDataFrame::Guarded(F&& handler) {
    // A handler fired while another guarded handler or SaveAll runs is dropped, not queued.
    if (saving_) return;
    saving_ = true;
    // The restore resets the flag when the handler throws, before RunGuarded shows the message.
    RunGuarded(prompter_, handler, [this] { saving_ = false; });
    saving_ = false;
}


// ---- Showing ---------------------------------------------------------------------------

void TCoreStarDataFrame::Clear() {
    // The model pointers are nulled first: every save and handler returns early on a null
    // component_ or star_.
    component_ = nullptr;
    star_ = nullptr;
    brownDwarf_ = nullptr;
    system_ = nullptr;
    systemLocation_ = nullptr;
    TypeLabel->clear();
    spectralField_->Show(QString());
    {
        // Blocked so the reset reaches no handler; letterChoice_'s mark is cleared at the end all
        // the same.
        const QSignalBlocker block(ComponentPicker);
        ComponentPicker->setCurrentIndex(0);
    }
    SwitchPanels(PanelMode::Star);
    desigField_->Show(QString());
    bayerField_->Show(QString());
    visualMagField_->Show(kNoVisualMag);
    {
        const QSignalBlocker blockArity(ArityPicker);
        const QSignalBlocker blockType(VariableTypeCB);
        ArityPicker->setCurrentIndex(0);
        VariableTypeCB->setCurrentIndex(0);
    }
    // Nothing of the last component may stay on show.
    secMagField_->Show(kNoFainterMag);
    noteField_->Show(QString());
    for (QLabel* estimate : {LuminosityDisplay, RadiusLabel, MassEstLabel, BLumLabel, TEffLabel}) estimate->clear();
    TypeLabel->setText(QStringLiteral("Nothing"));
    // Cleared last, so nothing set while clearing counts as the user's choice at a later save.
    for (ChoiceModified* choice :
         {letterChoice_, arityChoice_, variableChoice_, atmosphereChoice_, wdArityChoice_, pulsatingChoice_})
        choice->ClearModified();
}

// All fifteen edit controls at once; ApplyCountRule narrows this afterwards when a component is
// shown.
void TCoreStarDataFrame::SetControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             VariableTypeCB, ArityPicker, VisualMagEdit, VStarDesigEdit, BayerBox, SpectralClassEdit, ComponentPicker,
             StarNoteEdit, SecMagEdit, BDMassMEdit, BDMuncEdit, WDVisMagEdit, AtmosPicker, CBPulsating, WDArityPicker}) {
        control->setEnabled(enabled);
    }
}

// Brown dwarfs get no estimate labels and no secondary magnitude; only the star panel shows the
// Bayer superscript.
void TCoreStarDataFrame::SwitchPanels(PanelMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    const bool estimates = mode != PanelMode::BrownDwarf;
    StarPanel->setVisible(mode == PanelMode::Star);
    BrownDwarfPanel->setVisible(mode == PanelMode::BrownDwarf);
    WhiteDwarfPanel->setVisible(mode == PanelMode::WhiteDwarf);
    SecMagEdit->setVisible(estimates);
    BayerBox->setVisible(mode == PanelMode::Star);
    for (QLabel* estimate : {LuminosityDisplay, RadiusLabel, MassEstLabel, BLumLabel, TEffLabel})
        estimate->setVisible(estimates);
}

// Returns false, changing nothing, when a component comes without its system. A null component
// clears and disables the frame. count is the system's number of components, used by
// ApplyCountRule.
bool TCoreStarDataFrame::SetStar(zb::NewStarBase* component, zb::StarSystem* system, int count) {
    if (component != nullptr && system == nullptr) return false;
    // Before anything is shown: another component tells what it refused, which goes with it.
    unstored_.ShowRecord(component != nullptr ? system->Key() : zb::SystemKey::None, component);
    // Cleared here because Clear leaves this flag alone; ShowSun sets it.
    sunShown_ = false;
    if (component == nullptr) {
        Clear();
        SetControlsEnabled(false);
        return true;
    }
    averagedParallax_ = system->AveragedParallax();
    system_ = system;
    systemLocation_ = system->GetLocation();
    component_ = component;
    // IsBrownDwarf picks the cast, so exactly one of brownDwarf_ and star_ is set for a shown
    // component.
    brownDwarf_ = component->IsBrownDwarf() ? static_cast<zb::BrownDwarfInfo*>(component) : nullptr;
    star_ = component->IsBrownDwarf() ? nullptr : static_cast<zb::StarInfo*>(component);
    SetControlsEnabled(true);
    ShowCommonFields();
    // The mode has to be set before ShowPanel, which reads mode_ to choose what to fill.
    SwitchPanels(brownDwarf_                                          ? PanelMode::BrownDwarf
                 : IsWhiteDwarfType(component->GetSpectralType()) ? PanelMode::WhiteDwarf
                                                                   : PanelMode::Star);
    ShowPanel();
    ApplyCountRule(count);
    return true;
}

// The last table letter equal to the component's own is picked. A letter missing from the table
// leaves index -1, so no item is selected, and SaveComponentLetter then keeps the stored letter.
void TCoreStarDataFrame::ShowCommonFields() {
    int index = -1;
    for (int i = 0; i < zb::kComponentLetterCount; ++i) {
        if (zb::ComponentLetters[i] == component_->GetComponent()) index = i;
    }
    {
        const QSignalBlocker block(ComponentPicker);
        ComponentPicker->setCurrentIndex(index);
    }
    letterChoice_->ClearModified();
    // Values that a save answers through unstored_ are shown through it too; the Bayer field,
    // never answered, is shown directly.
    unstored_.Show(*spectralField_, Q(component_->GetSpectralType()));
    // An empty spectral type shows "Nothing"; any other indexes StarKinds by the component's
    // StarKind.
    TypeLabel->setText(component_->GetSpectralType().empty() ? QStringLiteral("Nothing")
                                                             : Q(zb::StarKinds[component_->StarKind()]));
    unstored_.Show(*noteField_, Q(component_->Notes()));
}

void TCoreStarDataFrame::ShowPanel() {
    const zb::StarNames* names = component_->GetNames();
    // A brown dwarf's designation is shown too, so that another component's never stays.
    unstored_.Show(*desigField_, names ? Q(names->Designation()) : QString());
    if (mode_ == PanelMode::BrownDwarf) {
        // A refused mass stays as typed, its uncertainty with it.
        unstored_.Show(*bdMassField_, Q(brownDwarf_->GetMassText()));
        unstored_.Show(*bdUncField_, Q(brownDwarf_->GetMassUncertaintyText()));
        return;
    }
    // Shared by the star and white-dwarf panels; a star without V shows +99.999.
    const QString vText = star_->HasVisualMagnitude() ? Q(star_->VisualMagnitudeText()) : kNoVisualMag;
    if (mode_ == PanelMode::Star) {
        // A stored superscript of 0 shows as an empty field, which SaveNames parses back to 0.
        bayerField_->Show(names && names->Superscript() != 0 ? QString::number(names->Superscript()) : QString());
        unstored_.Show(*visualMagField_, vText);
        unstored_.Show(*secMagField_, Q(star_->FainterMagnitudeText()));
        const QSignalBlocker blockArity(ArityPicker);
        const QSignalBlocker blockType(VariableTypeCB);
        ArityPicker->setCurrentIndex(star_->GetArityIndex());
        // Type 6 selects item 5 and type 5 selects nothing; every other type is used as the item
        // index unchanged.
        VariableTypeCB->setCurrentIndex(VariablePickerIndex(star_->GetVariableType()));
    } else {
        unstored_.Show(*wdVisMagField_, vText);
        const QSignalBlocker blockAtmosphere(AtmosPicker);
        const QSignalBlocker blockArity(WDArityPicker);
        AtmosPicker->setCurrentIndex(star_->GetWDAtmosphere());
        WDArityPicker->setCurrentIndex(WDArityIndex(star_->GetArityIndex()));
        // Read after WDArityPicker is set: only Double shows the stored fainter magnitude, the
        // rest show 99.9.
        unstored_.Show(*secMagField_, WDArityPicker->currentIndex() == kWDDouble ? Q(star_->FainterMagnitudeText())
                                                                                 : kNoFainterMag);
        // Checked for any nonzero variable type, not only for type 5.
        CBPulsating->setChecked(star_->GetVariableType() != 0);
    }
    // The checkbox above is set without a signal blocker; clearing every mark here means only the
    // user's later changes count.
    for (ChoiceModified* choice : {arityChoice_, variableChoice_, atmosphereChoice_, wdArityChoice_, pulsatingChoice_})
        choice->ClearModified();
    // Needs the arity pickers set just above, since ShownAsDouble reads them.
    ShowSecMagState();
    LoadEstimates();
}

// With one component the letter, designation and Bayer fields are disabled; with none or several
// they are enabled. A brown dwarf's designation is always disabled and its Bayer field, hidden, is
// left as it is.
void TCoreStarDataFrame::ApplyCountRule(int count) {
    const bool several = count != 1;
    ComponentPicker->setEnabled(several);
    if (mode_ == PanelMode::BrownDwarf) {
        // A brown dwarf's record keeps no designation edited here.
        VStarDesigEdit->setEnabled(false);
    } else {
        VStarDesigEdit->setEnabled(several);
        BayerBox->setEnabled(several);
    }
}

bool TCoreStarDataFrame::ShownAsDouble() const {
    // Arity items from index 2 up all count as double on the star panel.
    if (mode_ == PanelMode::Star) return ArityPicker->currentIndex() >= 2;
    if (mode_ == PanelMode::WhiteDwarf) return WDArityPicker->currentIndex() == kWDDouble;
    return false;
}

// Brown dwarfs never get an editable secondary magnitude, since star_ is null for them.
void TCoreStarDataFrame::ShowSecMagState() { SecMagEdit->setEnabled(star_ != nullptr && ShownAsDouble()); }

// unstored_ is told first that no record is shown, then Clear nulls the model pointers, so no save
// can write anything while the Sun is on show.
void TCoreStarDataFrame::ShowSun() {
    unstored_.ShowRecord(zb::SystemKey::None);
    sunShown_ = true;
    Clear();
    TypeLabel->setText(QStringLiteral("The Sun"));
    spectralField_->Show(QStringLiteral("G2V"));
    LuminosityDisplay->setText(QStringLiteral("V Luminosity: By definition, 1"));
    RadiusLabel->setText(QStringLiteral("Radius: By definition, 1"));
    MassEstLabel->setText(QStringLiteral("Mass : By definition, 1"));
    BLumLabel->setText(QStringLiteral("Bolo.Lum: By definition, 1"));
    TEffLabel->setText(QStringLiteral("TEff is 5772K"));
    visualMagField_->Show(QStringLiteral("-26.74"));
    noteField_->Show(QString());
    SetControlsEnabled(false);
}

// No estimator, as for any brown dwarf (star_ null), gives a fixed set of unknown texts instead.
void TCoreStarDataFrame::LoadEstimates() {
    const zb::EstimationParser* estimator = star_ ? zb::EstimatorOf(*star_, false) : nullptr;
    if (estimator == nullptr) {
        LuminosityDisplay->setText(QStringLiteral("Unknown V Luminosity"));
        RadiusLabel->setText(QStringLiteral("Cannot guess radius"));
        MassEstLabel->setText(QStringLiteral("Cannot guess mass"));
        BLumLabel->setText(QStringLiteral("Cannot gues Bolo. Luminosity"));
        TEffLabel->setText(QStringLiteral("TEff unknown"));
        return;
    }
    LuminosityDisplay->setText(QStringLiteral("V Luminosity: ") + Q(estimator->VLuminosityText()));
    RadiusLabel->setText(QStringLiteral("Radius Est. : ") + Q(estimator->RadiusText()));
    MassEstLabel->setText(QStringLiteral("Mass Est. : ") + Q(estimator->MassText()));
    BLumLabel->setText(QStringLiteral("Bolo.Luminosity Est: ") + Q(estimator->LuminosityText()));
    TEffLabel->setText(QStringLiteral("TEff Est: ") + Q(estimator->TeffText()));
}

// Numbers run from 1; 0 means no system or a component the system does not list.
int TCoreStarDataFrame::StarNumber() const {
    if (system_ == nullptr) return 0;
    for (int n = 1; n <= system_->StarCount(); ++n) {
        if (system_->GetStar(n) == component_) return n;
    }
    return 0;
}

// -1 with nothing shown; else the component's own location, then the system's, then 0 when neither
// exists.
double TCoreStarDataFrame::GetParallax() const {
    if (component_ == nullptr) return -1.0;
    if (const zb::Location* own = component_->GetLocation()) return own->GetParallax();
    return systemLocation_ ? systemLocation_->GetParallax() : 0.0;
}

// ---- Estimates -------------------------------------------------------------------------

void TCoreStarDataFrame::Reestimate(bool newParse) {
    if (star_ == nullptr || system_ == nullptr) return;
    // The system re-estimates by star number; the averaged parallax is read again afterwards
    // because re-estimating can change it.
    system_->Reestimate(StarNumber(), newParse);
    averagedParallax_ = system_->AveragedParallax();
    LoadEstimates();
}

void TCoreStarDataFrame::ShowEstimates() {
    if (star_ == nullptr || system_ == nullptr) return;
    averagedParallax_ = system_->AveragedParallax();
    LoadEstimates();
}

void TCoreStarDataFrame::ParallaxChanged() {
    if (star_ == nullptr) return;
    Reestimate(false);
}

// ---- Saving ----------------------------------------------------------------------------

void TCoreStarDataFrame::SaveSpectralType() {
    // system_ is never null here: SetStar refuses a component without a system.
    if (component_ == nullptr) return;
    // The system parses the type anew and brings every estimate up to date.
    const std::string typed = Trimmed(SpectralClassEdit->text());
    const bool taken = system_->SetStarSpectralType(StarNumber(), typed);
    averagedParallax_ = system_->AveragedParallax();
    // taken tells unstored_ whether the typed text went in; the fault text explains a refusal.
    unstored_.Answer(*spectralField_, taken, "Spectral Class", zb::NewStarBase::SpectralTypeFault(typed));
    TypeLabel->setText(component_->GetSpectralType().empty() ? QStringLiteral("Nothing")
                                                             : Q(zb::StarKinds[component_->StarKind()]));
    // A brown dwarf never changes panel, whatever its type.
    if (star_ == nullptr) return;
    const PanelMode mode = IsWhiteDwarfType(component_->GetSpectralType()) ? PanelMode::WhiteDwarf : PanelMode::Star;
    // Changing "G2V" to "DA2" on a star, for example, moves from the star panel to the white-dwarf
    // panel.
    if (mode != mode_) {
        TellTogether(unstored_.Telling(), prompter_, [this, mode] {
            // What was picked or typed in the panel being left is stored before the new panel
            // shows the model's values; what it refused goes with it, told as dropped: hidden, it
            // could be neither seen nor put right.
            SaveComponentLetter();
            SaveNotes();
            SavePanel();
            QWidget* hidden = mode_ == PanelMode::Star ? StarPanel : WhiteDwarfPanel;
            for (const QLineEdit* edit : hidden->findChildren<QLineEdit*>()) unstored_.LetGo(edit);
            // SwitchPanels must come before ShowPanel, which fills the panel named by mode_.
            SwitchPanels(mode);
            ShowCommonFields();
            ShowPanel();
            // The frame keeps no count of its own, so the system's is used.
            ApplyCountRule(system_->StarCount());
        });
    }
    LoadEstimates();
}

// component_ is not checked here: every caller returns early without a component first.
void TCoreStarDataFrame::SaveNotes() {
    // Only typed notes are written: the memo would otherwise trim stored notes.
    if (!noteField_->Modified()) return;
    const std::string text = Trimmed(noteField_->Text());
    // Answer is told whether the component took the trimmed text; the fault comes from the same
    // text.
    unstored_.Answer(*noteField_, component_->SetNotes(text), "Notes", zb::NewStarBase::NotesFault(text));
}

// The spectral type is saved only when edited; the letter and notes check their own marks.
void TCoreStarDataFrame::SaveCommon() {
    if (spectralField_->Modified()) SaveSpectralType();
    SaveComponentLetter();
    SaveNotes();
}

void TCoreStarDataFrame::SaveComponentLetter() {
    // No selection: a letter read from a file outside the table, kept as it is.
    if (!letterChoice_->Modified() || ComponentPicker->currentIndex() < 0) return;
    component_->SetComponent(S(ComponentPicker->currentText()));
    letterChoice_->ClearModified();
}

// All three empty clears existing names without creating any. A faulty designation stores only the
// superscript, and only when names exist or a superscript was typed. Otherwise names are created
// as needed: a valid "V1234" with Bayer "2" sets both.
void TCoreStarDataFrame::SaveNames() {
    if (star_ == nullptr || (!desigField_->Modified() && !bayerField_->Modified())) return;
    const std::string designation = Trimmed(VStarDesigEdit->text());
    // The white-dwarf panel has no superscript field: it leaves the stored one alone.
    const bool withSuperscript = mode_ != PanelMode::WhiteDwarf;
    const std::string superscript = withSuperscript ? Trimmed(BayerBox->text()) : std::string();
    // A designation the names line cannot hold stays in its field with why; the superscript
    // beside it is stored all the same.
    const std::string_view fault = zb::StarNames::NameTextFault(designation);
    unstored_.Answer(*desigField_, fault.empty(), "Var Desig.", fault);
    // Cleared whatever happens next: the superscript is never refused.
    bayerField_->ClearModified();
    zb::StarNames* names = star_->GetNames();
    if (fault.empty() && designation.empty() && superscript.empty()) {
        if (names != nullptr) {
            names->SetDesignation("");
            if (withSuperscript) names->SetSuperscript(0);
        }
        return;
    }
    if (!fault.empty()) {
        // Only the superscript goes in: a name set is made for one, not for nothing.
        if (!withSuperscript || (names == nullptr && superscript.empty())) return;
    }
    names = &star_->NamesOrCreate();
    if (fault.empty()) names->SetDesignation(designation);
    if (withSuperscript) {
        std::int32_t value = 0;
        // A superscript that does not parse is stored as 0.
        if (!zb::ParseInt32(superscript, value)) value = 0;
        names->SetSuperscript(value);
    }
}

// Returns true only when the system took a new V, which re-estimates the system; an unmodified
// field, the placeholder or a refused value give false.
bool TCoreStarDataFrame::SaveVisualMagnitude(const QLineEdit* edit, MaskedField* field) {
    if (!field->Modified()) return false;
    const std::string text = Trimmed(edit->text());
    if (text == S(kNoVisualMag)) {
        unstored_.Stored(edit);
        field->ClearModified();
        return false;
    }
    const std::string_view fault = zb::StarInfo::VisualMagnitudeFault(text);
    if (!unstored_.Answer(*field, fault.empty(), "Visual Mag.", fault)) return false;
    // A changed V re-estimates the whole system.
    return system_->SetStarVisualMagnitudeText(StarNumber(), text);
}

// With saveTyped false a typed value not yet stored is left alone. When not shown as double the
// value fits and any refusal is cleared. Otherwise a typed value is stored first, then the held
// value is checked against the current V.
void TCoreStarDataFrame::CheckFainterMagnitude(bool saveTyped) {
    // A typed value not yet stored is judged when its own field is left or saved.
    if (star_ == nullptr || (!saveTyped && secMagField_->Modified())) return;
    bool fits = true;
    if (ShownAsDouble()) {
        if (saveTyped && secMagField_->Modified()) {
            fits = star_->SetFainterMagnitudeText(Trimmed(SecMagEdit->text()));
            // On refusal the mark stays, so the next save tries the same text again.
            if (fits) secMagField_->ClearModified();
        }
        // One held from before may no longer lie far enough below the V shown now.
        fits = fits && star_->FainterMagnitudeFits();
    }
    if (fits) {
        unstored_.Stored(SecMagEdit);
        return;
    }
    // Told as dropped, the value is gone from the star too (as a data line without one reads);
    // one the star held that V leaves too bright would otherwise come back, refused again.
    const auto drop = [this, star = star_] {
        if (star == star_ && !star->FainterMagnitudeFits()) star->DropFainterMagnitude();
    };
    unstored_.Refused({SecMagEdit}, SecMagEdit->text(), "Secondary Magnitude", std::string(kFainterMessage),
                      std::string(kFainterMessage), drop);
}

// The fainter check comes after the arity is stored, because whether it applies depends on the
// picked arity.
void TCoreStarDataFrame::SaveStarPanel() {
    SaveNames();
    const bool vChanged = SaveVisualMagnitude(VisualMagEdit, visualMagField_);
    if (arityChoice_->Modified()) {
        star_->SetArityIndex(ArityPicker->currentIndex());
        arityChoice_->ClearModified();
    }
    int type = 0;
    // No selection: a type the picker does not offer, kept as it is.
    if (variableChoice_->Modified() && zb::VariableTypeFromPicker(VariableTypeCB->currentIndex(), type)) {
        star_->SetVariableType(type);
        variableChoice_->ClearModified();
    }
    // Estimates are reloaded only when a new V was taken.
    CheckFainterMagnitude(true);
    if (vChanged) LoadEstimates();
}

void TCoreStarDataFrame::SaveWhiteDwarfPanel() {
    SaveNames();
    const bool vChanged = SaveVisualMagnitude(WDVisMagEdit, wdVisMagField_);
    if (atmosphereChoice_->Modified()) {
        star_->SetWDAtmosphere(AtmosPicker->currentIndex());
        atmosphereChoice_->ClearModified();
    }
    // The panel shows only three binary states and one variable state: a stored value
    // that shows as what is still picked is kept, not replaced by the panel's own code.
    const int arity = WDArityPicker->currentIndex();
    // Double stores status 6; a stored status that already shows as the picked item, say 3 shown
    // as Double, is left as it is.
    if (wdArityChoice_->Modified() && arity != WDArityIndex(star_->GetArityIndex())) {
        star_->SetArityIndex(arity == kWDSingle ? 0 : arity == kWDPossiblyDouble ? 1 : kWDDoubleStatus);
    }
    // Cleared even when nothing was written, so the same pick is not compared again.
    wdArityChoice_->ClearModified();
    if (pulsatingChoice_->Modified() && CBPulsating->isChecked() != (star_->GetVariableType() != 0)) {
        // Checked stores type 5 and unchecked stores 0, and only when the check differs from the
        // stored type.
        star_->SetVariableType(CBPulsating->isChecked() ? kPulsatingType : 0);
    }
    pulsatingChoice_->ClearModified();
    CheckFainterMagnitude(true);
    if (vChanged) LoadEstimates();
}

// Mass and uncertainty go in together: one refusal marks both edits and leaves both marks set for
// another try.
void TCoreStarDataFrame::SaveBrownDwarfPanel() {
    // The mask cannot show every typed mass text (say "12.35"): only edited ones go back.
    if (!bdMassField_->Modified() && !bdUncField_->Modified()) return;
    const std::string mass = Trimmed(BDMassMEdit->text());
    const std::string uncertainty = Trimmed(BDMuncEdit->text());
    if (!brownDwarf_->SetMass(mass, uncertainty)) {
        unstored_.RefusedGroup({BDMassMEdit, BDMuncEdit}, kPlusOrMinus, "Mass (in Jupiters)",
                               std::string(zb::BrownDwarfInfo::MassFault(mass, uncertainty)));
        return;
    }
    bdMassField_->ClearModified();
    bdUncField_->ClearModified();
    unstored_.Stored(BDMassMEdit);
}

// Each panel save reads the controls of its own panel only.
void TCoreStarDataFrame::SavePanel() {
    switch (mode_) {
        case PanelMode::Star: SaveStarPanel(); break;
        case PanelMode::WhiteDwarf: SaveWhiteDwarfPanel(); break;
        case PanelMode::BrownDwarf: SaveBrownDwarfPanel(); break;
    }
}

// Not guarded itself, so an error reaches the caller; saving_ is set so that exit handlers fired
// during the save are dropped. The earlier value is put back on both paths, so a call from inside
// a guarded handler leaves the flag set.
void TCoreStarDataFrame::SaveAll() {
    if (component_ == nullptr) return;
    const bool wasSaving = saving_;
    saving_ = true;
    try {
        SaveCommon();
        SavePanel();
    } catch (...) {
        saving_ = wasSaving;
        throw;
    }
    saving_ = wasSaving;
}

// ---- Handlers --------------------------------------------------------------------------

void TCoreStarDataFrame::SpectralClassEditExit() {
    // The handlers test the same conditions their saves need, so a field left unchanged writes
    // nothing.
    if (component_ == nullptr || !spectralField_->Modified()) return;
    SaveSpectralType();
}

void TCoreStarDataFrame::VStarDesigEditExit() {
    if (star_ == nullptr || (!desigField_->Modified() && !bayerField_->Modified())) return;
    SaveNames();
}

void TCoreStarDataFrame::StarNoteEditExit() {
    if (component_ == nullptr) return;
    SaveNotes();
}

// CheckFainterMagnitude itself returns when no star is shown.
void TCoreStarDataFrame::SecMagEditExit() { CheckFainterMagnitude(true); }

void TCoreStarDataFrame::VisualMagEditExit() {
    // The guard on mode_ keeps this edit from saving while its panel is hidden.
    if (star_ == nullptr || mode_ != PanelMode::Star || !visualMagField_->Modified()) return;
    SaveVisualMagnitude(VisualMagEdit, visualMagField_);
    // Estimates reload whether or not the V was taken.
    LoadEstimates();
    // A fainter member held from before may lie too near the new V: told now, not at the save.
    CheckFainterMagnitude(false);
}

void TCoreStarDataFrame::WDVisMagEditExit() {
    if (star_ == nullptr || mode_ != PanelMode::WhiteDwarf || !wdVisMagField_->Modified()) return;
    SaveVisualMagnitude(WDVisMagEdit, wdVisMagField_);
    LoadEstimates();
    CheckFainterMagnitude(false);
}

// Only whether the secondary magnitude is editable changes; the pick is stored at the next panel
// save.
void TCoreStarDataFrame::ArityPickerChange() { ShowSecMagState(); }

void TCoreStarDataFrame::AtmosPickerChange() {
    if (star_ == nullptr || mode_ != PanelMode::WhiteDwarf) return;
    star_->SetWDAtmosphere(AtmosPicker->currentIndex());
    // Cleared so SaveWhiteDwarfPanel does not store the same atmosphere again; the re-estimate is
    // asked with a new parse.
    atmosphereChoice_->ClearModified();
    Reestimate(true);
}
