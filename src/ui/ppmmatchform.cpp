#include "ppmmatchform.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "df_strings.h"
#include "maskedfield.h"
#include "qtext.h"

namespace {

// A limit's edit: right-aligned digits in a fixed-pitch font under the mask (the frames'
// notation: Qt's input masks with "0" and "9" exchanged), showing its default.
QLineEdit* LimitEdit(QWidget* parent, const char* name, std::string_view mask, const char* shown) {
    QLineEdit* edit = DigitsEdit(parent, name, 6);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    edit->setFont(font);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    edit->setAlignment(Qt::AlignRight);
    auto* field = new MaskedField(edit, mask);
    field->Show(QString::fromLatin1(shown));
    return edit;
}

}  // namespace

TPositionProperMotionMatchForm::TPositionProperMotionMatchForm(zb::StarList& list, zb::Prompter& prompter,
                                                               QWidget* parent, zb::JobRegistry* jobs)
    // The pair check of one system is slower: the progress is shown after every system.
    : ListCheckDialog(list, prompter, zb::CheckRunner::Kind::PositionPMMatches, "ppmmatch_report.txt", 1, parent,
                      jobs) {
    setObjectName(QStringLiteral("PositionProperMotionMatchForm"));
    setWindowTitle(QStringLiteral("Finding Position and Proper Motion Matches"));

    MaxDiffGroupBox = new QGroupBox(QStringLiteral("Maximum Differences"), this);
    MaxDiffGroupBox->setObjectName(QStringLiteral("MaxDiffGroupBox"));
    // Separation: up to three digits, the first two may be blank; the others two digits.
    MaxSeparationEdit = LimitEdit(MaxDiffGroupBox, "MaxSeparationEdit", "990.0", "120.0");
    MPMAngDiffEdit = LimitEdit(MaxDiffGroupBox, "MPMAngDiffEdit", "00.0", "10.0");
    MMagPcEdit = LimitEdit(MaxDiffGroupBox, "MMagPcEdit", "00.0", "10.0");
    MMagAmEdit = LimitEdit(MaxDiffGroupBox, "MMagAmEdit", "00.0", "02.0");

    auto* grid = new QGridLayout(MaxDiffGroupBox);
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), MaxDiffGroupBox); };
    grid->addWidget(label("Separation :"), 0, 0, Qt::AlignRight);
    grid->addWidget(MaxSeparationEdit, 0, 1);
    grid->addWidget(label("arcsec"), 0, 2);
    grid->addWidget(label("Proper Motion Position Angle :"), 1, 0, Qt::AlignRight);
    grid->addWidget(MPMAngDiffEdit, 1, 1);
    grid->addWidget(label("\u00B0"), 1, 2);
    grid->addWidget(label("Proper Motion Magnitude:"), 2, 0, Qt::AlignRight);
    grid->addWidget(MMagPcEdit, 2, 1);
    grid->addWidget(label("%"), 2, 2);
    grid->addWidget(label("or"), 2, 3);
    grid->addWidget(MMagAmEdit, 2, 4);
    grid->addWidget(label("mas/yr"), 2, 5);
    grid->setColumnStretch(6, 1);

    MatchProgressBar = new QProgressBar(this);
    MatchProgressBar->setObjectName(QStringLiteral("MatchProgressBar"));
    MakeCommonControls(MatchProgressBar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MaxDiffGroupBox);
    layout->addWidget(MatchProgressBar);
    layout->addWidget(SystemCountLabel);
    layout->addWidget(CheckInfoLabel);
    layout->addWidget(ProgressLabel);
    layout->addStretch(1);
    layout->addLayout(MakeButtonRow());
}

bool TPositionProperMotionMatchForm::ReadSettings(zb::CheckRunner& runner) {
    // The shown text keeps the blanks of an unfilled mask (Qt's text() drops them), so a
    // required digit left out ("5 . ") does not read.
    const auto read = [](const QLineEdit* edit, double& value) { return zb::ParseReal(S(edit->displayText()), value); };
    zb::CheckRunner::Limits limits;
    if (!read(MaxSeparationEdit, limits.separation) || !read(MPMAngDiffEdit, limits.angle) ||
        !read(MMagPcEdit, limits.percent) || !read(MMagAmEdit, limits.absolute)) {
        Tell("Could not convert the Maximum differences!");
        return false;
    }
    runner.SetLimits(limits);
    return true;
}

void TPositionProperMotionMatchForm::SetSettingsEnabled(bool enabled) {
    for (QLineEdit* edit : {MaxSeparationEdit, MPMAngDiffEdit, MMagPcEdit, MMagAmEdit}) edit->setEnabled(enabled);
}
