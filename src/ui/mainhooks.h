#pragma once
// What the menu commands ask of the main window: commit what the controls hold, show the
// current system again from the model, the caption and Save item of the File menu, the
// component frames and tabs around a component command, the cluster editor, and whether the
// list is held by a check or a job. The menus reach the window only through this.
#include <string>
#include <string_view>

#include "boundary.h"

// The commit and show of the edit cycle and the component frames' steps are the core's
// EditFrames, which the commands and jobs of the core are given.
class MainWindowHooks : public zb::EditFrames {
public:
    // The caption names the file: "Zorbet - (" + file name + ")"; without one (empty) "Zorbet".
    virtual void SetCaptionFile(const std::string& fileName) = 0;

    // ---- Around the commands that change the list or a system's components ----
    // A command is changing the list: rows the view loses or gains meanwhile are not the
    // user's choice of system. Calls nest.
    virtual void ListChanging(bool /*changing*/) {}
    // 0-based index of the chosen component tab; -1 without one.
    virtual int SelectedComponentTab() const { return -1; }
    // Adds comma-separated long designations to the identifiers of the system (toSystem) or
    // of the current component, through the frame that shows them.
    virtual void AddCatalogIDs(bool /*toSystem*/, std::string_view /*text*/) {}

    // ---- What the window holds beside the menus ----
    // "Edit Clusters ...": a new cluster editor.
    virtual void EditClusters() {}
    // Asked before New and Open replace the list: false keeps it (a check or a background job
    // still works on it and was not stopped).
    virtual bool ReleaseList() { return true; }
    // A background job works on the list: commands that release the list or its systems must
    // first have it stopped.
    virtual bool JobHoldsList() const { return false; }
    // ---- What the edit frames hold that the list refused (a text it cannot hold, a position
    // that does not read, a fainter magnitude it would drop) ----
    // Commits as CommitEdits does, but a refused value met now is not told: the caller names it
    // (NameUnstored) in the box that follows.
    virtual void CommitEditsUntold() { CommitEdits(); }
    // Every refused value named with its page and why, one after another; empty when none. Each
    // counts as told from now on.
    virtual std::string NameUnstored() { return {}; }
    // Forgets every refused value without a word: the user was asked and let them go.
    virtual void DropUnstored() {}
    // A dialog's refused texts came or went: the caption's mark follows.
    virtual void UnstoredChanged() {}
};
