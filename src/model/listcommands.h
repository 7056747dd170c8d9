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

namespace zb {

class StarList;

class ListCommands {
public:
    static constexpr const char* kJobHoldsList =
        "A background job is using the star list. Wait for it to finish or stop it first.";
    static constexpr const char* kNoMergeSource = "There is no valid system to merge!";
    static constexpr const char* kCannotMerge = "Cannot merge (Invalid source or target.";
    static constexpr const char* kNotForSun = "Not applicable for the Sun.";

    // What the commands ask of the window around them. Each may be left empty.
    struct WindowSteps {
        // The component frames, then the system controls, written into the model.
        std::function<void()> commitEdits;
        // The component frames written into the model.
        std::function<void()> saveStarFrames;
        // No frame refers to the current component any more (it may be freed or replaced).
        std::function<void()> detachStarFrames;
        // The system location frame written back and let go (the system's location may be
        // replaced by a component's).
        std::function<void()> detachSystemLocation;
        // The current system shown from the model: the whole page and its component tabs.
        std::function<void()> showSystem;
        // The component tabs rebuilt from the current system, the current component's tab
        // chosen and its frames shown.
        std::function<void()> showComponents;
        // The system location frame shows the current system's location again.
        std::function<void()> showSystemLocation;
        // Busy indicator on (true) and off (false); always off again before a message.
        std::function<void(bool)> busy;
    };

    // list and prompter must outlive the commands.
    ListCommands(StarList& list, Prompter& prompter);

    WindowSteps steps;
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
    static void Run(const std::function<void()>& step) {
        if (step) step();
    }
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
    bool busy_ = false;
};

}  // namespace zb
