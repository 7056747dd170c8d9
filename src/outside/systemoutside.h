#pragma once
// What a star system takes from SIMBAD pages and TGAS rows: applying a page's data or log g
// to a component, the SIMBAD look-ups for a TGAS row or a Gaia DR2 source's
// cross-identifiers, matching and applying a pair of TGAS rows to a double system, marking
// the rows a system uses, and the identifiers by which a system is looked up in TGAS.
//
// Component numbers n are 1-based. The Sun is refused by every operation that changes a
// system. None of these operations moves or frees a name set; ApplySimbadData may add
// identifiers (a "Gaia DR2" one among them) to the system's name set, so its caller tells the
// catalogue (Catalogue::NoteNameSet) afterwards.
#include <memory>
#include <optional>
#include <vector>

#include "gaiadr2base.h"
#include "simbad.h"
#include "starsystem.h"
#include "tgas.h"
#include "zb_types.h"

namespace zb {

// Two TGAS rows found for one system, in the order the search gave them.
using TGASPair = std::vector<TGASData*>;

// Takes the page's data into component n: unless photometryOnly, the planets flag, spectral
// type, radial velocity (n = 1), V, young flag, binary kind, variable type and object-type
// notes of an ordinary star, the page's names and its identifiers (into the system's name set
// for a single star, into component n's notes otherwise); then its photometry. An extra
// photometry record that already existed is kept even when the page adds nothing to it; one
// made here and left empty is dropped. A page without a binary kind leaves the star's arity
// label alone. False (nothing changed) for the Sun or n outside 1..count.
bool ApplySimbadData(StarSystem& system, int n, const SimbadData& data, bool photometryOnly);

// Puts the page's log g into component n's extra photometry (created when absent) and updates
// a white dwarf's estimates. False (nothing changed) for the Sun, n outside 1..count, or a page
// without a log g: a known value is never overwritten by none.
bool ApplySimbadLogG(StarSystem& system, int n, const SimbadData& data);

// The SIMBAD object of a TGAS row: looked up as "Hip <id>", or "Tyc <id>" for a row without a
// Hipparcos identifier. None without a row, without either identifier, or when no object page
// arrives or parses.
std::unique_ptr<SimbadData> SimbadDataForTGAS(const TGASData* entry, const SimbadSettings& settings = SimbadSettings{});
// The identifier that look-up asks for: "Hip <id>", else "Tyc <id>"; empty without either.
std::string SimbadIDForTGAS(const TGASData& entry);

// The SIMBAD object of a Gaia DR2 source's cross-identifiers: the first present of "Tyc",
// "2MASS" and "Hip" (a Hipparcos number of 0 is none). None without identifiers, when all three
// are absent, or when no object page arrives or parses.
std::unique_ptr<SimbadData> SimbadDataForGaiaDR2IDs(const GaiaDR2IDs* ids,
                                                    const SimbadSettings& settings = SimbadSettings{});

// Which entry of the pair belongs to component 1 of a two-component system: 1 or 2, or 0 when
// undecided (not two components, not two entries, or the names do not tell both apart).
int MatchTGASPair(const StarSystem& system, const TGASPair& pair);

// Applies the primary's entry (the first when firstIsPrimary, else the second) to the system's
// location and the other to component 2's own location (made from the updated system location
// when it has none), then marks both entries used. False, with nothing changed and nothing
// marked, unless the system has two components and the pair two readable entries that both
// locations take.
bool ApplyTGASPair(StarSystem& system, const TGASPair& pair, bool firstIsPrimary);

// Marks used the TGAS rows of the system's identifiers whose parallax came from TGAS (the
// system with component 1, and each later component with its own, uncopied location); returns
// how many rows were marked.
int MarkTGASUsed(const StarSystem& system, TGASCollection& collection);

// The "Hip" (else "Tyc") identifiers of the system and of its components' own name sets, by
// which the system is searched in TGAS; none when there is not one.
std::optional<StringList> TGASLookupIDs(const StarSystem& system);

}  // namespace zb
