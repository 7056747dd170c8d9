#pragma once
// The main window's "Names" page: the current system's names and designations, preferred name,
// constellation, flags, catalogue identifiers, location and notes. It edits whatever system the
// selection holds at the moment a field is left, so a field can never reach a system that is no
// longer current. A name field is written back when it is left; the identifier and location
// frames keep their own rules.
#include <QWidget>

#include <functional>

#include "locationfields.h"
#include "unstorededits.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class BrowserService;
class ClipboardService;
class MaskedField;
class MemoField;
class TCatalogIDEditFrame;
class TMainLocatEditFrame;

namespace zb {
class Prompter;
class StarProxy;
class StarSystem;
}  // namespace zb

class TSystemNamesFrame final : public QWidget {
    Q_OBJECT
public:
    // The services and the selection must outlive the frame.
    TSystemNamesFrame(zb::Prompter& prompter, ClipboardService& clipboard, BrowserService& browser,
                      zb::StarProxy& selection, QWidget* parent = nullptr);

    QLineEdit* MainSystemName;
    QGroupBox* PreferredGroup;
    QButtonGroup* PreferredButtons;  // ids 0..4: "Custom" .. "Variable Name"
    QLineEdit* ProperSystemName;
    QLineEdit* ExtraNamesEdit;
    QListWidget* SystemConstellation;
    QComboBox* BayerPickList;
    QLineEdit* BayerSuperscriptEdit;
    QLineEdit* FlamsteedNum;
    QLineEdit* VariableStarNameEdit;
    TCatalogIDEditFrame* CatalogIDEditSystem;
    TMainLocatEditFrame* MainLocatEditFrame1;
    QCheckBox* ProblemCB;
    QCheckBox* HasPlanetsCB;
    QCheckBox* SimbadDataCB;
    QPlainTextEdit* SystemNotesMemo;

    // Called after the name the system is shown by may have changed (the main name field
    // shows it already): the window updates the list line and the editor's caption.
    void SetNameChangedHandler(std::function<void()> handler) { nameChanged_ = std::move(handler); }
    // The identifier frame's "Use" button, installed when the window is first activated.
    void InstallUseHandler();

    // Shows the current system: designations, names, location, identifiers, notes and which
    // preferred names it offers. A name the system refused stays in its field while the same
    // system is shown; showing another tells that it was dropped.
    void ShowSystem();
    void ShowLocation();
    // Every field blank and the identifier and location frames holding nothing.
    void ShowNoSystem();
    // Writes back the location and the fields the user changed since the system was shown.
    void SaveAll();
    // What the fields hold that the system refused.
    UnstoredEdits& Unstored() { return unstored_; }

private:
    void RefreshSystemName();
    void UpdatePreferredChoices();

    // Field handlers.
    void MainSystemNameExit();
    void ProperSystemNameExit();
    void VariableStarNameEditExit();
    void ExtraNamesEditExit();
    void BayerSuperscriptEditExit();
    void FlamsteedNumExit();
    void SystemNotesMemoExit();
    void PreferredGroupClick(int choice);
    void SystemConstellationClick(int row);
    void BayerPickListChange(int index);
    void ProblemCBClick(bool checked);
    void HasPlanetsCBClick(bool checked);
    void UseNameBtnClick(TCatalogIDEditFrame& frame);

    // The location frame's position mover: the system's move, then the constellation and the
    // name built on it shown as they followed.
    bool MoveAndShowConstellation(const zb::PositionWrite& write);

    void ConnectHandlers();
    // scrollTo: the list scrolls to the constellation shown.
    void ShowConstellation(bool scrollTo = true);
    void ShowDesignations();
    void ShowNames();
    void ShowCatalogIDs();
    zb::StarSystem* CurrentSystem();

    zb::Prompter& prompter_;
    zb::StarProxy& selection_;
    std::function<void()> nameChanged_;
    UnstoredEdits unstored_;

    MaskedField* mainNameField_;
    MaskedField* properNameField_;
    MaskedField* variableNameField_;
    MaskedField* extraNamesField_;
    MaskedField* superscriptField_;
    MaskedField* flamsteedField_;
    MemoField* notesField_;
};
