#pragma once
// What the core asks of whoever drives it: questions to the user, progress reports, calls
// that must run on the main thread, the window's commit and show around a change, and a list
// view kept in step with a list. The Qt program implements these in src/ui; tests implement
// them with scripted answers and recordings. The core never includes a GUI header.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zb_types.h"

namespace zb {

// Message, question and input boxes and the file choosers.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A plain message box with one OK button.
    virtual void Inform(std::string_view message) = 0;
    // A message box with Yes and No; true for Yes. Closing the box is No.
    virtual bool AskYesNo(std::string_view question) = 0;
    // A question with the given buttons (two or three, left to right) under caption (empty:
    // the program's name); the index of the chosen one. Return chooses the one at defaultButton.
    // The last button is the cancelling answer: Escape and the close box choose it. -1 when the
    // box went away without any choice.
    virtual int AskButtons(std::string_view question, const std::vector<std::string>& buttons,
                           std::string_view caption, int defaultButton) = 0;
    // One-line input box: the typed text, or defaultText when cancelled.
    virtual std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) = 0;
    // One-line input query: the typed text, or nothing when cancelled (the command ends).
    virtual std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                                  std::string_view text) = 0;
    // File choosers: a path, or nothing when cancelled. filter is "Description|*.ext|..." as
    // pairs of description and masks; startFolder may be empty.
    virtual std::optional<std::string> ChooseOpenFile(std::string_view caption, std::string_view filter,
                                                      std::string_view startFolder) = 0;
    virtual std::optional<std::string> ChooseSaveFile(std::string_view caption, std::string_view filter,
                                                      std::string_view suggestedPath) = 0;
    virtual std::optional<std::string> ChooseFolder(std::string_view caption, std::string_view startFolder) = 0;
};

// Progress of a long piece of work. Called from the thread that does the work.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetText(std::string_view text) = 0;
    // 0 to 1.
    virtual void SetFraction(double fraction) = 0;
    // The user asked to stop; the work ends at its next safe point.
    virtual bool CancelRequested() const = 0;
};

// Runs a call on the main thread and waits for it; what the call throws is thrown again to
// the caller. Workers reach the catalogue only through this.
class MainThreadRunner {
public:
    virtual ~MainThreadRunner() = default;
    virtual void RunAndWait(const std::function<void()>& call) = 0;
};

// The driver's part around a change the core makes to the list on the main thread: what the
// user typed into the controls goes into the model before the change, and the current system
// is shown again from the model after it, so that no control writes stale text back.
class EditCycle {
public:
    virtual ~EditCycle() = default;
    // Writes what the controls hold into the model: only what the user changed. A value the
    // model refuses stays in its control and is told once, not at every commit.
    virtual void CommitEdits() = 0;
    // Shows the current system (and its line in the list) again from the model.
    virtual void ShowCurrentSystem() = 0;
};

// The frames that edit parts of the current system, around a command that replaces, moves or
// frees such a part (a component, the system's location).
class EditFrames : public EditCycle {
public:
    // Writes the component frames into the model, as CommitEdits does.
    virtual void SaveStarFrames() = 0;
    // Lets every frame that shows the current component go of it.
    virtual void DetachStarFrames() = 0;
    // Writes the system location frame back and lets it go of the system's location.
    virtual void DetachSystemLocation() = 0;
    // Rebuilds the component tabs from the current system, chooses the current component's
    // tab and shows that component.
    virtual void ShowComponentTabs() = 0;
};

// No controls to commit or show: for work without a window (benchmarks, batch runs).
class NoEditCycle final : public EditCycle {
public:
    void CommitEdits() override {}
    void ShowCurrentSystem() override {}
};

// Colour and weight of one row of a list view.
struct RowStyle {
    std::uint32_t rgb = 0;  // 0xRRGGBB
    bool bold = false;
    bool operator==(const RowStyle&) const = default;
};

// A list as a view shows it: rows asked for one at a time, so a view of 20,000 systems never
// copies them all. Rows are view positions; the key is what stays stable.
class ListRowSource {
public:
    virtual ~ListRowSource() = default;
    virtual int RowCount() const = 0;
    virtual std::string RowText(int row) const = 0;
    virtual RowStyle RowStyleOf(int row) const = 0;
    virtual SystemKey RowKey(int row) const = 0;
};

// Told by a list what changed, row by row. Ranges are [first, first + count).
class ListViewSink {
public:
    virtual ~ListViewSink() = default;
    virtual void RowsReset() = 0;
    virtual void RowsInserted(int first, int count) = 0;
    virtual void RowsRemoved(int first, int count) = 0;
    virtual void RowsChanged(int first, int count) = 0;
    // -1 when no row is current.
    virtual void CurrentRowChanged(int row) = 0;
};

// A list shown nowhere: for work without a window (benchmarks, fuzzing, batch runs).
class NoListView final : public ListViewSink {
public:
    void RowsReset() override {}
    void RowsInserted(int, int) override {}
    void RowsRemoved(int, int) override {}
    void RowsChanged(int, int) override {}
    void CurrentRowChanged(int) override {}
};

}  // namespace zb
