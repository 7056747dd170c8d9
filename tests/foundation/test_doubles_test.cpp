// The doubles that stand for the GUI in tests must fail loudly when a test's script does not
// match what the code asks, or every later test built on them could pass by accident.
#include "test_doubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using zbtest::ScriptedPrompter;

TEST(ScriptedPrompter, AnswersInOrderAndRecordsWhatWasShown) {
    ScriptedPrompter prompter;
    // Then returns the prompter, so answers chain; each question takes the next answer, which must
    // be of the matching kind.
    prompter.Then(ScriptedPrompter::YesNo{true})
        .Then(ScriptedPrompter::Button{2})
        .Then(ScriptedPrompter::Text{std::nullopt})
        .Then(ScriptedPrompter::Text{std::nullopt})
        .Then(ScriptedPrompter::Path{"/tmp/a.zbl2"});
    zb::Prompter& p = prompter;
    p.Inform("Done.");
    EXPECT_TRUE(p.AskYesNo("Delete?"));
    EXPECT_EQ(p.AskButtons("Which?", {"First", "Last", "Cancel"}, {}, 0), 2);
    // A cancelled input box gives its default, a cancelled query nothing.
    EXPECT_EQ(p.InputBox("Source Entry", "Enter:", "old"), "old");
    EXPECT_EQ(p.InputQuery("Search Box", "Enter a name:", ""), std::nullopt);
    EXPECT_EQ(p.ChooseOpenFile("Open", "Star lists|*.zbl2", ""), "/tmp/a.zbl2");
    // Inform takes no answer, so the five answers are used up by the five questions.
    EXPECT_TRUE(prompter.ScriptUsedUp());
    // For input boxes and queries the prompt is recorded, not the caption; for the file dialog the
    // title is recorded.
    EXPECT_EQ(prompter.Shown(),
              (std::vector<std::string>{"Done.", "Delete?", "Which?", "Enter:", "Enter a name:", "Open"}));
}

// A question throws std::logic_error when no answer is left, when the next answer is of another
// kind, or when the button index does not fit the buttons offered.
TEST(ScriptedPrompter, UnplannedQuestionsThrow) {
    ScriptedPrompter prompter;
    EXPECT_THROW(prompter.AskYesNo("Unplanned?"), std::logic_error);
    prompter.Then(ScriptedPrompter::Button{0});
    EXPECT_THROW(prompter.AskYesNo("Wrong kind?"), std::logic_error);
    ScriptedPrompter outside;
    outside.Then(ScriptedPrompter::Button{3});
    EXPECT_THROW(outside.AskButtons("Two buttons", {"Yes", "No"}, {}, 0), std::logic_error);
}

TEST(RecordingProgressSink, CancelsAfterTheGivenSteps) {
    zbtest::RecordingProgressSink sink;
    // After SetText and one SetFraction no cancel is requested; after the second SetFraction it
    // is.
    sink.CancelAfter(2);
    sink.SetText("Checking");
    sink.SetFraction(0.25);
    EXPECT_FALSE(sink.CancelRequested());
    sink.SetFraction(0.5);
    EXPECT_TRUE(sink.CancelRequested());
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Checking"});
    EXPECT_EQ(sink.Fractions(), (std::vector<double>{0.25, 0.5}));
}

// RunAndWait blocks the worker until PumpUntil runs the call on the main thread. An exception
// thrown by the call comes back out of RunAndWait on the worker. order is written only on the main
// thread and read after join.
TEST(QueuedMainThreadRunner, WorkerCallsRunOnThePumpingThreadInOrder) {
    zbtest::QueuedMainThreadRunner runner;
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<bool> workerDone{false};
    bool sawError = false;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            runner.RunAndWait([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), mainId);
                order.push_back(i);
            });
        try {
            runner.RunAndWait([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error& e) {
            sawError = std::string(e.what()) == "refused";
        }
        workerDone = true;
    });
    runner.PumpUntil([&] { return workerDone.load(); });
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(sawError);
}

TEST(RecordingListViewSink, RecordsEveryKindOfChange) {
    zbtest::RecordingListViewSink sink;
    zb::ListViewSink& view = sink;
    view.RowsReset();
    view.RowsInserted(3, 2);
    view.RowsRemoved(0, 1);
    view.RowsChanged(4, 1);
    view.CurrentRowChanged(-1);
    // Each change is recorded as its kind followed by its arguments, in call order.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"reset", "inserted 3 2", "removed 0 1", "changed 4 1", "current -1"}));
}

}  // namespace
