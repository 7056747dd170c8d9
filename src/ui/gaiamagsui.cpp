/*
 * Edits the Gaia G, BP and RP magnitudes and their errors for one star component, in three pairs
 * of masked fields. SetStar shows a component's record, ShowSunValues shows fixed values with
 * editing off, and Reset empties and disables the fields. Leaving a field saves its band, leaving
 * the group box saves the other bands, and SaveAll saves all three before empty magnitudes are
 * dropped. A band that fails to parse, or that the star refuses, stays as typed and modified
 * through unstored_, so each later save tries it again.
 */
#include "gaiamagsui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include <string>

#include "boundary.h"
#include "containerexit.h"
#include "df_strings.h"
#include "gaiadr2base.h"
#include "maskedfield.h"
#include "newstar.h"
#include "qtext.h"
#include "qtprompter.h"
#include "utilities.h"
#include "zb_units.h"

namespace {

// Shown when a band has no usable magnitude; the error then shows kNoError.
const QString kNoMagnitude = QStringLiteral("+99.9999");
const QString kNoError = QStringLiteral("0.0000");


// Fixed point in fixed notation with the given decimals, no padding.
std::string Decimals(zb::Fixed4 value, int decimals) { return zb::FormatReal(zb::FixedToReal(value), decimals); }


}  // namespace

TGaiaMagsFrame::TGaiaMagsFrame(zb::Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter), unstored_(prompter) {
    setObjectName(QStringLiteral("TGaiaMagsFrame"));
    auto* outer = new QVBoxLayout(this);
    GaiaMagsBox = new QGroupBox(QStringLiteral("Gaia Magnitudes"), this);
    GaiaMagsBox->setObjectName(QStringLiteral("GaiaMagsBox"));
    auto* grid = new QGridLayout(GaiaMagsBox);
    GEdit = DigitsEdit(GaiaMagsBox, "GEdit", 8);
    GErrEdit = DigitsEdit(GaiaMagsBox, "GErrEdit", 6);
    BPEdit = DigitsEdit(GaiaMagsBox, "BPEdit", 8);
    BPErrEdit = DigitsEdit(GaiaMagsBox, "BPErrEdit", 6);
    RPEdit = DigitsEdit(GaiaMagsBox, "RPEdit", 8);
    RPErrEdit = DigitsEdit(GaiaMagsBox, "RPErrEdit", 6);
    const struct {
        const char* caption;
        QLineEdit* magnitude;
        QLineEdit* error;
    } rows[] = {{"G Mag:", GEdit, GErrEdit}, {"BP Mag:", BPEdit, BPErrEdit}, {"RP Mag:", RPEdit, RPErrEdit}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.caption), GaiaMagsBox), row, 0);
        grid->addWidget(r.magnitude, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("±"), GaiaMagsBox), row, 2);
        grid->addWidget(r.error, row, 3);
        ++row;
    }
    GaiaColorLabel = new QLabel(GaiaMagsBox);
    GaiaColorLabel->setObjectName(QStringLiteral("GaiaColorLabel"));
    grid->addWidget(GaiaColorLabel, row, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    outer->addWidget(GaiaMagsBox);
    outer->addStretch(1);

    // The magnitude masks take a sign first, + or -; the error masks have no sign position.
    const KeyRule signFirst = keyrules::OnlyAt({{0, QStringLiteral("+-")}});
    g_ = new MaskedField(GEdit, "#00.0000", signFirst);
    bp_ = new MaskedField(BPEdit, "#00.0000", signFirst);
    rp_ = new MaskedField(RPEdit, "#00.0000", signFirst);
    gErr_ = new MaskedField(GErrEdit, "0.0000");
    bpErr_ = new MaskedField(BPErrEdit, "0.0000");
    rpErr_ = new MaskedField(RPErrEdit, "0.0000");

    // The magnitude field and the error field of a band both save that band when left.
    const std::pair<MaskedField*, Band> exits[] = {{g_, Band::G},   {gErr_, Band::G},   {bp_, Band::BP},
                                                   {bpErr_, Band::BP}, {rp_, Band::RP}, {rpErr_, Band::RP}};
    for (const auto& [field, band] : exits) {
        // band is copied into the lambda by name, since C++17 lambdas cannot capture structured
        // bindings.
        ConnectGuarded(prompter_, field, &MaskedField::exited, this, [this, band = band] { BandExit(band); });
    }
    ConnectGuarded(prompter_, new ContainerWatcher(GaiaMagsBox), &ContainerWatcher::exited, this, [this] { BoxExit(); });
    // Starts with no component: placeholders shown, editing off.
    Reset();
}

TGaiaMagsFrame::~TGaiaMagsFrame() = default;

// Null without a component; otherwise whatever the component holds.
const zb::GaiaDR2Mags* TGaiaMagsFrame::Record() const { return star_ != nullptr ? star_->GetGaiaMags() : nullptr; }

TGaiaMagsFrame::BandFields TGaiaMagsFrame::Fields(Band band) const {
    switch (band) {
        case Band::G: return {g_, gErr_};
        case Band::BP: return {bp_, bpErr_};
        case Band::RP: return {rp_, rpErr_};
    }
    // Reached only by a value outside the three bands; it falls back to G's fields.
    return {g_, gErr_};
}

void TGaiaMagsFrame::SetEditsEnabled(bool enabled) {
    for (QLineEdit* edit : {GEdit, BPEdit, RPEdit, GErrEdit, BPErrEdit, RPErrEdit}) edit->setEnabled(enabled);
}

void TGaiaMagsFrame::ShowMismatch() {
    const zb::GaiaDR2Mags* record = Record();
    // Red only with a record that reports a colour-ratio mismatch; otherwise a fresh palette puts
    // back the default colours after an earlier red.
    const bool red = record != nullptr && record->ColourRatioMismatch();
    for (QLineEdit* edit : {GEdit, BPEdit, RPEdit}) {
        QPalette palette;  // the default colours
        if (red) palette.setColor(QPalette::Text, Qt::red);
        edit->setPalette(palette);
    }
}

void TGaiaMagsFrame::ShowRecord() {
    const zb::GaiaDR2Mags* record = Record();
    for (Band band : {Band::G, Band::BP, Band::RP}) {
        const BandFields f = Fields(band);
        // Without a record, every band shows the placeholders.
        zb::Fixed4 magnitude = zb::kFixedNone;
        zb::Fixed4 error = 0;
        if (record != nullptr) {
            magnitude = band == Band::G ? record->G() : band == Band::BP ? record->BP() : record->RP();
            error = band == Band::G ? record->GError() : band == Band::BP ? record->BPError() : record->RPError();
        }
        // A refused band stays as typed, magnitude and error, while the record holds what it was
        // refused over.
        const bool known = zb::KnownBelow90(magnitude);
        unstored_.Show(*f.magnitude, known ? Q(zb::FormatSignedFixedPoint(magnitude, true)) : kNoMagnitude);
        unstored_.Show(*f.error, known ? Q(Decimals(error, 4)) : kNoError);
    }
    ShowMismatch();
    ShowColours();
}

void TGaiaMagsFrame::ShowColours() {
    // The Sun's values are fixed text, so no record is read.
    if (sunShown_) {
        GaiaColorLabel->setText(QStringLiteral("BP−RP: 0.809"));
        return;
    }
    const zb::GaiaDR2Mags* record = Record();
    GaiaColorLabel->setText(record != nullptr ? Q(record->ColoursText()) : QString());
}

bool TGaiaMagsFrame::SaveBand(Band band, bool tellNoStar) {
    // False without a component; tellNoStar picks whether the user is told.
    if (star_ == nullptr) {
        if (tellNoStar) prompter_.Inform("No star, form should be disabled");
        return false;
    }
    const BandFields f = Fields(band);
    // A band left as it was shown is not written back.
    if (!f.magnitude->Modified() && !f.error->Modified()) return true;
    const std::string name = band == Band::G ? "G" : band == Band::BP ? "BP" : "RP";
    // Kept as typed (still modified, so every save tries it again), told once.
    const auto refused = [&](const std::string& message) {
        unstored_.RefusedGroup({f.magnitude->Edit(), f.error->Edit()}, kPlusOrMinus, name + " Mag", message, message);
        return false;
    };
    zb::Fixed4 magnitude = 0;
    // The magnitude has its own message; an unparsable error and a refusal by the star share the
    // error message.
    if (!zb::ParseInt64(f.magnitude->Edit()->text().toStdString(), magnitude)) {
        return refused(name + " magnitude is not a number!");
    }
    zb::Fixed4 error = 0;
    const std::string errorMessage = name + " Mag error is not a number!";
    if (!zb::ParseInt64(f.error->Edit()->text().toStdString(), error)) return refused(errorMessage);
    const zb::GaiaDR2Mags::Band which = band == Band::G    ? zb::GaiaDR2Mags::Band::G
                                        : band == Band::BP ? zb::GaiaDR2Mags::Band::BP
                                                           : zb::GaiaDR2Mags::Band::RP;
    if (!star_->SetGaiaBand(which, magnitude, error)) return refused(errorMessage);
    // The modified marks clear only after the star accepted both values.
    f.magnitude->ClearModified();
    f.error->ClearModified();
    unstored_.Stored(f.magnitude->Edit());
    ShowMismatch();
    return true;
}

void TGaiaMagsFrame::BandExit(Band band) {
    if (star_ == nullptr) return;
    // Remembered so that BoxExit does not save this band again.
    lastBandExit_ = static_cast<int>(band);
    // Colours are refreshed only after a BP or RP save that succeeds; a G save does not change
    // them.
    if (SaveBand(band, true) && band != Band::G) ShowColours();
}

void TGaiaMagsFrame::BoxExit() {
    if (star_ == nullptr) return;
    // The band just left is skipped, and the marker is cleared for the next exit. Saving stops at
    // the first failure: after leaving BP, G is saved and then RP; if G is refused, RP is not
    // tried.
    const int justLeft = lastBandExit_;
    lastBandExit_ = -1;
    for (Band band : {Band::G, Band::BP, Band::RP}) {
        if (static_cast<int>(band) == justLeft) continue;
        if (!SaveBand(band, true)) break;
    }
    ShowColours();
}

void TGaiaMagsFrame::SaveAll() {
    if (star_ == nullptr) return;
    // Unlike BoxExit, all three bands are tried even after a refusal, and a missing component
    // raises no message.
    for (Band band : {Band::G, Band::BP, Band::RP}) SaveBand(band, false);
    ShowColours();
    // A record left with no values is removed after the saves.
    star_->DropEmptyGaiaMags();
}

void TGaiaMagsFrame::SetStar(zb::NewStarBase* component) {
    // Before anything is shown: another component tells what it refused, which goes with it.
    unstored_.ShowRecord(zb::SystemKey::None, component);
    if (component == nullptr) {
        // No component: the same emptied, disabled state as Reset.
        Reset();
        return;
    }
    star_ = component;
    sunShown_ = false;
    lastBandExit_ = -1;
    SetEditsEnabled(true);
    ShowRecord();
}

void TGaiaMagsFrame::Reset() {
    // The component is cleared before ShowRecord, so the placeholders are what is shown.
    unstored_.ShowRecord(zb::SystemKey::None);
    star_ = nullptr;
    sunShown_ = false;
    lastBandExit_ = -1;
    ShowRecord();
    SetEditsEnabled(false);
}

void TGaiaMagsFrame::ShowSunValues() {
    unstored_.ShowRecord(zb::SystemKey::None);
    // With no component, no exit can save these values, and sunShown_ makes ShowColours show the
    // fixed colour text.
    star_ = nullptr;
    sunShown_ = true;
    lastBandExit_ = -1;
    g_->Show(QStringLiteral("-26.8930"));
    bp_->Show(QStringLiteral("-26.5210"));
    rp_->Show(QStringLiteral("-27.3300"));
    for (MaskedField* error : {gErr_, bpErr_, rpErr_}) error->Show(kNoError);
    // With no record, this puts back the default text colours.
    ShowMismatch();
    ShowColours();
    SetEditsEnabled(false);
}
