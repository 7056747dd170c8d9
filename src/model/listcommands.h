#pragma once
// The System, Star and Clusters menu commands and the list popup's delete, without the
// toolkit: which system or component a command acts on, whether it may act, what it says, and
// the order of the window's own steps around the change (commit, save and detach the
// component frames, show). The menus call these and do only the widget work themselves.
//
// Thread rule: main thread only, like the list.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boundary.h"
#include "jobrunner.h"

namespace zb {

class StarList;

class ListCommands {
public:
    static constexpr const char* kJobHoldsList = JobRegistry::kListHeld;
    static constexpr const char* kNoMergeSource = "There is no valid system to merge!";
    static constexpr const char* kCannotMerge = "Cannot merge (Invalid source or target.";
    static constexpr const char* kNotForSun = "Not applicable for the Sun.";

    // list, prompter and frames must outlive the commands. frames is the window's part around
    // each change: commit and show, and the component frames let go and shown again.
    ListCommands(StarList& list, Prompter& prompter, EditFrames& frames);

    // Busy indicator on (true) and off (false); always off again before a message. May be empty.
    std::function<void(bool)> busy;
    // True while a background job holds keys into the list: deleting, merging and splitting
    // are refused then.
    std::function<bool()> jobHoldsList = [] { return false; };

    // A current system exists and it is not the Sun.
    bool Selectable() const;

    // ---- The System menu ----
    void NewSystem();
    // Deletes the current system (not the first shown one) without asking; the one before it
    // becomes current.
    void DeleteSystem();
    // Adds comma-separated long designations to the current system; add(text) does the
    // adding to the frame. Nothing for the Sun, whose record keeps no names.
    void AddCatalogs(const std::function<void(const std::string&)>& add);
    // The read-outs: the message shown, or nothing when the command shows none (no current
    // system, or one without a location).
    std::optional<std::string> DistanceText() const;
    std::optional<std::string> SpaceVelocitiesText() const;
    std::optional<std::string> GalacticText() const;
    std::optional<std::string> DegreesText() const;
    std::optional<std::string> J2000Text() const;
    // Each shows its message (busy meanwhile) when there is one.
    void ShowDistance();
    void ShowSpaceVelocities();
    void ShowGalactic();
    void ShowDegrees();
    void ShowJ2000();
    void SetBookmark(int slot);
    void GotoBookmark(int slot);
    void SetMergeSource();
    // The merge source is valid for the current system as target.
    bool MergeIsValid() const;
    void MergeIntoCurrent();

    // ---- The Star menu ----
    struct StarMenuState {
        bool addStar = false;
        bool addBrownDwarf = false;
        bool insertStar = false;
        bool changeToBrownDwarf = false;
        bool removeStar = false;
        bool starToSystem = false;
        bool addCatalogNames = false;
    };
    StarMenuState StarMenu() const;
    // "Set as Merge Source", "Merge into this System" and "Add ULVO Catalogs..." enabled.
    struct SystemMenuState {
        bool setMergeSource = false;
        bool mergeInto = false;
        bool addCatalogs = false;
    };
    SystemMenuState SystemMenu() const;

    void AddStar(bool brownDwarf);
    void InsertStar();
    void SwapWithNext();
    void ChangeToBrownDwarf();
    // tab: 0-based index of the component tab chosen.
    void RemoveComponent(int tab);
    void MoveStarToNewSystem();
    // Adds comma-separated long designations to the current component.
    void AddCatalogNames(const std::function<void(const std::string&)>& add);

    // "Star 1", "Brown Dwarf 2", ... for the current system's components; "Star 1" for the Sun;
    // none without a current system.
    std::vector<std::string> ComponentLabels() const;

    // ---- The list popup ----
    // Deletes shown system `row` (the row under the pointer when the popup opened; -1 none).
    // The first row and rows outside the view are left alone.
    void DeleteShownSystem(int row);

private:
    class Busy;
    // False, with the message, while a job holds the list.
    bool ListIsFree();
    void Inform(const std::string& message);
    void ShowReadOut(const std::optional<std::string>& text);
    // Before the current system is freed: no frame keeps a part of it.
    void LeaveSystem();
    // Before a component is replaced, moved or removed.
    void LeaveComponent();

    StarList& list_;
    Prompter& prompter_;
    EditFrames& frames_;
    bool busy_ = false;
};

}  // namespace zb
