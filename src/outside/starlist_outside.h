#pragma once
// Whole-list operations of the star list that use SIMBAD pages and TGAS rows.
#include "nameindex.h"
#include "simbad.h"
#include "starlist.h"
#include "tgas.h"

namespace zb {

// The first shown system matching one of the object's identifiers (tried in the page's
// order); -1 without an object or identifiers. component as for StarList::FindByName.
int FindBySimbadIDs(const StarList& list, const SimbadData* object, int& component);

// The same over every system of the list, whatever the view shows: the system's key, or None.
SystemKey FindKeyBySimbadIDs(const StarList& list, const SimbadData* object, int& component);
SystemKey FindKeyBySimbadIDs(SystemNameIndex& index, const SimbadData* object, int& component);

// Marks used the TGAS rows whose parallaxes the list's systems (all but the Sun) took; returns
// how many. 0 without a collection.
int MarkUsedTGAS(StarList& list, TGASCollection* collection);

}  // namespace zb
