#include "catalogue.h"

#include <algorithm>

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

void NoteIn(AdHocStringSet& ids, GaiaNameMap& map, const NameHolder& holder, const StarNames& names) {
    const std::string_view id = GaiaDR2IDPart(names);
    if (id.empty()) return;
    ids.Add(id);
    map.Add(id, holder);
}

}  // namespace

namespace detail {

namespace {

// The number a text of 1 to 19 digits without a leading zero stands for, plus one; 0 for any
// other text. Every such number has exactly one such text, so lookups stay exact.
std::uint64_t StoredNumber(std::string_view text) {
    if (text.empty() || text.size() > 19 || (text[0] == '0' && text.size() > 1)) return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value + 1;  // at most 10^19, far below 2^64
}

}  // namespace

template <class Value>
std::size_t IDTextTable<Value>::Home(std::uint64_t stored, std::size_t mask) {
    // Source ids carry the sky position in their high bits: mix them all into the low ones.
    std::uint64_t x = stored;
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return static_cast<std::size_t>(x) & mask;
}

template <class Value>
std::size_t IDTextTable<Value>::SlotOf(std::uint64_t stored) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Home(stored, mask);
    while (slots_[i].stored != 0 && slots_[i].stored != stored) i = (i + 1) & mask;
    return i;
}

template <class Value>
void IDTextTable<Value>::Grow() {
    // At most three quarters full.
    std::size_t size = 16;
    while (size * 3 < std::max(capacity_, (numberCount_ + 1) * 2) * 4) size *= 2;
    if (size <= slots_.size()) size = slots_.size() * 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    for (const Slot& slot : old) {
        if (slot.stored != 0) slots_[SlotOf(slot.stored)] = slot;
    }
}

template <class Value>
const Value* IDTextTable<Value>::Find(std::string_view key) const {
    const std::uint64_t stored = StoredNumber(key);
    if (stored == 0) {
        const auto it = texts_.find(std::string(key));
        return it == texts_.end() ? nullptr : &it->second;
    }
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[SlotOf(stored)];
    return slot.stored == stored ? &slot.value : nullptr;
}

template <class Value>
bool IDTextTable<Value>::Insert(std::string_view key, const Value& value) {
    const std::uint64_t stored = StoredNumber(key);
    if (stored == 0) return texts_.emplace(std::string(key), value).second;
    if ((numberCount_ + 1) * 4 > slots_.size() * 3) Grow();
    Slot& slot = slots_[SlotOf(stored)];
    if (slot.stored == stored) return false;
    slot.stored = stored;
    slot.value = value;
    ++numberCount_;
    return true;
}

template <class Value>
void IDTextTable<Value>::Erase(std::string_view key) {
    const std::uint64_t stored = StoredNumber(key);
    if (stored == 0) {
        texts_.erase(std::string(key));
        return;
    }
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = SlotOf(stored);
    if (slots_[hole].stored != stored) return;
    // Later entries of the run move back into the hole when their home does not lie between
    // the hole and them, so that every entry stays reachable from its home.
    for (std::size_t i = (hole + 1) & mask; slots_[i].stored != 0; i = (i + 1) & mask) {
        const std::size_t home = Home(slots_[i].stored, mask);
        const bool homeBetween = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (homeBetween) continue;
        slots_[hole] = slots_[i];
        hole = i;
    }
    slots_[hole] = Slot{};
    --numberCount_;
}

template <class Value>
void IDTextTable<Value>::Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    numberCount_ = 0;
    texts_.clear();
}

template <class Value>
void IDTextTable<Value>::Swap(IDTextTable& other) noexcept {
    std::swap(capacity_, other.capacity_);
    slots_.swap(other.slots_);
    std::swap(numberCount_, other.numberCount_);
    texts_.swap(other.texts_);
}

template class IDTextTable<NoValue>;
template class IDTextTable<NameHolder>;

}  // namespace detail

AdHocStringSet::AdHocStringSet(std::size_t capacity) : keys_(capacity) {}

bool AdHocStringSet::Contains(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.Find(key) != nullptr;
}

bool AdHocStringSet::Add(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.Insert(key, detail::NoValue{});
}

void AdHocStringSet::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.Clear();
}

std::size_t AdHocStringSet::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.Count();
}

void AdHocStringSet::Swap(AdHocStringSet& other) noexcept {
    if (&other == this) return;
    std::scoped_lock lock(mutex_, other.mutex_);
    keys_.Swap(other.keys_);
}

GaiaNameMap::GaiaNameMap(std::size_t capacity) : map_(capacity) {}

bool GaiaNameMap::Contains(std::string_view id) const { return map_.Find(id) != nullptr; }

bool GaiaNameMap::Add(std::string_view id, const NameHolder& holder) { return map_.Insert(id, holder); }

std::optional<NameHolder> GaiaNameMap::Find(std::string_view id) const {
    const NameHolder* holder = map_.Find(id);
    if (holder == nullptr) return std::nullopt;
    return *holder;
}

void GaiaNameMap::Remove(std::string_view id) { map_.Erase(id); }

void GaiaNameMap::Clear() { map_.Clear(); }

std::size_t GaiaNameMap::Count() const { return map_.Count(); }

Catalogue::Catalogue() : gaiaIDSet_(kGaiaInitialCapacity), gaiaNameMap_(kGaiaInitialCapacity) {}

void Catalogue::NoteNameSet(const NameHolder& holder, const StarNames& names) {
    NoteIn(gaiaIDSet_, gaiaNameMap_, holder, names);
}

void Catalogue::RebuildGaiaDR2(const NameSetDirectory& list) {
    gaiaIDSet_.Clear();
    gaiaNameMap_.Clear();
    list.ForEachNameSet([this](const NameHolder& holder, const StarNames& names) { NoteNameSet(holder, names); });
}

Catalogue::GaiaDR2Tables::GaiaDR2Tables() : ids_(kGaiaInitialCapacity), map_(kGaiaInitialCapacity) {}

void Catalogue::GaiaDR2Tables::NoteNameSet(const NameHolder& holder, const StarNames& names) {
    NoteIn(ids_, map_, holder, names);
}

void Catalogue::SwapGaiaDR2(GaiaDR2Tables& tables) noexcept {
    gaiaIDSet_.Swap(tables.ids_);
    gaiaNameMap_.Swap(tables.map_);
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
