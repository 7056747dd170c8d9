// Free texts at the list file's length limits: what a setter takes, Save writes and Open reads
// back; what a file holds, a save writes back unchanged; a line Open would refuse is never
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "newlocation.h"
#include "star_names.h"
#include "starlist.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using zb::StarList;
using zb::StarSystem;

// The reason every text setter gives for a text past the limit.
constexpr std::string_view kTooLong =
    "The text is too long: the list file holds at most 1,000,000 bytes of one text (a line break takes 5).";

// How the list file writes a text.
enum class Form {
    AsIs,       // one line, as given
    Trimmed,    // one line, without leading and trailing blanks
    MultiLine,  // each line break (CR LF, CR or LF) as the five bytes "$#@!#"
};

// One free text of a list: its setter, what it holds, and why the setter refuses a text.
struct Text {
    const char* name;
    Form form;
    std::function<bool(StarList&, StarSystem&, std::string_view)> set;
    std::function<std::string(StarSystem&)> systemGet;  // a text of the system
    std::function<std::string(StarList&)> listGet;      // or one of the list itself
    std::function<std::string_view(std::string_view)> fault;
};

using zb::SystemText;
using zb::LocationText;

std::string_view SystemFault(SystemText which, std::string_view text) { return StarSystem::TextFault(which, text); }

const Text kTexts[] = {
    {"main name", Form::AsIs, [](StarList&, StarSystem& s, std::string_view t) { return s.SetMainName(t); },
     [](StarSystem& s) { return s.MainName(); }, nullptr,
     [](std::string_view t) { return SystemFault(SystemText::MainName, t); }},
    {"additional names", Form::AsIs,
     [](StarList&, StarSystem& s, std::string_view t) { return s.SetAdditionalNames(t); },
     [](StarSystem& s) { return s.AdditionalNames(); }, nullptr,
     [](std::string_view t) { return SystemFault(SystemText::AdditionalNames, t); }},
    {"fictional names", Form::AsIs,
     [](StarList&, StarSystem& s, std::string_view t) { return s.SetFictionalNames(t); },
     [](StarSystem& s) { return s.FictionalNames(); }, nullptr,
     [](std::string_view t) { return SystemFault(SystemText::FictionalNames, t); }},
    {"Vexlor name", Form::AsIs, [](StarList&, StarSystem& s, std::string_view t) { return s.SetVexlorName(t); },
     [](StarSystem& s) { return s.VexlorNameText(); }, nullptr,
     [](std::string_view t) { return SystemFault(SystemText::VexlorName, t); }},
    {"political status", Form::MultiLine,
     [](StarList&, StarSystem& s, std::string_view t) { return s.SetPoliticalStatus(t); },
     [](StarSystem& s) { return s.PoliticalStatus(); }, nullptr,
     [](std::string_view t) { return SystemFault(SystemText::PoliticalStatus, t); }},
    {"extra notes", Form::MultiLine, [](StarList&, StarSystem& s, std::string_view t) { return s.SetExtraNotes(t); },
     [](StarSystem& s) { return s.ExtraNotes(); }, nullptr,
     [](std::string_view t) { return SystemFault(SystemText::ExtraNotes, t); }},
    {"system notes", Form::MultiLine, [](StarList&, StarSystem& s, std::string_view t) { return s.SetNotes(t); },
     [](StarSystem& s) { return s.Notes(); }, nullptr, &zb::StarBase::NotesFault},
    {"component notes", Form::MultiLine,
     [](StarList&, StarSystem& s, std::string_view t) { return s.GetStar(1)->SetNotes(t); },
     [](StarSystem& s) { return s.GetStar(1)->Notes(); }, nullptr, &zb::StarBase::NotesFault},
    {"proper name", Form::Trimmed,
     [](StarList&, StarSystem& s, std::string_view t) { return s.GetNames()->SetProperName(t); },
     [](StarSystem& s) { return s.GetNames()->ProperName(); }, nullptr, &zb::StarNames::NameTextFault},
    {"designation", Form::Trimmed,
     [](StarList&, StarSystem& s, std::string_view t) { return s.GetNames()->SetDesignation(t); },
     [](StarSystem& s) { return s.GetNames()->Designation(); }, nullptr, &zb::StarNames::NameTextFault},
    {"spectral type", Form::Trimmed,
     [](StarList&, StarSystem& s, std::string_view t) { return s.SetStarSpectralType(1, t); },
     [](StarSystem& s) { return s.GetStar(1)->GetSpectralType(); }, nullptr, &zb::NewStarBase::SpectralTypeFault},
    {"parallax source", Form::AsIs,
     [](StarList&, StarSystem& s, std::string_view t) { return s.GetLocation()->SetParallaxSource(t); },
     [](StarSystem& s) { return s.GetLocation()->ParallaxSource(); }, nullptr,
     [](std::string_view t) { return zb::Location::SourceTextFault(LocationText::ParallaxSource, t); }},
    {"older parallaxes", Form::Trimmed,
     [](StarList&, StarSystem& s, std::string_view t) { return s.GetLocation()->SetOlderParallaxes(t); },
     [](StarSystem& s) { return s.GetLocation()->OlderParallaxes(); }, nullptr,
     [](std::string_view t) { return zb::Location::SourceTextFault(LocationText::OlderParallaxes, t); }},
    {"list name", Form::AsIs, [](StarList& l, StarSystem&, std::string_view t) { return l.SetListName(t); }, nullptr,
     [](StarList& l) { return l.ListName(); }, &StarList::HeaderLineFault},
    {"author", Form::AsIs, [](StarList& l, StarSystem&, std::string_view t) { return l.SetAuthor(t); }, nullptr,
     [](StarList& l) { return l.Author(); }, &StarList::HeaderLineFault},
    {"data sources", Form::MultiLine, [](StarList& l, StarSystem&, std::string_view t) { return l.SetDataSources(t); },
     nullptr, [](StarList& l) { return l.DataSources(); }, &StarList::HeaderTextFault},
    {"list notes", Form::MultiLine, [](StarList& l, StarSystem&, std::string_view t) { return l.SetNotes(t); },
     nullptr, [](StarList& l) { return l.Notes(); }, &StarList::HeaderTextFault},
};

std::string A(std::size_t n) { return std::string(n, 'a'); }
std::string B(std::size_t n) { return std::string(n, 'b'); }

// A text the file writes in exactly `written` bytes (500,000 or more): for a trimmed text with
// three blanks around it, for a multi-line one with a CR LF that takes 5 bytes in the file.
std::string WrittenIn(Form form, std::size_t written) {
    switch (form) {
        case Form::AsIs: return A(written);
        case Form::Trimmed: return "  " + A(written) + " ";
        case Form::MultiLine: return A(499'995) + "\r\n" + B(written - 500'000);
    }
    return {};
}
// What the list holds of WrittenIn(form, written): the letters alone of a trimmed one.
std::string HeldOf(Form form, std::size_t written) {
    return form == Form::Trimmed ? A(written) : WrittenIn(form, written);
}

// A list file read into a list of its own.
struct ReadBack {
    explicit ReadBack(const std::string& file) { list.LoadFromFile(file); }
    zb::Catalogue catalogue;
    zbtest::RecordingListViewSink sink;
    StarList list{catalogue, sink};
};

// The message of a save that fails; empty when it saves.
std::string SaveFailure(const std::function<void()>& save) {
    try {
        save();
    } catch (const zb::ListFileError& e) {
        return e.what();
    }
    return {};
}

// What Save says of a system whose line would pass the reader's cap.
constexpr std::string_view kFarAwayTooLong =
    "The list was not saved: a line of the system \"Far Away\" (id 2) would be longer than 4 MiB, which a star "
    "list cannot hold. Shorten its texts or remove identifiers.";

class LongTextsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    void SetUp() override {
        list_.AddNewSystem(false);
        ASSERT_TRUE(System(list_).SetMainName("Far Away"));
    }

    static StarSystem& System(StarList& list) { return *list.SystemAt(1); }
    static std::string Get(const Text& text, StarList& list) {
        return text.systemGet ? text.systemGet(System(list)) : text.listGet(list);
    }
    std::uintmax_t SavedSize(const std::string& file) {
        list_.SaveToFile(file);
        return fs::file_size(file);
    }

    zbtest::TempDir dir_{"zb-longtexts"};
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    StarList list_{catalogue_, sink_};
};

// A text of exactly 1,000,000 bytes as written is taken and comes back from the file; one byte
// more is refused for its length and changes nothing.
TEST_F(LongTextsTest, EachTextTakesUpToTheLimitAsWrittenAndReadsBack) {
    for (const Text& text : kTexts) {
        SCOPED_TRACE(text.name);
        ASSERT_TRUE(text.set(list_, System(list_), ""));
        const std::string file = dir_.File(std::string(text.name) + ".zbl2");
        const std::uintmax_t without = SavedSize(file);

        const std::string typed = WrittenIn(text.form, 1'000'000);
        EXPECT_EQ(text.fault(typed), "");
        ASSERT_TRUE(text.set(list_, System(list_), typed));
        EXPECT_TRUE(list_.IsModified());
        EXPECT_EQ(SavedSize(file) - without, 1'000'000u);
        ReadBack read(file);
        EXPECT_TRUE(Get(text, read.list) == HeldOf(text.form, 1'000'000));
        EXPECT_TRUE(read.list.FileText() == zbtest::ReadWholeFile(file));

        // One byte more in the file.
        const std::string past = WrittenIn(text.form, 1'000'001);
        const std::uint64_t changes = list_.ChangeCount();
        EXPECT_EQ(text.fault(past), kTooLong);
        EXPECT_FALSE(text.set(list_, System(list_), past));
        EXPECT_TRUE(Get(text, list_) == HeldOf(text.form, 1'000'000));
        EXPECT_EQ(list_.ChangeCount(), changes);
        ASSERT_TRUE(text.set(list_, System(list_), ""));
    }
}

// The limit is on the text as written: 999,990 letters and three line breaks (LF, CR LF, CR)
// are 999,994 bytes typed, but 999,990 + 3 x 5 = 1,000,005 in the file.
TEST_F(LongTextsTest, LineBreaksCountAsTheyAreWritten) {
    const std::string typed = A(999'990) + "\n\r\n\r";
    for (const Text& text : kTexts) {
        if (text.form != Form::MultiLine) continue;
        SCOPED_TRACE(text.name);
        const std::string before = Get(text, list_);
        EXPECT_EQ(text.fault(typed), kTooLong);
        EXPECT_FALSE(text.set(list_, System(list_), typed));
        EXPECT_EQ(Get(text, list_), before);
        // One break and three letters fit: 999,990 + 5 + 3 = 999,998.
        EXPECT_TRUE(text.set(list_, System(list_), A(999'990) + "\nxyz"));
    }
}

// A file may hold a longer text than a setter takes, within its 4 MiB line: it loads, and a save
// writes the same bytes back.
TEST_F(LongTextsTest, ALongerTextFromAFileIsKeptWhole) {
    constexpr std::string_view kMark = "Zq-mark";
    for (const Text& text : kTexts) {
        SCOPED_TRACE(text.name);
        ASSERT_TRUE(text.set(list_, System(list_), kMark));
        const bool multi = text.form == Form::MultiLine;
        // 2,000,000 bytes held; 2,000,005 written for a multi-line text.
        const std::string written = multi ? A(1'000'000) + "$#@!#" + B(1'000'000) : A(2'000'000);
        const std::string held = multi ? A(1'000'000) + "\r\n" + B(1'000'000) : written;
        const std::string fileText = zbtest::Replaced(list_.FileText(), std::string(kMark), written);
        const std::string file = dir_.File(std::string(text.name) + ".zbl2");
        zbtest::WriteWholeFile(file, fileText);

        ReadBack read(file);
        EXPECT_TRUE(Get(text, read.list) == held);
        EXPECT_NE(text.fault(held), "");
        read.list.SaveToFile(file);
        EXPECT_TRUE(zbtest::ReadWholeFile(file) == fileText);
        ASSERT_TRUE(text.set(list_, System(list_), ""));
    }
}

// The model's own moves keep what a file gave beyond the limit: a component made a brown dwarf
// keeps its notes and its type.
TEST_F(LongTextsTest, AConvertedComponentKeepsItsLongerTexts) {
    StarSystem& system = System(list_);
    ASSERT_TRUE(system.GetStar(1)->SetNotes("Zq-notes"));
    ASSERT_TRUE(system.SetStarSpectralType(1, "Zq-type"));
    std::string text = zbtest::Replaced(list_.FileText(), "Zq-notes", A(2'000'000));
    list_.LoadFromText(zbtest::Replaced(text, "Zq-type", B(2'000'000)), "long.zbl2");
    ASSERT_TRUE(System(list_).ConvertToBrownDwarf(0));
    const zb::NewStarBase& dwarf = *System(list_).GetStar(1);
    EXPECT_TRUE(dwarf.IsBrownDwarf());
    EXPECT_TRUE(dwarf.Notes() == A(2'000'000));
    EXPECT_TRUE(dwarf.GetSpectralType() == B(2'000'000));
}

// A line Open would refuse is not written: Save names the system, the file on disk stays as it
// was and the list stays modified.
TEST_F(LongTextsTest, SaveRefusesALineLongerThanTheReaderTakes) {
    // The extra line is "fictional;political;extra;Vexlor": with 3,000,000 bytes of fictional
    // names from a file, 1,000,000 of political status and 194,301 of extra notes it is
    // 4,194,304 bytes, the reader's 4 MiB exactly.
    ASSERT_TRUE(System(list_).SetFictionalNames("Zq-mark"));
    const std::string file = dir_.File("far.zbl2");
    zbtest::WriteWholeFile(file, zbtest::Replaced(list_.FileText(), "Zq-mark", A(3'000'000)));
    struct Case {
        std::size_t extraNotes;
        bool saves;
    };
    for (const Case c : {Case{194'301, true}, Case{194'302, false}}) {
        SCOPED_TRACE(c.extraNotes);
        list_.LoadFromFile(file);
        const std::string before = zbtest::ReadWholeFile(file);
        ASSERT_TRUE(System(list_).SetPoliticalStatus(A(1'000'000)));
        ASSERT_TRUE(System(list_).SetExtraNotes(B(c.extraNotes)));
        const std::string saved = dir_.File("saved-" + std::to_string(c.extraNotes) + ".zbl2");
        zbtest::WriteWholeFile(saved, before);
        if (c.saves) {
            list_.SaveToFile(saved);
            list_.LoadFromFile(saved);
            EXPECT_EQ(System(list_).ExtraNotes().size(), c.extraNotes);
            continue;
        }
        EXPECT_EQ(SaveFailure([&] { list_.SaveToFile(saved); }), kFarAwayTooLong);
        EXPECT_TRUE(zbtest::ReadWholeFile(saved) == before);
        EXPECT_FALSE(fs::exists(saved + ".old"));
        EXPECT_TRUE(list_.IsModified());
        EXPECT_EQ(list_.FileName(), file);
    }
}

// Identifiers are not held to a length one by one; a names line of many is still never written
// past the reader's cap.
TEST_F(LongTextsTest, SaveRefusesANamesLineOfTooManyIdentifiers) {
    const std::string file = dir_.File("ids.zbl2");
    list_.SaveToFile(file);
    const std::string before = zbtest::ReadWholeFile(file);
    zb::StarNames& names = *System(list_).GetNames();
    // Fifty catalogues of 100,000-letter names: over 5,000,000 bytes on one line.
    for (char c = 'A'; c < 'A' + 50; ++c) {
        ASSERT_TRUE(names.Add(std::string(1, c) + std::string(99'999, 'q') + " 1"));
    }
    EXPECT_EQ(SaveFailure([&] { list_.Save(); }), kFarAwayTooLong);
    EXPECT_TRUE(zbtest::ReadWholeFile(file) == before);
    EXPECT_TRUE(list_.IsModified());
}

// The clusters' names share one header line.
TEST_F(LongTextsTest, SaveRefusesAHeaderLineLongerThanTheReaderTakes) {
    const std::string file = dir_.File("clusters.zbl2");
    list_.SaveToFile(file);
    const std::string before = zbtest::ReadWholeFile(file);
    for (char c = 'A'; c < 'A' + 5; ++c) catalogue_.Clusters().AddCluster(std::string(1, c) + A(999'999));
    EXPECT_EQ(SaveFailure([&] { list_.Save(); }),
              "The list was not saved: its header line 5 would be longer than 4 MiB, which a star list cannot hold.");
    EXPECT_TRUE(zbtest::ReadWholeFile(file) == before);
}

}  // namespace
