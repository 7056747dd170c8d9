/*
 * Speeds up name lookup in the star list by giving each system an order number. Each system's
 * exact names, parsed catalogue ids and folded runs of one to three characters from its looser
 * names point back to the order numbers that hold them. Build indexes the whole list and records
 * its change count; Sync rebuilds when that count has moved, and Refresh re-takes single systems
 * without a rebuild. A lookup gathers candidates from the exact text, the catalogue-id key and the
 * rarest run of the query, then confirms each with the system's own MatchesName, lowest order
 * number first.
 */
#include "nameindex.h"

#include <algorithm>
#include <limits>

#include "df_strings.h"
#include "namingtables.h"
#include "star_names.h"

namespace zb {

namespace {

// Up to three folded characters packed with their count, so runs of different lengths differ.
std::uint64_t Gram(const std::u32string& text, std::size_t at, std::size_t length) {
    std::uint64_t gram = length;
    // Each character is masked to 21 bits, the width of any code point, with the count above them:
    // "ab" gives ((2<<21|'a')<<21)|'b'.
    for (std::size_t i = 0; i < length; ++i) gram = (gram << 21) | (static_cast<std::uint64_t>(text[at + i]) & 0x1FFFFF);
    return gram;
}

std::string IDKey(std::string_view catalog, std::string_view idPart) {
    std::string key(catalog);
    // The separator keeps catalogue and id apart, so "AB" with "1" and "A" with "B1" give
    // different keys.
    key += '\x1f';
    key += idPart;
    return key;
}

void Append(std::vector<std::uint32_t>& posting, std::uint32_t order) {
    // A system adding the same key twice in a row gets one entry.
    if (posting.empty() || posting.back() != order) posting.push_back(order);
}

}  // namespace

SystemNameIndex::SystemNameIndex(StarList& list) : list_(list) { Build(); }

void SystemNameIndex::Build() {
    byOrder_.clear();
    order_.clear();
    exact_.clear();
    grams_.clear();
    list_.ForEachSystem([&](StarSystem& system) {
        const auto order = static_cast<std::uint32_t>(byOrder_.size());
        byOrder_.push_back(system.Key());
        order_[system.Key()] = order;
        Take(system, order);
    });
    // Sync compares the list's change count against this one to decide on a rebuild.
    synced_ = list_.ChangeCount();
}

void SystemNameIndex::Sync() {
    if (list_.ChangeCount() != synced_) Build();
}

void SystemNameIndex::Refresh(SystemKey key) {
    Take(key);
    if (list_.CurrentIndex() >= 0) {
        // The shown current system is taken again too when it is a different system from key.
        if (const StarSystem* current = list_.ShownSystem(list_.CurrentIndex()); current != nullptr && current->Key() != key)
            Take(current->Key());
    }
    // Marking the index synced means the changes just taken do not force a full rebuild.
    synced_ = list_.ChangeCount();
}

void SystemNameIndex::Take(SystemKey key) {
    const StarSystem* system = list_.SystemFor(key);
    if (system == nullptr) return;
    // A system new to the index gets the next order number; a known one keeps its number and gains
    // entries beside its old ones.
    auto [it, added] = order_.try_emplace(key, static_cast<std::uint32_t>(byOrder_.size()));
    if (added) byOrder_.push_back(key);
    // Old entries stay: a candidate is always checked against the system as it is now.
    Take(*system, it->second);
}

void SystemNameIndex::Take(const StarSystem& system, std::uint32_t order) {
    // The Sun gives no entries, so the index never proposes it.
    if (system.IsSun()) return;
    AddExact(system.MainName(), order);
    AddExact(system.VariableStarName(), order);
    AddLoose(system.AdditionalNames(), order);
    AddLoose(system.BayerName(), order);
    AddLoose(system.FlamsteedName(), order);
    const std::string_view genitive = ConstellationGenitive(system.Constellation());
    // n runs from 0 to StarCount, covering the system's own names and each component's; a missing
    // name set is skipped.
    for (int n = 0; n <= system.StarCount(); ++n) {
        const StarNames* names = system.NamesAt(n);
        if (names == nullptr) continue;
        AddLoose(names->ProperName(), order);
        if (!names->Designation().empty()) {
            std::string full = names->Designation();
            // The designation is also keyed with the constellation genitive appended, so a query
            // naming both can fall inside it.
            if (!genitive.empty()) full.append(" ").append(genitive);
            AddLoose(full, order);
        }
        for (int i = 0; i < names->IDCount(); ++i) {
            CatalogID id;
            std::string catalog;
            // Only ids that parse are keyed, by catalogue and id part, the same key FindKeyByName
            // builds from a query.
            if (CatalogID::Parse(names->IDText(i), id, catalog)) AddExact(IDKey(catalog, id.IDPart()), order);
        }
    }
}

void SystemNameIndex::AddExact(std::string text, std::uint32_t order) {
    if (!text.empty()) Append(exact_[std::move(text)], order);
}

void SystemNameIndex::AddLoose(std::string_view text, std::uint32_t order) {
    if (text.empty()) return;
    const std::u32string folded = FoldedTextUtf8(text);
    // Every run of one to three folded characters is posted: "abc" gives a, ab, abc, b, bc, c.
    for (std::size_t at = 0; at < folded.size(); ++at) {
        for (std::size_t length = 1; length <= 3 && at + length <= folded.size(); ++length)
            Append(grams_[Gram(folded, at, length)], order);
    }
}

SystemKey SystemNameIndex::FindKeyByName(std::string_view text, int& component) {
    component = -1;
    if (text.empty()) return SystemKey::None;
    Sync();
    const NameQuery query(text);
    const std::u32string& folded = query.Folded();
    // A text that folds to nothing is inside every text: no index narrows that.
    if (folded.empty()) return list_.FindKeyByName(text, component);
    std::vector<std::uint32_t> candidates;
    const auto take = [&](const std::vector<std::uint32_t>* posting) {
        if (posting != nullptr) candidates.insert(candidates.end(), posting->begin(), posting->end());
    };
    const auto exact = [&](const std::string& key) {
        const auto it = exact_.find(key);
        take(it == exact_.end() ? nullptr : &it->second);
    };
    // Candidates come from the raw text and, when the query parses as a catalogue id, from its id
    // key.
    exact(std::string(text));
    if (const CatalogID* wanted = query.ID()) exact(IDKey(query.Catalog(), wanted->IDPart()));
    // A text inside a longer one holds each of its runs: the rarest run bounds the candidates.
    {
        // Queries shorter than three characters use runs of their own length, for example 2 for
        // "ab".
        const std::size_t length = std::min<std::size_t>(3, folded.size());
        const std::vector<std::uint32_t>* rarest = nullptr;
        bool missing = false;
        for (std::size_t at = 0; at + length <= folded.size() && !missing; ++at) {
            const auto it = grams_.find(Gram(folded, at, length));
            if (it == grams_.end()) {
                // If no system holds one of the query's runs, no loose name can contain the query,
                // so no run candidates are taken.
                missing = true;
            } else if (rarest == nullptr || it->second.size() < rarest->size()) {
                rarest = &it->second;
            }
        }
        if (!missing) take(rarest);
    }
    // Sorting removes repeats and makes the lowest order number win.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const std::uint32_t order : candidates) {
        // A key whose system is gone gives null and is skipped.
        const StarSystem* system = list_.SystemFor(byOrder_[order]);
        int found = -1;
        if (system != nullptr && system->MatchesName(query, found)) {
            component = found;
            return system->Key();
        }
    }
    return SystemKey::None;
}

SystemKey SystemNameIndex::FindKeyByNameList(const StringList* names, int& component) {
    return FirstKeyOfNames(names, component,
                           [this](const std::string& name, int& found) { return FindKeyByName(name, found); });
}

}  // namespace zb
