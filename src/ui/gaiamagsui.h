#pragma once
// The Gaia DR2 magnitudes of a component: G, BP and RP with their errors, and the colours.
// The component gets a record when a band is first given a value; the silent save drops a
// record left without G and without both BP and RP.
#include <QWidget>

#include "unstorededits.h"

namespace zb {
class GaiaDR2Mags;
class NewStarBase;
class Prompter;
}  // namespace zb

class QGroupBox;
class QLabel;
class QLineEdit;
class MaskedField;

class TGaiaMagsFrame final : public QWidget {
    Q_OBJECT
public:
    // prompter tells what the record refuses; it must outlive the frame.
    explicit TGaiaMagsFrame(zb::Prompter& prompter, QWidget* parent = nullptr);
    ~TGaiaMagsFrame() override;

    QGroupBox* GaiaMagsBox;
    QLineEdit* GEdit;
    QLineEdit* BPEdit;
    QLineEdit* RPEdit;
    QLineEdit* GErrEdit;
    QLineEdit* BPErrEdit;
    QLineEdit* RPErrEdit;
    QLabel* GaiaColorLabel;

    // Edits the component's magnitudes; none is as Reset.
    void SetStar(zb::NewStarBase* component);
    // Silent save of G, BP and RP, then drops a record that is left without use. A band the
    // component refuses stays in its fields, told once whether left or saved silently, and is
    // kept through a new showing of the same component.
    void SaveAll();
    // What the fields hold that the component refused.
    UnstoredEdits& Unstored() { return unstored_; }
    void Reset();
    void ShowSunValues();
    void ShowColours();

private:
    enum class Band { G, BP, RP };
    struct BandFields {
        MaskedField* magnitude;
        MaskedField* error;
    };

    const zb::GaiaDR2Mags* Record() const;
    BandFields Fields(Band band) const;
    bool SaveBand(Band band, bool tellNoStar);
    void BandExit(Band band);
    void BoxExit();
    void ShowRecord();
    void ShowMismatch();
    void SetEditsEnabled(bool enabled);

    zb::Prompter& prompter_;
    UnstoredEdits unstored_;
    MaskedField* g_;
    MaskedField* bp_;
    MaskedField* rp_;
    MaskedField* gErr_;
    MaskedField* bpErr_;
    MaskedField* rpErr_;

    zb::NewStarBase* star_ = nullptr;
    bool sunShown_ = false;
    // The band whose edit was left last: leaving the box right after it must not save it a
    // second time.
    int lastBandExit_ = -1;
};
