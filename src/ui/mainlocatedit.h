#pragma once
// "Location": the frame of the system page that edits the current system's Location (epoch,
// position, parallax with its error, source and history, the uncertain flag, proper motion and
// radial velocity). The frame never owns the Location. Each group of fields is written back
// when one of its controls is left; leaving the group box saves everything.
#include <QColor>
#include <QWidget>

#include <functional>

#include "locationfields.h"
#include "unstorededits.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class ChoiceModified;
class ClipboardService;
class MaskedField;

namespace zb {
class Location;
class Prompter;
}  // namespace zb

class TMainLocatEditFrame final : public QWidget {
    Q_OBJECT
public:
    // prompter and clipboard must outlive the frame. The frame starts blank and disabled.
    TMainLocatEditFrame(zb::Prompter& prompter, ClipboardService& clipboard, QWidget* parent = nullptr);

    QGroupBox* LocationBox;
    QMenu* MainLocatPopupMenu;
    QComboBox* EpochPicker;
    QLineEdit* RAEdit;
    QLineEdit* DecEdit;
    QLineEdit* PllxEdit;
    QLineEdit* PllxErrEdit;
    QCheckBox* UncertainLocationCB;
    QLineEdit* ParallaxSourceEdit;
    QLineEdit* PMMagEdit;
    QLineEdit* AngleEdit;
    QLineEdit* RadialVEdit;
    QLineEdit* OldPllxEdit;
    QAction* DecPosEnterMI;
    QAction* CopyPosMI;

    // Forgets any Location, blanks and disables the controls and keeps the handler, which is
    // called after the parallax changed and after every save-all whose parallax group saved.
    void SetParallaxChangedHandler(std::function<void()> handler);
    // How the position is written: the owner's move of it (the system's, which keeps what
    // follows the position), which shows what followed. Without one the frame writes the
    // Location itself.
    void SetPositionMover(PositionMover mover) { mover_ = std::move(mover); }
    // Null: as ShowSun, false. Otherwise the frame edits location (not owned) and shows it.
    bool SetLocation(zb::Location* location);
    // Forgets the Location, blanks and disables the controls; whether one was held.
    bool ShowSun();
    // Shows the held Location again after a command changed it behind the frame.
    void Reload();
    bool ShowLocation();
    zb::Location* HeldLocation() const { return location_; }

    // Every group is saved on its own, so a good group is kept beside a bad one; false when
    // any group failed. A group the Location refuses stays in its fields, told once. Without a
    // Location, "No object to save to!" is told when tellNoLocation asks. Only what the user
    // changed since the Location was shown is written: a command may have changed the rest
    // behind the frame.
    bool SaveAll(bool tellNoLocation);
    bool SavePosition(bool tellNoLocation);
    bool SaveParallax(bool tellNoLocation);
    bool SaveProperMotion(bool tellNoLocation);
    bool SaveRadialVelocity(bool tellNoLocation);
    void SaveParallaxSource();
    void SaveOldParallaxes();
    // What the fields hold that the Location refused.
    UnstoredEdits& Unstored() { return unstored_; }

    // The popup menu's commands.
    void DecPosEnterMIClick();
    void CopyPosMIClick();

private:
    void Blank();
    // The box shows the flag; it cannot be changed while the flag follows the Gaia DR2 error.
    void ShowUncertain();
    void SetEnabledState(bool enabled);
    void ShowParallaxColour(bool copied);
    bool NoLocation(bool tellNoLocation);
    bool SaveParallaxGroup(bool tellNoLocation, bool notify);
    // The group's typed value (the edits' texts joined by between) stays pending with why, told
    // as it is when first met; false.
    bool Refused(std::initializer_list<const QLineEdit*> edits, const QString& between, std::string caption,
                 std::string why);
    // The position written through the owner's mover, or straight into the Location without one.
    bool WritePosition(const zb::PositionWrite& write);
    // A field's own exit; skipped when the focus left the group box, whose exit saves all.
    void FieldExit(const std::function<void()>& save);

    zb::Prompter& prompter_;
    ClipboardService& clipboard_;
    zb::Location* location_ = nullptr;
    std::function<void()> parallaxChanged_;
    PositionMover mover_;
    QColor defaultText_;
    UnstoredEdits unstored_;

    MaskedField* raField_;
    MaskedField* decField_;
    MaskedField* pllxField_;
    MaskedField* pllxErrField_;
    MaskedField* sourceField_;
    MaskedField* pmField_;
    MaskedField* angleField_;
    MaskedField* radialField_;
    MaskedField* oldPllxField_;
    ChoiceModified* epochChoice_;
    ChoiceModified* uncertainChoice_;
};
