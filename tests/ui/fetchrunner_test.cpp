#include "fetchrunner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "thread_refusal.h"

namespace {

using namespace std::chrono_literals;

// The busy box of the running request, once it is up.
FetchBusyDialog* RunningBox(QWidget& window) {
    return window.findChild<FetchBusyDialog*>(QStringLiteral("FetchBusyDialog"));
}

TEST(QtFetchRunnerTest, WorkRunsOffTheGuiThreadAndCancelAbortsIt) {
    QWidget window;
    QtFetchRunner runner(&window);
    const std::thread::id guiThread = std::this_thread::get_id();
    std::thread::id workThread;
    std::atomic<bool> sawCancel{false};
    bool boxWasUp = false;
    QString label;
    // The GUI thread keeps running timers while the work waits: this one presses Cancel.
    QTimer::singleShot(50, &window, [&] {
        FetchBusyDialog* box = RunningBox(window);
        boxWasUp = box != nullptr && box->isVisible();
        if (box == nullptr) return;
        label = box->MessageLabel->text();
        QTest::mouseClick(box->CancelButton, Qt::LeftButton);
    });
    const bool done = runner.RunFetch("APASS", [&](const std::atomic<bool>& cancel) {
        workThread = std::this_thread::get_id();
        // A stalled request: it ends only when cancelled (or after a long safety limit).
        for (int i = 0; i < 3000 && !cancel; ++i) std::this_thread::sleep_for(10ms);
        sawCancel = cancel.load();
    });
    EXPECT_FALSE(done);
    EXPECT_TRUE(boxWasUp);
    EXPECT_EQ(label, QStringLiteral("Asking APASS..."));
    EXPECT_NE(workThread, guiThread);
    EXPECT_TRUE(sawCancel);
    // Nothing busy is left over the answer the command shows next.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtFetchRunnerTest, FinishedWorkIsNotCancelled) {
    QWidget window;
    QtFetchRunner runner(&window);
    int result = 0;
    EXPECT_TRUE(runner.RunFetch("2MASS", [&](const std::atomic<bool>& cancel) { result = cancel ? -1 : 42; }));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtFetchRunnerTest, EscapeCancelsWithoutClosingBeforeTheWorkEnds) {
    QWidget window;
    QtFetchRunner runner(&window);
    std::atomic<bool> workEnded{false};
    bool visibleAfterEscape = false;
    QTimer::singleShot(50, &window, [&] {
        FetchBusyDialog* box = RunningBox(window);
        if (box == nullptr) return;
        box->reject();  // what Escape and the title bar's close do
        visibleAfterEscape = box->isVisible() && !workEnded;
    });
    const bool done = runner.RunFetch("Simbad", [&](const std::atomic<bool>& cancel) {
        for (int i = 0; i < 3000 && !cancel; ++i) std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(20ms);
        workEnded = true;
    });
    EXPECT_FALSE(done);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_TRUE(workEnded);
}

// At the process's thread limit the request's thread cannot be made: the look-up fails saying
// it could not start (the command's guard shows that), having asked nothing, and no busy box or
// cursor is left behind.
TEST(QtFetchRunnerTest, ALookUpWhoseThreadCannotBeMadeFailsSayingSoAndAsksNothing) {
    if (!zbtest::RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    QWidget window;
    QtFetchRunner runner(&window);
    bool asked = false;
    std::string failure;
    {
        zbtest::RefusedThreads refuse;
        try {
            runner.RunFetch("Simbad", [&](const std::atomic<bool>&) { asked = true; });
            ADD_FAILURE() << "the look-up went on without its thread";
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_EQ(refuse.Refused(), 1);
    }
    // glibc's text for EAGAIN, what pthread_create answers at the thread limit.
    EXPECT_EQ(failure, "The Simbad look-up could not start: Resource temporarily unavailable");
    EXPECT_FALSE(asked);
    FetchBusyDialog* box = RunningBox(window);
    EXPECT_TRUE(box == nullptr || !box->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
