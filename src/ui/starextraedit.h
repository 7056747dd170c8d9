#pragma once
// The extra physical data of a star: mass, bolometric luminosity, age and diameter, each with
// an uncertainty. While the star has no such record the frame edits one of its own and gives
// it to the star at the first save that finds a value in it; a record whose four values are
// all 0 is taken away from the star again.
#include <QWidget>

#include <memory>
#include <string>

#include "unstorededits.h"

namespace zb {
class Prompter;
class StarInfo;
class StarExtraData;
}  // namespace zb

class QLineEdit;
class MaskedField;

class TStarExtraDataFrame final : public QWidget {
    Q_OBJECT
public:
    // prompter tells what the record refuses; it must outlive the frame.
    explicit TStarExtraDataFrame(zb::Prompter& prompter, QWidget* parent = nullptr);
    ~TStarExtraDataFrame() override;

    QLineEdit* MassEdit;
    QLineEdit* MUncEdit;
    QLineEdit* BolLumEdit;
    QLineEdit* BLUncEdit;
    QLineEdit* AgeEdit;
    QLineEdit* AgeUncEdit;
    QLineEdit* DiameterEdit;
    QLineEdit* DiamUncEdit;

    // Edits the star's record, or a new one of the frame's own when it has none. saveFirst
    // saves what is shown now silently before. star must not be null.
    void SetStar(zb::StarInfo* star, bool saveFirst);
    // Saves the pairs the user changed, then gives a record holding a value to the star or
    // takes an empty one away. stopAtRefusal (the user leaving the box): it stops at the first
    // refused pair, giving or taking nothing; otherwise it saves every other pair. A refused
    // pair stays in its fields, told once either way, and is kept through a new showing of the
    // same star. False without a star or when a pair was refused.
    bool SaveAll(bool stopAtRefusal);
    // What the fields hold that the record refused.
    UnstoredEdits& Unstored() { return unstored_; }
    // The Sun's values, disabled.
    void ShowSunValues(bool saveFirst);
    // No star (a brown dwarf is shown): blank and disabled.
    void Detach(bool saveFirst);
    // Blank, disabled, no star.
    void Reset();

    // The record shown is the star's own.
    bool Attached() const { return attached_; }

private:
    enum class Pair { Mass, Luminosity, Age, Diameter };
    struct PairFields {
        MaskedField* value;
        MaskedField* uncertainty;
    };

    struct StoredPair {
        std::string value;
        std::string uncertainty;
    };

    PairFields Fields(Pair pair) const;
    // The record's texts of the pair.
    StoredPair Stored(Pair pair) const;
    bool SavePair(Pair pair);
    void ShowPair(Pair pair);
    void ShowRecord();
    void ShowTexts(const char* const texts[8]);
    void SetEditsEnabled(bool enabled);
    void DropOwnRecord();
    void PairExit(Pair pair);

    zb::Prompter& prompter_;
    UnstoredEdits unstored_;
    MaskedField* mass_;
    MaskedField* massUnc_;
    MaskedField* lum_;
    MaskedField* lumUnc_;
    MaskedField* age_;
    MaskedField* ageUnc_;
    MaskedField* diameter_;
    MaskedField* diameterUnc_;

    bool attached_ = false;
    zb::StarInfo* star_ = nullptr;
    zb::StarExtraData* record_ = nullptr;         // the star's own, or ownRecord_
    std::unique_ptr<zb::StarExtraData> ownRecord_;  // while not attached
};
