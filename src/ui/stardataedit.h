#pragma once
// The main part of the component page: letter, spectral type, designation, notes and the
// fainter member's magnitude of the current component, one of three panels for what only an
// ordinary star, a brown dwarf or a white dwarf has, and the star's physical estimates.
//
// The frame never owns what it edits. Every field the user did not change saves back as it
// was stored, so showing and saving a component leaves its record unchanged.
#include <QWidget>

#include <string>

#include "unstorededits.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ChoiceModified;
class MaskedField;
class MemoField;

namespace zb {
class BrownDwarfInfo;
class Location;
class NewStarBase;
class Prompter;
class StarInfo;
class StarSystem;
}  // namespace zb

class TCoreStarDataFrame final : public QWidget {
    Q_OBJECT
public:
    enum class PanelMode { Star = 0, BrownDwarf = 1, WhiteDwarf = 2 };

    // The fainter-member message goes to prompter, which must outlive the frame.
    explicit TCoreStarDataFrame(zb::Prompter& prompter, QWidget* parent = nullptr);

    // Common controls.
    QComboBox* ComponentPicker;
    QLabel* TypeLabel;
    QLineEdit* SpectralClassEdit;
    QLineEdit* VStarDesigEdit;
    QLineEdit* BayerBox;
    QPlainTextEdit* StarNoteEdit;
    QLineEdit* SecMagEdit;
    QLabel* LuminosityDisplay;
    QLabel* RadiusLabel;
    QLabel* MassEstLabel;
    QLabel* BLumLabel;
    QLabel* TEffLabel;
    // Star panel.
    QWidget* StarPanel;
    QLineEdit* VisualMagEdit;
    QComboBox* ArityPicker;
    QComboBox* VariableTypeCB;
    // Brown-dwarf panel.
    QWidget* BrownDwarfPanel;
    QLineEdit* BDMassMEdit;
    QLineEdit* BDMuncEdit;
    // White-dwarf panel.
    QWidget* WhiteDwarfPanel;
    QLineEdit* WDVisMagEdit;
    QComboBox* AtmosPicker;
    QCheckBox* CBPulsating;
    QComboBox* WDArityPicker;

    // Fills the component-letter, binary-status and variable-type pickers, each only while empty.
    void FillPickers();
    // Edits component of system (count: the system's component count). Null component:
    // blanks and disables everything (true). A component without a system: false, nothing changes.
    bool SetStar(zb::NewStarBase* component, zb::StarSystem* system, int count);
    // The Sun's fixed texts, every control disabled.
    void ShowSun();
    // The common fields, then those of the shown panel. A value the component refuses (a
    // spectral type or designation the list file cannot hold, a visual magnitude out of range, a
    // fainter magnitude it would drop, a brown dwarf's mass that does not read) stays in its
    // field and is told once; showing another component tells it as dropped.
    void SaveAll();
    // What the fields hold that the component refused.
    UnstoredEdits& Unstored() { return unstored_; }
    // Stores the typed spectral type, switches panels when the kind of star changed (saving
    // every field first) and estimates anew. Also run when the young flag changes.
    void SaveSpectralType();
    // Re-estimates after a change of photometry and shows the estimates.
    void ParallaxChanged();
    // Shows the estimates the system's upkeep worked out (after a parallax change).
    void ShowEstimates();
    // Of the component's own location, else the system's; -1 without a component.
    double GetParallax() const;
    // 1-based position of the edited component in its system; 0 without one.
    int StarNumber() const;
    // The five estimate labels from the star's own estimator.
    void LoadEstimates();

    PanelMode Mode() const { return mode_; }
    bool SunShown() const { return sunShown_; }
    // Shows the controls of one kind of component and hides the others' (the window measures
    // the frame with each kind's).
    void SwitchPanels(PanelMode mode);

private:
    void BuildControls();
    void Clear();
    void SetControlsEnabled(bool enabled);
    void ShowCommonFields();
    void ShowPanel();
    void ApplyCountRule(int count);
    void ShowSecMagState();
    bool ShownAsDouble() const;

    void SaveCommon();
    void SaveComponentLetter();
    void SaveNames();
    void SaveNotes();
    void SaveStarPanel();
    void SaveWhiteDwarfPanel();
    void SaveBrownDwarfPanel();
    void SavePanel();
    // Sets V from the shown edit; true when V changed.
    bool SaveVisualMagnitude(const QLineEdit* edit, MaskedField* field);
    // The fainter member's magnitude of a pair shown as double: the typed one stored (when
    // saveTyped), then judged with the V held; one the list file would drop is told, once.
    void CheckFainterMagnitude(bool saveTyped);

    // Estimates through the system's upkeep (newParse: the young flag or atmosphere changed),
    // then shows them.
    void Reestimate(bool newParse);

    // Runs a handler of a control; an error is shown, never passed on to Qt.
    template <class F>
    void Guarded(F&& handler);

    void SpectralClassEditExit();
    void VStarDesigEditExit();
    void StarNoteEditExit();
    void SecMagEditExit();
    void VisualMagEditExit();
    void WDVisMagEditExit();
    void ArityPickerChange();
    void AtmosPickerChange();

    zb::Prompter& prompter_;
    UnstoredEdits unstored_;
    MaskedField* spectralField_;
    MaskedField* desigField_;
    MaskedField* bayerField_;
    MaskedField* secMagField_;
    MaskedField* visualMagField_;
    MaskedField* wdVisMagField_;
    MaskedField* bdMassField_;
    MaskedField* bdUncField_;
    MemoField* noteField_;
    ChoiceModified* letterChoice_;
    ChoiceModified* arityChoice_;
    ChoiceModified* variableChoice_;
    ChoiceModified* atmosphereChoice_;
    ChoiceModified* wdArityChoice_;
    ChoiceModified* pulsatingChoice_;

    zb::NewStarBase* component_ = nullptr;
    zb::BrownDwarfInfo* brownDwarf_ = nullptr;
    zb::StarInfo* star_ = nullptr;
    zb::StarSystem* system_ = nullptr;
    zb::Location* systemLocation_ = nullptr;
    double averagedParallax_ = 0.0;
    bool sunShown_ = false;
    PanelMode mode_ = PanelMode::Star;
    // A save in progress: exits caused by hiding a panel must not save again.
    bool saving_ = false;
};
