/*
 * Builds the catalogue-duplicates check dialog on ListCheckDialog. It passes the check kind, the
 * report file name and a progress step of 10 systems to the base, adds its own progress bar, and
 * stacks the labels, bar and button row vertically. It reads no settings, and its overrides for
 * that do nothing.
 */
#include "findduplform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFindCatDuplForm::TFindCatDuplForm(zb::StarList& list, zb::Prompter& prompter, QWidget* parent,
                                   zb::JobRegistry* jobs)
    // The progress is shown every 10 systems: the identifier check of one system is quick.
    : ListCheckDialog(list, prompter, zb::CheckRunner::Kind::CatalogIDDuplicates, "duplicate_report.txt", 10,
                      parent, jobs) {
    setObjectName(QStringLiteral("FindCatDuplForm"));
    setWindowTitle(QStringLiteral("Finding Catalog Duplicates"));
    SystemProgressBar = new QProgressBar(this);
    SystemProgressBar->setObjectName(QStringLiteral("SystemProgressBar"));
    // This must come before the layout, because the labels the layout places are not made in this
    // constructor.
    MakeCommonControls(SystemProgressBar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SystemCountLabel);
    layout->addWidget(CheckInfoLabel);
    layout->addWidget(SystemProgressBar);
    layout->addWidget(ProgressLabel);
    layout->addStretch(1);
    layout->addLayout(MakeButtonRow());
    resize(400, 164);
}
