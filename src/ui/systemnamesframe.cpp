/*
 * Builds the system Names page in three columns and writes each edit back to the system the
 * selection holds when the edit happens. The columns hold the name fields and designations; the
 * preferred-name choice, constellation list and flags; and the catalogue frame, with the location
 * frame and notes below all three. ShowSystem fills everything through helpers in a fixed order,
 * text fields through unstored_ so that a refused text survives while the same system is shown.
 * After a value is stored, UpdatePreferredChoices re-enables the choices that now have a name to
 * show, and RefreshSystemName redisplays the main name. The Sun is handled apart: its names are
 * fixed and those fields are disabled.
 */
#include "systemnamesframe.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string_view>
#include <type_traits>

#include "catalogedit.h"
#include "mainlocatedit.h"
#include "maskedfield.h"
#include "namingtables.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starproxy.h"
#include "starsystem.h"

namespace {

// A whole number typed into a digits-only field; a blank field reads as 0 (none).
bool ReadWholeNumber(const QString& text, int& value) {
    // Examples: " 12 " reads 12, a blank field reads 0, and "1x" fails and leaves value as it was.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    const int read = trimmed.toInt(&ok);  // C locale, whatever the user's
    if (ok) value = read;
    return ok;
}

// The main name is typed only where it is the name shown; the Sun is "Sol" whatever it holds.
bool MainNameEditable(const zb::StarSystem& system) { return system.PreferredName() == 0 && !system.IsSun(); }

}  // namespace

// The location frame and the notes span all three columns below; row 1 and column 2 take the spare
// space.
TSystemNamesFrame::TSystemNamesFrame(zb::Prompter& prompter, ClipboardService& clipboard, BrowserService& browser,
                                     zb::StarProxy& selection, QWidget* parent)
    : QWidget(parent), prompter_(prompter), selection_(selection), unstored_(prompter) {
    setObjectName(QStringLiteral("TSystemNamesFrame"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);

    // Left column: the names and designations.
    auto* names = new QGridLayout;
    names->setSpacing(2);
    MainSystemName = Named(new QLineEdit(this), "MainSystemName");
    mainNameField_ = new MaskedField(MainSystemName);
    names->addWidget(Caption("Main System Name", this), 0, 0, 1, 2);
    names->addWidget(MainSystemName, 1, 0, 1, 2);
    ProperSystemName = Named(new QLineEdit(this), "ProperSystemName");
    properNameField_ = new MaskedField(ProperSystemName);
    names->addWidget(Caption("Proper Name", this), 2, 0, 1, 2);
    names->addWidget(ProperSystemName, 3, 0, 1, 2);
    ExtraNamesEdit = Named(new QLineEdit(this), "ExtraNamesEdit");
    extraNamesField_ = new MaskedField(ExtraNamesEdit);
    names->addWidget(Caption("Additional Names", this), 4, 0, 1, 2);
    names->addWidget(ExtraNamesEdit, 5, 0, 1, 2);

    names->addWidget(Caption("Bayer designation", this), 6, 0, 1, 2);
    BayerPickList = Named(new QComboBox(this), "BayerPickList");
    BayerPickList->addItem(QStringLiteral("(None)"));
    // Item 0 is "(None)", so a combo index is the letter's place in BayerLetters plus one;
    // ShowDesignations and BayerPickListChange pass that index to and from the system unchanged,
    // and 0 means no letter.
    for (std::string_view letter : zb::BayerLetters) BayerPickList->addItem(Q(letter));
    BayerPickList->setMaxVisibleItems(20);
    // The superscript takes one digit and the Flamsteed number up to three; keyrules::Digits
    // limits what may be typed.
    BayerSuperscriptEdit = DigitsEdit(this, "BayerSuperscriptEdit", 1);
    BayerSuperscriptEdit->setMaxLength(1);
    superscriptField_ = new MaskedField(BayerSuperscriptEdit, {}, keyrules::Digits());
    names->addWidget(BayerPickList, 7, 0);
    names->addWidget(BayerSuperscriptEdit, 7, 1);
    FlamsteedNum = DigitsEdit(this, "FlamsteedNum", 3);
    FlamsteedNum->setMaxLength(3);
    flamsteedField_ = new MaskedField(FlamsteedNum, {}, keyrules::Digits());
    names->addWidget(Caption("Flamsteed Designation", this), 8, 0);
    names->addWidget(FlamsteedNum, 8, 1);
    VariableStarNameEdit = Named(new QLineEdit(this), "VariableStarNameEdit");
    variableNameField_ = new MaskedField(VariableStarNameEdit);
    names->addWidget(Caption("Variable", this), 9, 0, 1, 2);
    names->addWidget(VariableStarNameEdit, 10, 0, 1, 2);
    names->setRowStretch(11, 1);
    grid->addLayout(names, 0, 0, 2, 1);

    // Middle column: the preferred name and the constellation.
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    PreferredGroup = Named(new QGroupBox(QStringLiteral("Preferred Name"), this), "PreferredGroup");
    auto* prefLayout = new QVBoxLayout(PreferredGroup);
    prefLayout->setContentsMargins(4, 2, 4, 2);
    prefLayout->setSpacing(0);
    PreferredButtons = new QButtonGroup(PreferredGroup);
    const char* const choices[] = {"Custom", "Proper Name", "Bayer Designation", "Flamsteed Designation",
                                   "Variable Name"};
    // Button ids 0 to 4 follow the order of choices and are the numbers stored as the system's
    // PreferredName: 0 Custom, 1 Proper Name, 2 to 4 the designations.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(choices[i]), PreferredGroup);
        PreferredButtons->addButton(button, i);
        prefLayout->addWidget(button);
    }
    middle->addWidget(PreferredGroup);
    middle->addWidget(Caption("The Constellation", this));
    SystemConstellation = Named(new QListWidget(this), "SystemConstellation");
    // Eight names at least: the page scrolls rather than squeeze the list to a few lines.
    SystemConstellation->setMinimumHeight(SystemConstellation->fontMetrics().height() * 8 + 8);
    // Row r holds constellation r + 1, so the system's Constellation() of 0 means none and maps to
    // row -1.
    for (const auto& row : zb::ConstellationNames) SystemConstellation->addItem(Q(row.name));
    SystemConstellation->setMinimumWidth(130);
    middle->addWidget(SystemConstellation, 1);
    auto* flags = new QHBoxLayout;
    ProblemCB = Named(new QCheckBox(QStringLiteral("Has Problems"), this), "ProblemCB");
    HasPlanetsCB = Named(new QCheckBox(QStringLiteral(" Planets"), this), "HasPlanetsCB");
    flags->addWidget(ProblemCB);
    flags->addWidget(HasPlanetsCB);
    middle->addLayout(flags);
    SimbadDataCB = Named(new QCheckBox(QStringLiteral("Simbad Data"), this), "SimbadDataCB");
    // Shown only: no handler is connected to this box.
    SimbadDataCB->setEnabled(false);
    middle->addWidget(SimbadDataCB);
    grid->addLayout(middle, 0, 1, 2, 1);

    // Right column: identifiers, location and notes.
    CatalogIDEditSystem = Named(new TCatalogIDEditFrame(prompter_, clipboard, browser, this), "CatalogIDEditSystem");
    grid->addWidget(CatalogIDEditSystem, 0, 2, 2, 1);
    MainLocatEditFrame1 = Named(new TMainLocatEditFrame(prompter_, clipboard, this), "MainLocatEditFrame1");
    grid->addWidget(MainLocatEditFrame1, 2, 0, 1, 3);
    SystemNotesMemo = Named(new QPlainTextEdit(this), "SystemNotesMemo");
    SystemNotesMemo->setMaximumHeight(60);
    // Tab moves on, as in every other field: a tab typed here would be stored in the notes.
    SystemNotesMemo->setTabChangesFocus(true);
    notesField_ = new MemoField(SystemNotesMemo);
    grid->addWidget(SystemNotesMemo, 3, 0, 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);

    ConnectHandlers();
}

zb::StarSystem* TSystemNamesFrame::CurrentSystem() { return selection_.System(); }

void TSystemNamesFrame::ConnectHandlers() {
    const auto onExit = [this](auto* field, void (TSystemNamesFrame::*handler)()) {
        using Field = std::remove_pointer_t<decltype(field)>;
        ConnectGuarded(prompter_, field, &Field::exited, this, [this, handler] { (this->*handler)(); });
    };
    onExit(mainNameField_, &TSystemNamesFrame::MainSystemNameExit);
    onExit(properNameField_, &TSystemNamesFrame::ProperSystemNameExit);
    onExit(variableNameField_, &TSystemNamesFrame::VariableStarNameEditExit);
    onExit(extraNamesField_, &TSystemNamesFrame::ExtraNamesEditExit);
    onExit(superscriptField_, &TSystemNamesFrame::BayerSuperscriptEditExit);
    onExit(flamsteedField_, &TSystemNamesFrame::FlamsteedNumExit);
    onExit(notesField_, &TSystemNamesFrame::SystemNotesMemoExit);

    ConnectGuarded(prompter_, PreferredButtons, &QButtonGroup::idClicked, this,
                   [this](int id) { PreferredGroupClick(id); });
    ConnectGuarded(prompter_, SystemConstellation, &QListWidget::currentRowChanged, this,
                   [this](int row) { SystemConstellationClick(row); });
    // activated fires on the user's pick only, not when ShowDesignations sets the index.
    ConnectGuarded(prompter_, BayerPickList, &QComboBox::activated, this,
                   [this](int index) { BayerPickListChange(index); });
    ConnectGuarded(prompter_, ProblemCB, &QCheckBox::clicked, this, [this](bool on) { ProblemCBClick(on); });
    ConnectGuarded(prompter_, HasPlanetsCB, &QCheckBox::clicked, this,
                   [this](bool on) { HasPlanetsCBClick(on); });
    // Runs inside the location frame's guarded save.
    MainLocatEditFrame1->SetPositionMover(
        [this](const zb::PositionWrite& write) { return MoveAndShowConstellation(write); });
}

void TSystemNamesFrame::InstallUseHandler() {
    // Runs inside the catalogue frame's guarded Use command.
    CatalogIDEditSystem->SetUseHandler([this](TCatalogIDEditFrame& frame) { UseNameBtnClick(frame); });
    // Sets the catalogue frame's star base to null; the Use command's handler then acts on the
    // current system.
    CatalogIDEditSystem->SetStarBase(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Showing and saving

void TSystemNamesFrame::ShowSystem() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // Set before any field is filled, so unstored_ knows which record the refused texts it keeps
    // belong to.
    unstored_.ShowRecord(system->Key());
    ShowDesignations();
    ShowNames();
    ShowLocation();
    ShowCatalogIDs();
    UpdatePreferredChoices();
}

void TSystemNamesFrame::ShowConstellation(bool scrollTo) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // Blocked so that showing the row does not call SystemConstellationClick and pick the
    // constellation again.
    const QSignalBlocker block(SystemConstellation);
    const bool autoScroll = SystemConstellation->hasAutoScroll();
    // With scrollTo false, auto-scroll is off for this one change, then put back as it was.
    // Example: Constellation() 0 gives row -1, which leaves no current row and clears the
    // selection.
    SystemConstellation->setAutoScroll(scrollTo && autoScroll);
    const int row = system->Constellation() - 1;
    SystemConstellation->setCurrentRow(row);
    if (row < 0) SystemConstellation->clearSelection();
    SystemConstellation->setAutoScroll(autoScroll);
}

void TSystemNamesFrame::ShowDesignations() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    ShowConstellation();
    const zb::StarNames* names = system->GetNames();
    // The Sun's record holds no name set: what these fields hold could not be stored.
    ProperSystemName->setEnabled(!system->IsSun());
    BayerSuperscriptEdit->setEnabled(!system->IsSun());
    // The Sun's fixed values are shown directly, without unstored_, so no refused text replaces
    // them.
    if (system->IsSun()) {
        properNameField_->Show(QStringLiteral("Sol"));
        superscriptField_->Show(QStringLiteral("0"));
    } else {
        unstored_.Show(*properNameField_, names ? Q(names->ProperName()) : QString());
        // A system with no name set shows 0 as well.
        superscriptField_->Show(names ? QString::number(names->Superscript()) : QStringLiteral("0"));
    }
    BayerPickList->setCurrentIndex(system->BayerIndex());
    flamsteedField_->Show(QString::number(system->FlamsteedNumber()));
    ProblemCB->setChecked(system->HasProblems());
    HasPlanetsCB->setChecked(system->HasPlanets());
    SimbadDataCB->setChecked(system->HasSimbadData());
}

void TSystemNamesFrame::ShowNames() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    const zb::StarNames* names = system->GetNames();
    // The Sun, or a system with no name set, shows a blank variable name.
    unstored_.Show(*variableNameField_, system->IsSun() || names == nullptr ? QString() : Q(names->Designation()));
    VariableStarNameEdit->setEnabled(!system->IsSun());
    unstored_.Show(*extraNamesField_, Q(system->AdditionalNames()));
    // button() gives null for an id with no button, and then no choice is changed.
    if (QAbstractButton* button = PreferredButtons->button(system->PreferredName())) button->setChecked(true);
    unstored_.Show(*mainNameField_, Q(system->DisplayName()));
    // Editable only under the Custom choice and never for the Sun, as MainNameEditable decides.
    MainSystemName->setEnabled(MainNameEditable(*system));
}

void TSystemNamesFrame::ShowLocation() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // The Sun gets the location frame's own Sun display instead of a Location.
    if (system->IsSun()) MainLocatEditFrame1->ShowSun();
    else MainLocatEditFrame1->SetLocation(system->GetLocation());
}

void TSystemNamesFrame::ShowCatalogIDs() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    CatalogIDEditSystem->SetSystem(system);
    unstored_.Show(*notesField_, Q(system->Notes()));
}

void TSystemNamesFrame::ShowNoSystem() {
    unstored_.ShowRecord(zb::SystemKey::None);
    // Both frames are given null so that neither shows the last system.
    MainLocatEditFrame1->SetLocation(nullptr);
    CatalogIDEditSystem->SetSystem(nullptr);
    for (MaskedField* field :
         {mainNameField_, properNameField_, variableNameField_, extraNamesField_, superscriptField_, flamsteedField_})
        field->Show(QString());
    notesField_->Show(QString());
    {
        // Blocked while the list and the combo are reset, so no handler takes the reset for a
        // pick.
        const QSignalBlocker blockConstellation(SystemConstellation);
        SystemConstellation->setCurrentRow(-1);
        SystemConstellation->clearSelection();
        const QSignalBlocker blockBayer(BayerPickList);
        BayerPickList->setCurrentIndex(0);
    }
    for (QCheckBox* box : {ProblemCB, HasPlanetsCB, SimbadDataCB}) {
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
}

void TSystemNamesFrame::SaveAll() {
    if (CurrentSystem() == nullptr) return;
    // The location frame saves first, told not to complain about a system without a location.
    MainLocatEditFrame1->SaveAll(/*tellNoLocation=*/false);
    if (properNameField_->Modified()) ProperSystemNameExit();
    if (variableNameField_->Modified()) VariableStarNameEditExit();
    if (extraNamesField_->Modified()) ExtraNamesEditExit();
    if (superscriptField_->Modified()) BayerSuperscriptEditExit();
    if (flamsteedField_->Modified()) FlamsteedNumExit();
    if (mainNameField_->Modified()) MainSystemNameExit();
    if (notesField_->Modified()) SystemNotesMemoExit();
}

void TSystemNamesFrame::RefreshSystemName() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // A refused main name stays while the field shows the main name; another name shown in its
    // place lets it go.
    if (system->PreferredName() != 0) unstored_.LetGo(MainSystemName);
    // Shown through unstored_, so a refused main name kept for the Custom choice stays in the
    // field.
    unstored_.Show(*mainNameField_, Q(system->DisplayName()));
    MainSystemName->setEnabled(MainNameEditable(*system));
    // Called only when set, after every redisplay of the main name.
    if (nameChanged_) nameChanged_();
}

void TSystemNamesFrame::UpdatePreferredChoices() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // The Sun's names are fixed ("Sol" whatever is chosen): it offers no choice.
    if (system->IsSun()) {
        for (QAbstractButton* button : PreferredButtons->buttons()) button->setEnabled(false);
        return;
    }
    const zb::StarNames* names = system->GetNames();
    // Custom is always offered. For example, a system with Bayer index 3, Flamsteed number 0 and
    // no name set offers Custom and Bayer Designation only.
    PreferredButtons->button(0)->setEnabled(true);
    PreferredButtons->button(1)->setEnabled(names != nullptr && !names->ProperName().empty());
    PreferredButtons->button(2)->setEnabled(system->BayerIndex() != 0);
    PreferredButtons->button(3)->setEnabled(system->FlamsteedNumber() != 0);
    PreferredButtons->button(4)->setEnabled(names != nullptr && !names->Designation().empty());
}

// ---------------------------------------------------------------------------------------------
// Field handlers

void TSystemNamesFrame::MainSystemNameExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    const std::string text = S(MainSystemName->text());
    // A refused main name stays in the field with its reason and nothing is refreshed; an accepted
    // one is redisplayed as the system now shows it.
    if (!unstored_.Answer(*mainNameField_, system->SetMainName(text), "Main System Name",
               zb::StarSystem::TextFault(zb::SystemText::MainName, text)))
        return;
    RefreshSystemName();
}

void TSystemNamesFrame::ProperSystemNameExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    zb::StarNames* names = system->GetNames();
    if (system->IsSun() || names == nullptr) return;  // the Sun's name is fixed
    const std::string text = S(ProperSystemName->text());
    // A proper name stored or cleared may enable or disable the Proper Name choice, so the choices
    // are updated before the name is redisplayed.
    if (!unstored_.Answer(*properNameField_, names->SetProperName(text), "Proper Name", zb::StarNames::NameTextFault(text))) return;
    UpdatePreferredChoices();
    RefreshSystemName();
}

void TSystemNamesFrame::VariableStarNameEditExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    zb::StarNames* names = system->GetNames();
    if (system->IsSun() || names == nullptr) return;
    const std::string text = S(VariableStarNameEdit->text());
    // As for the proper name, the Variable Name choice follows whether a designation is now held.
    if (!unstored_.Answer(*variableNameField_, names->SetDesignation(text), "Variable", zb::StarNames::NameTextFault(text))) return;
    UpdatePreferredChoices();
    RefreshSystemName();
}

void TSystemNamesFrame::ExtraNamesEditExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    const std::string text = S(ExtraNamesEdit->text());
    // No choices or name refresh follow: the additional names feed neither.
    unstored_.Answer(*extraNamesField_, system->SetAdditionalNames(text), "Additional Names",
          zb::StarSystem::TextFault(zb::SystemText::AdditionalNames, text));
}

void TSystemNamesFrame::BayerSuperscriptEditExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    zb::StarNames* names = system->GetNames();
    if (system->IsSun() || names == nullptr) return;
    // A blank field clears the superscript.
    int value = 0;
    // Unreadable text or a value SetSuperscript does not accept returns here, leaving the field as
    // typed and still marked modified.
    if (!ReadWholeNumber(BayerSuperscriptEdit->text(), value) || !names->SetSuperscript(value)) return;
    // Cleared once the value is stored, so SaveAll does not store it again.
    superscriptField_->ClearModified();
    UpdatePreferredChoices();
    RefreshSystemName();
}

void TSystemNamesFrame::FlamsteedNumExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // A blank field clears the Flamsteed number.
    int value = 0;
    // A number set or cleared here changes whether the Flamsteed choice is offered, and the name
    // shown if that choice is active.
    if (!ReadWholeNumber(FlamsteedNum->text(), value) || !system->SetFlamsteedNumber(value)) return;
    UpdatePreferredChoices();
    RefreshSystemName();
    flamsteedField_->ClearModified();
}

void TSystemNamesFrame::SystemNotesMemoExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // Read through the memo wrapper's Text, as with the other memo fields.
    const std::string text = S(notesField_->Text());
    unstored_.Answer(*notesField_, system->SetNotes(text), "System Notes", zb::StarSystem::NotesFault(text));
}

void TSystemNamesFrame::PreferredGroupClick(int choice) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // choice is the clicked button's id, 0 to 4 in the order of choices.
    system->SetPreferredName(choice);
    RefreshSystemName();
}

void TSystemNamesFrame::SystemConstellationClick(int row) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr || row < 0) return;
    // The model judges whether the pick is a choice apart from the position.
    system->PickConstellation(row + 1);
    // Only choices 2 to 4 get a refresh here, so the main name follows a constellation pick only
    // under those.
    if (system->PreferredName() >= 2) RefreshSystemName();
}

// Returns whether the position was written; no system or the Sun writes nothing. The constellation
// is read before and after the move, and the list and name are touched only when it changed. For
// example, a move that stays inside the same constellation returns written at once.
bool TSystemNamesFrame::MoveAndShowConstellation(const zb::PositionWrite& write) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr || system->IsSun()) return false;
    const int constellation = system->Constellation();
    const bool written = system->MovePosition(write);
    if (system->Constellation() == constellation) return written;
    // A click into the list saved the position on its way in: the list stays where it is, so
    // that the click lands on the constellation the user aimed at.
    ShowConstellation(QApplication::focusWidget() != SystemConstellation);
    // As in SystemConstellationClick, only the designation choices take the new constellation into
    // the name.
    if (system->PreferredName() >= 2) RefreshSystemName();
    return written;
}

void TSystemNamesFrame::BayerPickListChange(int index) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // index is the combo's index, 0 for "(None)", the same numbering the system keeps.
    system->SetBayerIndex(index);
    UpdatePreferredChoices();
    RefreshSystemName();
}

void TSystemNamesFrame::ProblemCBClick(bool checked) {
    if (zb::StarSystem* system = CurrentSystem()) system->SetHasProblems(checked);
}

void TSystemNamesFrame::HasPlanetsCBClick(bool checked) {
    if (zb::StarSystem* system = CurrentSystem()) system->SetHasPlanets(checked);
}

void TSystemNamesFrame::UseNameBtnClick(TCatalogIDEditFrame& frame) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // The chosen identifier's long name becomes the main name.
    system->SetMainName(frame.SelectedIDLongName());
    // The identifier chosen replaces whatever was typed.
    unstored_.Stored(MainSystemName);
    RefreshSystemName();
    // Cleared after the refresh, so SaveAll does not write the field back over the chosen
    // identifier.
    mainNameField_->ClearModified();
}
