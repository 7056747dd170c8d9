/*
 * Tests the catalogue's Gaia DR2 bookkeeping: a set of seen DR2 source ids and a map from each id
 * to the holder (system key and component) of the first name set noted with it, plus the two
 * containers that hold them. FakeList plays the star list through the NameSetDirectory interface,
 * so the catalogue finds name sets by holder. Tests note sets with NoteNameSet, then edit, erase
 * or move them, and check through AddNLTTNames which set the catalogue still resolves an id to.
 * RebuildGaiaDR2 is checked to rebuild both containers from the whole list.
 */
#include "catalogue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "star_names.h"

namespace {

using zb::Catalogue;
using zb::NameHolder;
using zb::StarNames;
using zb::SystemKey;

// Component defaults to 0; Holder(5, 2) is component 2 of system 5.
NameHolder Holder(std::uint64_t system, int component = 0) { return {static_cast<SystemKey>(system), component}; }

// A list of name sets keyed by holder, standing in for the star list.
class FakeList : public zb::NameSetDirectory {
public:
    // Each set lives on the heap, so the returned reference survives sets_ growing; Put does not
    // look for an existing holder, so with duplicates NamesAt returns the earliest.
    StarNames& Put(const NameHolder& holder) {
        sets_.emplace_back(holder, std::make_unique<StarNames>());
        return *sets_.back().second;
    }
    // Destroys the erased sets, so references Put returned for that holder dangle afterwards.
    void Erase(const NameHolder& holder) {
        std::erase_if(sets_, [&](const auto& entry) { return entry.first == holder; });
    }
    // Linear search in insertion order; nullptr tells the caller no set has that holder.
    StarNames* NamesAt(const NameHolder& holder) override {
        for (auto& [h, names] : sets_)
            if (h == holder) return names.get();
        return nullptr;
    }
    // Visits in insertion order; RebuildFromList expects the earlier of two sets sharing an id to
    // win, which follows this order.
    void ForEachNameSet(const std::function<void(const NameHolder&, const StarNames&)>& visit) const override {
        for (const auto& [h, names] : sets_) visit(h, *names);
    }

private:
    std::vector<std::pair<NameHolder, std::unique_ptr<StarNames>>> sets_;
};

// Each test gets a fresh catalogue and list; the helpers look up bare numeric id texts such as
// "123".
class CatalogueGaiaDR2 : public ::testing::Test {
protected:
    // Mapped asks the id-to-holder map and InSet the separate id set; they can differ, since the
    // set keeps a removed identifier until RebuildGaiaDR2.
    bool Mapped(const std::string& id) const { return catalogue.GaiaDR2NameMap().Contains(id); }
    bool InSet(const std::string& id) const { return catalogue.GaiaDR2IDSet().Contains(id); }
    // Which name set the catalogue hands out, seen through the NLTT names it receives.
    bool MapsTo(const std::string& id, const StarNames& names, const std::string& nltt) {
        // False when no set resolves for id or the NLTT text makes no identifier; otherwise
        // whether the NLTT identifier landed in names shows whether names is the set the id
        // resolved to.
        if (!catalogue.AddNLTTNames(list, id, nltt, "")) return false;
        // The identifier is "NLTT " plus the number: "7" gives "NLTT 7".
        return names.GetIDText("NLTT") == "NLTT " + nltt;
    }
    // A name set of the list that has just been given identifiers.
    StarNames& Noted(const NameHolder& holder, std::initializer_list<const char*> ids) {
        // Identifiers go in before NoteNameSet, as noting reads what the set holds then;
        // RenamingIntoGaiaDR2Records notes again after a later rename.
        StarNames& names = list.Put(holder);
        for (const char* id : ids) EXPECT_TRUE(names.Add(id)) << id;
        catalogue.NoteNameSet(holder, names);
        return names;
    }

    Catalogue catalogue;
    FakeList list;
};

TEST(AdHocStringSet, AddsOnceAndGrows) {
    zb::AdHocStringSet set(4);
    EXPECT_FALSE(set.Contains("a"));
    EXPECT_TRUE(set.Add("a"));
    EXPECT_FALSE(set.Add("a"));
    // The texts "0" to "99" are all new next to "a", so the count reaches 101 from a capacity of
    // 4.
    for (int i = 0; i < 100; ++i) set.Add(std::to_string(i));  // grows past its capacity
    EXPECT_EQ(set.Count(), 101u);
    EXPECT_TRUE(set.Contains("a"));
    // Lookups are case-sensitive.
    EXPECT_FALSE(set.Contains("A"));
    set.Clear();
    EXPECT_EQ(set.Count(), 0u);
}

// Source ids are held as numbers where a text stands for one: texts that differ must stay
// different keys, however alike their numbers.
TEST(GaiaNameMap, KeysAreTheExactTexts) {
    // Texts that would parse to one number, such as "7", "07", "+7" and "7 ", and texts that only
    // look numeric must each stay a key of their own, the empty text included.
    const std::vector<std::string> keys = {
        "0",   "00", "7", "07", "+7", "7 ", "1e3", "1000",
        "9999999999999999999",  // 19 digits: the largest number kept as one
        "18446744073709551615", "18446744073709551616", "10000000000000000000",  // 20 digits
        "5853498713160606720", "05853498713160606720", "5853498713160606720a", "",
    };
    // A capacity of 4 for 16 keys makes both containers grow during the loop.
    zb::GaiaNameMap map(4);
    zb::AdHocStringSet set(4);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_FALSE(map.Contains(keys[i]));
        // Holder(i + 1) gives every key a distinct system key, so the later Find proves no two
        // keys share an entry; the second Add must be refused and keep the first holder.
        EXPECT_TRUE(map.Add(keys[i], Holder(i + 1)));
        EXPECT_FALSE(map.Add(keys[i], Holder(99)));
        EXPECT_TRUE(set.Add(keys[i]));
        EXPECT_FALSE(set.Add(keys[i]));
    }
    EXPECT_EQ(map.Count(), keys.size());
    EXPECT_EQ(set.Count(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(map.Find(keys[i]), Holder(i + 1));
        EXPECT_TRUE(set.Contains(keys[i]));
    }
    // Near misses: "000" next to "0" and "00", "8" next to "7", a 19-digit number one below a
    // stored one, and "1.0" and " 7" next to texts that parse alike.
    for (const char* absent : {"000", "8", "9999999999999999998", "1.0", " 7"}) EXPECT_FALSE(map.Contains(absent));
    for (const char* absent : {"000", "8", "9999999999999999998", "1.0", " 7"}) EXPECT_FALSE(set.Contains(absent));
}

// Many entries, then every other one removed: the rest are all still found, the removed none.
TEST(GaiaNameMap, RemovingKeepsTheOthersFound) {
    zb::GaiaNameMap map(4);
    std::vector<std::string> ids;
    // From 4e18 in steps of 7919, all 5000 ids keep 19 digits and differ.
    for (std::uint64_t i = 0; i < 5000; ++i) ids.push_back(std::to_string(4'000'000'000'000'000'000ULL + i * 7919));
    for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(map.Add(ids[i], Holder(i + 1)));
    // "0042" is added at index 5000, which is even, so it is among the removed.
    ids.push_back("0042");
    ASSERT_TRUE(map.Add("0042", Holder(ids.size())));
    for (std::size_t i = 0; i < ids.size(); i += 2) map.Remove(ids[i]);
    // Removing the even indices 0 to 5000 of 5001 entries removes 2501 and leaves 2500, which is
    // 5001 / 2 in integer division.
    EXPECT_EQ(map.Count(), ids.size() / 2);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i % 2 == 0) {
            EXPECT_FALSE(map.Contains(ids[i])) << ids[i];
        } else {
            EXPECT_EQ(map.Find(ids[i]), Holder(i + 1)) << ids[i];
        }
    }
    map.Clear();
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_FALSE(map.Contains(ids[1]));
    // After Clear a key can be added again.
    EXPECT_TRUE(map.Add(ids[1], Holder(1)));
}

TEST_F(CatalogueGaiaDR2, NewCatalogueIsEmpty) {
    EXPECT_EQ(catalogue.GaiaDR2IDSet().Count(), 0u);
    EXPECT_EQ(catalogue.GaiaDR2NameMap().Count(), 0u);
    // With nothing noted no id resolves, so AddNLTTNames fails.
    EXPECT_FALSE(catalogue.AddNLTTNames(list, "1", "1", ""));
}

TEST_F(CatalogueGaiaDR2, NotingRecordsTheFirstHolder) {
    // "GaiaDR2 123" and "Gaia DR2 123" are the same DR2 identifier; the map is keyed by the bare
    // number and keeps the first holder, so the second set never gets the NLTT name.
    StarNames& first = Noted(Holder(1), {"GaiaDR2 123"});
    StarNames& second = Noted(Holder(2), {"Gaia DR2 123"});
    EXPECT_TRUE(InSet("123"));
    EXPECT_TRUE(Mapped("123"));
    EXPECT_FALSE(Mapped("Gaia DR2 123"));
    EXPECT_TRUE(MapsTo("123", first, "1"));
    EXPECT_FALSE(second.HasCatalog("NLTT"));
    // Other catalogues are not recorded.
    Noted(Holder(3), {"Gaia DR1 77"});
    EXPECT_FALSE(InSet("77"));
    EXPECT_EQ(catalogue.GaiaDR2IDSet().Count(), 1u);
}

TEST_F(CatalogueGaiaDR2, AddNLTTNames) {
    // A nonzero component must round-trip through the map.
    StarNames& names = Noted(Holder(5, 2), {"Gaia DR2 555"});
    EXPECT_TRUE(catalogue.AddNLTTNames(list, "555", "1234", "LHS 5"));
    EXPECT_EQ(names.GetIDText("NLTT"), "NLTT 1234");
    EXPECT_EQ(names.GetIDText("LHS"), "LHS 5");
    // An NLTT number that makes no identifier is no match, though the set was found; what
    // the set held stays.
    zb::NameHolder found;
    // An empty NLTT number makes no identifier: the set is still found and its holder reported
    // through found, but the call returns false and the NLTT identifier already held stays.
    EXPECT_FALSE(catalogue.AddNLTTNames(list, "555", "", "Barnard Star", &found));
    EXPECT_EQ(found, Holder(5, 2));
    EXPECT_EQ(names.GetIDText("NLTT"), "NLTT 1234");
    // 556 was never noted, so nothing resolves.
    EXPECT_FALSE(catalogue.AddNLTTNames(list, "556", "1", ""));
}

TEST_F(CatalogueGaiaDR2, NotingASetWithoutTheIdentifierRecordsNothing) {
    // A set without a DR2 identifier leaves both containers empty.
    Noted(Holder(1), {"Hip 9"});
    EXPECT_EQ(catalogue.GaiaDR2IDSet().Count(), 0u);
    EXPECT_EQ(catalogue.GaiaDR2NameMap().Count(), 0u);
}

TEST_F(CatalogueGaiaDR2, LosingTheIdentifierUnmapsIt) {
    struct Case {
        const char* what;
        void (*lose)(StarNames&);
    };
    // Each way a set can drop its DR2 identifier in place; with no further NoteNameSet, the
    // catalogue must afterwards neither resolve 123 nor keep it mapped.
    const std::vector<Case> cases = {
        {"RemoveCatalog", [](StarNames& n) { EXPECT_TRUE(n.RemoveCatalog("Gaia DR2")); }},
        {"RemoveID", [](StarNames& n) { EXPECT_TRUE(n.RemoveID("GaiaDR2 999")); }},
        {"Add replaces", [](StarNames& n) { EXPECT_TRUE(n.Add("Gaia DR2 456")); }},
        {"Rename", [](StarNames& n) { EXPECT_EQ(n.RenameCatalogs({"Gaia DR2", "Gaia DR3"}), 1); }},
        {"FromLine", [](StarNames& n) { n.FromLine("a;;0;Hip 1"); }},
        {"Extract", [](StarNames& n) { EXPECT_TRUE(n.ExtractNonSystemIDs().has_value()); }},
        {"CopyIDsTo replaces", [](StarNames& n) {
             StarNames other;
             other.Add("Gaia DR2 456");
             other.CopyIDsTo(&n, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh objects per case, so one case's edit cannot hide another's.
        Catalogue fresh;
        FakeList freshList;
        StarNames& names = freshList.Put(Holder(1));
        ASSERT_TRUE(names.Add("Gaia DR2 123"));
        fresh.NoteNameSet(Holder(1), names);
        ASSERT_TRUE(fresh.GaiaDR2NameMap().Contains("123"));
        c.lose(names);
        EXPECT_FALSE(names.GetIDText("Gaia DR2") == "Gaia DR2 123");
        EXPECT_FALSE(fresh.AddNLTTNames(freshList, "123", "1", ""));
        EXPECT_FALSE(names.HasCatalog("NLTT"));
        EXPECT_FALSE(fresh.GaiaDR2NameMap().Contains("123"));
    }
}

TEST_F(CatalogueGaiaDR2, AnotherComponentOfTheSameSourceStaysMapped) {
    // The set holds source 123 twice, plain and as component B; after CopyIDsTo replaces the plain
    // one with "Gaia DR2 123 A" it still holds 123, so the mapping survives.
    StarNames& names = Noted(Holder(1), {"Gaia DR2 123", "Gaia DR2 123 B"});
    EXPECT_TRUE(MapsTo("123", names, "7"));
    StarNames source;
    source.Add("Gaia DR2 123");
    source.CopyIDsTo(&names, "A");
    EXPECT_EQ(names.GetIDText("Gaia DR2"), "Gaia DR2 123 A");
    EXPECT_TRUE(MapsTo("123", names, "8"));
}

TEST_F(CatalogueGaiaDR2, RenamingIntoGaiaDR2Records) {
    // DR3 ids are not recorded; the rename alone does not record 42 until the set is noted again.
    StarNames& names = Noted(Holder(1), {"Gaia DR3 42"});
    EXPECT_FALSE(InSet("42"));
    EXPECT_EQ(names.RenameCatalogs({"Gaia DR3", "Gaia DR2"}), 1);
    catalogue.NoteNameSet(Holder(1), names);
    EXPECT_EQ(names.GetIDText("Gaia DR2"), "Gaia DR2 42");
    EXPECT_TRUE(InSet("42"));
    EXPECT_TRUE(MapsTo("42", names, "3"));
}

// Holders 1 and 2 both hold DR2 1, so 1 maps to holder 1; holder 3 alone holds DR2 2.
TEST_F(CatalogueGaiaDR2, AFreedHolderIsNeverHandedOut) {
    Noted(Holder(1), {"Gaia DR2 1"});
    StarNames& second = Noted(Holder(2), {"Gaia DR2 1"});
    Noted(Holder(3), {"Gaia DR2 2"});
    // Freeing a set that is not the mapped one changes nothing.
    list.Erase(Holder(3));
    EXPECT_FALSE(catalogue.AddNLTTNames(list, "2", "5", ""));
    // Freeing the mapped set hands the identifier to the set that still holds it.
    list.Erase(Holder(1));
    EXPECT_TRUE(MapsTo("1", second, "11"));
    // With both sets of id 1 gone, nothing resolves and the id leaves the map.
    list.Erase(Holder(2));
    EXPECT_FALSE(catalogue.AddNLTTNames(list, "1", "12", ""));
    EXPECT_FALSE(Mapped("1"));
}

TEST_F(CatalogueGaiaDR2, AHolderWhoseComponentMovedIsFoundAgain) {
    // Component 2 becomes component 1 when component 1 is removed; the entry goes stale.
    Noted(Holder(7, 1), {"Hip 5"});
    Noted(Holder(7, 2), {"Gaia DR2 88"});
    // The map still names (7, 2), which no longer exists once the set sits at (7, 1).
    list.Erase(Holder(7, 1));
    list.Erase(Holder(7, 2));
    StarNames& moved = list.Put(Holder(7, 1));
    moved.Add("Gaia DR2 88");
    EXPECT_TRUE(MapsTo("88", moved, "4"));
    // The lookup also updated the map entry to the holder where the set now is.
    EXPECT_EQ(catalogue.GaiaDR2NameMap().Find("88"), Holder(7, 1));
}

TEST_F(CatalogueGaiaDR2, CopiesOutsideTheListAreNotRecorded) {
    StarNames& original = Noted(Holder(1), {"Gaia DR2 5"});
    {
        // Both the copy and the CopyIDsTo target are destroyed at the end of the block without
        // having been noted.
        StarNames copy = original;
        StarNames target;
        original.CopyIDsTo(&target, "");
        EXPECT_EQ(copy.GetIDText("Gaia DR2"), "Gaia DR2 5");
    }
    EXPECT_EQ(catalogue.GaiaDR2IDSet().Count(), 1u);
    EXPECT_TRUE(MapsTo("5", original, "21"));
}

TEST_F(CatalogueGaiaDR2, RebuildFromList) {
    // These sets go straight into the list without being noted; only holder 5 is noted, and then
    // loses its identifier.
    list.Put(Holder(1)).Add("Hip 1");
    StarNames& c = list.Put(Holder(2));
    c.Add("Gaia DR2 1");
    StarNames& b = list.Put(Holder(3));
    b.Add("Gaia DR2 1");
    StarNames& d = list.Put(Holder(4));
    d.Add("Gaia DR2 2");
    StarNames& gone = Noted(Holder(5), {"Gaia DR2 3"});
    gone.RemoveCatalog("Gaia DR2");
    // The set keeps the removed identifier until the next rebuild.
    EXPECT_TRUE(InSet("3"));

    catalogue.RebuildGaiaDR2(list);
    // Ids 1 and 2 only: id 3 was removed from its set, and id 1 maps to holder 2, met before
    // holder 3.
    EXPECT_EQ(catalogue.GaiaDR2IDSet().Count(), 2u);
    EXPECT_EQ(catalogue.GaiaDR2NameMap().Count(), 2u);
    EXPECT_FALSE(InSet("3"));
    EXPECT_TRUE(MapsTo("1", c, "31"));
    EXPECT_FALSE(b.HasCatalog("NLTT"));
    EXPECT_TRUE(MapsTo("2", d, "32"));

    FakeList empty;
    // Rebuilding from an empty list empties both containers.
    catalogue.RebuildGaiaDR2(empty);
    EXPECT_EQ(catalogue.GaiaDR2IDSet().Count(), 0u);
    EXPECT_FALSE(Mapped("1"));
}

TEST(StarNamesValue, CopiesAndMovesKeepEveryField) {
    StarNames names;
    ASSERT_TRUE(names.SetProperName("Proxima"));
    ASSERT_TRUE(names.SetSuperscript(2));
    ASSERT_TRUE(names.Add("Gaia DR2 5853498713160606720"));
    ASSERT_TRUE(names.Add("Hip 70890"));
    // ToLine writes every field, so equal lines after copy and move show no field lost.
    const std::string line = names.ToLine();
    StarNames copy = names;
    EXPECT_EQ(copy.ToLine(), line);
    StarNames moved = std::move(copy);
    EXPECT_EQ(moved.ToLine(), line);
    // The copy is independent of the original.
    ASSERT_TRUE(moved.RemoveCatalog("Hip"));
    EXPECT_EQ(names.ToLine(), line);
}

}  // namespace
