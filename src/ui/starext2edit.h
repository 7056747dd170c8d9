#pragma once
// The extra photometry of a component: U, B, Rc, Ic, J, H, Ks and Gaia G1 magnitudes, the
// errors of B and Ks, the effective temperature, [Fe/H] and log g. "Use this Data" gives the
// component a record (all values none) or takes it away.
#include <QWidget>

#include <functional>
#include <string>

#include "unstorededits.h"

namespace zb {
class NewStarBase;
class Prompter;
class StarFluxPlus;
}  // namespace zb

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class MaskedField;

class TStarExtras2Frame final : public QWidget {
    Q_OBJECT
public:
    // Called after a value of the component's photometry changed (or the record went away).
    using DataChangedHandler = std::function<void()>;

    // prompter tells what the record refuses; it must outlive the frame.
    explicit TStarExtras2Frame(zb::Prompter& prompter, QWidget* parent = nullptr);
    ~TStarExtras2Frame() override;

    QGroupBox* FluxGroup;
    QLineEdit* UEdit;
    QLineEdit* BEdit;
    QLineEdit* BErrEdit;
    QLineEdit* REdit;
    QLineEdit* IEdit;
    QLineEdit* JEdit;
    QLineEdit* HEdit;
    QLineEdit* KEdit;
    QLineEdit* KErrEdit;
    QLineEdit* GaiaEdit;
    QLabel* FluxInfoLabel;
    QCheckBox* UseExtra2CB;
    QLineEdit* TempEdit;
    QLabel* SimbadTempDisplay;
    QLineEdit* FeHMEdit;
    QLineEdit* FeHEEdit;
    QLabel* SimbadFeHDisplay;
    QLineEdit* LogGEdit;

    // Edits the component's record; component must not be null.
    void SetStar(zb::NewStarBase* component);
    // Silent save of every field when a component is set.
    void SaveAll();
    // Saves the fields the user changed. False without a record or when a value was refused.
    // stopAtRefusal (the user leaving the box): it stops at the first refused value and reports
    // each change as it is made; otherwise it saves every value it can and reports once. A
    // refused value stays in its fields, told once either way, and is kept through a new
    // showing of the same component.
    bool SaveData(bool stopAtRefusal);
    // What the fields hold that the record refused.
    UnstoredEdits& Unstored() { return unstored_; }
    // Shows the component again after outside changes (its record may have come or gone).
    void Reload();
    void Reset();
    void ShowSunValues();
    void SetDataChangedHandler(DataChangedHandler handler) { dataChanged_ = std::move(handler); }
    // Fills every control from the component's record.
    void LoadFromStar();

private:
    enum class Band { U, B, Rc, Ic, J, H, Ks, G1 };

    zb::StarFluxPlus* Record() const;
    MaskedField* FieldOf(Band band) const;
    // Each sets written when it stored a value; reportAtOnce shows the colours and tells the
    // data-changed handler of it at once.
    bool SaveBand(Band band, bool reportAtOnce, bool& written);
    bool SaveTemperature(bool reportAtOnce, bool& written);
    bool SaveFeH(bool reportAtOnce, bool& written);
    bool SaveLogG(bool reportAtOnce, bool& written);
    // The value of field (with its error, if any) was refused: kept as typed, told once.
    void Refused(MaskedField* field, MaskedField* error, const char* caption, const std::string& message);
    // Shown from the record unless it holds a refused value, kept as typed (both halves of a pair).
    void ShowValue(MaskedField* field, const QString& text);
    void ShowValue(MaskedField* field, MaskedField* error, const QString& text, const QString& errorText);
    void ShowBlank();
    void ShowColours();
    void SetEditsEnabled(bool enabled);
    void UseChanged(bool checked);
    void Changed();

    zb::Prompter& prompter_;
    UnstoredEdits unstored_;
    MaskedField* u_;
    MaskedField* b_;
    MaskedField* bErr_;
    MaskedField* rc_;
    MaskedField* ic_;
    MaskedField* j_;
    MaskedField* h_;
    MaskedField* ks_;
    MaskedField* ksErr_;
    MaskedField* g1_;
    MaskedField* temp_;
    MaskedField* feh_;
    MaskedField* fehErr_;
    MaskedField* logG_;

    zb::NewStarBase* star_ = nullptr;
    bool use_ = false;  // mirrors UseExtra2CB
    DataChangedHandler dataChanged_;
};
