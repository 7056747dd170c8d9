/*
 * Tests the star data model in three areas: the helpers that turn note line breaks into a one-line
 * marker and back, the notes, names and location parts a StarBase owns, and StarExtraData's four
 * value/uncertainty pairs with their semicolon-separated line. Each test builds a TestStar or
 * StarExtraData, changes it through setters or FromLine, and checks getters, the written line or a
 * snapshot. Refused input must leave the earlier state untouched, and accepted input must survive
 * a write-then-read round trip. A seeded random generator drives a final round trip over generated
 * notes and numbers.
 */
#include "stardata.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "df_strings.h"
#include "newlocation.h"
#include "star_names.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

// StarBase is only ever a base class.
class TestStar : public zb::StarBase {};

// ---- Line breaks on one line -----------------------------------------------------------

TEST(StarDataLineBreaks, EscapeEveryKindOfBreak) {
    // Each case pairs a raw text with the one-line form EscapeLineBreaks must give, with every
    // break kind replaced by the same marker.
    struct Case {
        std::string text;
        std::string line;
    };
    // CR LF counts as one break, but LF then CR counts as two, so "a\r\r\nb" is a lone CR plus a
    // CR LF and gives two markers. The last case shows that marker characters next to a break are
    // not escaped: "$" + marker + "#".
    const std::vector<Case> cases = {
        {"", ""},
        {"no breaks; here", "no breaks; here"},
        {"a\r\nb", "a$#@!#b"},
        {"a\nb", "a$#@!#b"},
        {"a\rb", "a$#@!#b"},
        {"a\r\n\r\nb", "a$#@!#$#@!#b"},
        {"a\n\rb", "a$#@!#$#@!#b"},  // LF then CR: two breaks
        {"a\r\r\nb", "a$#@!#$#@!#b"},
        {"\r\n", "$#@!#"},
        {"x\r", "x$#@!#"},
        {"\ny", "$#@!#y"},
        {"$\r\n#", "$$#@!##"},
    };
    // SCOPED_TRACE tags any failure with the input, since a loop over a table would otherwise hide
    // which case broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::EscapeLineBreaks(c.text), c.line);
    }
}

// Reading a line back always yields CR LF, whatever break kind was first written. A partial marker
// ("$#@!" with no closing "#") is left as plain text.
TEST(StarDataLineBreaks, UnescapeGivesCrLfOnly) {
    struct Case {
        std::string line;
        std::string text;
    };
    // In "a\r$#@!#b" the stray CR becomes one CR LF and the marker adds a second, giving a blank
    // line.
    const std::vector<Case> cases = {
        {"", ""},
        {"a$#@!#b", "a\r\nb"},
        {"$#@!#$#@!#", "\r\n\r\n"},
        {"a$#@!b", "a$#@!b"},
        {"$$#@!##", "$\r\n#"},
        {"a\rb", "a\r\nb"},  // stray CR in an older line
        {"a\r$#@!#b", "a\r\n\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(zb::UnescapeLineBreaks(c.line), c.text);
    }
}

TEST(StarDataLineBreaks, NormalizeMakesEveryBreakCrLf) {
    // The "\n\r" between d and e counts as two breaks, so it becomes two CR LF pairs; text with no
    // break is returned unchanged.
    EXPECT_EQ(zb::NormalizeLineBreaks("a\nb\rc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
    EXPECT_EQ(zb::NormalizeLineBreaks("plain"), "plain");
}

// The marker has no escape of its own: a note that holds it reads back with a line break.
TEST(StarDataLineBreaks, MarkerInTextReadsBackAsLineBreak) {
    // The note has no real break, so NotesLine writes it unchanged. Reading that line back then
    // turns the marker into CR LF, so this text does not survive the round trip.
    TestStar star;
    star.SetNotes("cost $#@!# high");
    EXPECT_EQ(star.NotesLine(), "cost $#@!# high");
    TestStar read;
    read.SetNotesFromLine(star.NotesLine());
    EXPECT_EQ(read.Notes(), "cost \r\n high");
}

// ---- Notes -----------------------------------------------------------------------------

TEST(StarBaseNotes, NotesLineRoundTrip) {
    // Three forms of one note: as typed, as stored after normalizing breaks to CR LF, and as
    // escaped for the line.
    struct Case {
        std::string entered;
        std::string stored;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"a\r\nb", "a\r\nb", "a$#@!#b"},
        {"a\nb", "a\r\nb", "a$#@!#b"},  // what a Qt editor gives back
        {"a\rb", "a\r\nb", "a$#@!#b"},
        {"one\ntwo\r\nthree\rfour", "one\r\ntwo\r\nthree\r\nfour", "one$#@!#two$#@!#three$#@!#four"},
        {"semi;colons; kept", "semi;colons; kept", "semi;colons; kept"},
        {"\n\nlead", "\r\n\r\nlead", "$#@!#$#@!#lead"},
        {"", "", ""},
    };
    // Each case checks both directions, and checks that a note read from a line writes that same
    // line again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        TestStar star;
        star.SetNotes(c.entered);
        EXPECT_EQ(star.Notes(), c.stored);
        EXPECT_EQ(star.NotesLine(), c.line);
        TestStar read;
        read.SetNotesFromLine(c.line);
        EXPECT_EQ(read.Notes(), c.stored);
        EXPECT_EQ(read.NotesLine(), c.line);
    }
}

// The cases show that the joined text loses blanks and line breaks at both ends. For example, "
// a" plus "b\n" gives "ab", and an empty note plus "text" on a new line loses the leading CR LF.
// Text in the middle, including tabs and the space in " b", is kept.
TEST(StarBaseNotes, AddToNotes) {
    struct Case {
        std::string notes;
        std::string text;
        bool onNewLine;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", "text", true, "text"},  // the leading CR LF is trimmed away
        {"", " VRI UCAC4", false, "VRI UCAC4"},
        {"a", "b", true, "a\r\nb"},
        {"a", " b", false, "a b"},
        {"a", "", true, "a"},
        {"  a", "b\n", false, "ab"},
        {"a", "x\ny", true, "a\r\nx\r\ny"},
        {"first", "\r\nsecond", true, "first\r\n\r\nsecond"},  // a blank line between two texts
        {"a\t", "\tb", false, "a\t\tb"},
    };
    // A fresh star for each case keeps one case's notes out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes + "|" + c.text);
        TestStar star;
        star.SetNotes(c.notes);
        star.AddToNotes(c.text, c.onNewLine);
        EXPECT_EQ(star.Notes(), c.expected);
    }
}

// NotesContain searches the stored text exactly and case-sensitively. A search for a break must
// use CR LF, not the LF that SetNotes was given, and an empty search string returns false.
TEST(StarBaseNotes, EmptyAndContain) {
    TestStar star;
    EXPECT_TRUE(star.NotesEmpty());
    EXPECT_FALSE(star.NotesContain("x"));
    star.SetNotes("Hip 123\nBVRI estimated from UCAC4+J");
    EXPECT_FALSE(star.NotesEmpty());
    struct Case {
        std::string text;
        bool contained;
    };
    const std::vector<Case> cases = {
        {"estimated from UCAC4+J", true},
        {"Hip 123\r\nBVRI", true},
        {"ESTIMATED", false},  // case-sensitive
        {"", false},
        {"estimated from UCAC4+J more", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(star.NotesContain(c.text), c.contained);
    }
}

// ---- Ownership -------------------------------------------------------------------------

zb::Location MakeLocation(double parallax) {
    // EXPECT_TRUE records a failed setter without stopping, so the helper still returns a
    // location. The RA/Dec and source stay the same and only the parallax varies.
    zb::Location location;
    EXPECT_TRUE(location.SetParallax(parallax, 0.5));
    EXPECT_TRUE(location.SetRADecText(zb::Epoch::J2000, "14 29 43.000", "-62 40 46.10"));
    location.SetParallaxSource("Hip");
    return location;
}

// Every star starts with both parts filled, so the test can tell a newly created part from a kept
// one.
TEST(StarBaseParts, CreateParts) {
    struct Case {
        bool names;
        bool location;
    };
    // All four combinations of the two flags are tried.
    for (const Case c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(std::to_string(c.names) + std::to_string(c.location));
        TestStar star;
        star.NamesOrCreate().SetProperName("old");
        star.SetLocation(std::make_unique<zb::Location>(MakeLocation(3)));
        // A part that was asked for must be new and empty: names report IsEmpty and the location
        // equals a default Location. A part not asked for must be gone, even though the star had
        // one before.
        star.CreateParts(c.names, c.location);
        EXPECT_EQ(star.HasNames(), c.names);
        EXPECT_EQ(star.HasLocation(), c.location);
        if (c.names) {
            EXPECT_TRUE(star.GetNames()->IsEmpty());
        }
        if (c.location) {
            EXPECT_EQ(*star.GetLocation(), zb::Location());
        }
    }
}

TEST(StarBaseParts, TakeLocationHandsOverOwnership) {
    // A star with no location hands back nullptr rather than failing.
    TestStar star;
    EXPECT_EQ(star.TakeLocation(), nullptr);

    auto given = std::make_unique<zb::Location>(MakeLocation(4));
    // The raw pointer is kept to prove that the same object, not a copy, moves into the star and
    // back out.
    zb::Location* raw = given.get();
    star.SetLocation(std::move(given));
    EXPECT_EQ(star.GetLocation(), raw);

    // TakeLocation moves ownership to the caller and leaves the star with no location.
    std::unique_ptr<zb::Location> taken = star.TakeLocation();
    EXPECT_EQ(taken.get(), raw);
    EXPECT_FALSE(star.HasLocation());
    EXPECT_EQ(star.GetLocation(), nullptr);
    EXPECT_DOUBLE_EQ(taken->GetParallax(), 4.0);
}

TEST(StarBaseParts, SetLocationReplacesAndRefusesNone) {
    // A second SetLocation replaces the first location, so only parallax 6 remains.
    TestStar star;
    star.SetLocation(std::make_unique<zb::Location>(MakeLocation(4)));
    star.SetLocation(std::make_unique<zb::Location>(MakeLocation(6)));
    EXPECT_DOUBLE_EQ(star.GetLocation()->GetParallax(), 6.0);

    // Passing nullptr must raise zb::AssertionFailure for unit "stardata", and the current
    // location must survive the refused call.
    try {
        star.SetLocation(nullptr);
        FAIL() << "no assertion";
    } catch (const zb::AssertionFailure& e) {
        EXPECT_EQ(e.Unit(), "stardata");
    }
    EXPECT_DOUBLE_EQ(star.GetLocation()->GetParallax(), 6.0);

    // FreeLocation drops the location without handing it out.
    star.FreeLocation();
    EXPECT_FALSE(star.HasLocation());
}

TEST(StarBaseParts, SetLocationCopy) {
    // sourceCopied is the source's own copy flag; flag is the value passed to SetLocationCopy.
    struct Case {
        bool sourceCopied;
        bool flag;
    };
    for (const Case c : std::vector<Case>{{false, false}, {false, true}, {true, false}, {true, true}}) {
        SCOPED_TRACE(std::to_string(c.sourceCopied) + std::to_string(c.flag));
        // Location(other, flag) builds a copy that carries the given flag.
        const zb::Location source(MakeLocation(8), c.sourceCopied);
        TestStar star;
        ASSERT_TRUE(star.SetLocationCopy(&source, c.flag));
        const zb::Location* copy = star.GetLocation();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &source);
        EXPECT_EQ(copy->IsCopiedFromSystem(), c.flag);
        // The copy equals Location(source, flag). The flag passed in wins over the source's flag,
        // and every other field matches the source.
        EXPECT_EQ(*copy, zb::Location(source, c.flag));  // every other field copied
        EXPECT_EQ(source.IsCopiedFromSystem(), c.sourceCopied);
    }
}

// A null source returns false and adds no location. With a location already set, the same object
// and its values stay.
TEST(StarBaseParts, SetLocationCopyWithoutSourceKeepsLocation) {
    TestStar star;
    EXPECT_FALSE(star.SetLocationCopy(nullptr, true));
    EXPECT_FALSE(star.HasLocation());

    star.SetLocation(std::make_unique<zb::Location>(MakeLocation(5)));
    const zb::Location* before = star.GetLocation();
    EXPECT_FALSE(star.SetLocationCopy(nullptr, true));
    EXPECT_EQ(star.GetLocation(), before);
    EXPECT_DOUBLE_EQ(star.GetLocation()->GetParallax(), 5.0);
}

TEST(StarBaseParts, SetLocationCopyOfItsOwnLocation) {
    // Copying from the star's own location must still give its old values with the new flag. Code
    // that released the old location before reading from it would fail these checks.
    TestStar star;
    star.SetLocation(std::make_unique<zb::Location>(MakeLocation(5)));
    ASSERT_TRUE(star.SetLocationCopy(star.GetLocation(), true));
    EXPECT_TRUE(star.GetLocation()->IsCopiedFromSystem());
    EXPECT_DOUBLE_EQ(star.GetLocation()->GetParallax(), 5.0);
    EXPECT_EQ(star.GetLocation()->GetDecText(), "-62 40 46.10");
}

TEST(StarBaseParts, NamesOrCreate) {
    // NamesOrCreate creates an empty name set on the first call and returns that same object on
    // later calls, so names added through the first reference stay visible.
    TestStar star;
    EXPECT_FALSE(star.HasNames());
    zb::StarNames& names = star.NamesOrCreate();
    EXPECT_TRUE(star.HasNames());
    EXPECT_TRUE(names.IsEmpty());
    ASSERT_TRUE(names.Add("Gl 551"));
    zb::StarNames& again = star.NamesOrCreate();
    EXPECT_EQ(&again, &names);
    EXPECT_EQ(again.GetIDText("Gl"), "Gl 551");

    // FreeNames removes the set, and GetNames then returns nullptr.
    star.FreeNames();
    EXPECT_FALSE(star.HasNames());
    EXPECT_EQ(star.GetNames(), nullptr);
}

TEST(StarBaseParts, SetNamesCopy) {
    // The source holds a proper name and two catalog IDs, so ToLine can compare a full set.
    zb::StarNames source;
    ASSERT_TRUE(source.SetProperName("Proxima"));
    ASSERT_TRUE(source.Add("Gl 551"));
    ASSERT_TRUE(source.Add("Hip 70890"));

    TestStar star;
    // A null source is refused and creates no name set.
    EXPECT_FALSE(star.SetNamesCopy(nullptr));
    EXPECT_FALSE(star.HasNames());

    ASSERT_TRUE(star.SetNamesCopy(&source));
    ASSERT_NE(star.GetNames(), &source);
    EXPECT_EQ(star.GetNames()->ToLine(), source.ToLine());
    // Independent of the source afterwards.
    ASSERT_TRUE(source.Add("HD 1"));
    EXPECT_FALSE(star.GetNames()->HasCatalog("HD"));

    // A null source must also leave an existing name set in place, as the same object.
    const zb::StarNames* before = star.GetNames();
    EXPECT_FALSE(star.SetNamesCopy(nullptr));
    EXPECT_EQ(star.GetNames(), before);

    // A copy of its own name set.
    const std::string line = star.GetNames()->ToLine();
    // Copying from the star's own name set must keep its contents.
    ASSERT_TRUE(star.SetNamesCopy(star.GetNames()));
    EXPECT_EQ(star.GetNames()->ToLine(), line);
}

// ---- Extra data ------------------------------------------------------------------------

struct ExtraSnapshot {
    // Holds the written line and the four numbers. The defaulted == compares every member, so a
    // single comparison shows whether a call changed anything.
    std::string line;
    double mass;
    double age;
    double luminosity;
    double diameter;
    bool operator==(const ExtraSnapshot&) const = default;
};

// Takes a snapshot through the public getters only, so it covers what callers can observe.
ExtraSnapshot Snap(const zb::StarExtraData& d) {
    return {d.ToLine(), d.GetMass(), d.GetAge(), d.GetLuminosity(), d.GetDiameter()};
}

TEST(StarExtraData, DefaultsWriteAndReadBack) {
    zb::StarExtraData data;
    // The line has eight fields: mass, mass uncertainty, luminosity, luminosity uncertainty, age,
    // age uncertainty, diameter, diameter uncertainty. By default mass is " 0.000", age " 0.00"
    // and diameter " 00.000", while luminosity is empty.
    const std::string line = " 0.000; 0.000;;; 0.00; 0.00; 00.000; 00.000";
    EXPECT_EQ(data.ToLine(), line);
    EXPECT_TRUE(data.IsEmpty());

    zb::StarExtraData read;
    // The reader gets a mass first, so FromLine has to overwrite it for the snapshots to match.
    ASSERT_TRUE(read.SetMass("1", "0.1"));
    ASSERT_TRUE(read.FromLine(line));
    EXPECT_EQ(read.GetMassText(), " 0.000");
    EXPECT_EQ(read.GetMassUncText(), " 0.000");
    EXPECT_EQ(read.GetLuminosityText(), "");
    EXPECT_EQ(read.GetLuminosityUncText(), "");
    EXPECT_EQ(read.GetAgeText(), " 0.00");
    EXPECT_EQ(read.GetAgeUncText(), " 0.00");
    EXPECT_EQ(read.GetDiameterText(), " 00.000");
    EXPECT_EQ(read.GetDiameterUncText(), " 00.000");
    EXPECT_EQ(Snap(read), Snap(data));
    EXPECT_TRUE(read.IsEmpty());
}

// A half given back as it is stored (only blanks around it differ) keeps its stored bytes, so
// editing one half of a pair never rewrites the other.
TEST(StarExtraData, AnUnchangedHalfKeepsItsStoredBytes) {
    zb::StarExtraData data;
    // Traced against the stored line: mass "0.9" is new, but its uncertainty " 0.000" matches
    // exactly and keeps its blank. Age "4.50" differs from " 4.50" only by the blank, so " 4.50"
    // stays and "0.2" is new. Diameter " 00.900" is kept, and the new "0.05" is widened to
    // "0.050". Luminosity "1.6" is new, and "0.018" matches and is kept.
    ASSERT_TRUE(data.FromLine(" 0.850; 0.000;1.519;0.018; 4.50; 0.10; 00.900; 00.000"));
    ASSERT_TRUE(data.SetMass("0.9", " 0.000"));
    ASSERT_TRUE(data.SetAge("4.50", "0.2"));
    ASSERT_TRUE(data.SetDiameter(" 00.900", "0.05"));
    ASSERT_TRUE(data.SetLuminosity("1.6", "0.018"));
    EXPECT_EQ(data.ToLine(), "0.9; 0.000;1.6;0.018; 4.50;0.2; 00.900;0.050");
    // A changed text is stored trimmed.
    ASSERT_TRUE(data.SetMass(" 0.850 ", " 0.010"));
    EXPECT_EQ(data.GetMassText(), "0.850");
    EXPECT_EQ(data.GetMassUncText(), "0.010");
}

// Pair, Set and Stored let one table drive all four setters and their getters.
enum class Pair { Mass, Age, Diameter, Luminosity };

// The return after the switch is reached only for a value outside the four enumerators.
bool Set(zb::StarExtraData& d, Pair which, const std::string& value, const std::string& unc) {
    switch (which) {
        case Pair::Mass: return d.SetMass(value, unc);
        case Pair::Age: return d.SetAge(value, unc);
        case Pair::Diameter: return d.SetDiameter(value, unc);
        case Pair::Luminosity: return d.SetLuminosity(value, unc);
    }
    return false;
}

// Reads back the stored text, the uncertainty text and the parsed number for the chosen pair.
void Stored(const zb::StarExtraData& d, Pair which, std::string& value, std::string& unc, double& number) {
    switch (which) {
        case Pair::Mass: value = d.GetMassText(), unc = d.GetMassUncText(), number = d.GetMass(); break;
        case Pair::Age: value = d.GetAgeText(), unc = d.GetAgeUncText(), number = d.GetAge(); break;
        case Pair::Diameter: value = d.GetDiameterText(), unc = d.GetDiameterUncText(), number = d.GetDiameter(); break;
        case Pair::Luminosity:
            value = d.GetLuminosityText(), unc = d.GetLuminosityUncText(), number = d.GetLuminosity();
            break;
    }
}

TEST(StarExtraData, SettersAcceptAndRefuse) {
    // Refused cases leave the stored fields at their defaults, because only the accepted flag is
    // checked for them.
    struct Case {
        Pair which;
        std::string value;
        std::string unc;
        bool accepted;
        std::string storedValue = "";
        std::string storedUnc = "";
        double number = 0;
    };
    // The table shows that mass must be 0 to 300 inclusive and age 0 to 15, while diameter passes
    // up to 1e5. Values must not be negative, uncertainties must be present and non-negative, and
    // semicolons, commas, NaN and overflowing values are refused. Exponent forms are stored as
    // typed. Luminosity alone may be empty or blank, which clears the pair and ignores the
    // uncertainty even when it is "junk".
    const std::vector<Case> cases = {
        {Pair::Mass, "300", "0", true, "300", "0", 300},
        {Pair::Mass, "300.0001", "0", false},
        {Pair::Mass, "301", "0", false},
        {Pair::Mass, "0", "0", true, "0", "0", 0},
        {Pair::Mass, " 1.500 ", " 0.100\r\n", true, "1.500", "0.100", 1.5},
        {Pair::Mass, "-1", "0", false},
        {Pair::Mass, "1", "-0.1", false},
        {Pair::Mass, "1", "", false},
        {Pair::Mass, "", "0", false},
        {Pair::Mass, "abc", "0", false},
        {Pair::Mass, "1;2", "0", false},
        {Pair::Mass, "1", "0;", false},
        {Pair::Mass, "1e999", "0", false},
        {Pair::Mass, "NaN", "0", false},
        {Pair::Mass, "1", "1e999", false},
        {Pair::Mass, "1,5", "0", false},
        {Pair::Mass, "2e2", "1e3", true, "2e2", "1e3", 200},
        {Pair::Age, "15", "0.5", true, "15", "0.5", 15},
        {Pair::Age, "15.01", "0", false},
        {Pair::Age, "15.5", "0", false},
        {Pair::Age, "4.57", "0.10", true, "4.57", "0.10", 4.57},
        {Pair::Age, "-0.1", "0", false},
        {Pair::Diameter, "1000", "0", true, "1000", "0", 1000},
        {Pair::Diameter, "1.25", "0.05", true, "1.250", "0.050", 1.25},
        {Pair::Diameter, "1.2", "0.1", true, "1.2", "0.1", 1.2},
        {Pair::Diameter, "1.234", "0.001", true, "1.234", "0.001", 1.234},
        {Pair::Diameter, "1.e5", "0", true, "1.e5", "0", 1e5},
        {Pair::Diameter, "-1", "0", false},
        {Pair::Diameter, "1", "x", false},
        {Pair::Luminosity, " 0.5 ", " 0.1 ", true, "0.5", "0.1", 0.5},
        {Pair::Luminosity, "0", "0", true, "0", "0", 0},
        {Pair::Luminosity, "1e6", "2e5", true, "1e6", "2e5", 1e6},
        {Pair::Luminosity, "", "0.1", true, "", "", 0},
        {Pair::Luminosity, " \t", "junk", true, "", "", 0},
        {Pair::Luminosity, "0.5", "", false},
        {Pair::Luminosity, "-1", "0", false},
        {Pair::Luminosity, "1", "abc", false},
        {Pair::Luminosity, "1;", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.which)) + " [" + c.value + "] [" + c.unc + "]");
        zb::StarExtraData data;
        // Starting from a fully filled line shows that a refused call leaves every field as it
        // was.
        ASSERT_TRUE(data.FromLine("2;0.2;3;0.3;4;0.4;5;0.5"));
        const ExtraSnapshot before = Snap(data);
        ASSERT_EQ(Set(data, c.which, c.value, c.unc), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(Snap(data), before);
            continue;
        }
        std::string value, unc;
        double number = -1;
        Stored(data, c.which, value, unc, number);
        EXPECT_EQ(value, c.storedValue);
        EXPECT_EQ(unc, c.storedUnc);
        EXPECT_DOUBLE_EQ(number, c.number);
        // Whatever a setter accepted reads back unchanged.
        zb::StarExtraData read;
        ASSERT_TRUE(read.FromLine(data.ToLine()));
        EXPECT_EQ(Snap(read), Snap(data));
    }
}

// The data stays non-empty while any of the four numbers is non-zero. Clearing luminosity makes it
// empty again, and an age of 0.001 is enough to make it non-empty.
TEST(StarExtraData, IsEmptyFollowsTheFourValues) {
    zb::StarExtraData data;
    ASSERT_TRUE(data.SetLuminosity("0.2", "0"));
    EXPECT_FALSE(data.IsEmpty());
    ASSERT_TRUE(data.SetLuminosity("", ""));
    EXPECT_TRUE(data.IsEmpty());
    ASSERT_TRUE(data.SetDiameter("0.5", "0"));
    EXPECT_FALSE(data.IsEmpty());
    ASSERT_TRUE(data.SetDiameter("0", "0"));
    ASSERT_TRUE(data.SetAge("0.001", "0"));
    EXPECT_FALSE(data.IsEmpty());
}

TEST(StarExtraData, FromLineReadsFields) {
    struct Case {
        std::string name;
        std::string line;
        std::string diameter;
        std::string diameterUnc;
        double mass;
        double age;
        double luminosity;
        double diameterValue;
    };
    // Traced: diameter "1.10" reads as "1.100" and "0.02" as "0.020", and a leading blank survives
    // (" 01.25" becomes " 01.250"). Exponent forms and trailing blanks are kept, and fields beyond
    // eight are ignored. FromLine skips the setter limits, so mass 500, negative values and an
    // uncertainty "z" are all read. An empty luminosity reads as 0 whatever its uncertainty.
    const std::vector<Case> cases = {
        {"plain", "1.2;0.1;0.5;0.05;4.6;0.3;1.10;0.02", "1.100", "0.020", 1.2, 4.6, 0.5, 1.1},
        {"three decimals stay", "1;0;;;1;0;1.234;0.001", "1.234", "0.001", 1, 1, 0, 1.234},
        {"one decimal stays", "1;0;;;1;0;1.2;0.1", "1.2", "0.1", 1, 1, 0, 1.2},
        {"no decimal point", "1;0;;;1;0;12;3", "12", "3", 1, 1, 0, 12},
        {"blank before", "1;0;;;1;0; 01.25; 00.05", " 01.250", " 00.050", 1, 1, 0, 1.25},
        {"exponent kept", "1;0;;;1;0;1.e5;2.e1", "1.e5", "2.e1", 1, 1, 0, 1e5},
        {"trailing blank kept", "1;0;;;1;0;1.2 ;0", "1.2 ", "0", 1, 1, 0, 1.2},
        {"fields beyond eight ignored", "1;0;;;1;0;2.5;0;junk;more", "2.5", "0", 1, 1, 0, 2.5},
        {"setter limits not applied", "500;-1;-2;x;-3;y;-4;z", "-4", "z", 500, -3, -2, -4},
        {"empty luminosity, any uncertainty", "1;0;;junk;1;0;1;0", "1", "0", 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::StarExtraData data;
        ASSERT_TRUE(data.FromLine(c.line));
        EXPECT_EQ(data.GetDiameterText(), c.diameter);
        EXPECT_EQ(data.GetDiameterUncText(), c.diameterUnc);
        EXPECT_DOUBLE_EQ(data.GetMass(), c.mass);
        EXPECT_DOUBLE_EQ(data.GetAge(), c.age);
        EXPECT_DOUBLE_EQ(data.GetLuminosity(), c.luminosity);
        EXPECT_DOUBLE_EQ(data.GetDiameter(), c.diameterValue);
        // Written back, the line is stable from then on.
        zb::StarExtraData again;
        ASSERT_TRUE(again.FromLine(data.ToLine()));
        EXPECT_EQ(again.ToLine(), data.ToLine());
    }
}

TEST(StarExtraData, FromLineRefusals) {
    // Refused lines include: empty, fewer than eight fields, non-numbers in mass, age, diameter or
    // luminosity, an empty diameter, and a blank luminosity (unlike an empty one). Overflowing,
    // NaN and doubly-dotted numbers are refused too.
    const std::vector<std::string> lines = {
        "",
        "1;0;;;1;0;1",                 // seven fields
        "x;0;;;1;0;1;0",               // mass
        "1;0;;;x;0;1;0",               // age
        "1;0;;;1;0;x;0",               // diameter
        "1;0;;;1;0;;0",                // empty diameter
        "1;0;x;0;1;0;1;0",             // luminosity
        "1;0; ;0;1;0;1;0",             // blank luminosity
        "1;0;;;1;0;1e999;0",           // not finite
        "NaN;0;;;1;0;1;0",
        "1;0;;;1;0;1.2.3;0",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        zb::StarExtraData data;
        ASSERT_TRUE(data.FromLine("2;0.2;3;0.3;4;0.4;5;0.5"));
        const ExtraSnapshot before = Snap(data);
        // FromLine reports a refusal with false, while FromLineOrThrow throws zb::FormatError with
        // a fixed message. Both must leave the data exactly as before.
        EXPECT_FALSE(data.FromLine(line));
        EXPECT_EQ(Snap(data), before);  // nothing of the refused line is kept
        try {
            data.FromLineOrThrow(line);
            ADD_FAILURE() << "no error";
        } catch (const zb::FormatError& e) {
            EXPECT_STREQ(e.what(), "Extra Data not correct!");
        }
        EXPECT_EQ(Snap(data), before);
    }
}

TEST(StarExtraData, LineIsLocaleFree) {
    // The helper object stays alive for the whole test. Under it, "0,9" is still refused and the
    // written line still reads back as 0.85, so parsing and writing use the point as the decimal
    // separator.
    zbtest::DecimalCommaLocale comma;
    zb::StarExtraData data;
    ASSERT_TRUE(data.SetMass("0.85", "0.05"));
    EXPECT_FALSE(data.SetMass("0,9", "0"));
    ASSERT_TRUE(data.FromLine(data.ToLine()));
    EXPECT_DOUBLE_EQ(data.GetMass(), 0.85);
}

// ---- Write then read, generated data ---------------------------------------------------

std::string RandomNumberText(std::mt19937& rng, double maxValue) {
    // Draws a value below maxValue and writes it in one of six styles: whole number, one to three
    // decimals, a two-decimal mantissa with "e2" (the same value divided by 100), or no decimals
    // with a bare trailing point.
    std::uniform_real_distribution<double> value(0, maxValue);
    std::uniform_int_distribution<int> style(0, 5);
    const double v = value(rng);
    std::string text;
    switch (style(rng)) {
        case 0: text = std::to_string(static_cast<long long>(v)); break;
        case 1: text = zb::FormatReal(v, 1); break;
        case 2: text = zb::FormatReal(v, 2); break;
        case 3: text = zb::FormatReal(v, 3); break;
        case 4: text = zb::FormatReal(v / 100, 2) + "e2"; break;
        default: text = zb::FormatReal(v, 0) + "."; break;
    }
    // A second, separate draw wraps about one text in six in a blank and a tab, to exercise
    // trimming.
    if (style(rng) == 0) text = " " + text + "\t";
    return text;
}

std::string RandomNotes(std::mt19937& rng) {
    // The pieces include the marker's characters, all three break kinds, a tab, two non-ASCII byte
    // sequences, the field separator, commas and quote characters.
    static const std::vector<std::string> pieces = {
        "a", "Z", " ", ";", "$", "#", "@", "!", "\r\n", "\n", "\r", "\t", "\xC2\xB0", "\xE2\x88\x92", "Gl 551", ",",
        "\"", "\\"};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::string notes;
    // Zero to forty pieces are joined, so empty notes occur too.
    for (int n = length(rng); n > 0; --n) notes += pieces[pick(rng)];
    return notes;
}

TEST(StarDataRoundTrip, GeneratedNotesAndExtraData) {
    // A fixed seed makes every run produce the same cases, so a failing round can be repeated.
    std::mt19937 rng(20240613);
    int checkedNotes = 0;
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        // Notes: whatever was entered is stored with CR LF breaks and comes back byte for byte.
        const std::string entered = RandomNotes(rng);
        TestStar star;
        star.SetNotes(entered);
        // Notes that contain the marker cannot round-trip and are skipped. checkedNotes counts the
        // rest, and the final check requires more than 1000 of the 2000 rounds to be checked, so
        // the filter cannot quietly skip nearly everything.
        if (star.Notes().find(zb::kLineBreakMarker) == std::string::npos) {
            ++checkedNotes;
            const std::string line = star.NotesLine();
            // The escaped line must hold no CR or LF at all.
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
            TestStar read;
            read.SetNotesFromLine(line);
            EXPECT_EQ(read.Notes(), star.Notes());
            EXPECT_EQ(read.Notes(), zb::NormalizeLineBreaks(entered));
            EXPECT_EQ(read.NotesLine(), line);
        }

        // Extra data: every accepted value reads back with identical texts and numbers.
        zb::StarExtraData data;
        // Setter results are ignored. The upper bounds (320, 16) pass the mass and age limits, so
        // some values are refused and the earlier ones stay, and either way the line must read
        // back.
        data.SetMass(RandomNumberText(rng, 320), RandomNumberText(rng, 10));
        data.SetAge(RandomNumberText(rng, 16), RandomNumberText(rng, 2));
        data.SetDiameter(RandomNumberText(rng, 2000), RandomNumberText(rng, 10));
        // Every seventh round passes an empty luminosity, to cover the cleared pair.
        data.SetLuminosity(round % 7 == 0 ? "" : RandomNumberText(rng, 1e5), RandomNumberText(rng, 100));
        const std::string line = data.ToLine();
        zb::StarExtraData read;
        // Streaming the line into the assertion prints the exact line that failed to parse.
        ASSERT_TRUE(read.FromLine(line)) << line;
        EXPECT_EQ(read.ToLine(), line);
        EXPECT_EQ(Snap(read), Snap(data));
    }
    EXPECT_GT(checkedNotes, 1000);
}

}  // namespace
