#pragma once
// What the menu commands ask of the main window: commit what the controls hold, show the
// current system again from the model, the caption and Save item of the File menu, the
// component frames and tabs around a component command, the cluster editor, and whether the
// list is held by a check or a job. The menus reach the window only through this.
#include <string>
#include <string_view>

class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // Writes what the frames and the system controls hold into the model (silently).
    virtual void CommitEdits() = 0;
    // Shows the current system and its components again from the model.
    virtual void ShowCurrentSystem() = 0;
    // The caption names the file: "Zorbet - (" + file name + ")"; without one (empty) "Zorbet".
    virtual void SetCaptionFile(const std::string& fileName) = 0;

    // ---- Around the commands that change the list or a system's components ----
    // A command is changing the list: rows the view loses or gains meanwhile are not the
    // user's choice of system. Calls nest.
    virtual void ListChanging(bool /*changing*/) {}
    // Writes the component frames into the model (silently).
    virtual void SaveStarFrames() {}
    // Lets every frame that shows the current component go of it.
    virtual void DetachStarFrames() {}
    // Writes the system location frame back and lets it go of the system's location.
    virtual void DetachSystemLocation() {}
    // Shows the current system's location again.
    virtual void ShowSystemLocation() {}
    // Rebuilds the component tabs from the current system, chooses the current component's
    // tab and shows that component.
    virtual void ShowComponentTabs() {}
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
};
