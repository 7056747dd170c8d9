/*
 * Matches a SIMBAD page's catalogue identifiers against the star list, giving either a position
 * among shown systems or a system key found through the list or a name index. It also marks the
 * TGAS rows that the list's systems used. Both key searches share one template.
 */
#include "starlist_outside.h"

#include "df_strings.h"
#include "systemoutside.h"

namespace zb {

int FindBySimbadIDs(const StarList& list, const SimbadData* object, int& component) {
    // Reset first, so every early return leaves component at -1.
    component = -1;
    if (object == nullptr) return -1;
    const std::string ids = object->CatalogIDsText();
    if (ids.empty()) return -1;
    // Identifiers are tried in the page's comma-separated order, and the first hit wins.
    for (const std::string& id : SplitStrict(ids, ',')) {
        const int at = list.FindByName(id, component);
        if (at >= 0) return at;
    }
    return -1;
}

namespace {

template <class Searched>
SystemKey FindKeyOfSimbadIDs(Searched& searched, const SimbadData* object, int& component) {
    component = -1;
    if (object == nullptr) return SystemKey::None;
    const std::string ids = object->CatalogIDsText();
    if (ids.empty()) return SystemKey::None;
    for (const std::string& id : SplitStrict(ids, ',')) {
        const SystemKey key = searched.FindKeyByName(id, component);
        if (key != SystemKey::None) return key;
    }
    return SystemKey::None;
}

}  // namespace

SystemKey FindKeyBySimbadIDs(const StarList& list, const SimbadData* object, int& component) {
    return FindKeyOfSimbadIDs(list, object, component);
}

SystemKey FindKeyBySimbadIDs(SystemNameIndex& index, const SimbadData* object, int& component) {
    return FindKeyOfSimbadIDs(index, object, component);
}

int MarkUsedTGAS(StarList& list, TGASCollection* collection) {
    if (collection == nullptr) return 0;
    int marked = 0;
    list.ForEachSystem([&](StarSystem& system) {
        // The Sun is skipped, and each system's count from MarkTGASUsed adds to the total.
        if (!system.IsSun()) marked += MarkTGASUsed(system, *collection);
    });
    return marked;
}

}  // namespace zb
