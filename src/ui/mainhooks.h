#pragma once
// What the menu commands ask of the main window: commit what the controls hold, show the
// current system again from the model, and the caption and Save item of the File menu.
#include <string>

class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // Writes what the frames and the system controls hold into the model (silently).
    virtual void CommitEdits() = 0;
    // Shows the current system and its components again from the model.
    virtual void ShowCurrentSystem() = 0;
    // The caption names the file: "Zorbet - (" + file name + ")".
    virtual void SetCaptionFile(const std::string& fileName) = 0;
};
