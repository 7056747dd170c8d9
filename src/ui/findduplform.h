#pragma once
// "Finding Catalog Duplicates": every system of the list compared with every later one for a
// shared catalogue identifier; the matches go to "duplicate_report.txt" in the working folder.
#include "listcheckdialog.h"

class TFindCatDuplForm final : public ListCheckDialog {
    Q_OBJECT
public:
    // list, prompter and jobs (may be null) must outlive the dialog. The check starts with "OK".
    TFindCatDuplForm(zb::StarList& list, zb::Prompter& prompter, QWidget* parent, zb::JobRegistry* jobs = nullptr);

    QProgressBar* SystemProgressBar;

protected:
    bool ReadSettings(zb::CheckRunner&) override { return true; }
    void SetSettingsEnabled(bool) override {}
};
