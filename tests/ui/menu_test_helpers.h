#pragma once
// What the menu tests share: a main window stand-in recording what the menus asked of it, a
// prompter that also records the file filters it was given, and the ids the list view shows.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainhooks.h"
#include "starlist.h"
#include "test_doubles.h"

namespace uitest {

class FakeMainWindow final : public MainWindowHooks {
public:
    explicit FakeMainWindow(zb::StarList& list) : list_(list) {}
    void CommitEdits() override {
        ++commits;
        if (onCommit) onCommit();
    }
    void ShowCurrentSystem() override {
        const zb::StarSystem* current = list_.Proxy().System();
        shown.push_back(current != nullptr ? current->GetID() : -1);
    }
    // The frames stand for nothing here.
    void SaveStarFrames() override {}
    void DetachStarFrames() override {}
    void DetachSystemLocation() override {}
    void ShowComponentTabs() override {}
    void SetCaptionFile(const std::string& fileName) override { captions.push_back(fileName); }
    void EditClusters() override { ++editorsOpened; }
    bool ReleaseList() override { return releaseList; }
    bool JobHoldsList() const override { return jobHoldsList; }

    int commits = 0;
    std::function<void()> onCommit;  // stands for edits still in the controls
    std::vector<int> shown;          // id of the current system at each show, -1 for none
    std::vector<std::string> captions;
    int editorsOpened = 0;
    bool releaseList = true;  // false: a job holds the list and was not stopped
    bool jobHoldsList = false;

private:
    zb::StarList& list_;
};

class FilterRecordingPrompter final : public zbtest::ScriptedPrompter {
public:
    std::optional<std::string> ChooseOpenFile(std::string_view caption, std::string_view filter,
                                              std::string_view startFolder) override {
        filters.emplace_back(filter);
        return ScriptedPrompter::ChooseOpenFile(caption, filter, startFolder);
    }
    std::optional<std::string> ChooseSaveFile(std::string_view caption, std::string_view filter,
                                              std::string_view suggestedPath) override {
        filters.emplace_back(filter);
        return ScriptedPrompter::ChooseSaveFile(caption, filter, suggestedPath);
    }
    std::vector<std::string> filters;
};

// Ids of the systems in the view, in view order.
inline std::vector<int> ShownIDs(const zb::StarList& list) {
    std::vector<int> ids;
    for (int i = 0; i < list.ShownCount(); ++i) ids.push_back(list.ShownSystem(i)->GetID());
    return ids;
}

}  // namespace uitest
