#pragma once
// What the system and the star location frames share: the epoch list, the blank position and
// parallax fields, the red parallax of a copied location, and the position typed in degrees.
#include <QColor>

#include <functional>
#include <initializer_list>

#include "starsystem.h"

class QComboBox;
class QLineEdit;
class ChoiceModified;
class MaskedField;
class UnstoredEdits;

namespace zb {
class Prompter;
}  // namespace zb

// The position and parallax fields of a location frame: their masks and the keys they take.
struct PositionFields {
    MaskedField* ra;
    MaskedField* dec;
    MaskedField* parallax;
    MaskedField* error;
};
PositionFields MakePositionFields(QLineEdit* ra, QLineEdit* dec, QLineEdit* parallax, QLineEdit* error);

// The eight epoch names in index order.
void FillEpochPicker(QComboBox* picker);
// J2000, a zero position and a zero parallax with its error.
void BlankPositionFields(QComboBox* epoch, MaskedField* ra, MaskedField* dec, MaskedField* parallax,
                         MaskedField* error);
// The epoch, position and parallax fields shown from location, but for a value the location
// refused, which stays as typed (a position with its epoch).
void ShowPositionFields(UnstoredEdits& unstored, QComboBox* epoch, ChoiceModified* epochChoice, MaskedField* ra,
                        MaskedField* dec, MaskedField* parallax, MaskedField* error, const zb::Location& location);
// The typed position (right ascension, declination and epoch as one value) that the location
// refused: pending, told first as why.
void RefusePosition(UnstoredEdits& unstored, QComboBox* epoch, QLineEdit* ra, QLineEdit* dec, std::string caption,
                    const std::string& why);
// Red text marks a parallax that is only a copy of the system's; normal is the edits' own colour.
void ShowParallaxColour(std::initializer_list<QLineEdit*> edits, bool copied, const QColor& normal);
// How a frame writes its position: runs the write (on its own Location, or through its owner,
// which keeps what follows the position) and answers its answer.
using PositionMover = std::function<bool(const zb::PositionWrite& write)>;
// Asks for RA and Dec in degrees, exactly two numbers, and sets them at the written location's
// epoch through move; tells the user whether the position was set, and answers it.
bool EnterPositionInDegrees(zb::Prompter& prompter, const PositionMover& move);
