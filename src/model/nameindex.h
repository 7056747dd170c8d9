#pragma once
// An index of every system's names for runs that search the list once per row (imports).
// It only narrows the candidates: each one is checked with StarSystem::MatchesName and the
// first in list order wins, so a search gives the key the full search over the list gives.
// Built from the list at once; Refresh a system after changing it or adding it. A change of
// the list made elsewhere (the window's edits) shows in the list's change count: the index is
// then built again before the next search.
// Thread rule: main thread only, like the list.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "starlist.h"

namespace zb {

class SystemNameIndex {
public:
    explicit SystemNameIndex(StarList& list);

    // Builds again when the list changed since the index last saw it.
    void Sync();
    // Takes the system's current names in (again), and the current system's (the window's
    // edits are committed to it); a key not seen yet counts as added last. Call Sync before
    // the change.
    void Refresh(SystemKey key);

    // As StarList::FindKeyByName and FindKeyByNameList.
    SystemKey FindKeyByName(std::string_view text, int& component);
    SystemKey FindKeyByNameList(const StringList* names, int& component);

private:
    void Build();
    void Take(SystemKey key);
    void Take(const StarSystem& system, std::uint32_t order);
    void AddExact(std::string text, std::uint32_t order);
    void AddLoose(std::string_view text, std::uint32_t order);

    StarList& list_;
    std::uint64_t synced_ = 0;
    std::vector<SystemKey> byOrder_;
    std::unordered_map<SystemKey, std::uint32_t> order_;
    // Identifiers by catalogue and identifier part, main and variable-star names as they stand.
    std::unordered_map<std::string, std::vector<std::uint32_t>> exact_;
    // Texts matched by "contains" (folded): every run of one to three folded characters.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grams_;
};

}  // namespace zb
