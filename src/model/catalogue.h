#pragma once
// The owner of what the program holds at run time on the model side: the Gaia DR2 identifier
// set, the map from those identifiers to the name sets that hold them, and the clusters (the
// star list joins it later).
//
// Thread rule: a Catalogue, the name sets of its list and its map are used on the main thread
// only; workers hold system keys and copies and reach the catalogue through a main-thread
// runner. The one structure a worker reads while the list changes is the identifier set,
// which locks each operation.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cluster.h"
#include "zb_types.h"

namespace zb {

class StarNames;

// Who holds a name set: a system and the number of its component (0 for the system's own names).
struct NameHolder {
    SystemKey system = SystemKey::None;
    int component = 0;
    bool operator==(const NameHolder&) const = default;
};

// The name sets of a list, found by holder. The star list implements it.
class NameSetDirectory {
public:
    virtual ~NameSetDirectory() = default;
    // Null when the holder no longer exists or has no name set.
    virtual StarNames* NamesAt(const NameHolder& holder) = 0;
    // Every name set in list order.
    virtual void ForEachNameSet(const std::function<void(const NameHolder&, const StarNames&)>& visit) const = 0;
};

namespace detail {

// Texts keyed mostly by Gaia DR2 source ids: a text of 1 to 19 digits without a leading zero is
// held as its number in an open table (no string and no node per entry), any other text as
// itself. Lookups are exact on the text either way. Value is what each key maps to.
template <class Value>
class IDTextTable {
public:
    // Room for capacity entries is made when the first one arrives.
    explicit IDTextTable(std::size_t capacity) : capacity_(capacity) {}

    const Value* Find(std::string_view key) const;
    // False (and no change) when the key is present.
    bool Insert(std::string_view key, const Value& value);
    void Erase(std::string_view key);
    // Keeps the room made so far.
    void Clear();
    void Swap(IDTextTable& other) noexcept;
    std::size_t Count() const { return numberCount_ + texts_.size(); }

private:
    // Numbers are stored plus one: 0 marks an empty slot.
    struct Slot {
        std::uint64_t stored = 0;
        [[no_unique_address]] Value value{};
    };
    static std::size_t Home(std::uint64_t stored, std::size_t mask);
    std::size_t SlotOf(std::uint64_t stored) const;  // its slot, or the empty one ending its run
    void Grow();

    std::size_t capacity_;
    std::vector<Slot> slots_;
    std::size_t numberCount_ = 0;
    std::unordered_map<std::string, Value> texts_;
};

struct NoValue {
    bool operator==(const NoValue&) const = default;
};

}  // namespace detail

// A set of texts; every operation takes a lock, so a worker may ask it while the main thread
// adds to it.
class AdHocStringSet {
public:
    explicit AdHocStringSet(std::size_t capacity);
    bool Contains(std::string_view key) const;
    // True when added; false (and no change) when already present.
    bool Add(std::string_view key);
    void Clear();
    std::size_t Count() const;
    // Exchanges the contents; allocates nothing.
    void Swap(AdHocStringSet& other) noexcept;

private:
    mutable std::mutex mutex_;
    detail::IDTextTable<detail::NoValue> keys_;
};

// Gaia DR2 identifier part -> the holder of the first name set that received it.
class GaiaNameMap {
public:
    explicit GaiaNameMap(std::size_t capacity);
    bool Contains(std::string_view id) const;
    // True when added; false (and no change) when the id is already mapped.
    bool Add(std::string_view id, const NameHolder& holder);
    std::optional<NameHolder> Find(std::string_view id) const;
    void Remove(std::string_view id);
    void Clear();
    std::size_t Count() const;
    void Swap(GaiaNameMap& other) noexcept { map_.Swap(other.map_); }

private:
    detail::IDTextTable<NameHolder> map_;
};

class Catalogue {
public:
    static constexpr std::size_t kGaiaInitialCapacity = 15000;

    Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The identifier part of every "Gaia DR2" identifier recorded since the last rebuild.
    AdHocStringSet& GaiaDR2IDSet() { return gaiaIDSet_; }
    const AdHocStringSet& GaiaDR2IDSet() const { return gaiaIDSet_; }
    const GaiaNameMap& GaiaDR2NameMap() const { return gaiaNameMap_; }

    // Call after a name set may have gained a "Gaia DR2" identifier: its identifier part goes
    // into the set and is mapped to holder unless it is mapped already.
    void NoteNameSet(const NameHolder& holder, const StarNames& names);
    // Empties the set and the map and records every name set of the list in order, so an
    // identifier held by several sets maps to the first. For changes of the list as a whole
    // (New, Open, deletion, merge).
    void RebuildGaiaDR2(const NameSetDirectory& list);

    // The set and map of a list that replaces the present one whole (a file opened, New),
    // filled aside: running out of memory meanwhile leaves the catalogue's own as they were.
    class GaiaDR2Tables {
    public:
        GaiaDR2Tables();
        // As Catalogue::NoteNameSet; in list order, so an identifier maps to its first holder.
        void NoteNameSet(const NameHolder& holder, const StarNames& names);

    private:
        friend class Catalogue;
        AdHocStringSet ids_;
        GaiaNameMap map_;
    };
    // The tables take the place of the catalogue's, which they receive; allocates nothing.
    void SwapGaiaDR2(GaiaDR2Tables& tables) noexcept;

    // The name set that holds the Gaia DR2 identifier part, checked against the list: a map
    // entry whose holder is gone or no longer holds the identifier makes the map be rebuilt
    // from the list first. Null when no name set of the list holds it.
    StarNames* GaiaDR2Holder(NameSetDirectory& list, std::string_view gaiaId);
    // Adds "NLTT " + nlttNumber and, when not empty, secondName to the name set holding the
    // Gaia DR2 identifier. True only when that set holds the NLTT name afterwards; false when
    // no set holds the Gaia DR2 identifier or the NLTT name does not parse. When a set was
    // found, added (if given) names it, whatever the result: the second name may have joined;
    // secondNameRefused (if given) tells whether the set refused a second name it was given.
    bool AddNLTTNames(NameSetDirectory& list, std::string_view gaiaId, std::string_view nlttNumber,
                      std::string_view secondName, NameHolder* added = nullptr, bool* secondNameRefused = nullptr);

    // The cluster list and the maximum link distance.
    ClusterList& Clusters() { return clusters_; }
    const ClusterList& Clusters() const { return clusters_; }

private:
    AdHocStringSet gaiaIDSet_;
    GaiaNameMap gaiaNameMap_;
    ClusterList clusters_;
};

}  // namespace zb
