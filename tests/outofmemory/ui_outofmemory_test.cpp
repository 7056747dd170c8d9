// The GUI's boundary when memory runs out: a handler (run by the guard, directly or from a
// signal) that fails with no allocation succeeding any more returns normally, its restore step
// run, nothing reaching Qt; a look-up whose thread runs out of memory ends its busy box and
// reports. The import and check dialogs, whose own catches tell the user, say so in the guard's
// words, wherever memory gives out.
//
// A program of its own: it replaces the global operator new (memory_limit.h), on the limiting
// thread only.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../outside/scripted_simbad.h"
#include "../ui/gui_test_main.h"
#include "../ui/menu_test_helpers.h"
#include "../ui/window_test_helpers.h"
#include "check_fixtures.h"
#include "fetchrunner.h"
#include "findduplform.h"
#include "importdataform.h"
#include "jobrunner.h"
#include "outofmemory_test.h"
#include "qtprompter.h"
#include "session.h"
#include "starlistmodel.h"
#include "startup.h"
#include "systemnamesframe.h"
#include "test_doubles.h"
#include "test_support.h"
#include "zorbetmain.h"

namespace {

using zbtest::kNoMemory;
using zbtest::kNotEnoughMemory;

// Far more allocations than one of the handlers here makes.
constexpr long kMostAllocations = 200000;

// Keeps the last message in a buffer of its own: told with no memory left, it still records it.
class NoMemoryPrompter final : public zbtest::ScriptedPrompter {
public:
    void Inform(std::string_view message) override {
        ++told;
        const std::size_t length = std::min(message.size(), sizeof(last_) - 1);
        std::memcpy(last_, message.data(), length);
        last_[length] = '\0';
    }
    std::string_view Last() const { return last_; }
    int told = 0;

private:
    char last_[128] = {};
};

using GuardOutOfMemory = zbtest::OutOfMemoryTest;

// A handler that runs out of memory in each way a piece of work does: the guard returns, the
// restore step has run, and the user is told the text that needs no memory; with memory back,
// the usual words.
TEST_F(GuardOutOfMemory, AHandlerWithNoMemoryLeftReturnsAndRestores) {
    std::string made;
    for (const zbtest::RunningOut& c : zbtest::WaysToRunOut(made)) {
        SCOPED_TRACE(c.what);
        NoMemoryPrompter prompter;
        bool restored = false;
        const std::function<void()> restore = [&restored] { restored = true; };
        bool escaped = false;
        {
            const zbtest::MemoryLimit none(0);
            try {
                RunGuarded(prompter, c.work, restore);
            } catch (...) {
                escaped = true;
            }
        }
        EXPECT_FALSE(escaped) << "an error left the guard";
        EXPECT_TRUE(restored);
        EXPECT_EQ(prompter.told, 1);
        EXPECT_EQ(prompter.Last(), c.toldWithout);

        RunGuarded(prompter, [] { throw std::bad_alloc(); });
        EXPECT_EQ(prompter.Last(), kNotEnoughMemory);
    }
}

// A signal of two arguments, the handler connected through the guard: with no memory left,
// emitting it reaches the handler, and what fails there stays in the guard.
TEST_F(GuardOutOfMemory, ASignalsHandlerWithNoMemoryLeftNeverReachesQt) {
    QLineEdit edit;
    NoMemoryPrompter prompter;
    int from = 0;
    int to = 0;
    bool restored = false;
    ConnectGuarded(
        prompter, &edit, &QLineEdit::cursorPositionChanged, &edit,
        [&](int oldPosition, int newPosition) {
            from = oldPosition;
            to = newPosition;
            throw std::bad_alloc();
        },
        [&restored] { restored = true; });
    bool escaped = false;
    {
        const zbtest::MemoryLimit none(0);
        try {
            emit edit.cursorPositionChanged(1, 2);
        } catch (...) {
            escaped = true;
        }
    }
    EXPECT_FALSE(escaped) << "an error reached the signal's emitter";
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    EXPECT_TRUE(restored);
    EXPECT_EQ(prompter.Last(), kNoMemory);
}

// The look-up's own thread runs out of memory for good: the busy box still ends, and the look-up
// fails with what the thread threw, told on this thread, which has memory.
TEST_F(GuardOutOfMemory, ALookUpWhoseThreadHasNoMemoryLeftEndsItsBox) {
    std::string made;
    for (const zbtest::RunningOut& c : zbtest::WaysToRunOut(made)) {
        SCOPED_TRACE(c.what);
        QtFetchRunner runner(nullptr);
        NoMemoryPrompter prompter;
        RunGuarded(prompter, [&] {
            runner.RunFetch("SIMBAD", [&](const std::atomic<bool>&) {
                zbtest::LimitMemory(0);  // for the rest of the look-up's thread
                c.work();
            });
        });
        EXPECT_EQ(prompter.Last(), c.toldWith);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Records every message, with memory, and picks one file whenever asked.
class FilePrompter final : public zbtest::ScriptedPrompter {
public:
    explicit FilePrompter(std::string path) : path_(std::move(path)) {}
    void Inform(std::string_view message) override { shown.emplace_back(message); }
    std::optional<std::string> ChooseOpenFile(std::string_view, std::string_view, std::string_view) override {
        return path_;
    }
    std::vector<std::string> shown;

private:
    std::string path_;
};

// Runs handler through the guard with one allocation failing, the first, then the second, ...
// until one run has all it asks for (prepare runs before each, with memory). Every message
// shown on the way must say that memory ran out in words (never the library's
// "std::bad_alloc"); returns how many runs said so.
int RunWithEachAllocationFailing(FilePrompter& prompter, const std::function<void()>& prepare,
                                 const std::function<void()>& handler) {
    int toldInWords = 0;
    for (long allowed = 0; allowed < kMostAllocations; ++allowed) {
        if (prepare) prepare();
        prompter.shown.clear();
        prompter.shown.reserve(4);
        zbtest::LimitMemory(allowed, true);
        RunGuarded(prompter, handler);
        const bool ranOut = zbtest::MemoryRanOut();
        zbtest::UnlimitMemory();
        for (const std::string& shown : prompter.shown) {
            EXPECT_EQ(shown.find("bad_alloc"), std::string::npos) << "allocation " << allowed << " failed: " << shown;
            if (shown == kNotEnoughMemory) ++toldInWords;
        }
        if (!ranOut) return toldInWords;
    }
    ADD_FAILURE() << "never enough memory";
    return toldInWords;
}

class DialogsOutOfMemory : public zbtest::OutOfMemoryTest {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
};

// The import dialog's load, whose own catch tells why the file was not read.
TEST_F(DialogsOutOfMemory, TheImportDialogTellsOfMemoryInWords) {
    FilePrompter prompter(zbtest::FixturePath("import_carnegie.txt"));
    uitest::FakeMainWindow window(list_);
    zbtest::ScriptedSimbad simbad;
    TImportForm form(list_, prompter, window, simbad, zb::SimbadSettings{}, nullptr);
    form.show();  // the first source is chosen when it is shown
    QApplication::processEvents();
    const std::function<void()> load = [&form] { form.LoadDataButtonClick(); };
    EXPECT_GT(RunWithEachAllocationFailing(prompter, {}, load), 0);
    // The last load had memory enough: the file's three rows.
    EXPECT_TRUE(form.StartButton->isEnabled());
    EXPECT_EQ(form.SystemCountLabel->text(), QStringLiteral("3 stars to check."));
}

// The import dialog's Start with one allocation failing, the first, then the second, ... until a
// run starts: a start that fails before its run began (the dialog's own work, the run's making,
// its entry in the registry) leaves no run holding the list, and the dialog as it was, so that
// Start can be pressed again.
TEST_F(DialogsOutOfMemory, TheImportDialogsStartThatRunsOutOfMemoryCanBePressedAgain) {
    // A copy: the run writes its leftover file beside the file imported.
    zbtest::TempDir scratch("zb-oom-import");
    std::filesystem::copy_file(zbtest::FixturePath("import_carnegie.txt"), scratch.File("import_carnegie.txt"));
    FilePrompter prompter(scratch.File("import_carnegie.txt"));
    uitest::FakeMainWindow window(list_);
    zbtest::ScriptedSimbad simbad;
    zb::JobRegistry registry;
    TImportForm form(list_, prompter, window, simbad, zb::SimbadSettings{}, nullptr, &registry);
    form.show();
    QApplication::processEvents();
    form.LoadDataButtonClick();
    ASSERT_TRUE(form.StartButton->isEnabled());
    int notStarted = 0;
    for (long allowed = 0; allowed < kMostAllocations; ++allowed) {
        SCOPED_TRACE(allowed);
        bool escaped = false;
        zbtest::LimitMemory(allowed, true);
        try {
            form.StartButton->click();
        } catch (...) {
            escaped = true;
        }
        const bool ranOut = zbtest::MemoryRanOut();
        zbtest::UnlimitMemory();
        EXPECT_FALSE(escaped) << "an error reached Qt";
        if (form.IsRunning()) break;  // it started; what ran out after is the run's own
        ++notStarted;
        EXPECT_FALSE(registry.HoldsList());
        EXPECT_TRUE(form.StartButton->isEnabled());
        EXPECT_TRUE(form.LoadDataButton->isEnabled());
        EXPECT_FALSE(form.PauseResumeButton->isEnabled());
        if (!ranOut) break;
    }
    EXPECT_GT(notStarted, 0);
    // The run that started goes to its end (a step that ran out of memory paused it).
    for (int resumed = 0; form.IsRunning() && resumed < 3; ++resumed) {
        if (form.PauseResumeButton->text() == QStringLiteral("Resume")) form.PauseResumeButtonClick();
        form.WaitForRun();
    }
    EXPECT_FALSE(form.IsRunning());
    EXPECT_FALSE(registry.HoldsList());
}

// The check dialog's Cancel, whose own catch tells why the report was not written.
TEST_F(DialogsOutOfMemory, TheCheckDialogTellsOfMemoryInWords) {
    zbtest::TempDir dir("zb-oom-check");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());  // the report is written in the working folder
    zbtest::AddSharedIDSystems(list_);
    FilePrompter prompter("");
    {
        TFindCatDuplForm dialog(list_, prompter, nullptr);
        dialog.show();
        // Each time a check paused at its start, as the user may leave it.
        const std::function<void()> start = [&dialog] {
            dialog.OKButtonClick();
            dialog.PauseResumeBtnClick();
            ASSERT_TRUE(dialog.Runner().IsPaused());
        };
        const std::function<void()> cancel = [&dialog] { dialog.CancelButtonClick(); };
        EXPECT_GT(RunWithEachAllocationFailing(prompter, start, cancel), 0);
        EXPECT_FALSE(dialog.IsRunning());
        EXPECT_TRUE(dialog.Runner().IsCancelled());
    }
    std::filesystem::current_path(before);
}

// The window's activation is posted, to run after the handler that opened a box. A post that
// finds no memory (the first allocation on the way fails) is dropped, nothing reaching Qt, and
// the next activation is heard: it shows the system again over a text that was never typed.
TEST_F(DialogsOutOfMemory, AnActivationWithNoMemoryToPostItIsDroppedAndTheNextIsHeard) {
    TZorbetMainForm form;
    ASSERT_TRUE(uitest::ShowExposed(form));
    QLineEdit* name = form.SystemPage->MainSystemName;
    ASSERT_EQ(name->text(), QStringLiteral("Sol"));
    name->setText(QStringLiteral("Scribble"));  // not typed: a commit leaves it, a show replaces it
    bool escaped = false;
    bool ranOut = false;
    {
        QEvent activate(QEvent::WindowActivate);
        const zbtest::MemoryLimit once(0, true);
        try {
            QApplication::sendEvent(&form, &activate);
        } catch (...) {
            escaped = true;
        }
        ranOut = zbtest::MemoryRanOut();
    }
    EXPECT_TRUE(ranOut);
    EXPECT_FALSE(escaped) << "an error reached Qt";
    QApplication::processEvents();
    EXPECT_EQ(name->text(), QStringLiteral("Scribble"));  // nothing was posted

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QApplication::processEvents();
    EXPECT_EQ(name->text(), QStringLiteral("Sol"));
}

}  // namespace

int main(int argc, char** argv) { return uitest::RunGuiTests(argc, argv); }
