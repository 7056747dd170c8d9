/*
 * Edits one component's extra photometry: it fills masked fields from the component's flux record
 * and writes the user's changes back through the record's text setters. Text shown from the record
 * passes through UnstoredEdits, which keeps a value the record refused as it was typed and tells
 * it once. Changes are saved in three ways. Leaving one field saves that band or value and reports
 * it at once. A click on the group or the frame saves everything and stops at the first refusal.
 * SaveAll saves every value it can and reports once. "Use this Data" creates or frees the record,
 * and every save needs both a component and a record. The kind of star decides which edits are
 * offered: a white dwarf has no [Fe/H], and a brown dwarf has no U, B, G1 or Teff.
 */
#include "starext2edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>
#include <string>
#include <vector>

#include "boundary.h"
#include "containerexit.h"
#include "maskedfield.h"
#include "newstar.h"
#include "qtext.h"
#include "starfluxplus.h"
#include "zb_errors.h"
#include "qtprompter.h"

namespace {

// Text that blank magnitude fields show; kNoError is the matching text for the B and Ks error
// fields.
const QString kNoMagnitude = QStringLiteral("+99.999");
const QString kNoError = QStringLiteral("0.000");


QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Reads the edit's current text, including a value the record may still refuse.
std::string Text(const MaskedField* field) { return field->Edit()->text().toStdString(); }

// Key rule allowing a sign only in the first position, for values that can be negative.
KeyRule SignFirst() { return keyrules::OnlyAt({{0, QStringLiteral("+-")}}); }


}  // namespace

TStarExtras2Frame::TStarExtras2Frame(zb::Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter), unstored_(prompter) {
    setObjectName(QStringLiteral("TStarExtras2Frame"));
    auto* outer = new QVBoxLayout(this);

    FluxGroup = new QGroupBox(QStringLiteral("Magnitudes"), this);
    FluxGroup->setObjectName(QStringLiteral("FluxGroup"));
    auto* grid = new QGridLayout(FluxGroup);
    UEdit = DigitsEdit(FluxGroup, "UEdit", 7);
    BEdit = DigitsEdit(FluxGroup, "BEdit", 7);
    BErrEdit = DigitsEdit(FluxGroup, "BErrEdit", 5);
    REdit = DigitsEdit(FluxGroup, "REdit", 7);
    IEdit = DigitsEdit(FluxGroup, "IEdit", 7);
    JEdit = DigitsEdit(FluxGroup, "JEdit", 7);
    HEdit = DigitsEdit(FluxGroup, "HEdit", 7);
    KEdit = DigitsEdit(FluxGroup, "KEdit", 7);
    KErrEdit = DigitsEdit(FluxGroup, "KErrEdit", 5);
    GaiaEdit = DigitsEdit(FluxGroup, "GaiaEdit", 7);
    // Lays out a caption and its edit in one row; a pair adds a "±" label and the error edit in
    // the next two columns, so each call takes four grid columns.
    auto place = [&](int row, int column, const char* caption, QLineEdit* edit, QLineEdit* error) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), FluxGroup), row, column);
        grid->addWidget(edit, row, column + 1);
        if (error != nullptr) {
            grid->addWidget(new QLabel(QStringLiteral("±"), FluxGroup), row, column + 2);
            grid->addWidget(error, row, column + 3);
        }
    };
    place(0, 0, "U Mag:", UEdit, nullptr);
    place(0, 4, "B Mag:", BEdit, BErrEdit);
    place(1, 0, "Rc Mag:", REdit, nullptr);
    place(1, 4, "Ic Mag:", IEdit, nullptr);
    place(2, 0, "J Mag:", JEdit, nullptr);
    place(2, 4, "H Mag:", HEdit, nullptr);
    place(3, 0, "G1 Mag:", GaiaEdit, nullptr);
    place(3, 4, "Ks Mag:", KEdit, KErrEdit);
    FluxInfoLabel = NewLabel(FluxGroup, "FluxInfoLabel");
    FluxInfoLabel->setWordWrap(true);
    // The box's whole width, the stretching column too: wrapped at the fields' width, the colours
    // took three lines and the page a height the first window has no room for.
    grid->addWidget(FluxInfoLabel, 4, 0, 1, 9);
    grid->setColumnStretch(8, 1);
    outer->addWidget(FluxGroup);

    UseExtra2CB = new QCheckBox(QStringLiteral("Use this Data"), this);
    UseExtra2CB->setObjectName(QStringLiteral("UseExtra2CB"));
    outer->addWidget(UseExtra2CB);

    auto* lower = new QGridLayout;
    TempEdit = DigitsEdit(this, "TempEdit", 7);
    SimbadTempDisplay = NewLabel(this, "SimbadTempDisplay");
    FeHMEdit = DigitsEdit(this, "FeHMEdit", 5);
    FeHEEdit = DigitsEdit(this, "FeHEEdit", 4);
    SimbadFeHDisplay = NewLabel(this, "SimbadFeHDisplay");
    LogGEdit = DigitsEdit(this, "LogGEdit", 5);
    lower->addWidget(new QLabel(QStringLiteral("Teff:"), this), 0, 0);
    lower->addWidget(TempEdit, 0, 1);
    lower->addWidget(SimbadTempDisplay, 0, 2, 1, 3);
    lower->addWidget(new QLabel(QStringLiteral("[Fe/H]:"), this), 1, 0);
    lower->addWidget(FeHMEdit, 1, 1);
    lower->addWidget(new QLabel(QStringLiteral("±"), this), 1, 2);
    lower->addWidget(FeHEEdit, 1, 3);
    lower->addWidget(SimbadFeHDisplay, 1, 4);
    lower->addWidget(new QLabel(QStringLiteral("Log g:"), this), 2, 0);
    lower->addWidget(LogGEdit, 2, 1);
    lower->setColumnStretch(4, 1);
    outer->addLayout(lower);
    outer->addStretch(1);

    // The MaskedFields wrap the edits created above and take over their exit and modified state;
    // each save below reads the text through them.
    u_ = new MaskedField(UEdit, "#00.000", SignFirst());
    b_ = new MaskedField(BEdit, "#00.000", SignFirst());
    bErr_ = new MaskedField(BErrEdit, "0.000");
    rc_ = new MaskedField(REdit, "#00.000", SignFirst());
    ic_ = new MaskedField(IEdit, "#00.000", SignFirst());
    j_ = new MaskedField(JEdit, "#00.000", SignFirst());
    h_ = new MaskedField(HEdit, "#00.000", SignFirst());
    ks_ = new MaskedField(KEdit, "#00.000", SignFirst());
    ksErr_ = new MaskedField(KErrEdit, "0.000");
    g1_ = new MaskedField(GaiaEdit, "#00.000", SignFirst());
    temp_ = new MaskedField(TempEdit, {}, keyrules::Digits());
    feh_ = new MaskedField(FeHMEdit, "#0.00", SignFirst());
    fehErr_ = new MaskedField(FeHEEdit, "0.00");
    logG_ = new MaskedField(LogGEdit, "#0.00", SignFirst());

    // Each error field is paired with its band, so leaving BErrEdit or KErrEdit saves the whole
    // pair through SaveBand just as leaving the magnitude does.
    const std::pair<MaskedField*, Band> bandExits[] = {
        {u_, Band::U},   {b_, Band::B},   {bErr_, Band::B},   {rc_, Band::Rc}, {ic_, Band::Ic},
        {j_, Band::J},   {h_, Band::H},   {ks_, Band::Ks},    {ksErr_, Band::Ks}, {g1_, Band::G1}};
    for (const auto& [field, band] : bandExits) {
        // The init-capture gives each connection its own copy of the band.
        ConnectGuarded(prompter_, field, &MaskedField::exited, this, [this, band = band] {
            if (Record() == nullptr) return;
            // written is not needed here: with reportAtOnce true, SaveBand shows the colours and
            // reports the change itself.
            bool written = false;
            SaveBand(band, true, written);
        });
    }
    ConnectGuarded(prompter_, temp_, &MaskedField::exited, this, [this] {
        if (Record() == nullptr) return;
        bool written = false;
        SaveTemperature(true, written);
    });
    ConnectGuarded(prompter_, UseExtra2CB, &QCheckBox::toggled, this, [this](bool checked) { UseChanged(checked); });
    // Click saves pass stopAtRefusal, so only the first refused value is named and the fields
    // after it wait.
    auto saveStoppingAtRefusal = [this] {
        if (Record() != nullptr) SaveData(true);
    };
    // A click on the group is its own; passed on to the frame it would save a second time.
    FluxGroup->setAttribute(Qt::WA_NoMousePropagation);
    ConnectGuarded(prompter_, new ContainerWatcher(FluxGroup), &ContainerWatcher::clicked, this, saveStoppingAtRefusal);
    ConnectGuarded(prompter_, new ContainerWatcher(this), &ContainerWatcher::clicked, this, saveStoppingAtRefusal);
    // Starts with no component: the box is unchecked and disabled, and every edit is blank and
    // disabled.
    Reset();
}

TStarExtras2Frame::~TStarExtras2Frame() = default;

// The handler is optional; without one, changes are simply not reported.
void TStarExtras2Frame::Changed() {
    if (dataChanged_) dataChanged_();
}

// Null when no component is set, and also when the component has no flux record (the box is
// unchecked); every save returns false in that case.
zb::StarFluxPlus* TStarExtras2Frame::Record() const { return star_ != nullptr ? star_->GetFluxes() : nullptr; }

MaskedField* TStarExtras2Frame::FieldOf(Band band) const {
    switch (band) {
        case Band::U: return u_;
        case Band::B: return b_;
        case Band::Rc: return rc_;
        case Band::Ic: return ic_;
        case Band::J: return j_;
        case Band::H: return h_;
        case Band::Ks: return ks_;
        case Band::G1: return g1_;
    }
    return u_;
}

void TStarExtras2Frame::SetEditsEnabled(bool enabled) {
    // The checkbox is left out, since it is enabled by SetStar and Reset rather than by the
    // record.
    for (QLineEdit* edit : {UEdit, BEdit, BErrEdit, REdit, IEdit, JEdit, HEdit, KEdit, KErrEdit, GaiaEdit, TempEdit,
                            FeHMEdit, FeHEEdit, LogGEdit}) {
        edit->setEnabled(enabled);
    }
}

void TStarExtras2Frame::ShowBlank() {
    // Writes each field directly instead of through ShowValue, so no refused text kept by
    // unstored_ takes its place.
    for (MaskedField* field : {u_, b_, g1_, rc_, ic_, j_, h_, ks_}) field->Show(kNoMagnitude);
    bErr_->Show(kNoError);
    ksErr_->Show(kNoError);
    temp_->Show(QStringLiteral("0"));
    SimbadTempDisplay->clear();
    feh_->Show(QStringLiteral("+9.99"));
    fehErr_->Show(QStringLiteral("0.00"));
    SimbadFeHDisplay->clear();
    logG_->Show(QStringLiteral("-9.99"));
    FluxInfoLabel->clear();
}

// Joins the record's colour texts with ", " and skips empty ones. For example, parts {"", "a",
// "b"} give "Colors: a, b". If every part is empty, the label shows "Colors: " alone.
void TStarExtras2Frame::ShowColours() {
    const zb::StarFluxPlus* record = Record();
    if (record == nullptr) {
        FluxInfoLabel->clear();
        return;
    }
    std::vector<std::string> parts;
    const bool brownDwarf = star_->IsBrownDwarf();
    // A brown dwarf shows only the infrared colours. The three V-based colours also need a
    // StarInfo that holds a visual magnitude.
    if (!brownDwarf) {
        parts.push_back(record->UMinusBText());
        const auto* star = dynamic_cast<const zb::StarInfo*>(star_);
        if (star != nullptr && star->HasVisualMagnitude()) {
            const double v = star->GetVisualMagnitude();
            parts.push_back(record->BMinusVText(v));
            parts.push_back(record->VMinusIText(v));
            parts.push_back(record->VMinusKText(v));
        }
    }
    parts.push_back(record->IMinusKText());
    parts.push_back(record->JMinusHText());
    parts.push_back(record->HMinusKText());
    std::string line = "Colors: ";
    bool first = true;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!first) line += ", ";
        line += part;
        first = false;
    }
    FluxInfoLabel->setText(Q(line));
}

void TStarExtras2Frame::LoadFromStar() {
    if (star_ == nullptr) return;
    // Enables every edit first; the branches below then disable the ones this kind of star does
    // not offer.
    SetEditsEnabled(true);
    const zb::StarFluxPlus* record = Record();
    if (record == nullptr) {
        // The record went behind the frame: what it refused has nowhere to go.
        for (QLineEdit* edit : {UEdit, BEdit, REdit, IEdit, JEdit, HEdit, KEdit, GaiaEdit, TempEdit, FeHMEdit, LogGEdit})
            unstored_.LetGo(edit);
        ShowBlank();
        SetEditsEnabled(false);
        return;
    }
    // The bands every kind of component offers, in the same order as the first steps of SaveData.
    ShowValue(rc_, Q(record->RcText()));
    ShowValue(ic_, Q(record->IcText()));
    ShowValue(j_, Q(record->JText()));
    ShowValue(h_, Q(record->HText()));
    ShowValue(ks_, ksErr_, Q(record->KsText()), Q(record->KsErrText()));
    ShowValue(logG_, Q(record->LogGText()));
    // [Fe/H] is never saved for a white dwarf, so its edits are not offered either.
    const bool whiteDwarf = star_->IsWhiteDwarf();
    if (whiteDwarf) {
        unstored_.LetGo(FeHMEdit);
        feh_->Show(QStringLiteral("+9.99"));
        fehErr_->Show(QStringLiteral("0.00"));
        SimbadFeHDisplay->clear();
    } else {
        ShowValue(feh_, fehErr_, Q(record->FeHText()), Q(record->FeHErrText()));
        SimbadFeHDisplay->setText(Q(record->FeHNote()));
    }
    FeHMEdit->setEnabled(!whiteDwarf);
    FeHEEdit->setEnabled(!whiteDwarf);
    // U, B and G1 are blanked and disabled, and SaveData never saves them or Teff for a brown
    // dwarf.
    if (star_->IsBrownDwarf()) {
        for (MaskedField* field : {u_, b_, g1_}) field->Show(kNoMagnitude);
        bErr_->Show(kNoError);
        // A brown dwarf's temperature is not edited here, but a stored one is shown.
        temp_->Show(Q(record->TeffText()));
        SimbadTempDisplay->setText(Q(record->TeffNote()));
        for (QLineEdit* edit : {UEdit, BEdit, BErrEdit, GaiaEdit, TempEdit}) edit->setEnabled(false);
    } else {
        ShowValue(u_, Q(record->UText()));
        ShowValue(b_, bErr_, Q(record->BText()), Q(record->BErrText()));
        ShowValue(g1_, Q(record->G1Text()));
        ShowValue(temp_, Q(record->TeffText()));
        SimbadTempDisplay->setText(Q(record->TeffNote()));
    }
    ShowColours();
}

// Goes through unstored_, so a field holding a refused value keeps the typed text instead of the
// record's.
void TStarExtras2Frame::ShowValue(MaskedField* field, const QString& text) { unstored_.Show(*field, text); }

void TStarExtras2Frame::ShowValue(MaskedField* field, MaskedField* error, const QString& text,
                                  const QString& errorText) {
    unstored_.Show(*field, text);
    unstored_.Show(*error, errorText);
}

// With an error field, both edits are grouped so the pair is kept and told as one refusal.
void TStarExtras2Frame::Refused(MaskedField* field, MaskedField* error, const char* caption,
                                const std::string& message) {
    if (error == nullptr) {
        unstored_.RefusedGroup({field->Edit()}, {}, caption, message, message);
    } else {
        unstored_.RefusedGroup({field->Edit(), error->Edit()}, kPlusOrMinus, caption, message, message);
    }
}

// Returns false only without a record or when the record refuses the value. Returns true when the
// value was stored or had nothing to save. On a refusal the modified flags stay set, so the next
// save tries the value again.
bool TStarExtras2Frame::SaveBand(Band band, bool reportAtOnce, bool& written) {
    zb::StarFluxPlus* record = Record();
    if (record == nullptr) return false;
    MaskedField* field = FieldOf(band);
    if (band == Band::B || band == Band::Ks) {
        MaskedField* error = band == Band::B ? bErr_ : ksErr_;
        // A pair left as it was shown is not written back.
        if (!field->Modified() && !error->Modified()) return true;
        const std::string magnitude = Text(field);
        const std::string errorText = Text(error);
        // Only Ks is checked this way. If the typed texts equal what the record holds (for
        // example, a value edited and then typed back), the flags are cleared and nothing is
        // written, so written stays false and no change is reported.
        if (band == Band::Ks && magnitude == record->KsText() && errorText == record->KsErrText()) {
            field->ClearModified();
            error->ClearModified();
            unstored_.Stored(field->Edit());
            return true;
        }
        const bool saved =
            band == Band::B ? record->SetBText(magnitude, errorText) : record->SetKsText(magnitude, errorText);
        if (!saved) {
            Refused(field, error, band == Band::B ? "B Mag" : "Ks Mag",
                    band == Band::B ? "Failed to save B magnitude.\r\nOut of bounds, or not a number"
                                    : "Failed to save K magnitude.\r\nOut of bounds, or not a number");
            return false;
        }
        field->ClearModified();
        error->ClearModified();
        unstored_.Stored(field->Edit());
        written = true;
        if (reportAtOnce) {
            ShowColours();
            Changed();
        }
        return true;
    }
    if (!field->Modified()) return true;
    const std::string text = Text(field);
    bool saved = false;
    // The letter goes into the refusal message, for example "Saving J magnitude failed." for
    // Band::J, and the caption names the field.
    const char* letter = "";
    const char* caption = "";
    switch (band) {
        case Band::U: saved = record->SetUText(text); letter = "U"; caption = "U Mag"; break;
        case Band::G1: saved = record->SetG1Text(text); letter = "G"; caption = "G1 Mag"; break;
        case Band::Rc: saved = record->SetRcText(text); letter = "R"; caption = "Rc Mag"; break;
        case Band::Ic: saved = record->SetIcText(text); letter = "I"; caption = "Ic Mag"; break;
        case Band::J: saved = record->SetJText(text); letter = "J"; caption = "J Mag"; break;
        case Band::H: saved = record->SetHText(text); letter = "H"; caption = "H Mag"; break;
        // B and Ks always take the pair path above, so these cases only complete the switch.
        case Band::B:
        case Band::Ks: break;
    }
    if (!saved) {
        Refused(field, nullptr, caption,
                std::string("Saving ") + letter + " magnitude failed.\r\nNot a number or out of bounds.");
        return false;
    }
    field->ClearModified();
    unstored_.Stored(field->Edit());
    written = true;
    if (reportAtOnce) {
        ShowColours();
        Changed();
    }
    return true;
}

// Does not update the colours, since the colour line uses no temperature.
bool TStarExtras2Frame::SaveTemperature(bool reportAtOnce, bool& written) {
    zb::StarFluxPlus* record = Record();
    if (record == nullptr) return false;
    if (!temp_->Modified()) return true;
    if (!record->SetTeffText(Text(temp_))) {
        Refused(temp_, nullptr, "Teff", "Effective Temperature not valid.");
        return false;
    }
    temp_->ClearModified();
    unstored_.Stored(TempEdit);
    written = true;
    if (reportAtOnce) Changed();
    return true;
}

// [Fe/H] and its error are saved as one pair, like B and Ks. A change to either half writes both.
bool TStarExtras2Frame::SaveFeH(bool reportAtOnce, bool& written) {
    zb::StarFluxPlus* record = Record();
    if (record == nullptr) return false;
    if (!feh_->Modified() && !fehErr_->Modified()) return true;
    if (!record->SetFeHText(Text(feh_), Text(fehErr_))) {
        Refused(feh_, fehErr_, "[Fe/H]", "Fe/H not valid.");
        return false;
    }
    feh_->ClearModified();
    fehErr_->ClearModified();
    unstored_.Stored(FeHMEdit);
    written = true;
    if (reportAtOnce) Changed();
    return true;
}

bool TStarExtras2Frame::SaveLogG(bool reportAtOnce, bool& written) {
    zb::StarFluxPlus* record = Record();
    if (record == nullptr) return false;
    if (!logG_->Modified()) return true;
    if (!record->SetLogGText(Text(logG_))) {
        Refused(logG_, nullptr, "Log g", "Log g not valid.");
        return false;
    }
    logG_->ClearModified();
    unstored_.Stored(LogGEdit);
    written = true;
    // Only a white dwarf's estimates use log g.
    if (reportAtOnce && star_->IsWhiteDwarf()) Changed();
    return true;
}

// The steps follow the field order and skip what LoadFromStar disables: [Fe/H] for a white dwarf;
// Teff, U, B and G1 for a brown dwarf. The lambdas hold written by reference, which is safe
// because they only run inside this call.
bool TStarExtras2Frame::SaveData(bool stopAtRefusal) {
    if (Record() == nullptr) return false;
    const bool whiteDwarf = star_->IsWhiteDwarf();
    const bool brownDwarf = star_->IsBrownDwarf();
    bool written = false;
    // Leaving the box, each change is reported as it is made.
    const bool reportAtOnce = stopAtRefusal;
    std::vector<std::function<bool()>> steps;
    for (Band band : {Band::Rc, Band::Ic, Band::J, Band::H, Band::Ks}) {
        steps.emplace_back([=, this, &written] { return SaveBand(band, reportAtOnce, written); });
    }
    steps.emplace_back([=, this, &written] { return SaveLogG(reportAtOnce, written); });
    if (!whiteDwarf) steps.emplace_back([=, this, &written] { return SaveFeH(reportAtOnce, written); });
    if (!brownDwarf) {
        steps.emplace_back([=, this, &written] { return SaveTemperature(reportAtOnce, written); });
        for (Band band : {Band::U, Band::B, Band::G1}) {
            steps.emplace_back([=, this, &written] { return SaveBand(band, reportAtOnce, written); });
        }
    }
    // Leaving the box, one refused value is named and the rest waits; the commit (before the
    // component changes, at each activation) keeps every value it can, so that one bad field
    // does not lose the good ones typed after it.
    bool ok = true;
    // Example: if J is refused when stopAtRefusal is true, Rc and Ic are saved and reported one by
    // one, and H through G1 are not tried. When it is false, H through G1 are still saved and one
    // report follows.
    for (const auto& step : steps) {
        if (step()) continue;
        ok = false;
        if (stopAtRefusal) break;
    }
    // Commit mode reports once, and only if a value was actually written.
    if (!reportAtOnce && written) Changed();
    // Runs even after a refusal, so the colours match whatever was stored before it.
    ShowColours();
    return ok;
}

void TStarExtras2Frame::SaveAll() {
    // Commit mode: every value the record accepts is kept, and a change is reported once.
    if (star_ != nullptr) SaveData(false);
}

void TStarExtras2Frame::UseChanged(bool checked) {
    // Nothing happens when the box already matches use_ or when no component is set.
    if (checked == use_ || star_ == nullptr) return;
    if (checked) {
        // The new record is shown but not reported as a change; its values are shown as stored.
        star_->FluxesOrCreate();
        use_ = true;
        LoadFromStar();
    } else {
        // The user gives up the record, and with it whatever it refused.
        unstored_.Drop();
        SetEditsEnabled(false);
        // The fields are blanked before the record is freed, because Record() turns null once it
        // is gone.
        ShowBlank();
        star_->FreeFluxes();
        use_ = false;
        Changed();
    }
}

void TStarExtras2Frame::SetStar(zb::NewStarBase* component) {
    ZB_ASSERT(component != nullptr);
    // Before anything is shown: another component tells what it refused, which goes with it.
    unstored_.ShowRecord(zb::SystemKey::None, component);
    star_ = component;
    UseExtra2CB->setEnabled(true);
    LoadFromStar();
    // use_ is updated before the box is set, and the box's signal is blocked, so showing the state
    // never runs UseChanged, which would create or free a record.
    use_ = component->HasFluxes();
    const QSignalBlocker block(UseExtra2CB);
    UseExtra2CB->setChecked(use_);
}

// Refusals are not dropped here, so a value the record refused keeps its typed text when the same
// component is shown again.
void TStarExtras2Frame::Reload() {
    if (star_ == nullptr) return;
    use_ = star_->HasFluxes();
    {
        const QSignalBlocker block(UseExtra2CB);
        UseExtra2CB->setChecked(use_);
    }
    LoadFromStar();
}

void TStarExtras2Frame::Reset() {
    unstored_.ShowRecord(zb::SystemKey::None);
    use_ = false;
    {
        const QSignalBlocker block(UseExtra2CB);
        UseExtra2CB->setChecked(false);
    }
    UseExtra2CB->setEnabled(false);
    // With star_ null, every exit and click handler returns at once, so nothing shown afterwards
    // is saved.
    star_ = nullptr;
    ShowBlank();
    SetEditsEnabled(false);
}

void TStarExtras2Frame::ShowSunValues() {
    // The Sun's fixed values are written after Reset, so they appear with every edit disabled and
    // no record behind them; they are only displayed and never saved.
    Reset();
    temp_->Show(QStringLiteral("5772"));
    u_->Show(QStringLiteral("-25.899"));
    b_->Show(QStringLiteral("-26.057"));
    bErr_->Show(kNoError);
    g1_->Show(QStringLiteral("-26.922"));
    rc_->Show(QStringLiteral("-27.066"));
    ic_->Show(QStringLiteral("-27.411"));
    j_->Show(QStringLiteral("-27.908"));
    h_->Show(QStringLiteral("-28.194"));
    ks_->Show(QStringLiteral("-28.270"));
    ksErr_->Show(kNoError);
    feh_->Show(QStringLiteral("+0.00"));
    fehErr_->Show(QStringLiteral("0.00"));
    logG_->Show(QStringLiteral("+4.44"));
}
