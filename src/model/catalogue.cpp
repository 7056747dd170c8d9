#include "catalogue.h"

#include "star_names.h"

namespace zb {

namespace {

// The identifier part of the "Gaia DR2" identifier of names, or empty.
// The map is keyed by the source id alone, whatever the component.
std::string_view GaiaDR2IDPart(const StarNames& names) {
    const CatalogID* id = names.FindID(kGaiaDR2Catalog);
    return id == nullptr ? std::string_view() : id->IDPart();
}

bool HoldsGaiaDR2(const StarNames* names, std::string_view gaiaId) {
    return names != nullptr && !gaiaId.empty() && GaiaDR2IDPart(*names) == gaiaId;
}

}  // namespace

AdHocStringSet::AdHocStringSet(std::size_t capacity) { keys_.reserve(capacity); }

bool AdHocStringSet::Contains(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.find(std::string(key)) != keys_.end();
}

bool AdHocStringSet::Add(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.insert(std::string(key)).second;
}

void AdHocStringSet::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.clear();
}

std::size_t AdHocStringSet::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.size();
}

GaiaNameMap::GaiaNameMap(std::size_t capacity) { map_.reserve(capacity); }

bool GaiaNameMap::Contains(std::string_view id) const { return map_.find(std::string(id)) != map_.end(); }

bool GaiaNameMap::Add(std::string_view id, const NameHolder& holder) {
    return map_.emplace(std::string(id), holder).second;
}

std::optional<NameHolder> GaiaNameMap::Find(std::string_view id) const {
    auto it = map_.find(std::string(id));
    if (it == map_.end()) return std::nullopt;
    return it->second;
}

void GaiaNameMap::Remove(std::string_view id) { map_.erase(std::string(id)); }

void GaiaNameMap::Clear() { map_.clear(); }

std::size_t GaiaNameMap::Count() const { return map_.size(); }

Catalogue::Catalogue() : gaiaIDSet_(kGaiaInitialCapacity), gaiaNameMap_(kGaiaInitialCapacity) {}

void Catalogue::NoteNameSet(const NameHolder& holder, const StarNames& names) {
    const std::string_view id = GaiaDR2IDPart(names);
    if (id.empty()) return;
    gaiaIDSet_.Add(id);
    gaiaNameMap_.Add(id, holder);
}

void Catalogue::RebuildGaiaDR2(const NameSetDirectory& list) {
    gaiaIDSet_.Clear();
    gaiaNameMap_.Clear();
    list.ForEachNameSet([this](const NameHolder& holder, const StarNames& names) { NoteNameSet(holder, names); });
}

StarNames* Catalogue::GaiaDR2Holder(NameSetDirectory& list, std::string_view gaiaId) {
    std::optional<NameHolder> holder = gaiaNameMap_.Find(gaiaId);
    if (!holder) return nullptr;
    StarNames* names = list.NamesAt(*holder);
    if (HoldsGaiaDR2(names, gaiaId)) return names;
    // The entry went stale (the set was freed, moved or lost the identifier): another set of
    // the list may hold the identifier now.
    RebuildGaiaDR2(list);
    holder = gaiaNameMap_.Find(gaiaId);
    if (!holder) return nullptr;
    names = list.NamesAt(*holder);
    return HoldsGaiaDR2(names, gaiaId) ? names : nullptr;
}

bool Catalogue::AddNLTTNames(NameSetDirectory& list, std::string_view gaiaId, std::string_view nlttNumber,
                             std::string_view secondName, NameHolder* added, bool* secondNameRefused) {
    if (secondNameRefused != nullptr) *secondNameRefused = false;
    StarNames* names = GaiaDR2Holder(list, gaiaId);
    if (names == nullptr) return false;
    const NameHolder holder = *gaiaNameMap_.Find(gaiaId);
    // Add refuses a number that is no NLTT identifier and leaves the set as it was.
    const bool held = names->Add("NLTT " + std::string(nlttNumber));
    if (!secondName.empty() && !names->Add(secondName) && secondNameRefused != nullptr) *secondNameRefused = true;
    NoteNameSet(holder, *names);
    if (added != nullptr) *added = holder;
    return held;
}

}  // namespace zb
