/*
 * Test doubles for user prompts, progress reporting and main-thread dispatch. ScriptedPrompter
 * answers each question from a queue of answers filled by Then, records every text it shows, and
 * throws logic_error when the queue is empty or the front answer is of another kind.
 * RecordingProgressSink stores texts and fractions under a mutex and can report a cancel once
 * enough fractions have arrived. QueuedMainThreadRunner lets worker threads hand calls to the test
 * thread, which runs them in Pump or PumpUntil and passes exceptions back. ScriptedEditFrames logs
 * step names and forwards each one to an optional callback.
 */
#include "test_doubles.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace zbtest {

// Returning *this lets a test chain answers, for example Then(a).Then(b).
ScriptedPrompter& ScriptedPrompter::Then(Answer answer) {
    script_.push_back(std::move(answer));
    return *this;
}

template <class T>
T ScriptedPrompter::Next(std::string_view shown) {
    // The question is recorded before the checks, so a failing test still shows which question had
    // no answer; a mismatched answer stays at the front because the throw comes before pop_front.
    shown_.emplace_back(shown);
    if (script_.empty()) throw std::logic_error("unscripted question: " + std::string(shown));
    T* answer = std::get_if<T>(&script_.front());
    if (answer == nullptr) throw std::logic_error("scripted answer of another kind for: " + std::string(shown));
    T result = std::move(*answer);
    script_.pop_front();
    return result;
}

void ScriptedPrompter::Inform(std::string_view message) { shown_.emplace_back(message); }

bool ScriptedPrompter::AskYesNo(std::string_view question) { return Next<YesNo>(question).yes; }

int ScriptedPrompter::AskButtons(std::string_view question, const std::vector<std::string>& buttons,
                                 std::string_view caption, int defaultButton) {
    // The caption and default button are recorded before any answer is taken, and a default
    // outside the buttons throws even when an answer is queued.
    buttonCaptions_.emplace_back(caption);
    if (defaultButton < 0 || defaultButton >= static_cast<int>(buttons.size()))
        throw std::logic_error("no default button in the box: " + std::string(question));
    defaultButtons_.push_back(buttons[static_cast<std::size_t>(defaultButton)]);
    const int index = Next<Button>(question).index;
    // Scripted indexes from -1 up to the last button are returned as they stand.
    if (index < -1 || index >= static_cast<int>(buttons.size()))
        throw std::logic_error("scripted button outside the box: " + std::string(question));
    return index;
}

std::string ScriptedPrompter::InputBox(std::string_view, std::string_view prompt, std::string_view defaultText) {
    std::optional<std::string> text = Next<Text>(prompt).text;
    // A Text answer that holds no string yields the default text, while InputQuery returns the
    // empty optional instead.
    return text ? *text : std::string(defaultText);
}

std::optional<std::string> ScriptedPrompter::InputQuery(std::string_view, std::string_view prompt, std::string_view) {
    return Next<Text>(prompt).text;
}

std::optional<std::string> ScriptedPrompter::ChooseOpenFile(std::string_view caption, std::string_view,
                                                            std::string_view) {
    return Next<Path>(caption).path;
}

std::optional<std::string> ScriptedPrompter::ChooseSaveFile(std::string_view caption, std::string_view,
                                                            std::string_view) {
    return Next<Path>(caption).path;
}

std::optional<std::string> ScriptedPrompter::ChooseFolder(std::string_view caption, std::string_view) {
    return Next<Path>(caption).path;
}

void RecordingProgressSink::SetText(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.emplace_back(text);
}

void RecordingProgressSink::SetFraction(double fraction) {
    std::lock_guard<std::mutex> lock(mutex_);
    fractions_.push_back(fraction);
}

bool RecordingProgressSink::CancelRequested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A negative limit never cancels; after CancelAfter(3), this turns true once the third
    // SetFraction has been recorded.
    return cancelAfter_ >= 0 && static_cast<int>(fractions_.size()) >= cancelAfter_;
}

void RecordingProgressSink::CancelAfter(int fractions) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelAfter_ = fractions;
}

std::vector<std::string> RecordingProgressSink::Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

std::vector<double> RecordingProgressSink::Fractions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fractions_;
}

void QueuedMainThreadRunner::RunAndWait(const std::function<void()>& call) {
    // The queue holds a pointer to this stack object, which stays valid because RunAndWait does
    // not return until Pump marks it finished.
    Pending pending{&call, nullptr};
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(&pending);
    changed_.notify_all();
    changed_.wait(lock, [&] { return pending.finished; });
    if (pending.error) std::rethrow_exception(pending.error);
}

int QueuedMainThreadRunner::Pump() {
    int ran = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
        Pending* pending = queue_.front();
        queue_.pop_front();
        // The lock is released while the call runs so other threads can queue work meanwhile; an
        // exception is stored and rethrown in the waiting thread.
        lock.unlock();
        try {
            (*pending->call)();
        } catch (...) {
            pending->error = std::current_exception();
        }
        lock.lock();
        // finished is set under the lock, after error, so the waiter sees both together.
        pending->finished = true;
        changed_.notify_all();
        ++ran;
    }
    return ran;
}

void QueuedMainThreadRunner::PumpUntil(const std::function<bool()>& done) {
    // Between rounds it waits up to 5 ms for new work, and the final Pump runs calls queued after
    // done turned true.
    while (!done()) {
        Pump();
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); });
    }
    Pump();
}

int ScriptedEditFrames::Count(std::string_view step) const {
    return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

void ScriptedEditFrames::Step(std::string_view step) {
    steps.emplace_back(step);
    if (onStep) onStep(step);
}

}  // namespace zbtest
