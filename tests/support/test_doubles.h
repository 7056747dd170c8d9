#pragma once
// Test doubles of the core's boundary interfaces (boundary.h): a prompter answering from a
// script, a progress sink, main-thread runners, the window's edit frames and a list-view sink
// that record what they were told; a stepped job of a given number of steps.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "boundary.h"
#include "jobrunner.h"

namespace zbtest {

// Answers questions in the scripted order. A question whose kind does not match the next
// scripted answer, or that comes when the script is used up, throws std::logic_error, so a
// test never passes on an answer it did not plan.
class ScriptedPrompter : public zb::Prompter {
public:
    struct YesNo { bool yes; };
    struct Button { int index; };
    struct Text { std::optional<std::string> text; };  // nothing: cancelled
    struct Path { std::optional<std::string> path; };  // nothing: cancelled
    using Answer = std::variant<YesNo, Button, Text, Path>;

    ScriptedPrompter& Then(Answer answer);
    bool ScriptUsedUp() const { return script_.empty(); }
    // Every message and question shown, in order.
    const std::vector<std::string>& Shown() const { return shown_; }
    // The caption of every question with named buttons, in order (empty: the program's name).
    const std::vector<std::string>& ButtonCaptions() const { return buttonCaptions_; }
    // The button Return chooses in every question with named buttons, in order.
    const std::vector<std::string>& DefaultButtons() const { return defaultButtons_; }

    void Inform(std::string_view message) override;
    bool AskYesNo(std::string_view question) override;
    int AskButtons(std::string_view question, const std::vector<std::string>& buttons,
                   std::string_view caption, int defaultButton) override;
    std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) override;
    std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                          std::string_view text) override;
    std::optional<std::string> ChooseOpenFile(std::string_view caption, std::string_view filter,
                                              std::string_view startFolder) override;
    std::optional<std::string> ChooseSaveFile(std::string_view caption, std::string_view filter,
                                              std::string_view suggestedPath) override;
    std::optional<std::string> ChooseFolder(std::string_view caption, std::string_view startFolder) override;

private:
    template <class T>
    T Next(std::string_view shown);

    std::deque<Answer> script_;
    std::vector<std::string> shown_;
    std::vector<std::string> buttonCaptions_;
    std::vector<std::string> defaultButtons_;
};

class RecordingProgressSink : public zb::ProgressSink {
public:
    void SetText(std::string_view text) override;
    void SetFraction(double fraction) override;
    bool CancelRequested() const override;
    // CancelRequested answers true once SetFraction has been called this many times.
    void CancelAfter(int fractions);

    std::vector<std::string> Texts() const;
    std::vector<double> Fractions() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<double> fractions_;
    int cancelAfter_ = -1;
};

// For single-threaded tests: the caller is the main thread.
class InlineMainThreadRunner : public zb::MainThreadRunner {
public:
    void RunAndWait(const std::function<void()>& call) override { call(); }
};

// For tests with a worker: calls wait until the test's own thread, standing for the main
// thread, runs them with Pump.
class QueuedMainThreadRunner : public zb::MainThreadRunner {
public:
    void RunAndWait(const std::function<void()>& call) override;
    // Runs the calls waiting now; returns how many ran.
    int Pump();
    // Runs calls as they come until done() is true.
    void PumpUntil(const std::function<bool()>& done);

private:
    struct Pending {
        const std::function<void()>* call;
        std::exception_ptr error;
        bool finished = false;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending*> queue_;
};

// The window's part around a change: each step is recorded by name ("commit", "show", "save",
// "detach", "detach location", "components"), then what the test scripted for
// it runs (standing for what the window does there: typed edits, a look at the list).
class ScriptedEditFrames : public zb::EditFrames {
public:
    std::vector<std::string> steps;
    std::function<void(std::string_view step)> onStep;
    // How many times the step was recorded.
    int Count(std::string_view step) const;

    void CommitEdits() override { Step("commit"); }
    void ShowCurrentSystem() override { Step("show"); }
    void SaveStarFrames() override { Step("save"); }
    void DetachStarFrames() override { Step("detach"); }
    void DetachSystemLocation() override { Step("detach location"); }
    void ShowComponentTabs() override { Step("components"); }

private:
    void Step(std::string_view step);
};

// "reset", "inserted <first> <count>", "removed ...", "changed ...", "current <row>".
class RecordingListViewSink : public zb::ListViewSink {
public:
    void RowsReset() override { events.push_back("reset"); }
    void RowsInserted(int first, int count) override { Range("inserted", first, count); }
    void RowsRemoved(int first, int count) override { Range("removed", first, count); }
    void RowsChanged(int first, int count) override { Range("changed", first, count); }
    void CurrentRowChanged(int row) override { events.push_back("current " + std::to_string(row)); }

    std::vector<std::string> events;

private:
    void Range(const char* what, int first, int count) {
        events.push_back(std::string(what) + " " + std::to_string(first) + " " + std::to_string(count));
    }
};

// A stepped job of a given number of steps, as a check or an import drives it.
class CountingJob final : public zb::SteppedJob {
public:
    CountingJob(zb::JobRegistry* registry, zb::JobTraits traits, int steps) : SteppedJob(registry, traits), steps_(steps) {}
    ~CountingJob() override { EndBeforeDestruction(); }

    void Start() {
        if (!Begin()) return;
        done_ = 0;
        Move(zb::JobState::Running);
    }
    bool Advance(std::chrono::milliseconds) override {
        if (GetState() != zb::JobState::Running) return false;
        if (++done_ == failAt) {
            End("step " + std::to_string(done_) + " broke");
            return false;
        }
        SetProgress(done_, steps_);
        if (done_ < steps_) return true;
        End();
        return false;
    }
    void Pause() override { Move(zb::JobState::Paused); }
    void Resume() override { Move(zb::JobState::Running); }
    void Stop() override {
        if (Move(zb::JobState::Stopping)) End();
    }
    void StopAndWait() override { Stop(); }

    int failAt = 0;

private:
    int steps_;
    int done_ = 0;
};

}  // namespace zbtest
