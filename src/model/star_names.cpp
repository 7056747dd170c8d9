/*
 * Parses catalogue identifier texts into CatalogID values and keeps them, one per catalogue, in
 * StarNames sets beside a proper name, a designation and a superscript. Each way in (Add, AddList,
 * AddLongNameList, RenameCatalogs, CopyIDsTo, and FromLine through AddLineIDs) parses with
 * CatalogID::Parse and then checks that the result would come back from a names line. Identifiers
 * sit in ids_ in the order they were put. Once more than kIndexFrom are held, index_ maps each
 * catalogue to its position, and Put, EraseAt and AppendEntry keep the map in step with ids_.
 * AppendLine writes four ";"-separated fields with the identifiers sorted by NameLess, and
 * FromLine reads them back through SplitNamesLine.
 */
#include "star_names.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <mutex>
#include <random>
#include <span>

#include "df_strings.h"
#include "fieldsplitter.h"
#include "listlimits.h"
#include "namingtables.h"
#include "zb_errors.h"

namespace zb {

namespace {

// PreferredIDText tries these catalogues in this order, and the first one held wins.
constexpr std::array<std::string_view, 19> kPreferredCatalogs{
    "LHS", "2MASS", "Tyc", "LTT", "NLTT", "Gl", "GJ", "Hip", "HR", "HD",
    "UCAC4", "LP", "LSPM", "SCR", "WISE", "WISEA", "ULAS", "Gaia DR2", "APMPM"};

// Longest text taken as an identifier: its parts' sizes are kept in 32 bits. Far beyond any
// line the program reads.
constexpr std::size_t kMaxIDText = std::size_t{1} << 30;

// Guards gRandom, which SeedRandomIDGenerator and RandomIDText both reach from any thread.
std::mutex gRandomMutex;
// Stays empty until it is seeded, or until the first RandomIDText call with two or more
// identifiers default-constructs it.
std::optional<std::mt19937> gRandom;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// These end a catalogue name: in "BD+12 7" the catalogue is "BD" and the "+" stays with the
// identifier part.
bool IsDelimiter(char c) { return c == ' ' || c == '+' || c == '-'; }
// Anything that cannot continue a catalogue number.
bool IsComponentChar(char c) { return !IsDigit(c) && c != '.' && c != '+' && c != '-'; }

// Gives the index of the first space, "+" or "-" at or after from, or npos when there is none.
std::size_t FindDelimiter(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (IsDelimiter(text[i])) return i;
    return std::string_view::npos;
}

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// The fault functions return one of these texts; an empty view means the text is accepted.
constexpr std::string_view kNameWithSemicolon = "A name cannot hold \";\": it separates the fields of the names line.";
constexpr std::string_view kNameWithLineBreak = "A name cannot hold a line break.";
constexpr std::string_view kNameEndsWithBackslash =
    "A name cannot end with \"\\\": the names line would read the \";\" after it as part of the name.";
constexpr std::string_view kIDNotParsed = "The text is not a catalogue identifier.";
constexpr std::string_view kIDWithSeparator =
    "An identifier cannot hold \";\", \",\" or a line break: they separate the names line.";
constexpr std::string_view kIDEndsWithBackslash =
    "An identifier cannot end with \"\\\": a typed list would read the \",\" after it as part of it.";
constexpr std::string_view kIDChangesOnReading = "The identifier would read back as a different one.";

// The names line splits its fields on ";" unless a backslash comes right before it, and its
// identifiers on every ",". A field the reader split off holds no other ";"; a typed name holds
// none at all.
bool SemicolonsEscaped(std::string_view text) {
    // Each ";" must have a backslash right before it. A ";" at position 0 has none, so "a\;b"
    // passes and ";a" fails.
    for (std::size_t p = text.find(';'); p != std::string_view::npos; p = text.find(';', p + 1))
        if (p == 0 || text[p - 1] != '\\') return false;
    return true;
}

// A name field read from a line: written back it must split off the same. Only trimming can
// leave it ending with a backslash ("a\\ ;"), which would then hide the following ";".
bool NameFieldReadsBack(std::string_view text) {
    return !Contains(text, '\r') && !Contains(text, '\n') && (text.empty() || text.back() != '\\');
}

// Whether the identifier parses back from its own full designation to itself.
bool ParsesBackToItself(std::string_view catalog, const CatalogID& id) {
    const std::string& full = id.FullDesignation();
    std::string text = full;
    NormalizeSpaces(text);
    // A designation that normalising would alter cannot come back as itself, because every reading
    // path normalises before it parses.
    if (text != full) return false;
    CatalogID again;
    std::string againCatalog;
    if (!CatalogID::Parse(text, again, againCatalog)) return false;
    // Both the catalogue and the parts must match. For example, "GJ 12" held under "GJ" parses
    // back under "Gl" and is refused.
    return againCatalog == catalog && again == id;
}

// Written on a names line, the identifier stays one item of its field: identifiers are split
// off on every "," and the field on unescaped ";".
bool WritesNoSeparator(const CatalogID& id) {
    const std::string& full = id.FullDesignation();
    // "Foo 1\;2" passes and "Foo 1;2" fails. A trailing backslash is allowed here, because the
    // line splits identifiers on every ",".
    return full.find_first_of(",\r\n") == std::string::npos && SemicolonsEscaped(full);
}

// An identifier read from a names line: it comes back from its own written form.
bool ReadsBackFromLine(std::string_view catalog, const CatalogID& id) {
    return WritesNoSeparator(id) && ParsesBackToItself(catalog, id);
}

// NormalizeSpaces would leave the trimmed text as it is.
bool SpacesNormal(std::string_view trimmed) {
    // AddLineIDs uses this to skip copying and normalising items that are already in normal form.
    return trimmed.find('\t') == std::string_view::npos && trimmed.find("\xC2\xA0") == std::string_view::npos &&
           trimmed.find("  ") == std::string_view::npos;
}

// Why an identifier held under catalog cannot be taken from typed text; empty when it can.
// Stricter than the line: typed lists split on "," unless a backslash comes before it.
std::string_view TypedIDFault(std::string_view catalog, const CatalogID& id) {
    const std::string& full = id.FullDesignation();
    // Typed text refuses even an escaped ";". It checks separators before the trailing backslash,
    // so the first of these faults found is the one reported.
    if (full.find_first_of(";,\r\n") != std::string::npos) return kIDWithSeparator;
    if (!full.empty() && full.back() == '\\') return kIDEndsWithBackslash;
    if (!ParsesBackToItself(catalog, id)) return kIDChangesOnReading;
    return {};
}

// Used by Add, RenameCatalogs and CopyIDsTo: the typed rules, which are stricter than those for a
// line.
bool ReadsBack(std::string_view catalog, const CatalogID& id) { return TypedIDFault(catalog, id).empty(); }

bool NameLess(const std::string& a, const std::string& b) {
    // When CompareTextUtf8 reports equal, plain byte order decides. Distinct texts therefore never
    // tie, and the written order does not depend on how std::sort places equal elements.
    const int c = CompareTextUtf8(a, b);
    if (c != 0) return c < 0;
    return a < b;  // total order for texts that differ only in case
}

void SortNames(StringList& names) { std::sort(names.begin(), names.end(), NameLess); }

// The full designations in name order, as pointers so that the list writer copies no text.
std::vector<const std::string*> SortedDesignations(const std::vector<CatalogID>& ids) {
    std::vector<const std::string*> sorted;
    sorted.reserve(ids.size());
    // The pointers stay valid only while ids_ is not changed, so callers must use the result at
    // once.
    for (const CatalogID& id : ids) sorted.push_back(&id.FullDesignation());
    std::sort(sorted.begin(), sorted.end(), [](const std::string* a, const std::string* b) { return NameLess(*a, *b); });
    return sorted;
}

// An empty list gives an empty string. Items are joined as they are, with no escaping of delim.
std::string Join(const StringList& items, char delim) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(delim);
        out += items[i];
    }
    return out;
}

// The fields of a names line as SplitOnChar(line, ';', true, true) cuts them (a ";" after a
// backslash does not cut, every field trimmed), as views: the first out.size() stored, the
// count given (once past out.size(), one more than it at most).
std::size_t SplitNamesLine(std::string_view line, std::span<std::string_view> out) {
    // Example: "a\;b; c ;1;X" gives "a\;b", "c", "1", "X" and a count of 4. The same line with a
    // trailing ";" gives an empty fifth field and a count of 5.
    std::string_view rest = TrimView(line);
    std::size_t count = 0;
    for (;;) {
        std::size_t cut = rest.find(';');
        while (cut != std::string_view::npos && cut > 0 && rest[cut - 1] == '\\') cut = rest.find(';', cut + 1);
        const std::string_view item = TrimView(rest.substr(0, cut));
        if (count < out.size()) out[count] = item;
        ++count;
        // Stopping one field past out.size() is enough for the caller to tell "too many" without
        // scanning a long line to its end.
        if (cut == std::string_view::npos || count > out.size()) return count;
        rest = rest.substr(cut + 1);
    }
}

}  // namespace

// ---- CatalogID ----------------------------------------------------------------------------

CatalogID::CatalogID(std::string_view catalog, std::string_view idPart, std::string_view component) {
    constexpr std::size_t kMaxSize = std::numeric_limits<std::uint32_t>::max();
    // Only the catalogue and part sizes are stored. The component is whatever follows them, so its
    // size needs no check.
    ZB_ASSERT(catalog.size() <= kMaxSize && idPart.size() <= kMaxSize);
    // Exactly the size needed: a name set keeps these for the life of the list.
    full_.reserve(catalog.size() + 1 + idPart.size() + (component.empty() ? 0 : 1 + component.size()));
    full_.append(catalog).append(1, ' ').append(idPart);
    if (!component.empty()) full_.append(1, ' ').append(component);
    // For ("Hip", "123", "") full_ is "Hip 123" with sizes 3 and 3, and IDPart and Component are
    // carved from full_ using these sizes.
    catalogSize_ = static_cast<std::uint32_t>(catalog.size());
    idPartSize_ = static_cast<std::uint32_t>(idPart.size());
}

bool CatalogID::Parse(std::string_view text, CatalogID& id, std::string& catalog) {
    // ParseText assigns to the object and to catalog only in its last two steps, so a false result
    // leaves both outputs as they were.
    return id.ParseText(text, catalog);
}

bool CatalogID::ParseText(std::string_view input, std::string& catalogOut) {
    // Keeps every part size within the 32 bits the constructor asserts.
    if (input.size() > kMaxIDText) return false;
    std::string replaced;
    std::string_view text = input;
    // A copy is made only when the text holds the sequence that ReplaceUnicodeMinus rewrites;
    // otherwise the input is read in place.
    if (input.find("\xE2\x88\x92") != std::string_view::npos) {
        replaced.assign(input);
        ReplaceUnicodeMinus(replaced);
        text = replaced;
    }

    std::size_t d = FindDelimiter(text, 0);
    // Text with no delimiter has no identifier part. A leading delimiter gives an empty catalogue,
    // which the next check refuses.
    if (d == std::string::npos) return false;
    std::string catalog(TrimView(text.substr(0, d)));
    if (catalog.empty()) return false;

    if (catalog == "Gaia") {
        // "Gaia DR2 123": the data release is part of the catalogue name.
        const std::size_t d2 = FindDelimiter(text, d + 1);
        // "Gaia DR2 123" gives d=4 and d2=8, with the release "DR2". Having no second delimiter,
        // or two adjacent ones as in "Gaia  5", is refused.
        if (d2 == std::string::npos || d2 < d + 2) return false;
        const std::string_view release = TrimView(text.substr(d + 1, d2 - d - 1));
        if (release.empty()) return false;
        catalog = "Gaia";
        // The delimiter that was found is kept, so "Gaia-DR2 5" becomes catalogue "Gaia-DR2".
        catalog += text[d];
        catalog += release;
        d = d2;
    }

    // Other spellings are rewritten to one catalogue name, so the same star written in different
    // styles is held under one key.
    if (catalog == "GaiaDR1") {
        catalog = "Gaia DR1";
    } else if (catalog == "GaiaDR2") {
        catalog = "Gaia DR2";
    } else if (catalog == "TYC") {
        catalog = "Tyc";
    } else if (catalog == "MCC") {
        catalog = "Vys";
    } else if (catalog == "PLX") {
        catalog = "YPC";
    } else if (catalog == "STF") {
        catalog = "Struve";
    } else if (catalog == "BU") {
        catalog = "Bu";
    } else if (catalog == "DENIS" && text[d] == '-' && d + 1 < text.size() && text[d + 1] == 'P') {
        catalog = "DENIS-P";
        d += 2;
    }

    // A "+" or "-" delimiter stays as the sign of the identifier.
    std::string_view idPart = TrimView(text.substr(d));
    if (idPart.empty()) return false;

    std::string withJ;
    // "2MASS 0415-0935" becomes part "J0415-0935". A part that already starts with "J" is left as
    // it is.
    if (std::find(JPrefixCatalogs.begin(), JPrefixCatalogs.end(), catalog) != JPrefixCatalogs.end() &&
        idPart.front() != 'J') {
        withJ.reserve(idPart.size() + 1);
        withJ.append(1, 'J').append(idPart);
        idPart = withJ;
    }

    std::string_view component;
    if (idPart.size() >= 2) {
        const std::size_t n = idPart.size();
        // The text takes a component only when it ends in a non-digit, or when its last digit
        // follows a character that cannot continue a number.
        if (!IsDigit(idPart[n - 1]) || IsComponentChar(idPart[n - 2])) {
            std::size_t start = n - 1;
            while (start > 0 && !IsDigit(idPart[start - 1])) --start;
            // A part with no digit at all, such as "AB", is refused. A one-character part never
            // reaches this test.
            if (start == 0) return false;  // nothing but a component
            const std::string_view run = TrimView(idPart.substr(start));
            // Components name stars with letters; "BD+12 7" keeps its number whole.
            if (std::any_of(run.begin(), run.end(), IsAsciiLetter)) {
                component = run;
                idPart = TrimView(idPart.substr(0, start));
            }
        }
    }

    double number = 0.0;
    if ((catalog == "GJ" || catalog == "EGGR") && ParseReal(idPart, number)) {
        if (catalog == "GJ") {
            // "GJ 581" becomes "Gl 581", "GJ 9500" becomes "Wo 9500" and "GJ 1214" stays "GJ".
            // This happens only when ParseReal accepts the part.
            if (number < 1000.0) {
                catalog = "Gl";
            } else if (number > 9000.0) {
                catalog = "Wo";
            }
        } else {
            // For example "EGGR 100" becomes "EG 100" and "EGGR 300" becomes "Gr 300".
            catalog = number < 203.0 ? "EG" : "Gr";
        }
    }

    *this = CatalogID(catalog, idPart, component);
    catalogOut = std::move(catalog);
    return true;
}

bool ComponentsCompatible(std::string_view catalog, std::string_view a, std::string_view b) {
    if (catalog == "LHS" && ((a.empty() && b == "a") || (b.empty() && a == "a"))) return false;
    if (a.empty() || b.empty() || a == b) return true;
    // "AB" and "B" are compatible because one contains the other; "Ba" and "Bb" are not.
    return a.find(b) != std::string_view::npos || b.find(a) != std::string_view::npos;
}

std::string ShortenLongCatalogName(std::string_view text) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return std::string(text);
    const std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos) return std::string(text);
    // The text after ")" is trimmed. When nothing follows ")", the result ends in a space and
    // holds no identifier part.
    return Trim(text.substr(open + 1, close - open - 1)) + " " + Trim(text.substr(close + 1));
}

void SeedRandomIDGenerator(std::uint32_t seed) {
    std::lock_guard<std::mutex> lock(gRandomMutex);
    // Replaces any earlier generator, so every later pick follows this seed.
    gRandom.emplace(seed);
}

// ---- StarNames ------------------------------------------------------------------------------

std::unique_ptr<StarNames> StarNames::CreateCopy(const StarNames* source) {
    if (source == nullptr) return nullptr;
    // The fields are copied one by one onto a default-constructed set, so the ChangeTracked base
    // of the copy is the default one, not the source's.
    auto copy = std::make_unique<StarNames>();
    copy->properName_ = source->properName_;
    copy->designation_ = source->designation_;
    copy->superscript_ = source->superscript_;
    copy->ids_ = source->ids_;
    copy->index_ = source->index_;
    return copy;
}

namespace {

// What a name may not hold, typed or moved from another set.
std::string_view NameCharacterFault(std::string_view trimmed) {
    // Checks run in this order, so a name with both ";" and a line break reports the ";".
    if (Contains(trimmed, ';')) return kNameWithSemicolon;
    if (Contains(trimmed, '\r') || Contains(trimmed, '\n')) return kNameWithLineBreak;
    if (!trimmed.empty() && trimmed.back() == '\\') return kNameEndsWithBackslash;
    return {};
}

}  // namespace

std::string_view StarNames::NameTextFault(std::string_view text) {
    const std::string_view trimmed = TrimView(text);
    if (const std::string_view fault = NameCharacterFault(trimmed); !fault.empty()) return fault;
    // The size limit applies to the trimmed text, which is what the setters store.
    return TextSizeFault(trimmed.size());
}

std::string_view StarNames::IDTextFault(std::string_view text) {
    std::string normal(text);
    NormalizeSpaces(normal);
    CatalogID id;
    std::string catalog;
    if (!CatalogID::Parse(normal, id, catalog)) return kIDNotParsed;
    // Takes the same steps as Add (normalise, parse, typed read-back check), so an empty result
    // means Add would accept the text.
    return TypedIDFault(catalog, id);
}

bool StarNames::SetProperName(std::string_view name) { return PutName(properName_, name, true); }

bool StarNames::SetDesignation(std::string_view designation) { return PutName(designation_, designation, true); }

bool StarNames::PutName(std::string& field, std::string_view text, bool typed) {
    ChangeGuard guard(*this);
    // typed adds the length limit through NameTextFault; otherwise only the characters are
    // checked. Either way the stored text is trimmed.
    if (!(typed ? NameTextFault(text) : NameCharacterFault(TrimView(text))).empty()) return false;
    field = TrimView(text);
    return true;
}

bool StarNames::SetSuperscript(int value) {
    ChangeGuard guard(*this);
    // A refused value leaves the old superscript in place.
    if (value < 0 || value > 9) return false;
    superscript_ = static_cast<std::uint8_t>(value);
    return true;
}

bool StarNames::IsEmpty() const {
    return superscript_ == 0 && properName_.empty() && designation_.empty() && ids_.empty();
}

std::ptrdiff_t StarNames::IndexOf(std::string_view catalog) const {
    // Uses the map when one exists and otherwise scans. Both give the position in ids_, or -1, and
    // the map is kept in step with ids_.
    if (!index_.empty()) {
        const auto it = index_.Map().find(catalog);
        return it == index_.Map().end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i].Catalog() == catalog) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

const CatalogID* StarNames::FindID(std::string_view catalog) const {
    const std::ptrdiff_t i = IndexOf(catalog);
    return i < 0 ? nullptr : &ids_[static_cast<std::size_t>(i)];
}

std::string StarNames::IDText(int i) const {
    // A negative index is asserted; an index past the end gives empty text.
    ZB_ASSERT(i >= 0);
    if (static_cast<std::size_t>(i) >= ids_.size()) return {};
    return ids_[static_cast<std::size_t>(i)].FullDesignation();
}

std::string StarNames::GetIDText(std::string_view catalog) const {
    const std::ptrdiff_t i = IndexOf(catalog);
    return i < 0 ? std::string() : ids_[static_cast<std::size_t>(i)].FullDesignation();
}

bool StarNames::HasCatalog(std::string_view catalog) const { return IndexOf(catalog) >= 0; }

bool StarNames::GetIDPart(std::string_view catalog, std::string& idPart) const {
    const std::ptrdiff_t i = IndexOf(catalog);
    if (i < 0) return false;
    const CatalogID& id = ids_[static_cast<std::size_t>(i)];
    idPart.assign(id.IDPart());
    // For "Gl 570 A" this gives "570 A"; for "Hip 123" it gives "123".
    if (!id.Component().empty()) idPart.append(1, ' ').append(id.Component());
    return true;
}

std::string StarNames::PreferredIDText() const {
    for (std::string_view catalog : kPreferredCatalogs) {
        const std::ptrdiff_t i = IndexOf(catalog);
        if (i >= 0) return ids_[static_cast<std::size_t>(i)].FullDesignation();
    }
    return {};
}

std::string StarNames::RandomIDText() const {
    if (ids_.empty()) return {};
    // With one identifier there is nothing to choose, so the lock is not taken.
    if (ids_.size() == 1) return ids_.front().FullDesignation();
    std::size_t pick = 0;
    {
        std::lock_guard<std::mutex> lock(gRandomMutex);
        // An unseeded generator is built with the default seed of std::mt19937, so unseeded runs
        // repeat the same picks.
        if (!gRandom) gRandom.emplace();
        std::uniform_int_distribution<std::size_t> dist(0, ids_.size() - 1);
        pick = dist(*gRandom);
    }
    return ids_[pick].FullDesignation();
}

std::optional<StringList> StarNames::IDList() const {
    if (ids_.empty()) return std::nullopt;
    StringList list;
    list.reserve(ids_.size());
    for (const std::string* full : SortedDesignations(ids_)) list.push_back(*full);
    return list;
}

std::string StarNames::IDsText() const {
    const auto list = IDList();
    // Joins with ";", whereas AppendLine joins identifiers with ",".
    return list ? Join(*list, ';') : std::string();
}

std::string StarNames::PriorityIDsText(int maxLength) const {
    StringList taken;
    long long running = 0;
    for (std::string_view catalog : CatalogPriority) {
        if (taken.size() == ids_.size()) break;
        const std::ptrdiff_t i = IndexOf(catalog);
        if (i < 0) continue;
        const std::string& full = ids_[static_cast<std::size_t>(i)].FullDesignation();
        // Each taken identifier counts one byte for its separator. With maxLength 20, "Hip 123"
        // brings the total to 8, "HD 456" to 15 and "Gl 1" to 20; anything after that stops the
        // loop.
        const long long needed = running + static_cast<long long>(full.size()) + 1;
        if (needed > maxLength) break;  // a later, shorter one is not tried
        taken.push_back(full);
        running = needed;
    }
    // Catalogues are chosen in priority order, but the result is written in name order. "/"
    // becomes "-" only after sorting.
    SortNames(taken);
    std::string text = Join(taken, ';');
    std::replace(text.begin(), text.end(), '/', '-');
    return text;
}

NameQuery::NameQuery(std::string_view text) : text_(text), folded_(FoldedTextUtf8(text)) {
    // text_ is only a view, so the caller's text must outlive the query.
    parsed_ = CatalogID::Parse(text, id_, catalog_);
}

bool StarNames::MatchesName(std::string_view text, int constellation) const {
    return MatchesName(NameQuery(text), constellation);
}

bool StarNames::MatchesName(const NameQuery& query, int constellation) const {
    if (IsEmpty()) return false;
    if (ContainsFoldedUtf8(properName_, query.Folded())) return true;
    if (!designation_.empty()) {
        std::string full = designation_;
        const std::string_view genitive = ConstellationGenitive(constellation);
        // The designation is searched with the constellation genitive appended, so a query that
        // spans both can match.
        if (!genitive.empty()) full += " " + std::string(genitive);
        if (ContainsFoldedUtf8(full, query.Folded())) return true;
    }
    if (ids_.empty()) return false;
    const CatalogID* wanted = query.ID();
    if (wanted == nullptr) return false;
    // The query's catalogue is already normalised, so "GJ 570" looks under "Gl". The part must
    // match exactly, and then the components must be compatible: the query "Gl 570" matches a held
    // "Gl 570 A".
    const std::ptrdiff_t i = IndexOf(query.Catalog());
    if (i < 0) return false;
    const CatalogID& held = ids_[static_cast<std::size_t>(i)];
    if (held.IDPart() != wanted->IDPart()) return false;
    return ComponentsCompatible(query.Catalog(), held.Component(), wanted->Component());
}

bool StarNames::SharesIDWith(const StarNames* other) const {
    if (other == nullptr || ids_.empty() || other->ids_.empty()) return false;
    // One matching catalogue with an equal part and compatible components is enough.
    for (const CatalogID& mine : ids_) {
        const std::ptrdiff_t j = other->IndexOf(mine.Catalog());
        if (j < 0) continue;
        const CatalogID& theirs = other->ids_[static_cast<std::size_t>(j)];
        if (theirs.IDPart() == mine.IDPart() && ComponentsCompatible(mine.Catalog(), mine.Component(), theirs.Component()))
            return true;
    }
    return false;
}

void StarNames::EraseAt(std::size_t index) {
    if (!index_.empty()) {
        IndexMap& map = index_.Map();
        // Runs before ids_.erase because it reads the catalogues from ids_. Every later entry
        // shifts down by one, so its mapped position is lowered by one as well.
        map.erase(map.find(ids_[index].Catalog()));
        for (std::size_t i = index + 1; i < ids_.size(); ++i) --map.find(ids_[i].Catalog())->second;
    }
    ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(index));
}

void StarNames::AppendEntry(CatalogID id) {
    ids_.push_back(std::move(id));
    if (!index_.empty()) {
        // The new entry is last, at position size-1.
        index_.Map().emplace(ids_.back().Catalog(), ids_.size() - 1);
    } else if (ids_.size() > kIndexFrom) {
        for (std::size_t i = 0; i < ids_.size(); ++i) index_.Made().emplace(ids_[i].Catalog(), i);
    }
}

void StarNames::Put(CatalogID id) {
    const std::ptrdiff_t old = IndexOf(id.Catalog());
    // The same identifier again keeps its place, so that the set does not count a change.
    if (old >= 0 && ids_[static_cast<std::size_t>(old)] == id) return;
    if (old >= 0) EraseAt(static_cast<std::size_t>(old));
    AppendEntry(std::move(id));
}

bool StarNames::Add(std::string_view text) {
    ChangeGuard guard(*this);
    std::string normal(text);
    NormalizeSpaces(normal);
    CatalogID id;
    std::string catalog;
    if (!CatalogID::Parse(normal, id, catalog)) return false;
    // Refuses what parses but could not be read back from typed text, such as an identifier
    // holding ",".
    if (!ReadsBack(catalog, id)) return false;
    Put(std::move(id));
    return true;
}

bool StarNames::AddLineIDs(std::string_view field) {
    // Split on every "," as ToLine joins them: an identifier read from a line may end with a
    // backslash. Items are trimmed and empty ones skipped, as in a typed list.
    std::vector<CatalogID> parsed;
    // There are at most commas+1 items, and empty ones are skipped.
    parsed.reserve(static_cast<std::size_t>(std::count(field.begin(), field.end(), ',')) + 1);
    bool refused = false;
    std::size_t itemCount = 0;
    FieldSplitter items(field, ',');
    std::string normal;
    for (std::string_view item; !refused && items.Next(item);) {
        item = TrimView(item);
        if (item.empty()) continue;
        ++itemCount;
        if (!SpacesNormal(item)) {
            normal.assign(item);
            NormalizeSpaces(normal);
            // item now views normal, which the next item's assign overwrites. Parse copies what it
            // needs into id before that happens.
            item = normal;
        }
        CatalogID id;
        std::string catalog;
        if (!CatalogID::Parse(item, id, catalog) ||
            !(id.FullDesignation() == item ? WritesNoSeparator(id) : ReadsBackFromLine(catalog, id))) {
            refused = true;
            break;
        }
        parsed.push_back(std::move(id));
    }
    // Adding in order replaces a catalogue's identifier by its later one, so only the last of
    // each catalogue needs adding (every replacement would shift the list).
    std::vector<bool> isLast(parsed.size(), false);
    std::size_t lastCount = 0;
    // For "Hip 1, HD 2, Hip 3" isLast is false, true, true, lastCount is 2, and then HD 2 and Hip
    // 3 are put. Identifiers parsed before a refusal are still put.
    if (parsed.size() <= kIndexFrom) {
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            bool later = false;
            for (std::size_t j = i + 1; j < parsed.size() && !later; ++j) later = parsed[j].Catalog() == parsed[i].Catalog();
            isLast[i] = !later;
            lastCount += later ? 0 : 1;
        }
    } else {
        // The map's keys view the parsed identifiers, so which to add is settled before any of
        // them is moved.
        std::unordered_map<std::string_view, std::size_t> last;
        last.reserve(parsed.size());
        for (std::size_t i = 0; i < parsed.size(); ++i) last[parsed[i].Catalog()] = i;
        for (const auto& entry : last) isLast[entry.second] = true;
        lastCount = last.size();
    }
    // Assigning directly needs no index, because the list has no repeated catalogue and holds no
    // more than kIndexFrom entries.
    if (ids_.empty() && lastCount == parsed.size() && parsed.size() <= kIndexFrom) {
        // What a names line usually holds: the identifiers as they stand.
        ids_ = std::move(parsed);
    } else {
        ids_.reserve(ids_.size() + lastCount);
        for (std::size_t i = 0; i < parsed.size(); ++i)
            if (isLast[i]) Put(std::move(parsed[i]));
    }
    // A field of only commas and spaces, such as ", ,", gives false even though nothing was
    // refused.
    return itemCount > 0 && !refused;
}

bool StarNames::AddList(std::string_view text) {
    ChangeGuard guard(*this);
    const StringList items = SplitOnChar(text, ',', false, false);
    if (items.empty()) return false;
    // Each item passes through Add's own normalise, parse and read-back checks.
    for (const std::string& item : items)
        if (!Add(item)) return false;
    return true;
}

bool StarNames::AddLongNameList(std::string_view text) {
    ChangeGuard guard(*this);
    std::string fixed(text);
    // Items naming HIC end up under "Hip": "Hipparcos Input Catalog (HIC) 123" becomes "Hip 123".
    ReplaceAll(fixed, "Hipparcos Input Catalog (HIC)", "Hipparcos Input Catalog (Hip)");
    const StringList items = SplitOnChar(fixed, ',', false, false);
    if (items.empty()) return false;
    for (const std::string& item : items)
        if (!Add(ShortenLongCatalogName(item))) return false;
    return true;
}

bool StarNames::RemoveCatalog(std::string_view catalog) {
    ChangeGuard guard(*this);
    const std::ptrdiff_t i = IndexOf(catalog);
    if (i < 0) return false;
    EraseAt(static_cast<std::size_t>(i));
    return true;
}

bool StarNames::RemoveID(std::string_view text) {
    ChangeGuard guard(*this);
    if (ids_.empty()) return false;
    CatalogID id;
    std::string catalog;
    // Only the parsed catalogue is used, and it is normalised, so "GJ 12" removes whatever "Gl"
    // identifier is held, whatever its part.
    if (!CatalogID::Parse(text, id, catalog)) return false;
    return RemoveCatalog(catalog);
}

int StarNames::RenameCatalogs(const StringList& pairs) {
    ChangeGuard guard(*this);
    int count = 0;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const std::string& oldName = pairs[i];
        const std::string& newName = pairs[i + 1];
        const std::ptrdiff_t at = IndexOf(oldName);
        // A name too long to parse could not read back either.
        if (at < 0 || newName.size() > kMaxIDText) continue;
        const CatalogID& held = ids_[static_cast<std::size_t>(at)];
        // The renamed identifier keeps the old part and component. It is built before EraseAt,
        // which invalidates held.
        CatalogID renamed(newName, held.IDPart(), held.Component());
        // Renaming to "GJ" with part "12" is refused, because it would read back under "Gl".
        if (!ReadsBack(newName, renamed)) continue;
        // A rename to the same identifier still counts.
        ++count;
        // Renamed to itself: it keeps its place, and the set does not change.
        if (renamed == held) continue;
        EraseAt(static_cast<std::size_t>(at));
        // Put also replaces any identifier already held under newName, and the renamed one goes to
        // the end.
        Put(std::move(renamed));
    }
    return count;
}

void StarNames::CopyIDsTo(StarNames* other, std::string_view suffix) const {
    if (other == nullptr || other == this || ids_.empty()) return;
    for (const CatalogID& id : ids_) {
        // A non-empty suffix replaces the component; an empty one copies the identifier as it is.
        CatalogID copy = suffix.empty() ? id.Clone() : CatalogID(id.Catalog(), id.IDPart(), suffix);
        if (!ReadsBack(id.Catalog(), copy)) continue;
        // other is changed through Put directly, replacing its identifier of the same catalogue.
        other->Put(std::move(copy));
    }
}

std::optional<StringList> StarNames::ExtractNonSystemIDs() {
    ChangeGuard guard(*this);
    StringList removed;
    // Walking from the end means EraseAt never shifts an entry not yet visited.
    for (std::size_t i = ids_.size(); i-- > 0;) {
        if (IsSystemCatalog(ids_[i].Catalog())) continue;
        removed.push_back(ids_[i].FullDesignation());
        EraseAt(i);
    }
    if (removed.empty()) return std::nullopt;
    SortNames(removed);
    return removed;
}

std::string StarNames::ToLine() const {
    std::string line;
    AppendLine(line);
    return line;
}

void StarNames::AppendLine(std::string& out) const {
    out += properName_;
    out += ';';
    out += designation_;
    out += ';';
    // The superscript is always written, 0 included, so for example "Proxima;;0;Gl 551,Hip 70890".
    AppendInt(out, superscript_);
    out += ';';
    const std::vector<const std::string*> sorted = SortedDesignations(ids_);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) out += ',';
        out += *sorted[i];
    }
}

void StarNames::FromLine(std::string_view line) {
    ChangeGuard guard(*this);
    static constexpr const char* kFieldCount = "There must be 4 fields in the name input!";
    std::array<std::string_view, 4> items;
    // Fewer or more than four fields are refused. SplitNamesLine stops counting at five.
    if (SplitNamesLine(line, items) != 4) throw FormatError(kFieldCount);
    // The fields are taken as split, "\\;" included, so that they are written back unchanged.
    // A line break inside means the text was not one line.
    if (!NameFieldReadsBack(items[0])) throw FormatError(kFieldCount);
    // The proper name is stored before the designation is checked, so a bad designation leaves the
    // new proper name in place.
    properName_ = items[0];
    if (!NameFieldReadsBack(items[1])) throw FormatError(kFieldCount);
    designation_ = items[1];

    // Only the all-empty line ";;;" may leave the superscript field empty, and it reads as 0.
    const bool allEmpty = items[0].empty() && items[1].empty() && items[2].empty() && items[3].empty();
    int superscript = 0;
    if (!allEmpty) {
        const std::string_view field = items[2];
        // The whole field must be consumed and lie within 0..9: "3" is read, "10" and "3x" are
        // refused, and std::from_chars refuses a leading "+".
        const auto res = std::from_chars(field.data(), field.data() + field.size(), superscript);
        if (field.empty() || res.ec != std::errc() || res.ptr != field.data() + field.size() || superscript < 0 ||
            superscript > 9)
            throw FormatError("The bayer superscript is malformed!");
    }
    superscript_ = static_cast<std::uint8_t>(superscript);

    while (!ids_.empty()) EraseAt(ids_.size() - 1);
    // An empty field leaves the set with no identifiers. When AddLineIDs fails, the identifiers it
    // put before the refusal stay.
    if (!items[3].empty() && !AddLineIDs(items[3])) throw FormatError("There are problems with the catalog names");
}

}  // namespace zb
