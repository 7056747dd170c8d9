#pragma once
// Photometric estimate commands on the current component: each turns magnitudes the user
// pasted, or that the component already holds, into other bands, shows the result and writes
// only on Yes. Most commands are rows of one table driven by RunEstimateCommand; the ones with
// a question of their own are separate functions below. Every command answers true when the
// model was changed.
#include <functional>
#include <string_view>

#include "boundary.h"

namespace zb {

class StarProxy;

// The commands that end in the shared confirmation of estimated magnitudes.
enum class EstimateCommand {
    kUCAC4,               // pasted UCAC4 magnitude with the component's J -> V, Rc, Ic
    kCMC,                 // pasted CMC r' with J -> V, Rc, Ic
    kBVRIFromGaia,        // Gaia DR2 G, BP, RP (and J) -> V, B, Rc, Ic
    kJHKFromGaia,         // Gaia DR2 G, BP, RP -> J, H, Ks
    kPanSTARRSgri,        // pasted Pan-STARRS g r i -> V, B, Rc, Ic
    kJHKFromPanSTARRS,    // pasted Pan-STARRS r i z y (and G) -> J, H, Ks
    kVRIFromGaiaG1,       // Gaia DR2 G with the DR1 G1 -> V, B, Rc, Ic
    kVRIFromGaiaG1RP,     // Gaia DR2 G and RP with G1 -> V, Rc, Ic
    kRIFromGaiaTycho,     // pasted Tycho Vt [G1] with G -> Rc, Ic
    kBVFromGaiaVt,        // pasted Tycho Vt [G1] with G -> V, B
    kSkyMapper,           // pasted SkyMapper g r i [z] with J -> V, Rc, Ic
};

// Runs one command on the current component; text is the pasted input (ignored by commands
// that take none). Commands of an ordinary star assert that the current component is one.
bool RunEstimateCommand(EstimateCommand command, StarProxy& proxy, Prompter& prompter, std::string_view text = {});

// Pasted APASS, SDSS or Tycho-2 magnitudes of the current ordinary star (asserted).
bool EnterAPASSMagnitudes(StarProxy& proxy, Prompter& prompter, std::string_view text);
bool EnterSDSSMagnitudes(StarProxy& proxy, Prompter& prompter, std::string_view text);
bool EnterTycho2Magnitudes(StarProxy& proxy, Prompter& prompter, std::string_view text);

// V from the absolute Gaia G of the current star at the current parallax.
bool GuessVFromGaiaG(StarProxy& proxy, Prompter& prompter);

// A white dwarf's effective temperature from Gaia colours: kind 1 BP-RP, 2 G-RP, 3 G-G1,
// 4 BP-G. Any other kind does nothing.
bool EstimateWhiteDwarfTEff(StarProxy& proxy, Prompter& prompter, int kind);

// How a long command shows that it is busy; the normal cursor is back before every message
// or question. Either may be empty.
struct BusyCursorControl {
    std::function<void()> busy;
    std::function<void()> normal;
};

// Guesses the current star's spectral type from all its magnitudes and colours, shows the
// report and, when a type is recommended, asks whether to take it. True when a guess was made;
// changed tells whether the type was taken.
bool GuessSpectralType(StarProxy& proxy, Prompter& prompter, const BusyCursorControl& cursor, bool& changed);

// Divides the combined magnitudes of the current component and the next by their Gaia G.
bool SplitGMagnitude(StarProxy& proxy);

// Which estimate items of the Tools menu may be used on the current selection: a system other
// than the Sun for every item; an ordinary star (not a brown dwarf) for APASS, Tycho-2 and the
// flux estimates; Gaia G below 90 for U from Gaia.
struct EstimateItemStates {
    bool sdss = false;
    bool apass = false;
    bool tycho2 = false;
    bool fluxEstimates = false;
    bool uFromGaia = false;
    bool operator==(const EstimateItemStates&) const = default;
};
EstimateItemStates EstimateItemStatesOf(const StarProxy& proxy);
// The same from what it depends on: a current system other than the Sun (selectable), a current
// component, whether that is a brown dwarf, whether it has a Gaia G below 90.
EstimateItemStates EstimateItemStatesFrom(bool selectable, bool hasComponent, bool brownDwarf, bool gaiaG);

}  // namespace zb
