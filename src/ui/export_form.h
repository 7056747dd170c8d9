#pragma once
// "Export Zorbet List": the whole list written for an outside 3-D star map, as a Plorex list
// ("*.lst") or a Gravimap table ("*.csv"), with the options the user sets here. The main
// window makes one and shows it again (modeless) on every use; the options stay as left.
#include <QDialog>

#include <optional>
#include <string>

#include "mainhooks.h"
#include "sysoutput.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class MaskedField;

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class TExportForm final : public QDialog {
    Q_OBJECT
public:
    // list, prompter and hooks must outlive the dialog; owner is the main window.
    TExportForm(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* owner);

    static constexpr const char* kPlorexFilter = "Plorex Import List (*.lst)|*.lst";
    static constexpr const char* kGravimapFilter = "Comma Separated Values (*.csv)|*.csv";

    QGroupBox* ExportFormatRG;
    QRadioButton* PlorexRB;    // index 0
    QRadioButton* GravimapRB;  // index 1
    QLabel* OffsetLabel;
    QLineEdit* OffsetEdit;
    QCheckBox* AdjustPositionsCB;
    QLineEdit* TargYearEdit;
    QLabel* adLabel;
    QCheckBox* UseVexlorNamCB;
    QCheckBox* AddPUQCB;
    QCheckBox* VisLumACCB;
    QLineEdit* LumLimEdit;
    QCheckBox* UseAvgCB;
    QPushButton* DoExportBtn;

    // Commits the main window's pending edits (what is exported is what the user sees), then
    // shows the dialog and brings it to the front.
    void ShowForm();

    // 0 Plorex, 1 Gravimap.
    int ExportFormatIndex() const;
    void SetExportFormatIndex(int index);

    void AdjustPositionsCBChange();
    void VisLumACCBChange();
    void DoExportBtnClick();
    // Asks for the file and adds the format's extension; false when cancelled (or the user
    // would not replace an existing file).
    bool PickFile();
    // The options from the controls; false when a number cannot be read.
    bool BuildParams();
    // The options of the last export (nothing before the first).
    const std::optional<zb::SysOutParams>& Params() const { return params_; }
    const std::string& FileName() const { return fileName_; }
    void EnableControls(bool on);

private:
    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    QButtonGroup* formatGroup_;
    MaskedField* offsetField_;
    MaskedField* yearField_;
    MaskedField* limitField_;
    bool adjustPositions_ = false;
    bool luminosityCapitals_ = true;
    std::optional<zb::SysOutParams> params_;
    std::string fileName_;
};
