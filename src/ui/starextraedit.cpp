#include "starextraedit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <string>

#include "boundary.h"
#include "containerexit.h"
#include "df_strings.h"
#include "maskedfield.h"
#include "newstar.h"
#include "qtprompter.h"
#include "stardata.h"
#include "zb_errors.h"

namespace {

// Mass, luminosity, age, diameter, each value then uncertainty.
const char* const kBlankTexts[8] = {" 0.000", " 0.000", "", "", " 0.00", " 0.00", " 00.000", " 00.000"};
const char* const kSunTexts[8] = {" 1.000", " 0.000", "1.0", "0.0", " 4.57", " 0.10", " 01.00", " 00.00"};

// The masks hold the integer digits the values reach (mass up to 300, age up to 15) and one
// decimal more than the program's own texts, so stored values such as 1.1055 show whole.
constexpr const char* kMassMask = "990.0009";
constexpr const char* kAgeMask = "90.009";
constexpr const char* kDiameterMask = "9990.0009";
constexpr int kMaskDecimals = 4;

// A stored text as its mask can show it: as it is when its digits fit, else rounded (never
// cut) to the decimals the mask holds. The masked field aligns the integer part.
QString ForMask(const std::string& stored) {
    const std::string text = zb::Trim(stored);
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= static_cast<std::size_t>(kMaskDecimals))
        return QString::fromStdString(text);
    double value = 0;
    if (!zb::ParseReal(text, value)) return QString::fromStdString(text);
    return QString::fromStdString(zb::FormatReal(value, kMaskDecimals));
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Each pair's label, by which Save names it when refused.
const char* Caption(int pair) {
    static const char* const captions[] = {"Mass (in Solar Masses)", "Bolometric Luminosity ( × the Sun )",
                                           "Age (in Billions of Years)", "Diameter ( × the Sun )"};
    return captions[pair];
}

}  // namespace

TStarExtraDataFrame::TStarExtraDataFrame(zb::Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter), unstored_(prompter) {
    setObjectName(QStringLiteral("TStarExtraDataFrame"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    auto addPair = [&](QLineEdit*& value, const char* valueName, QLineEdit*& uncertainty, const char* uncName,
                       const QString& caption) {
        value = new QLineEdit(this);
        value->setObjectName(QString::fromLatin1(valueName));
        uncertainty = new QLineEdit(this);
        uncertainty->setObjectName(QString::fromLatin1(uncName));
        // Room for nine characters (the diameter's mask, or a typed luminosity) and the frame.
        const int width = fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16;
        value->setFixedWidth(width);
        uncertainty->setFixedWidth(width);
        layout->addWidget(new QLabel(caption, this), row, 0);
        layout->addWidget(value, row, 1);
        layout->addWidget(new QLabel(QStringLiteral("±"), this), row, 2);
        layout->addWidget(uncertainty, row, 3);
        ++row;
    };
    addPair(MassEdit, "MassEdit", MUncEdit, "MUncEdit", QString::fromUtf8(Caption(0)));
    addPair(BolLumEdit, "BolLumEdit", BLUncEdit, "BLUncEdit", QString::fromUtf8(Caption(1)));
    addPair(AgeEdit, "AgeEdit", AgeUncEdit, "AgeUncEdit", QString::fromUtf8(Caption(2)));
    addPair(DiameterEdit, "DiameterEdit", DiamUncEdit, "DiamUncEdit", QString::fromUtf8(Caption(3)));
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(row, 1);

    mass_ = new MaskedField(MassEdit, kMassMask);
    massUnc_ = new MaskedField(MUncEdit, kMassMask);
    lum_ = new MaskedField(BolLumEdit, {}, keyrules::UnsignedDecimal());
    lumUnc_ = new MaskedField(BLUncEdit, {}, keyrules::UnsignedDecimal());
    age_ = new MaskedField(AgeEdit, kAgeMask);
    ageUnc_ = new MaskedField(AgeUncEdit, kAgeMask);
    diameter_ = new MaskedField(DiameterEdit, kDiameterMask);
    diameterUnc_ = new MaskedField(DiamUncEdit, kDiameterMask);

    const std::pair<MaskedField*, Pair> exits[] = {
        {mass_, Pair::Mass},   {massUnc_, Pair::Mass}, {lum_, Pair::Luminosity},  {lumUnc_, Pair::Luminosity},
        {age_, Pair::Age},     {ageUnc_, Pair::Age},   {diameter_, Pair::Diameter}, {diameterUnc_, Pair::Diameter}};
    // A pair whose save failed is shown again as the record holds it, unless it holds what the
    // record refused.
    for (const auto& [field, pair] : exits) {
        ConnectGuarded(prompter_, field, &MaskedField::exited, this, [this, pair = pair] { PairExit(pair); },
                       [this, pair = pair] { ShowPair(pair); });
    }
    auto* watcher = new ContainerWatcher(this);
    ConnectGuarded(prompter_, watcher, &ContainerWatcher::clicked, this, [this] {
        if (record_ != nullptr) SaveAll(true);
    });
    Reset();
}

TStarExtraDataFrame::~TStarExtraDataFrame() = default;

TStarExtraDataFrame::PairFields TStarExtraDataFrame::Fields(Pair pair) const {
    switch (pair) {
        case Pair::Mass: return {mass_, massUnc_};
        case Pair::Luminosity: return {lum_, lumUnc_};
        case Pair::Age: return {age_, ageUnc_};
        case Pair::Diameter: return {diameter_, diameterUnc_};
    }
    return {mass_, massUnc_};
}

void TStarExtraDataFrame::ShowTexts(const char* const texts[8]) {
    MaskedField* fields[8] = {mass_, massUnc_, lum_, lumUnc_, age_, ageUnc_, diameter_, diameterUnc_};
    for (int k = 0; k < 8; ++k) unstored_.Show(*fields[k], QString::fromLatin1(texts[k]));
}

void TStarExtraDataFrame::ShowPair(Pair pair) {
    if (record_ == nullptr) return;
    const PairFields f = Fields(pair);
    const StoredPair stored = Stored(pair);
    // A refused pair stays as typed, both halves, while the record holds what it was refused over.
    if (pair == Pair::Luminosity) {
        unstored_.Show(*f.value, QString::fromStdString(stored.value));
        unstored_.Show(*f.uncertainty, QString::fromStdString(stored.uncertainty));
    } else {
        unstored_.Show(*f.value, ForMask(stored.value));
        unstored_.Show(*f.uncertainty, ForMask(stored.uncertainty));
    }
}

TStarExtraDataFrame::StoredPair TStarExtraDataFrame::Stored(Pair pair) const {
    switch (pair) {
        case Pair::Mass: return {record_->GetMassText(), record_->GetMassUncText()};
        case Pair::Luminosity: return {record_->GetLuminosityText(), record_->GetLuminosityUncText()};
        case Pair::Age: return {record_->GetAgeText(), record_->GetAgeUncText()};
        case Pair::Diameter: return {record_->GetDiameterText(), record_->GetDiameterUncText()};
    }
    return {};
}

void TStarExtraDataFrame::ShowRecord() {
    for (Pair pair : {Pair::Mass, Pair::Luminosity, Pair::Age, Pair::Diameter}) ShowPair(pair);
}

void TStarExtraDataFrame::SetEditsEnabled(bool enabled) {
    for (QLineEdit* edit : {MassEdit, MUncEdit, BolLumEdit, BLUncEdit, AgeEdit, AgeUncEdit, DiameterEdit, DiamUncEdit}) {
        edit->setEnabled(enabled);
    }
}

void TStarExtraDataFrame::DropOwnRecord() {
    if (!attached_) ownRecord_.reset();
    record_ = nullptr;
    attached_ = false;
}

bool TStarExtraDataFrame::SavePair(Pair pair) {
    if (record_ == nullptr) return false;
    const PairFields f = Fields(pair);
    // Only what the user typed is read from the fields: the other half of a pair keeps its
    // stored text, which the field may show rounded.
    if (!f.value->Modified() && !f.uncertainty->Modified()) return true;
    const StoredPair stored = Stored(pair);
    const std::string value = f.value->Modified() ? Text(f.value->Edit()) : stored.value;
    const std::string uncertainty = f.uncertainty->Modified() ? Text(f.uncertainty->Edit()) : stored.uncertainty;
    bool saved = false;
    const char* message = "";
    switch (pair) {
        case Pair::Mass:
            saved = record_->SetMass(value, uncertainty);
            message = "The values for Mass are incorrect!";
            break;
        case Pair::Luminosity: {
            // A blank luminosity is no luminosity (its uncertainty goes with it); a blank
            // uncertainty of a given luminosity is 0.
            const std::string trimmedUnc = zb::Trim(uncertainty);
            saved = record_->SetLuminosity(value, trimmedUnc.empty() ? std::string("0") : trimmedUnc);
            message = "The values for Bolometric Luminosity are incorrect!";
            break;
        }
        case Pair::Age:
            saved = record_->SetAge(value, uncertainty);
            message = "The values for Age are incorrect!";
            break;
        case Pair::Diameter:
            saved = record_->SetDiameter(value, uncertainty);
            message = "The values for Diameter are incorrect!";
            break;
    }
    if (!saved) {
        // Kept as typed (still modified, so every save tries it again), told once.
        unstored_.RefusedGroup({f.value->Edit(), f.uncertainty->Edit()}, kPlusOrMinus, Caption(static_cast<int>(pair)),
                               message, message);
        return false;
    }
    f.value->ClearModified();
    f.uncertainty->ClearModified();
    unstored_.Stored(f.value->Edit());
    // The luminosity edits show what was kept (a blank value drops its uncertainty).
    if (pair == Pair::Luminosity) ShowPair(pair);
    return true;
}

void TStarExtraDataFrame::PairExit(Pair pair) {
    if (record_ == nullptr) return;
    SavePair(pair);
}

bool TStarExtraDataFrame::SaveAll(bool stopAtRefusal) {
    if (star_ == nullptr || record_ == nullptr) return false;
    // The star's record was replaced or taken away behind the frame: what is shown no longer
    // belongs anywhere, so show the star as it is now instead of writing into a stale record.
    if (attached_ ? star_->GetExtraData() != record_ : star_->HasExtraData()) {
        SetStar(star_, false);
        return false;
    }
    // Leaving the box, the first refused pair stops the save and nothing is given or taken away;
    // the commit before the star changes keeps every pair it can, so that one refused pair does
    // not lose the others.
    bool allSaved = true;
    for (Pair pair : {Pair::Mass, Pair::Luminosity, Pair::Age, Pair::Diameter}) {
        if (SavePair(pair)) continue;
        if (stopAtRefusal) return false;
        allSaved = false;
    }
    if (record_->IsEmpty()) {
        if (attached_) {
            star_->FreeExtraData();
            ownRecord_ = std::make_unique<zb::StarExtraData>();
            record_ = ownRecord_.get();
            attached_ = false;
        }
    } else if (!attached_) {
        zb::StarExtraData& given = star_->ExtraDataOrCreate();
        given = *ownRecord_;
        ownRecord_.reset();
        record_ = &given;
        attached_ = true;
    }
    return allSaved;
}

void TStarExtraDataFrame::SetStar(zb::StarInfo* star, bool saveFirst) {
    ZB_ASSERT(star != nullptr);
    if (saveFirst) SaveAll(false);
    // Before anything is shown: another star tells what it refused, which goes with it.
    unstored_.ShowRecord(zb::SystemKey::None, star);
    DropOwnRecord();
    star_ = star;
    if (star->HasExtraData()) {
        attached_ = true;
        record_ = star->GetExtraData();
        ShowRecord();
    } else {
        ownRecord_ = std::make_unique<zb::StarExtraData>();
        record_ = ownRecord_.get();
        ShowTexts(kBlankTexts);
    }
    SetEditsEnabled(true);
}

void TStarExtraDataFrame::ShowSunValues(bool saveFirst) {
    if (saveFirst) SaveAll(false);
    unstored_.ShowRecord(zb::SystemKey::None);
    DropOwnRecord();
    star_ = nullptr;
    ShowTexts(kSunTexts);
    SetEditsEnabled(false);
}

void TStarExtraDataFrame::Detach(bool saveFirst) {
    if (saveFirst) SaveAll(false);
    unstored_.ShowRecord(zb::SystemKey::None);
    DropOwnRecord();
    star_ = nullptr;
    ShowTexts(kBlankTexts);
    SetEditsEnabled(false);
}

void TStarExtraDataFrame::Reset() {
    unstored_.ShowRecord(zb::SystemKey::None);
    DropOwnRecord();
    star_ = nullptr;
    ShowTexts(kBlankTexts);
    SetEditsEnabled(false);
}
