/*
 * Builds the Location frame's controls and writes what the user types back into a zb::Location
 * that it points to but never owns. Each line edit is wrapped in a MaskedField, whose exit signal
 * saves that field's group through FieldExit. Leaving the whole group box runs SaveAll instead.
 * SetLocation, ShowSun and SetParallaxChangedHandler change which Location is held, and
 * ShowLocation fills the fields from it through unstored_. Saves write only fields marked modified
 * since they were last shown, and a group the Location refuses is handed to unstored_ with its
 * reason. Position writes go through the owner's mover when one is set.
 */
#include "mainlocatedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>

#include "boundary.h"
#include "containerexit.h"
#include "df_strings.h"
#include "locationfields.h"
#include "maskedfield.h"
#include "newlocation.h"
#include "qtext.h"
#include "uiservices.h"
#include "qtprompter.h"

namespace {

// Named is given the new edit and its result is returned, so each edit is created, parented and
// named in one expression.
QLineEdit* MakeEdit(QWidget* parent, const char* name) { return Named(new QLineEdit(parent), name); }

// A fixed-pitch font gives every digit the same width, so right ascension and declination texts
// line up column for column; bold is applied on top.
QFont PositionFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    return font;
}

}  // namespace

// The order is: widgets, then their MaskedField and ChoiceModified wrappers (parented to the
// controls they watch), then layout, widths, the popup menu and the exit connections, and finally
// Blank and disable. Blank needs the wrappers to exist.
TMainLocatEditFrame::TMainLocatEditFrame(zb::Prompter& prompter, ClipboardService& clipboard, QWidget* parent)
    : QWidget(parent), prompter_(prompter), clipboard_(clipboard), unstored_(prompter) {
    setObjectName(QStringLiteral("TMainLocatEditFrame"));
    LocationBox = new QGroupBox(QStringLiteral("Location"), this);
    LocationBox->setObjectName(QStringLiteral("LocationBox"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(LocationBox);

    EpochPicker = new QComboBox(LocationBox);
    EpochPicker->setObjectName(QStringLiteral("EpochPicker"));
    FillEpochPicker(EpochPicker);
    RAEdit = MakeEdit(LocationBox, "RAEdit");
    DecEdit = MakeEdit(LocationBox, "DecEdit");
    RAEdit->setFont(PositionFont());
    DecEdit->setFont(PositionFont());
    PllxEdit = MakeEdit(LocationBox, "PllxEdit");
    PllxErrEdit = MakeEdit(LocationBox, "PllxErrEdit");
    UncertainLocationCB = new QCheckBox(QStringLiteral("Uncertain"), LocationBox);
    UncertainLocationCB->setObjectName(QStringLiteral("UncertainLocationCB"));
    ParallaxSourceEdit = MakeEdit(LocationBox, "ParallaxSourceEdit");
    PMMagEdit = MakeEdit(LocationBox, "PMMagEdit");
    AngleEdit = MakeEdit(LocationBox, "AngleEdit");
    RadialVEdit = MakeEdit(LocationBox, "RadialVEdit");
    OldPllxEdit = MakeEdit(LocationBox, "OldPllxEdit");

    // The four position and parallax edits get their fields from MakePositionFields, which also
    // sets their masks and widths, so they are not wrapped here.
    const PositionFields position = MakePositionFields(RAEdit, DecEdit, PllxEdit, PllxErrEdit);
    raField_ = position.ra;
    decField_ = position.dec;
    pllxField_ = position.parallax;
    pllxErrField_ = position.error;
    sourceField_ = new MaskedField(ParallaxSourceEdit);
    pmField_ = new MaskedField(PMMagEdit, {}, keyrules::UnsignedDecimal());
    // The mask "000.00" becomes the Qt mask "999.99" through QtInputMask, so all five places need
    // a digit. OnlyAt lets only 0 to 3 into place 0, which keeps the angle below 400, e.g.
    // "359.50".
    angleField_ = new MaskedField(AngleEdit, "000.00", keyrules::OnlyAt({{0, QStringLiteral("0123")}}));
    // SignedDecimal accepts digits, a point and either sign; each of "+", "-" and "." is accepted
    // only while the text does not already hold it.
    radialField_ = new MaskedField(RadialVEdit, {}, keyrules::SignedDecimal());
    oldPllxField_ = new MaskedField(OldPllxEdit);
    // Each ChoiceModified sets its mark when the picker's index or the box's tick changes, and the
    // mark stays until ClearModified.
    epochChoice_ = new ChoiceModified(prompter_, EpochPicker);
    uncertainChoice_ = new ChoiceModified(prompter_, UncertainLocationCB);

    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), LocationBox); };
    auto* grid = new QGridLayout(LocationBox);
    grid->addWidget(label("Epoch :"), 0, 0);
    grid->addWidget(EpochPicker, 0, 1);
    grid->addWidget(label("Right Ascension"), 0, 2);
    grid->addWidget(RAEdit, 0, 3);
    grid->addWidget(label("Declination"), 0, 4);
    grid->addWidget(DecEdit, 0, 5);

    auto* pllxRow = new QHBoxLayout;
    pllxRow->addWidget(PllxEdit);
    pllxRow->addWidget(label("±"));
    pllxRow->addWidget(PllxErrEdit);
    pllxRow->addWidget(label("mas"));
    pllxRow->addStretch(1);
    grid->addWidget(label("Parallax :"), 1, 0);
    grid->addLayout(pllxRow, 1, 1, 1, 2);
    grid->addWidget(UncertainLocationCB, 1, 3);
    grid->addWidget(label("Pllx. Source"), 1, 4);
    grid->addWidget(ParallaxSourceEdit, 1, 5);

    auto* pmRow = new QHBoxLayout;
    pmRow->addWidget(PMMagEdit);
    pmRow->addWidget(label("mas/yr at"));
    pmRow->addWidget(AngleEdit);
    pmRow->addWidget(label("°"));
    pmRow->addStretch(1);
    grid->addWidget(label("Proper Mot:"), 2, 0);
    grid->addLayout(pmRow, 2, 1, 1, 3);
    auto* rvRow = new QHBoxLayout;
    rvRow->addWidget(RadialVEdit);
    rvRow->addWidget(label("km/s"));
    grid->addWidget(label("Radial Velocity"), 2, 4);
    grid->addLayout(rvRow, 2, 5);

    grid->addWidget(label("Old Pllx:"), 3, 0);
    grid->addWidget(OldPllxEdit, 3, 1, 1, 5);
    grid->setColumnStretch(5, 1);

    // The edit's normal text colour is taken before any colouring, so ShowParallaxColour can
    // return to it when a parallax is no longer a copied one.
    defaultText_ = PllxEdit->palette().color(QPalette::Text);
    // Widths are counted in widths of "0" in the edit's own font. For example, each parallax edit
    // is at most ten digits wide.
    const int digit = PllxEdit->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    PllxEdit->setMaximumWidth(digit * 10);
    PllxErrEdit->setMaximumWidth(digit * 10);
    AngleEdit->setMaximumWidth(digit * 9);
    PMMagEdit->setMaximumWidth(digit * 12);
    RadialVEdit->setMaximumWidth(digit * 12);
    // Never narrower than what they show (the position and the parallax fields see to it
    // themselves): a velocity of five digits, a motion, an angle.
    RadialVEdit->setMinimumWidth(digit * 9);
    PMMagEdit->setMinimumWidth(digit * 9);
    AngleEdit->setMinimumWidth(digit * 8);

    MainLocatPopupMenu = new QMenu(this);
    MainLocatPopupMenu->setObjectName(QStringLiteral("MainLocatPopupMenu"));
    DecPosEnterMI = MainLocatPopupMenu->addAction(QStringLiteral("Enter position in Degrees..."));
    DecPosEnterMI->setObjectName(QStringLiteral("DecPosEnterMI"));
    CopyPosMI = MainLocatPopupMenu->addAction(QStringLiteral("Copy Position"));
    CopyPosMI->setObjectName(QStringLiteral("CopyPosMI"));
    // The menu opens over the group box, and the click point is mapped from box coordinates to the
    // screen before popup.
    LocationBox->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectGuarded(prompter_, LocationBox, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { MainLocatPopupMenu->popup(LocationBox->mapToGlobal(at)); });
    ConnectGuarded(prompter_, DecPosEnterMI, &QAction::triggered, this, [this] { DecPosEnterMIClick(); });
    ConnectGuarded(prompter_, CopyPosMI, &QAction::triggered, this, [this] { CopyPosMIClick(); });

    // A field's exited signal comes on focus-out, after the field is aligned to its mask. The
    // fields of a pair share one save, so leaving either RA or Dec saves the whole position, and
    // leaving either parallax edit saves value, error and flag together.
    auto onExit = [this](MaskedField* field, std::function<void()> save) {
        ConnectGuarded(prompter_, field, &MaskedField::exited, this, [this, save] { FieldExit(save); });
    };
    auto savePosition = [this] { SavePosition(true); };
    auto parallax = [this] { SaveParallax(true); };
    auto motion = [this] { SaveProperMotion(true); };
    onExit(raField_, savePosition);
    onExit(decField_, savePosition);
    onExit(pllxField_, parallax);
    onExit(pllxErrField_, parallax);
    onExit(pmField_, motion);
    onExit(angleField_, motion);
    onExit(radialField_, [this] { SaveRadialVelocity(true); });
    onExit(sourceField_, [this] { SaveParallaxSource(); });
    onExit(oldPllxField_, [this] { SaveOldParallaxes(); });
    // Leaving the group box saves every group, but only while a Location is held, so a blank frame
    // stays silent.
    auto* boxWatcher = new ContainerWatcher(LocationBox);
    ConnectGuarded(prompter_, boxWatcher, &ContainerWatcher::exited, this, [this] {
        if (location_ != nullptr) SaveAll(true);
    });

    Blank();
    SetEnabledState(false);
}

void TMainLocatEditFrame::FieldExit(const std::function<void()>& save) {
    if (location_ == nullptr) return;
    // The field's focus-out comes before the group box's exit: when the focus went to another
    // control of this window outside the box, the box's save-all follows and reports instead.
    QWidget* now = QApplication::focusWidget();
    // With no focus widget, or with focus in another window, the field saves by itself. Focus on
    // the box itself or inside it is not a move out of the box, so the field saves too.
    if (now != nullptr && now->window() == window() && !LocationBox->isAncestorOf(now) && now != LocationBox) return;
    save();
}

void TMainLocatEditFrame::SetEnabledState(bool enabled) { LocationBox->setEnabled(enabled); }

void TMainLocatEditFrame::ShowParallaxColour(bool copied) {
    ::ShowParallaxColour({PllxEdit, PllxErrEdit}, copied, defaultText_);
}

// The box's signals are blocked, so setChecked does not mark uncertainChoice_ as changed. The mark
// is cleared anyway at the end. Without a Location the box is unticked and enabled.
void TMainLocatEditFrame::ShowUncertain() {
    const QSignalBlocker blockBox(UncertainLocationCB);
    const bool follows = location_ != nullptr && location_->UncertainFollowsGaiaDR2Error();
    UncertainLocationCB->setChecked(location_ != nullptr && location_->IsUncertain());
    // A Gaia DR2 parallax's flag is the model's to set: the box only shows it.
    UncertainLocationCB->setEnabled(!follows);
    UncertainLocationCB->setToolTip(
        follows ? QStringLiteral("Follows the Gaia DR2 parallax error: uncertain above %1 mas")
                      .arg(Q(zb::FormatReal(zb::kGaiaDR2DoubtfulError, 1)))
                : QString());
    uncertainChoice_->ClearModified();
}

// The angle shows its mask's zero form "000.00". The epoch mark is cleared last because blanking
// the picker may change its index, which sets the mark.
void TMainLocatEditFrame::Blank() {
    BlankPositionFields(EpochPicker, raField_, decField_, pllxField_, pllxErrField_);
    ShowParallaxColour(false);
    ShowUncertain();
    sourceField_->Show(QString());
    pmField_->Show(QString());
    angleField_->Show(QStringLiteral("000.00"));
    radialField_->Show(QString());
    oldPllxField_->Show(QString());
    epochChoice_->ClearModified();
}

// Any held Location is forgotten first, so the new handler is never called for a Location shown
// before it.
void TMainLocatEditFrame::SetParallaxChangedHandler(std::function<void()> handler) {
    unstored_.ShowRecord(zb::SystemKey::None);
    location_ = nullptr;
    Blank();
    SetEnabledState(false);
    parallaxChanged_ = std::move(handler);
}

bool TMainLocatEditFrame::SetLocation(zb::Location* location) {
    if (location == nullptr) {
        ShowSun();
        return false;
    }
    // Before anything is shown: another location tells what it refused, which goes with it.
    unstored_.ShowRecord(zb::SystemKey::None, location);
    // Forgetting the previous record comes before the new pointer is taken, so what it refused
    // stays tied to the old Location.
    location_ = location;
    SetEnabledState(true);
    return ShowLocation();
}

bool TMainLocatEditFrame::ShowSun() {
    unstored_.ShowRecord(zb::SystemKey::None);
    // True only when a Location was actually dropped, letting the caller tell a real change from a
    // second blank.
    const bool held = location_ != nullptr;
    location_ = nullptr;
    Blank();
    SetEnabledState(false);
    return held;
}

void TMainLocatEditFrame::Reload() {
    if (location_ != nullptr) ShowLocation();
}

bool TMainLocatEditFrame::ShowLocation() {
    if (location_ == nullptr) return false;
    const zb::Location& at = *location_;
    // Motion, angle and velocity are shown with two decimals, and the parallax colour follows the
    // Location's copied-from-system mark.
    ShowPositionFields(unstored_, EpochPicker, epochChoice_, raField_, decField_, pllxField_, pllxErrField_, at);
    ShowParallaxColour(at.IsCopiedFromSystem());
    ShowUncertain();
    unstored_.Show(*sourceField_, Q(at.ParallaxSource()));
    unstored_.Show(*pmField_, Q(at.ProperMotionText(2)));
    unstored_.Show(*angleField_, Q(at.PMAngleText(2, true)));
    unstored_.Show(*radialField_, Q(at.RadialVelocityText(2)));
    unstored_.Show(*oldPllxField_, Q(at.OlderParallaxes()));
    return true;
}

// True means there is nothing to save to. The message is only shown when tellNoLocation asks.
bool TMainLocatEditFrame::NoLocation(bool tellNoLocation) {
    if (location_ != nullptr) return false;
    if (tellNoLocation) prompter_.Inform("No object to save to!");
    return true;
}

// Always false, so a save can return Refused(...) directly as its failed result.
bool TMainLocatEditFrame::Refused(std::initializer_list<const QLineEdit*> edits, const QString& between,
                                  std::string caption, std::string why) {
    unstored_.RefusedGroup(edits, between, std::move(caption), why, why);
    return false;
}

bool TMainLocatEditFrame::SavePosition(bool tellNoLocation) {
    if (NoLocation(tellNoLocation)) return false;
    // When none of the three controls was touched, nothing is written and the save counts as done.
    if (!raField_->Modified() && !decField_->Modified() && !epochChoice_->Modified()) return true;
    const int index = EpochPicker->currentIndex();
    const std::string ra = S(RAEdit->text());
    const std::string dec = S(DecEdit->text());
    const auto epoch = static_cast<zb::Epoch>(index);
    // Texts that read as the shown position move nothing, nor round the stored one.
    if (index < 0 || index >= zb::kEpochCount ||
        (!location_->SamePosition(epoch, ra, dec) &&
         !WritePosition([&](zb::Location& at) { return at.SetRADecText(epoch, ra, dec); }))) {
        RefusePosition(unstored_, EpochPicker, RAEdit, DecEdit, "Right Ascension and Declination",
                       "Right ascension or declination are incorrect!");
        return false;
    }
    // Only after a successful write are the marks cleared and RAEdit taken off the pending values,
    // so a refused position stays marked for the next save.
    raField_->ClearModified();
    decField_->ClearModified();
    epochChoice_->ClearModified();
    unstored_.Stored(RAEdit);
    return true;
}

bool TMainLocatEditFrame::WritePosition(const zb::PositionWrite& write) {
    return mover_ ? mover_(write) : write(*location_);
}

// notify is false when SaveAll calls this, so the parallax handler runs once at the end of SaveAll
// instead of twice.
bool TMainLocatEditFrame::SaveParallaxGroup(bool tellNoLocation, bool notify) {
    if (NoLocation(tellNoLocation)) return false;
    const std::string parallax = S(PllxEdit->text());
    const std::string error = S(PllxErrEdit->text());
    // Untouched fields show the parallax rounded to three decimals: writing them back would
    // round the stored value and clear the copied mark, so they count as unchanged.
    const bool typed = pllxField_->Modified() || pllxErrField_->Modified();
    // Typed texts that read as the stored parallax write nothing, so the stored precision and the
    // copied mark survive.
    if (typed && !location_->SameParallax(parallax, error)) {
        if (!location_->SetParallaxText(parallax, error)) {
            return Refused({PllxEdit, PllxErrEdit}, kPlusOrMinus, "Parallax", "Parallax values are not valid!");
        }
        // A value the user wrote is no longer a copy, so the copied colour goes.
        ShowParallaxColour(false);
        pllxField_->ClearModified();
        pllxErrField_->ClearModified();
        if (notify && parallaxChanged_) parallaxChanged_();
    }
    if (typed) unstored_.Stored(PllxEdit);
    // The box goes with a parallax the user typed or with its own change, never stale.
    if (typed || uncertainChoice_->Modified()) {
        location_->SetUncertain(UncertainLocationCB->isChecked());
        ShowUncertain();
    }
    return true;
}

bool TMainLocatEditFrame::SaveParallax(bool tellNoLocation) { return SaveParallaxGroup(tellNoLocation, true); }

bool TMainLocatEditFrame::SaveProperMotion(bool tellNoLocation) {
    if (NoLocation(tellNoLocation)) return false;
    // Untouched fields show the motion rounded to two decimals; they are not written back.
    if (!pmField_->Modified() && !angleField_->Modified()) return true;
    const std::string typed = zb::Trim(S(PMMagEdit->text()));
    // An emptied magnitude field is written as "0" rather than refused.
    const std::string motion = typed.empty() ? std::string("0") : typed;
    if (!location_->SetProperMotionText(motion, S(AngleEdit->text()))) {
        return Refused({PMMagEdit, AngleEdit}, QStringLiteral(" at "), "Proper Motion",
                       "Proper motion values are not valid!");
    }
    pmField_->ClearModified();
    angleField_->ClearModified();
    unstored_.Stored(PMMagEdit);
    return true;
}

bool TMainLocatEditFrame::SaveRadialVelocity(bool tellNoLocation) {
    if (NoLocation(tellNoLocation)) return false;
    if (!radialField_->Modified()) return true;
    const std::string text = zb::Trim(S(RadialVEdit->text()));
    // An empty field leaves velocity at 0.0, so clearing the field writes zero. A text that does
    // not parse is refused before the Location is asked.
    double velocity = 0.0;
    if (!text.empty() && !zb::ParseReal(text, velocity)) {
        return Refused({RadialVEdit}, {}, "Radial Velocity", "Radial velocity is not a number!");
    }
    if (!location_->SetRadialVelocity(velocity)) {
        return Refused({RadialVEdit}, {}, "Radial Velocity", "Radial velocity is out of bounds!");
    }
    radialField_->ClearModified();
    unstored_.Stored(RadialVEdit);
    return true;
}

void TMainLocatEditFrame::SaveParallaxSource() {
    if (location_ == nullptr || !sourceField_->Modified()) return;
    // The flag's link to the Gaia DR2 error is read before writing the source, so the box is only
    // redrawn when that link changed.
    const bool followed = location_->UncertainFollowsGaiaDR2Error();
    const std::string text = zb::Trim(S(ParallaxSourceEdit->text()));
    // Answer is given the Location's verdict and the fault text for this source, and on false the
    // method stops before showing the stored value.
    if (!unstored_.Answer(*sourceField_, location_->SetParallaxSource(text), "Pllx. Source",
                          zb::Location::SourceTextFault(zb::LocationText::ParallaxSource, text)))
        return;
    // The field shows what is stored (a ";" becomes ":").
    sourceField_->Show(Q(location_->ParallaxSource()));
    // Whether the flag follows the Gaia DR2 error goes with the source. Otherwise the box is the
    // parallax group's, and a tick not yet saved stays for that group's save.
    if (location_->UncertainFollowsGaiaDR2Error() != followed) ShowUncertain();
}

void TMainLocatEditFrame::SaveOldParallaxes() {
    // Same steps as the source: skipped unless typed, trimmed, and on acceptance shown again as
    // stored.
    if (location_ == nullptr || !oldPllxField_->Modified()) return;
    const std::string text = zb::Trim(S(OldPllxEdit->text()));
    if (!unstored_.Answer(*oldPllxField_, location_->SetOlderParallaxes(text), "Old Pllx",
                          zb::Location::SourceTextFault(zb::LocationText::OlderParallaxes, text)))
        return;
    // The field shows what is stored (a ";" becomes ":").
    oldPllxField_->Show(Q(location_->OlderParallaxes()));
}

bool TMainLocatEditFrame::SaveAll(bool tellNoLocation) {
    if (NoLocation(tellNoLocation)) return false;
    // Each group on its own: a bad right ascension must not cost the motion typed after it.
    bool ok = SavePosition(tellNoLocation);
    const bool parallaxSaved = SaveParallaxGroup(tellNoLocation, false);
    ok = parallaxSaved && ok;
    ok = SaveProperMotion(tellNoLocation) && ok;
    ok = SaveRadialVelocity(tellNoLocation) && ok;
    SaveParallaxSource();
    SaveOldParallaxes();
    // One call, after the source is in place, whether or not the parallax itself changed.
    if (parallaxSaved && parallaxChanged_) parallaxChanged_();
    return ok;
}

// EnterPositionInDegrees asks for the position and writes it through WritePosition. Nothing is
// shown when there is no Location or the entry reports false.
void TMainLocatEditFrame::DecPosEnterMIClick() {
    if (location_ == nullptr ||
        !EnterPositionInDegrees(prompter_, [this](const zb::PositionWrite& write) { return WritePosition(write); }))
        return;
    // The position entered replaces one refused before.
    unstored_.Stored(RAEdit);
    // The picker's signals are blocked so the new epoch does not mark epochChoice_. Show clears
    // the RA and Dec marks, so the fields count as untouched afterwards.
    const QSignalBlocker blockEpoch(EpochPicker);
    EpochPicker->setCurrentIndex(zb::EpochIndex(location_->GetEpoch()));
    raField_->Show(Q(location_->GetRAText()));
    decField_->Show(Q(location_->GetDecText()));
    epochChoice_->ClearModified();
}

// The shown texts are copied, not the stored position, so a value typed but not yet saved is
// copied as it stands, separated by one space.
void TMainLocatEditFrame::CopyPosMIClick() { clipboard_.SetText(S(RAEdit->text() + QLatin1Char(' ') + DecEdit->text())); }
