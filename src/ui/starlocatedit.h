#pragma once
// "Star Location": the frame of the component page that edits the own Location of a component
// of a multiple system (epoch, position, parallax and its error), with a popup menu for the
// position in degrees, the parallax source and the proper motion. The frame never owns the
// Location. The position is written back when one of its edits is left, the parallax when one
// of its edits is left; a click on the frame saves both.
#include <QColor>
#include <QWidget>

#include <functional>
#include <string_view>

#include "unstorededits.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class ChoiceModified;
class MaskedField;

namespace zb {
class Location;
class Prompter;
}  // namespace zb

class TStarLocatFrame final : public QWidget {
    Q_OBJECT
public:
    // prompter must outlive the frame. The frame starts blank and disabled.
    explicit TStarLocatFrame(zb::Prompter& prompter, QWidget* parent = nullptr);

    QGroupBox* StarLocatGB;
    QMenu* SmallLocatMenu;
    QComboBox* EpochPicker;
    QLineEdit* RAEdit;
    QLineEdit* DecEdit;
    QLineEdit* ParallaxEdit;
    QLineEdit* PErrorEdit;
    QAction* EnterDegPosMI;
    QAction* EnterPllxSourceMI;
    QAction* EnterMPCompMI;
    QAction* ShowPllSrcMI;
    QAction* ShowPMMi;

    // Forgets any Location, blanks and disables the controls and keeps the handler, which is
    // called after the parallax was saved.
    void SetParallaxChangedHandler(std::function<void()> handler);
    // Null: forget the Location, blank and disable (true). Otherwise the frame edits location
    // (not owned) and shows it.
    bool SetLocation(zb::Location* location);
    bool ShowLocation();
    zb::Location* HeldLocation() const { return location_; }

    // The position and the parallax, each when the user changed it since it was shown; false
    // when either failed. A value the Location refuses stays in its fields, told once.
    bool SaveAll();
    bool SaveRightAscension();
    bool SaveDeclination();
    bool SaveParallax();
    // What the fields hold that the Location refused.
    UnstoredEdits& Unstored() { return unstored_; }

    // The popup menu: enabled states, then the commands.
    void SmallLocatMenuPopup();
    void EnterDegPosMIClick();
    void EnterPllxSourceMIClick();
    void EnterMPCompMIClick();
    void ShowPllSrcMIClick();
    void ShowPMMiClick();

private:
    void Blank();
    void ShowParallaxColour(bool copied);
    // A refused position is told with why.
    bool SavePositionGroup(std::string_view why);

    zb::Prompter& prompter_;
    zb::Location* location_ = nullptr;
    std::function<void()> parallaxChanged_;
    QColor defaultText_;
    UnstoredEdits unstored_;

    MaskedField* raField_;
    MaskedField* decField_;
    MaskedField* pllxField_;
    MaskedField* pllxErrField_;
    ChoiceModified* epochChoice_;
};
