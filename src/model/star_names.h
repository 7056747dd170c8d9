#pragma once
// Catalogue identifiers and name sets.
//
// Every identifier, whatever its source, passes through one parser (CatalogID::Parse) that
// splits it into catalogue, identifier part and component and normalises catalogue names, so
// that the same star written in different styles compares equal. A name set (StarNames) holds a
// proper name, a designation, a Bayer superscript and at most one identifier per catalogue, and
// is stored as the names line of the star-list file.
//
// A name set never holds text that its names line cannot read back: the setters and the adding
// and renaming operations refuse such text and report it by their result.
//
// A name set is a plain value. Which name set holds which Gaia DR2 identifier is kept by the
// catalogue (catalogue.h), told by whoever changes the list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "changecounter.h"
#include "zb_types.h"

namespace zb {

inline constexpr std::string_view kGaiaDR2Catalog = "Gaia DR2";

// Catalogues whose identifier part always starts with "J".
inline constexpr std::array<std::string_view, 12> JPrefixCatalogs{
    "2MASS", "WDS", "APMPM", "DENIS", "SCR", "UPM", "SIPS", "SDSS", "WISE", "WISEA", "PM", "SSSPM"};

class StarNames;

// One catalogue identifier. The catalogue name itself is the key under which a name set holds
// the identifier; the full designation starts with it.
class CatalogID {
public:
    CatalogID() = default;

    // Parses and normalises one identifier text; catalog receives the catalogue name.
    // False leaves both outputs unchanged. Never throws.
    static bool Parse(std::string_view text, CatalogID& id, std::string& catalog);
    // The same, filling this object.
    bool ParseText(std::string_view text, std::string& catalog);

    CatalogID Clone() const { return *this; }

    // Catalogue, space, identifier part and, when there is a component, space and component.
    const std::string& FullDesignation() const { return full_; }
    // The parts are views into the full designation: valid while this object is neither changed
    // nor moved.
    std::string_view IDPart() const {
        return full_.empty() ? std::string_view() : std::string_view(full_).substr(catalogSize_ + 1, idPartSize_);
    }
    std::string_view Component() const {  // empty when none
        const std::size_t end = std::size_t{catalogSize_} + 1 + idPartSize_;
        return full_.size() > end ? std::string_view(full_).substr(end + 1) : std::string_view();
    }

    // Equal full designations with equal part sizes: equal catalogue, part and component.
    bool operator==(const CatalogID&) const = default;

private:
    friend class StarNames;
    CatalogID(std::string_view catalog, std::string_view idPart, std::string_view component);

    std::string_view Catalog() const { return std::string_view(full_).substr(0, catalogSize_); }

    // A name set holds many identifiers, so each keeps the one text and the sizes of its
    // leading parts; the component is what follows the part and a space.
    std::string full_;
    std::uint32_t catalogSize_ = 0;
    std::uint32_t idPartSize_ = 0;
};

// Whether two identifiers of one catalogue with equal identifier parts can name the same star:
// in "LHS" an empty component and "a" are different stars; otherwise an empty component, equal
// components, or one component containing the other are compatible.
bool ComponentsCompatible(std::string_view catalog, std::string_view a, std::string_view b);

// "Hipparcos Input Catalog (Hip) 123" gives "Hip 123"; a text without "(" and a later ")" is
// returned unchanged.
std::string ShortenLongCatalogName(std::string_view text);

// A search text of the name searches, prepared once for a search over many name sets: its
// case-folded form and its reading as an identifier. A long text would otherwise be folded
// and parsed again for every name set.
class NameQuery {
public:
    explicit NameQuery(std::string_view text);
    std::string_view Text() const { return text_; }
    const std::u32string& Folded() const { return folded_; }
    // The text read as an identifier; null when it does not read as one.
    const CatalogID* ID() const { return parsed_ ? &id_ : nullptr; }
    const std::string& Catalog() const { return catalog_; }

private:
    std::string_view text_;
    std::u32string folded_;
    CatalogID id_;
    std::string catalog_;
    bool parsed_ = false;
};

// Seeds the generator behind StarNames::RandomIDText; called once from start-up.
void SeedRandomIDGenerator(std::uint32_t seed);

class StarNames : public ChangeTracked {
public:
    StarNames() = default;

    bool operator==(const StarNames&) const = default;
    // A change of a name set is told as such, so that the list can keep the catalogue's map.
    void NoteChange() const {
        if (Counter() != nullptr) Counter()->BumpNames(*this);
    }

    // Proper name, designation, superscript and every identifier; null gives null.
    static std::unique_ptr<StarNames> CreateCopy(const StarNames* source);

    // ---- Fields ----
    const std::string& ProperName() const { return properName_; }
    const std::string& Designation() const { return designation_; }
    int Superscript() const { return superscript_; }
    // The text is trimmed; false (old value kept) when it holds ";", CR or LF, ends with "\" or
    // is longer than kMaxTextBytes (NameTextFault says which). A names line read from a file
    // may hold "\;" in a name, and a name of any length.
    bool SetProperName(std::string_view name);
    bool SetDesignation(std::string_view designation);
    // 0 (none) to 9.
    bool SetSuperscript(int value);
    // Why the setters refuse a typed name, or Add a typed identifier; empty when accepted.
    static std::string_view NameTextFault(std::string_view text);
    static std::string_view IDTextFault(std::string_view text);

    // ---- Queries ----
    int IDCount() const { return static_cast<int>(ids_.size()); }
    bool HasNoIDs() const { return ids_.empty(); }
    bool IsEmpty() const;
    // Full designation of the i-th identifier in list order; empty past the end. i >= 0.
    std::string IDText(int i) const;
    std::string GetIDText(std::string_view catalog) const;
    bool HasCatalog(std::string_view catalog) const;
    // The identifier held for the catalogue; null when none.
    const CatalogID* FindID(std::string_view catalog) const;
    // Identifier part, plus a space and the component when there is one.
    bool GetIDPart(std::string_view catalog, std::string& idPart) const;
    std::string PreferredIDText() const;
    std::string RandomIDText() const;
    // Sorted full designations; no list when there are none.
    std::optional<StringList> IDList() const;
    // Sorted full designations joined by ";".
    std::string IDsText() const;
    // Short list of the exports: catalogues in priority order while they fit in maxLength.
    std::string PriorityIDsText(int maxLength) const;
    // The list's name search; constellation is the system's number 1..88.
    bool MatchesName(std::string_view text, int constellation) const;
    bool MatchesName(const NameQuery& query, int constellation) const;
    bool SharesIDWith(const StarNames* other) const;

    // ---- Changes ----
    // Normalises spaces, parses and stores the identifier, replacing the one of its catalogue.
    // False (set unchanged) when it does not parse or would not read back from the names line.
    bool Add(std::string_view text);
    // Comma-separated identifiers, added in order; false when there is none or at the first
    // that is refused (the earlier ones stay added).
    bool AddList(std::string_view text);
    // As AddList, for items written "long name (abbreviation) identifier".
    bool AddLongNameList(std::string_view text);
    bool RemoveCatalog(std::string_view catalog);
    // Removes whatever identifier is held for the text's catalogue.
    bool RemoveID(std::string_view text);
    // pairs: old, new, old, new...; an odd last item is ignored. Returns the number renamed.
    // A rename whose result would not read back is skipped and the old identifier kept.
    int RenameCatalogs(const StringList& pairs);
    // Copies every identifier into other, replacing other's identifier of the same catalogue;
    // a non-empty suffix becomes each copy's component. A copy that would not read back is
    // skipped. Nothing happens when other is null.
    void CopyIDsTo(StarNames* other, std::string_view suffix) const;
    // Removes the identifiers of non-system catalogues and returns their sorted full
    // designations; no list when none was removed.
    std::optional<StringList> ExtractNonSystemIDs();

    // ---- Names line ----
    std::string ToLine() const;
    // ToLine appended to out.
    void AppendLine(std::string& out) const;
    // Throws FormatError with the reader's message; fields set before the failing step keep
    // their new values. Whatever it accepts, ToLine writes back the same way: names may hold
    // "\;" (the field split skips a ";" after a backslash) and identifiers are split on every
    // ",", so they may end with a backslash.
    void FromLine(std::string_view line);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Sets with more identifiers than this keep index_.
    static constexpr std::size_t kIndexFrom = 8;

    // A system moving names between its sets (a collapse, a split) keeps one a file gave
    // beyond kMaxTextBytes: typed false leaves out the length limit.
    friend class StarSystem;
    bool PutName(std::string& field, std::string_view text, bool typed);
    bool PutProperName(std::string_view name) { return PutName(properName_, name, false); }
    bool PutDesignation(std::string_view designation) { return PutName(designation_, designation, false); }

    std::ptrdiff_t IndexOf(std::string_view catalog) const;
    // Appends id under its catalogue, replacing any other identifier of that catalogue.
    void Put(CatalogID id);
    void EraseAt(std::size_t index);
    void AppendEntry(CatalogID id);
    // The identifiers field of a names line, added in order; false when it holds none or at the
    // first that is refused (the earlier ones stay added).
    bool AddLineIDs(std::string_view field);

    // Each identifier's catalogue is the start of its full designation.
    std::vector<CatalogID> ids_;
    // Catalogue -> position in ids_, once the set is large (a names line may hold thousands of
    // catalogues): finding a catalogue must not scan the list. Empty for small sets. The keys
    // are the map's own strings: views into ids_ would not survive its reallocation.
    using IndexMap = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;
    // The map only where a set has one, since the list holds a name set per system; copies
    // copy it. It follows ids_, so it takes no part in comparing sets.
    class CatalogIndex {
    public:
        CatalogIndex() = default;
        CatalogIndex(const CatalogIndex& other) : map_(other.map_ ? std::make_unique<IndexMap>(*other.map_) : nullptr) {}
        CatalogIndex& operator=(const CatalogIndex& other) {
            if (this != &other) map_ = other.map_ ? std::make_unique<IndexMap>(*other.map_) : nullptr;
            return *this;
        }
        CatalogIndex(CatalogIndex&&) noexcept = default;
        CatalogIndex& operator=(CatalogIndex&&) noexcept = default;
        bool operator==(const CatalogIndex&) const { return true; }

        bool empty() const { return !map_ || map_->empty(); }
        // Only while not empty.
        IndexMap& Map() const { return *map_; }
        IndexMap& Made() {
            if (!map_) map_ = std::make_unique<IndexMap>();
            return *map_;
        }

    private:
        std::unique_ptr<IndexMap> map_;
    };
    CatalogIndex index_;
    std::string properName_;
    std::string designation_;
    std::uint8_t superscript_ = 0;
};

}  // namespace zb
