// The two Gaia DR2 decision dialogs (matching and adding) over a port double, without the
// window's jobs: they reach their job only through the port, and share one run life cycle: the
// start button starts and stops the run, a refused start leaves the dialog idle, the run's
// final report and closing the dialog end it, and the button comes back each time.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "backgroundjob.h"
#include "dr2addnew.h"
#include "dr2matchthread.h"
#include "dr2relay.h"
#include "gaiadr2add.h"
#include "gaiadr2collection.h"
#include "gaiadr2match.h"
#include "session.h"
#include "test_doubles.h"

namespace {

// Keeps what the dialog asks of its job; the job's body never runs.
class RecordingPort final : public DR2JobPort {
public:
    bool Start(std::function<void(const std::atomic<bool>&)> body, std::shared_ptr<zb::DR2JobSink> sink) override {
        ++starts;
        if (refuse) {
            prompter.Inform("A Gaia DR2 job is running.");
            return false;
        }
        this->body = std::move(body);
        this->sink = std::move(sink);
        return true;
    }
    void Stop() override { ++stops; }
    bool End(DR2DialogRun& run) override {
        if (!run.End()) return false;
        ++ends;
        return true;
    }
    zb::DR2Context& Context() override { return context; }
    zb::MainThreadRunner& Calls() override { return calls; }
    zb::Prompter& Prompter() override { return prompter; }
    bool ReleaseCollection() override { return true; }
    zb::DR2AddServices AddServices() const override { return {}; }

    bool refuse = false;
    int starts = 0, stops = 0, ends = 0;
    std::function<void(const std::atomic<bool>&)> body;
    std::shared_ptr<zb::DR2JobSink> sink;

    zb::NoListView view;
    zb::Session session{view};
    zb::NoEditCycle window;
    zb::DR2Context context{session.List(), session.GaiaDR2(), window};
    zb::QueuedMainThreadCalls calls;
    zbtest::ScriptedPrompter prompter;
};

struct DialogCase {
    const char* name;
    std::function<DR2DecisionDialog*(DR2JobPort&)> make;
    const char* button;
    const char* startText;
    const char* stopText;
};

const DialogCase kCases[] = {
    {"matching",
     [](DR2JobPort& port) {
         auto* picker = new TGaiaDR2Picker(port, nullptr);
         picker->ShowForm(1);
         return picker;
     },
     "StartMatchBtn", "Start Matching", "Stop Matching"},
    {"adding",
     [](DR2JobPort& port) {
         auto* form = new TGaiaDR2AddForm(port, nullptr);
         form->show();
         return form;
     },
     "StartStopButton", "Start Adding", "Stop Adding"},
};

class DR2DecisionDialogTest : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        dialog_.reset(GetParam().make(port_));
        button_ = dialog_->findChild<QPushButton*>(QString::fromLatin1(GetParam().button));
        ASSERT_NE(button_, nullptr);
    }
    void ExpectIdle() {
        EXPECT_FALSE(dialog_->IsRunning());
        EXPECT_EQ(button_->text().toStdString(), GetParam().startText);
        EXPECT_TRUE(button_->isEnabled());
    }

    RecordingPort port_;
    std::unique_ptr<DR2DecisionDialog> dialog_;
    QPushButton* button_ = nullptr;
};

TEST_P(DR2DecisionDialogTest, TheButtonStartsAndStopsTheRun) {
    ExpectIdle();
    button_->click();
    EXPECT_EQ(port_.starts, 1);
    ASSERT_TRUE(static_cast<bool>(port_.body));
    EXPECT_TRUE(dialog_->IsRunning());
    EXPECT_EQ(button_->text().toStdString(), GetParam().stopText);
    EXPECT_TRUE(button_->isEnabled());
    button_->click();
    EXPECT_EQ(port_.stops, 1);
    EXPECT_EQ(port_.ends, 1);
    ExpectIdle();
}

TEST_P(DR2DecisionDialogTest, ARefusedStartLeavesTheDialogIdle) {
    port_.refuse = true;
    button_->click();
    EXPECT_EQ(port_.starts, 1);
    EXPECT_EQ(port_.prompter.Shown(), std::vector<std::string>{"A Gaia DR2 job is running."});
    EXPECT_EQ(port_.ends, 0);
    ExpectIdle();
}

TEST_P(DR2DecisionDialogTest, TheFinalReportEndsTheRunOnce) {
    button_->click();
    ASSERT_NE(port_.sink, nullptr);
    port_.sink->Finished("");
    QApplication::processEvents();
    EXPECT_EQ(port_.ends, 1);
    EXPECT_EQ(port_.stops, 0);
    ExpectIdle();
    // A report still queued from the ended run changes nothing.
    port_.sink->Finished("");
    QApplication::processEvents();
    EXPECT_EQ(port_.ends, 1);
}

TEST_P(DR2DecisionDialogTest, ClosingTheDialogStopsTheRun) {
    button_->click();
    ASSERT_TRUE(dialog_->IsRunning());
    dialog_->close();
    EXPECT_EQ(port_.stops, 1);
    EXPECT_EQ(port_.ends, 1);
    EXPECT_FALSE(dialog_->IsRunning());
    // And the next run starts as the first did.
    dialog_->show();
    button_->click();
    EXPECT_EQ(port_.starts, 2);
    EXPECT_TRUE(dialog_->IsRunning());
}

TEST_P(DR2DecisionDialogTest, DestroyingTheDialogStopsTheRun) {
    button_->click();
    dialog_.reset();
    EXPECT_EQ(port_.stops, 1);
    EXPECT_EQ(port_.ends, 1);
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, DR2DecisionDialogTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

}  // namespace
