// The relay of a Gaia DR2 job's reports to its dialog: reports arrive on the GUI thread in the
// order sent, only while the run they belong to is on and the dialog exists; an object handed
// over with a dropped report is freed.
#include "dr2relay.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Parcel {
    explicit Parcel(int* freed) : freed_(freed) {}
    ~Parcel() { ++*freed_; }
    int* freed_;
};

// Hears what a load dialog hears, and a handed-over object; has no BytesRead handler.
class FakeDialog final : public QObject {
public:
    void Started() { heard.push_back("started"); }
    void Progress(std::int64_t count, std::int64_t total) {
        heard.push_back(std::to_string(count) + " of " + std::to_string(total));
    }
    void Finished(const std::string& note) { heard.push_back("finished " + note); }
    void Failed(const std::string& text) { heard.push_back("failed " + text); }
    void Take(std::unique_ptr<Parcel> parcel) {
        heard.push_back("parcel");
        kept = std::move(parcel);
    }
    // Every report comes through here; what one throws is heard, not let out.
    void Guarded(const std::function<void()>& report) {
        try {
            report();
        } catch (const std::exception& e) {
            heard.push_back(std::string("error ") + e.what());
        }
    }

    std::vector<std::string> heard;
    std::unique_ptr<Parcel> kept;
    DR2DialogRun run;
};

class Relay final : public DR2Relay<FakeDialog> {
public:
    using DR2Relay::DR2Relay;
    void Hand(std::unique_ptr<Parcel> parcel) { PostOwned(std::move(parcel), &FakeDialog::Take); }
};

void Deliver() { QCoreApplication::processEvents(); }

TEST(DR2RelayTest, ReportsOfTheRunningRunArriveInOrderOnTheGuiThread) {
    FakeDialog dialog;
    Relay relay(&dialog, dialog.run, dialog.run.NextTag());
    dialog.run.SetRunning();
    // Sent from a worker thread, as the jobs do.
    std::thread worker([&relay] {
        relay.Started();
        relay.Progress(1000, 3000);
        relay.BytesRead(10, 20);  // the dialog has no handler: not relayed
        relay.Refused("never");   // nor here
        relay.Finished("2 sources without parallax skipped");
    });
    worker.join();
    EXPECT_TRUE(dialog.heard.empty());  // queued, not called on the worker
    Deliver();
    EXPECT_EQ(dialog.heard,
              (std::vector<std::string>{"started", "1000 of 3000", "finished 2 sources without parallax skipped"}));
}

TEST(DR2RelayTest, ReportsOfAnEndedRunAreDropped) {
    FakeDialog dialog;
    Relay old(&dialog, dialog.run, dialog.run.NextTag());
    dialog.run.SetRunning();
    old.Progress(1, 2);
    // The user stopped the run before its queued report was delivered.
    EXPECT_TRUE(dialog.run.End());
    EXPECT_FALSE(dialog.run.End());  // ending twice ends nothing
    Deliver();
    EXPECT_TRUE(dialog.heard.empty());

    // A new run: its reports arrive, a late one of the old run does not.
    Relay next(&dialog, dialog.run, dialog.run.NextTag());
    dialog.run.SetRunning();
    old.Failed("late");
    next.Failed("File Error: no space");
    Deliver();
    EXPECT_EQ(dialog.heard, (std::vector<std::string>{"failed File Error: no space"}));
}

TEST(DR2RelayTest, AHandedOverObjectBelongsToTheDialogOrIsFreed) {
    int freed = 0;
    {
        FakeDialog dialog;
        Relay relay(&dialog, dialog.run, dialog.run.NextTag());
        dialog.run.SetRunning();
        relay.Hand(std::make_unique<Parcel>(&freed));
        Deliver();
        ASSERT_NE(dialog.kept, nullptr);
        EXPECT_EQ(freed, 0);

        // Dropped with a stale report: freed, not leaked.
        relay.Hand(std::make_unique<Parcel>(&freed));
        dialog.run.End();
        Deliver();
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);  // the kept one went with the dialog

    // The dialog is gone before delivery: nothing is called, the object is freed.
    auto dialog = std::make_unique<FakeDialog>();
    Relay relay(dialog.get(), dialog->run, dialog->run.NextTag());
    dialog->run.SetRunning();
    relay.Started();
    relay.Hand(std::make_unique<Parcel>(&freed));
    dialog.reset();
    Deliver();
    EXPECT_EQ(freed, 3);
}

}  // namespace
