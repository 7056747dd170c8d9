#include "locationfields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>

#include <optional>
#include <string>

#include "boundary.h"
#include "df_strings.h"
#include "maskedfield.h"
#include "newlocation.h"
#include "qtext.h"
#include "unstorededits.h"
#include "utilities2.h"

void FillEpochPicker(QComboBox* picker) {
    for (std::string_view name : zb::EpochNames) picker->addItem(Q(name));
}

PositionFields MakePositionFields(QLineEdit* ra, QLineEdit* dec, QLineEdit* parallax, QLineEdit* error) {
    // Positions of the mask: hours tens at 0, minutes tens at 3, seconds tens at 6 ("hh mm ss.sss");
    // the sign at 0, arcminutes tens at 4 and arcseconds tens at 7 ("+dd mm ss.ss").
    const QString sixty = QStringLiteral("012345");
    PositionFields fields{};
    fields.ra = new MaskedField(ra, "00 00 00.000", keyrules::OnlyAt({{0, QStringLiteral("012")}, {3, sixty}, {6, sixty}}));
    fields.dec = new MaskedField(dec, "#00 00 00.00", keyrules::OnlyAt({{0, QStringLiteral("+-")}, {4, sixty}, {7, sixty}}));
    fields.parallax = new MaskedField(parallax, "900.000");
    fields.error = new MaskedField(error, "900.000");
    // Each shows its whole text at any window size: a sign or a leading digit cut off reads as
    // another position or parallax.
    KeepWidestTextShown(ra, QStringLiteral("00 00 00.000"));
    KeepWidestTextShown(dec, QStringLiteral("+00 00 00.00"));
    KeepWidestTextShown(parallax, QStringLiteral("000.000"));
    KeepWidestTextShown(error, QStringLiteral("000.000"));
    return fields;
}

void BlankPositionFields(QComboBox* epoch, MaskedField* ra, MaskedField* dec, MaskedField* parallax,
                         MaskedField* error) {
    const QSignalBlocker block(epoch);
    epoch->setCurrentIndex(zb::EpochIndex(zb::Epoch::J2000));
    ra->Show(QStringLiteral("00 00 00.000"));
    dec->Show(QStringLiteral("+00 00 00.00"));
    parallax->Show(QStringLiteral(" 00.000"));
    error->Show(QStringLiteral(" 00.000"));
}

void ShowPositionFields(UnstoredEdits& unstored, QComboBox* epoch, ChoiceModified* epochChoice, MaskedField* ra,
                        MaskedField* dec, MaskedField* parallax, MaskedField* error, const zb::Location& location) {
    // The position first: one the location holds anew replaces a refused one, epoch and all.
    unstored.Show(*ra, Q(location.GetRAText()));
    unstored.Show(*dec, Q(location.GetDecText()));
    if (!unstored.Holds(epoch)) {
        const QSignalBlocker block(epoch);
        epoch->setCurrentIndex(zb::EpochIndex(location.GetEpoch()));
        epochChoice->ClearModified();
    }
    unstored.Show(*parallax, Q(location.ParallaxText(3, true)));
    unstored.Show(*error, Q(location.ParallaxErrorText(3, true)));
}

void RefusePosition(UnstoredEdits& unstored, QComboBox* epoch, QLineEdit* ra, QLineEdit* dec, std::string caption,
                    const std::string& why) {
    unstored.Refused({ra, dec, epoch},
                     ra->text() + QLatin1Char(' ') + dec->text() + QStringLiteral(" (") + epoch->currentText() +
                         QLatin1Char(')'),
                     std::move(caption), why, why);
}

void ShowParallaxColour(std::initializer_list<QLineEdit*> edits, bool copied, const QColor& normal) {
    for (QLineEdit* edit : edits) {
        QPalette palette = edit->palette();
        // Active and inactive only: a disabled edit keeps the greyed text of its style.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, copied ? QColor(Qt::red) : normal);
        }
        edit->setPalette(palette);
    }
}

bool EnterPositionInDegrees(zb::Prompter& prompter, const PositionMover& move) {
    const std::string answer =
        prompter.InputBox("Position Entry", "Enter RA and Dec (in degrees, separated by a space) below:", "");
    // A third word is no part of a position: "3.740 20 5" is not RA 3.740, Dec 5.
    const std::optional<zb::StringList> words = zb::SplitOnSpaces(answer, 2);
    const bool set = words && words->size() == 2 && move([&words](zb::Location& at) {
        return at.SetRADecDegreesText(at.GetEpoch(), (*words)[0], (*words)[1]);
    });
    prompter.Inform(set ? "Position set." : "Position not set!");
    return set;
}
