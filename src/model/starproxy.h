#pragma once
// The current selection: the star system the main window shows and, within it, the component
// whose frames are shown. Component commands (add, insert, swap, remove, convert) and the data
// commands act through it, and it asks whether estimated magnitudes are to be used.
//
// Only the system and the component's position are kept; everything else (locations, name
// sets, the component itself) is looked up from them on each call, so that nothing handed out
// can outlive a location or name set that a command replaced or moved. The selection owns
// nothing; whoever frees the system first clears or re-points the selection.
#include <functional>
#include <string_view>

#include "boundary.h"
#include "zb_types.h"

namespace zb {

class Location;
class NewStarBase;
class StarInfo;
class StarNames;
class StarSystem;

class StarProxy {
public:
    StarProxy() = default;

    // Nothing selected: no system, component position 0.
    void Clear();
    // Selects the system and its first component (the Sun: no component).
    void SetSystem(StarSystem& system);
    // Component n (1-based). 0 does nothing; otherwise a system must be set and n lie in
    // 1..count (asserted). On the Sun no component is ever selected.
    void SelectStar(int n);

    // ---- Component commands ----
    // Appends a star (a brown dwarf) and selects it; the new component count. Without a
    // system, or on the Sun, nothing changes and the result is 0.
    int AddStar();
    int AddBrownDwarf();
    // A new star at the current position, which stays selected and now shows the new star.
    // False (nothing changes) without a current component.
    bool InsertStar();
    // Exchanges the current component with the next; the position stays selected. False at
    // the last component or without one. Swapping the first component may give the system
    // the next component's own location.
    bool SwapStarWithNext();
    // Removes component n and selects component 1. Asserted before anything changes: a
    // system is set, it has more than one component, and n lies in 1..count.
    void RemoveStar(int n);
    // The current ordinary star becomes a brown dwarf, which stays selected. False otherwise.
    bool ChangeStarToBrownDwarf();
    // The current component's photometry written by write, then its system's estimates anew
    // (StarSystem::EditPhotometry). False, write not called, without a current component.
    bool EditPhotometry(const std::function<void(NewStarBase& star)>& write);

    // ---- Read-outs ----
    // Of the component's own location when it has one, else of the system's; 0 without either.
    double CurrentParallax() const;
    // Earlier parallaxes of the system's location: 0 none, 1 one, 2 several.
    int OldParallaxCount() const;
    // Constellation number (1..88) of the system's position as the list file holds it
    // (StarSystem::PositionConstellation); -1 without one or outside every boundary. Needs the
    // constellation table.
    int FindConstellation() const;

    // ---- Confirming estimated magnitudes ----
    // Shows the values present, asks whether to use them and on Yes writes them to the
    // current component, notes the source once and recomputes the system's estimates. A
    // magnitude is present below 90 when the component can hold it (V -41..36 as a star takes
    // it, the others -45..40 as the photometry record takes them); values are written rounded
    // to 0.001. A brown dwarf gets V and B as a note ("V~12.345, B~13.500"), no fields. False,
    // nothing asked and nothing changed, without a current component or without any value;
    // false and nothing changed when the answer is No.
    bool ConfirmBVRIEstimates(Prompter& prompter, double v, Fixed4 b, Fixed4 rc, Fixed4 ic,
                              std::string_view source);
    // The same for J, H and Ks; the Ks error is left as it is.
    bool ConfirmJHKEstimates(Prompter& prompter, Fixed4 j, Fixed4 h, Fixed4 ks, std::string_view source);

    // ---- The selection, looked up on each call ----
    StarSystem* System() { return system_; }
    const StarSystem* System() const { return system_; }
    // 1-based position of the current component; 0 for the Sun and when nothing is selected.
    int StarIndex() const { return starIndex_; }
    // The system's location and name set (null for the Sun and without a system).
    Location* SystemLocation();
    const Location* SystemLocation() const;
    zb::StarNames* SystemNames();
    const zb::StarNames* SystemNames() const;
    // The current component (null for the Sun and without a system).
    NewStarBase* CurrentStar();
    const NewStarBase* CurrentStar() const;
    // The current component when it is an ordinary star, else null.
    StarInfo* CurrentStarAsStar();
    const StarInfo* CurrentStarAsStar() const;
    // The component's own location and name set (null when it uses the system's).
    Location* StarLocation();
    const Location* StarLocation() const;
    zb::StarNames* StarNames();
    const zb::StarNames* StarNames() const;

private:
    StarSystem* system_ = nullptr;
    int starIndex_ = 0;
};

}  // namespace zb
