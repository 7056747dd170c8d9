#pragma once
// The "Filters" menu: narrows the list view to the systems that pass one test, or shows them
// all again. The tests and the view belong to the StarList; this menu asks for the parameter,
// keeps the check mark on the filter in force, and has the main window show the first system.
// Filters do not commit pending edits.
#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "mainhooks.h"

class QAction;
class QMenu;
class QMenuBar;

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class FiltersMenu final : public QObject {
    Q_OBJECT
public:
    // Adds the menu to bar. list, prompter and hooks must outlive this object; the caller owns it.
    FiltersMenu(QMenuBar* bar, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks);

    QMenu* Menu;
    QAction* RemoveFilters1;
    QAction* BadSpectraMI;
    QAction* LuminosityProbMI;
    QAction* UnresBinaryMI;
    QAction* BrownDwarfZMMI;
    QAction* ZeroRadialVelocity1;
    QAction* LargeRVMI;
    QAction* LocationUncertian1;
    QAction* HasProbMI;
    QAction* NonDr2PlxMI;
    QAction* DiffEpochMI;
    QAction* IntDupMI;
    QAction* HiIntDistFMI;
    QAction* GVmagDiffFMI;
    QAction* ClosetothisSystem1;
    QAction* FewCatalogNames1;
    QAction* HasSpectralType1;
    QAction* SearchNotesMI;
    QAction* SearchPlxSrcMI;
    QAction* NoAssociatedCluster1;

    // Every check item (all but "Remove Filters"), in menu order.
    const std::vector<QAction*>& FilterItems() const { return filterItems_; }

    void RemoveFilters1Click();
    // Removes the check mark from every filter item.
    void UncheckFilterItems();
    // The marks again from the list: none once no filter is in force (the list was opened,
    // made new, sorted or shown whole). Runs whenever the menu opens.
    void ShowFilterInForce();

private:
    // apply asks for what it needs and runs the list's filter; false when the answer was
    // refused (the message shown) or the question cancelled, and nothing was filtered.
    QAction* AddFilter(const char* name, const char* caption, std::function<bool()> apply);
    void RunFilter(QAction* item, const std::function<bool()>& apply);
    // The check marks as they should be: only checked_ (none when null).
    void ShowChecks();

    // Input box answers, trimmed and read; false (message shown) when refused or cancelled.
    bool AskPositive(const char* caption, const char* prompt, const char* text, const char* refused, double& value);
    bool AskCount(const char* caption, const char* prompt, const char* text, const char* refused, int& value);
    bool AskText(const char* caption, const char* prompt, const char* refused, std::string& value);

    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    std::vector<QAction*> filterItems_;
    QAction* checked_ = nullptr;
};
