/*
 * Edits a location's epoch, right ascension, declination, parallax and parallax error, and offers
 * a context menu for entering a position in degrees, a parallax source or a proper motion. A field
 * is saved when it is left, and all of them when the frame's background is clicked. Epoch, RA and
 * Dec are written as one group and parallax with its error as a pair, each only once typed into,
 * and a text the location refuses stays shown through unstored_, which tells the prompter. The box
 * stays disabled until SetLocation gives a location, and a stored parallax calls the handler set
 * by SetParallaxChangedHandler.
 */
#include "starlocatedit.h"

#include <QAction>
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
#include "utilities2.h"
#include "zb_errors.h"
#include "qtprompter.h"

namespace {


QLineEdit* MakeEdit(QWidget* parent, const char* name) { return Named(new QLineEdit(parent), name); }

QAction* MakeItem(QMenu* menu, const char* caption, const char* name) {
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    return item;
}

}  // namespace

TStarLocatFrame::TStarLocatFrame(zb::Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter), unstored_(prompter) {
    setObjectName(QStringLiteral("TStarLocatFrame"));
    StarLocatGB = new QGroupBox(QStringLiteral("Star Location"), this);
    StarLocatGB->setObjectName(QStringLiteral("StarLocatGB"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(StarLocatGB);

    EpochPicker = new QComboBox(StarLocatGB);
    EpochPicker->setObjectName(QStringLiteral("EpochPicker"));
    // Saving casts the picker's current index straight to zb::Epoch, so the entries must follow
    // that enum's order.
    FillEpochPicker(EpochPicker);
    RAEdit = MakeEdit(StarLocatGB, "RAEdit");
    DecEdit = MakeEdit(StarLocatGB, "DecEdit");
    // A fixed-pitch font gives every digit the same width in the HMS and DMS texts.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    RAEdit->setFont(fixed);
    DecEdit->setFont(fixed);
    ParallaxEdit = MakeEdit(StarLocatGB, "ParallaxEdit");
    PErrorEdit = MakeEdit(StarLocatGB, "PErrorEdit");
    const PositionFields position = MakePositionFields(RAEdit, DecEdit, ParallaxEdit, PErrorEdit);
    raField_ = position.ra;
    decField_ = position.dec;
    pllxField_ = position.parallax;
    pllxErrField_ = position.error;
    // Tracks whether the user picked another epoch, read alongside the Modified flags of the RA
    // and Dec fields.
    epochChoice_ = new ChoiceModified(prompter_, EpochPicker);
    // Taken before anything is coloured, so ShowParallaxColour can put the normal colour back.
    defaultText_ = ParallaxEdit->palette().color(QPalette::Text);

    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), StarLocatGB); };
    auto* grid = new QGridLayout(StarLocatGB);
    grid->addWidget(label("Epoch :"), 0, 0);
    grid->addWidget(EpochPicker, 0, 1);
    grid->addWidget(label("Right Asc. (HMS)"), 1, 0);
    grid->addWidget(RAEdit, 1, 1);
    grid->addWidget(label("Decl. (DMS)"), 2, 0);
    grid->addWidget(DecEdit, 2, 1);
    grid->addWidget(label("Parallax"), 0, 2);
    grid->addWidget(ParallaxEdit, 1, 2);
    grid->addWidget(label("±"), 1, 3);
    grid->addWidget(label("Parallax Err."), 0, 4);
    grid->addWidget(PErrorEdit, 1, 4);
    grid->setColumnStretch(5, 1);
    // Each parallax edit is held to ten digit widths.
    const int digit = ParallaxEdit->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    ParallaxEdit->setMaximumWidth(digit * 10);
    PErrorEdit->setMaximumWidth(digit * 10);

    SmallLocatMenu = new QMenu(this);
    SmallLocatMenu->setObjectName(QStringLiteral("SmallLocatMenu"));
    EnterDegPosMI = MakeItem(SmallLocatMenu, "Enter Position in Degrees...", "EnterDegPosMI");
    EnterPllxSourceMI = MakeItem(SmallLocatMenu, "Enter Parallax Source...", "EnterPllxSourceMI");
    EnterMPCompMI = MakeItem(SmallLocatMenu, "Enter Proper Motion...", "EnterMPCompMI");
    ShowPllSrcMI = MakeItem(SmallLocatMenu, "Show Parallax Source...", "ShowPllSrcMI");
    ShowPMMi = MakeItem(SmallLocatMenu, "Show Proper Motion...", "ShowPMMi");
    StarLocatGB->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectGuarded(prompter_, StarLocatGB, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { SmallLocatMenu->popup(StarLocatGB->mapToGlobal(at)); });
    // Items are enabled just before the menu shows, from the location held at that moment.
    ConnectGuarded(prompter_, SmallLocatMenu, &QMenu::aboutToShow, this, [this] { SmallLocatMenuPopup(); });
    ConnectGuarded(prompter_, EnterDegPosMI, &QAction::triggered, this, [this] { EnterDegPosMIClick(); });
    ConnectGuarded(prompter_, EnterPllxSourceMI, &QAction::triggered, this, [this] { EnterPllxSourceMIClick(); });
    ConnectGuarded(prompter_, EnterMPCompMI, &QAction::triggered, this, [this] { EnterMPCompMIClick(); });
    ConnectGuarded(prompter_, ShowPllSrcMI, &QAction::triggered, this, [this] { ShowPllSrcMIClick(); });
    ConnectGuarded(prompter_, ShowPMMi, &QAction::triggered, this, [this] { ShowPMMiClick(); });

    ConnectGuarded(prompter_, raField_, &MaskedField::exited, this, [this] { SaveRightAscension(); });
    ConnectGuarded(prompter_, decField_, &MaskedField::exited, this, [this] { SaveDeclination(); });
    // Both halves of the parallax save the pair together, whichever of them was left.
    ConnectGuarded(prompter_, pllxField_, &MaskedField::exited, this, [this] { SaveParallax(); });
    ConnectGuarded(prompter_, pllxErrField_, &MaskedField::exited, this, [this] { SaveParallax(); });
    // The group box passes a click on its background on to the frame, so one watcher on the
    // frame hears clicks on either, once.
    auto* watcher = new ContainerWatcher(this);
    ConnectGuarded(prompter_, watcher, &ContainerWatcher::clicked, this, [this] { SaveAll(); });

    // Starts blank and disabled; SetLocation enables the box.
    Blank();
    StarLocatGB->setEnabled(false);
}

void TStarLocatFrame::ShowParallaxColour(bool copied) {
    ::ShowParallaxColour({ParallaxEdit, PErrorEdit}, copied, defaultText_);
}

void TStarLocatFrame::Blank() {
    BlankPositionFields(EpochPicker, raField_, decField_, pllxField_, pllxErrField_);
    // Blanking is not a user's choice, so the epoch must not count as changed at the next save.
    epochChoice_->ClearModified();
    ShowParallaxColour(false);
}

// Installing a handler also drops the current location, leaving the box blank and disabled until
// SetLocation.
void TStarLocatFrame::SetParallaxChangedHandler(std::function<void()> handler) {
    unstored_.ShowRecord(zb::SystemKey::None);
    location_ = nullptr;
    Blank();
    StarLocatGB->setEnabled(false);
    parallaxChanged_ = std::move(handler);
}

bool TStarLocatFrame::SetLocation(zb::Location* location) {
    // Before anything is shown: another location tells what it refused, which goes with it.
    unstored_.ShowRecord(zb::SystemKey::None, location);
    location_ = location;
    StarLocatGB->setEnabled(location != nullptr);
    if (location == nullptr) {
        Blank();
        return true;
    }
    // A null location returns true after blanking; otherwise the result of ShowLocation, true
    // whenever a location is held.
    return ShowLocation();
}

bool TStarLocatFrame::ShowLocation() {
    if (location_ == nullptr) return false;
    ShowPositionFields(unstored_, EpochPicker, epochChoice_, raField_, decField_, pllxField_, pllxErrField_,
                       *location_);
    ShowParallaxColour(location_->IsCopiedFromSystem());
    return true;
}

// why is the refusal message, so a group refused on leaving Dec is reported as a bad declination.
bool TStarLocatFrame::SavePositionGroup(std::string_view why) {
    if (location_ == nullptr) return false;
    // Untouched, the shown position may be older than the stored one.
    if (!raField_->Modified() && !decField_->Modified() && !epochChoice_->Modified()) return true;
    const int index = EpochPicker->currentIndex();
    const auto epoch = static_cast<zb::Epoch>(index);
    const std::string ra = S(RAEdit->text());
    const std::string dec = S(DecEdit->text());
    // The texts show the position rounded; reading them back unchanged would round it.
    if (index < 0 || index >= zb::kEpochCount ||
        (!location_->SamePosition(epoch, ra, dec) && !location_->SetRADecText(epoch, ra, dec))) {
        RefusePosition(unstored_, EpochPicker, RAEdit, DecEdit, "Right Asc. and Decl.", std::string(why));
        return false;
    }
    raField_->ClearModified();
    decField_->ClearModified();
    epochChoice_->ClearModified();
    // The RA edit stands for the whole position group among unstored_'s entries.
    unstored_.Stored(RAEdit);
    return true;
}

bool TStarLocatFrame::SaveRightAscension() { return SavePositionGroup("Right Ascension is invalid!"); }

bool TStarLocatFrame::SaveDeclination() { return SavePositionGroup("Declination is invalid!"); }

bool TStarLocatFrame::SaveParallax() {
    if (location_ == nullptr) return false;
    // Both texts are always read here; SaveAll calls this only once either half was typed into.
    if (!location_->SetParallaxText(S(ParallaxEdit->text()), S(PErrorEdit->text()))) {
        constexpr const char* kWhy = "Parallax is invalid!";
        unstored_.RefusedGroup({ParallaxEdit, PErrorEdit}, kPlusOrMinus, "Parallax", kWhy, kWhy);
        return false;
    }
    // An error of 4.0 or more marks the location uncertain: 3.9 clears the mark, 4.0 sets it.
    location_->SetUncertain(location_->GetParallaxError() >= 4.0);
    // A parallax just stored is no longer shown in the copied colour.
    ShowParallaxColour(false);
    pllxField_->ClearModified();
    pllxErrField_->ClearModified();
    unstored_.Stored(ParallaxEdit);
    // The handler runs only after the parallax and its error are stored.
    if (parallaxChanged_) parallaxChanged_();
    return true;
}

bool TStarLocatFrame::SaveAll() {
    if (location_ == nullptr) return false;
    // A position typed in the declination alone is judged as the declination.
    bool ok = raField_->Modified() || !decField_->Modified() ? SaveRightAscension() : SaveDeclination();
    // Only a typed parallax: writing back the shown one would clear a copied mark on every commit.
    if (pllxField_->Modified() || pllxErrField_->Modified()) ok = SaveParallax() && ok;
    return ok;
}

// Every item needs a location; a location copied from its system also takes no parallax source or
// proper motion from here.
void TStarLocatFrame::SmallLocatMenuPopup() {
    const bool held = location_ != nullptr;
    const bool own = held && !location_->IsCopiedFromSystem();
    EnterDegPosMI->setEnabled(held);
    ShowPllSrcMI->setEnabled(held);
    ShowPMMi->setEnabled(held);
    EnterPllxSourceMI->setEnabled(own);
    EnterMPCompMI->setEnabled(own);
}

void TStarLocatFrame::EnterDegPosMIClick() {
    // The entry is written through the callback straight into the held location; on success the
    // fields are shown again from it.
    if (location_ != nullptr &&
        EnterPositionInDegrees(prompter_, [this](const zb::PositionWrite& write) { return write(*location_); })) {
        // The position entered replaces one refused before, shown as stored.
        unstored_.Stored(RAEdit);
        raField_->ClearModified();
        decField_->ClearModified();
        ShowLocation();
    }
}

void TStarLocatFrame::EnterPllxSourceMIClick() {
    if (location_ == nullptr) return;
    // The current source is offered as the starting text; the answer is trimmed before it is
    // checked.
    const std::string answer =
        zb::Trim(prompter_.InputBox("Source Entry", "Enter the Parallax Source below:", location_->ParallaxSource()));
    if (answer.empty()) {
        prompter_.Inform("Empty source not accepted.");
        return;
    }
    // The refusal names the fault the location finds in the text.
    if (!location_->SetParallaxSource(answer)) {
        prompter_.Inform(UnstoredEdits::RefusedText(
            "Parallax Source", zb::Location::SourceTextFault(zb::LocationText::ParallaxSource, answer)));
    }
}

void TStarLocatFrame::EnterMPCompMIClick() {
    if (location_ == nullptr) return;
    std::string rest = prompter_.InputBox(
        "PM Entry", "Enter RA and Dec Proper Motions components (in\r\nmilli-arcsec, separated by a space) below:", "");
    std::string first;
    double east = 0.0, north = 0.0;
    bool set = false;
    // The first word is read as the RA component (east) and the rest as the Dec component (north);
    // blank or unparsable input leaves set false.
    if (zb::SplitOffFirstWord(rest, first) && zb::ParseRealPair(first, rest, east, north)) {
        try {
            const zb::PolarMotion polar = zb::ProperMotionToPolar(north, east);
            set = location_->SetProperMotion(polar.total, polar.positionAngle);
        } catch (const zb::ArithmeticError&) {
            set = false;  // components too large to combine: out of range anyway
        }
    }
    // Any failure, from parsing, range or arithmetic, gives the same single message.
    prompter_.Inform(set ? "Proper Motion set." : "Proper Motion not set!");
}

void TStarLocatFrame::ShowPllSrcMIClick() {
    if (location_ == nullptr) return;
    prompter_.Inform("Parallax Source: " + location_->ParallaxSource());
}

void TStarLocatFrame::ShowPMMiClick() {
    if (location_ == nullptr) return;
    // Both values are trimmed and shown with one decimal, the angle in degrees.
    prompter_.Inform("Proper Motion: " + zb::Trim(location_->ProperMotionText(1)) + " mas/yr at " +
                     zb::Trim(location_->PMAngleText(1, false)) + "\u00b0");
}
