#include "starlist_outside.h"

#include "df_strings.h"
#include "systemoutside.h"

namespace zb {

int FindBySimbadIDs(const StarList& list, const SimbadData* object, int& component) {
    component = -1;
    if (object == nullptr) return -1;
    const std::string ids = object->CatalogIDsText();
    if (ids.empty()) return -1;
    for (const std::string& id : SplitStrict(ids, ',')) {
        const int at = list.FindByName(id, component);
        if (at >= 0) return at;
    }
    return -1;
}

SystemKey FindKeyBySimbadIDs(const StarList& list, const SimbadData* object, int& component) {
    component = -1;
    if (object == nullptr) return SystemKey::None;
    const std::string ids = object->CatalogIDsText();
    if (ids.empty()) return SystemKey::None;
    for (const std::string& id : SplitStrict(ids, ',')) {
        const SystemKey key = list.FindKeyByName(id, component);
        if (key != SystemKey::None) return key;
    }
    return SystemKey::None;
}

int MarkUsedTGAS(StarList& list, TGASCollection* collection) {
    if (collection == nullptr) return 0;
    int marked = 0;
    list.ForEachSystem([&](StarSystem& system) {
        if (!system.IsSun()) marked += MarkTGASUsed(system, *collection);
    });
    return marked;
}

}  // namespace zb
