#pragma once
// One run of a whole-list check, one system at a time: the systems that share a catalogue
// identifier with a later one, or the common-proper-motion pairs within four limits. The
// caller drives it (a dialog from a timer, a benchmark from a loop) and may pause, resume or
// cancel between two steps, while the list stays editable.
//
// For each system with a match the report holds the list's text for it, trimmed, then a line
// of 54 "+"; lines end with CR LF; nothing else. The report is collected in memory and the file
// replaced whole (temporary file beside it, then renamed), so a failed write never leaves half
// a report and is never taken for a finished one.
//
// The system count is taken when a run starts; each step also stays within the list as it is
// now, so systems removed meanwhile are never read past the end.
#include <string>
#include <string_view>

namespace zb {

class StarList;

class CheckRunner {
public:
    enum class Kind { CatalogIDDuplicates, PositionPMMatches };
    enum class State { Idle, Running, Paused, Done, Cancelled, Failed };

    // Separation in arcseconds, position angle of the motion in degrees (below 180), motion
    // size in percent, or in mas/yr. The defaults are the position dialog's.
    struct Limits {
        double separation = 120.0;
        double angle = 10.0;
        double percent = 10.0;
        double absolute = 2.0;
    };

    // list must outlive the runner. reportName as the file is to be written (a relative name
    // is taken in the working directory when written).
    CheckRunner(StarList& list, Kind kind, std::string reportName);

    Kind GetKind() const { return kind_; }
    const std::string& ReportName() const { return reportName_; }
    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Limits& GetLimits() const { return limits_; }

    // Idle again with the list's system count now and nothing checked.
    void Prepare();
    // A new run from the first system after the Sun, with the list's system count now: the
    // report file is emptied at once, so a report that cannot be written is known before any
    // checking. Throws FileWriteError (state Failed, nothing checked).
    void Start();
    // Checks the next system while running; when none remains, the report is written and the
    // run is done. Returns whether systems remain to check (false also when not running).
    // Throws FileWriteError when the report cannot be written (state Failed), and whatever a
    // check throws (state Failed too).
    bool Step();
    // A paused run keeps its place and its collected report; Resume goes on from there.
    void Pause();
    void Resume();
    // Stops a running or paused run: the report gets what was found so far and nothing more is
    // written by this run. Throws FileWriteError when that write fails (the run is cancelled
    // all the same).
    void Cancel();

    State GetState() const { return state_; }
    // Running or paused.
    bool IsRunning() const { return state_ == State::Running || state_ == State::Paused; }
    bool IsPaused() const { return state_ == State::Paused; }
    bool IsCancelled() const { return state_ == State::Cancelled; }
    bool IsDone() const { return state_ == State::Done; }

    int SystemCount() const { return systemCount_; }
    int Checked() const { return checked_; }
    int Found() const { return found_; }
    // 1-based array index of the next system to check (the Sun at 0 is never checked).
    int NextIndex() const { return nextIndex_; }
    // The report collected so far.
    const std::string& Report() const { return report_; }

    // "Not enough Systems to check.", "Nothing checked yet." or "<checked> of <count> Systems
    // (<percent>%) done. <found> duplicates found." (" matches found." for the pairs).
    std::string ProgressText() const;
    // "Done. The results have been written to " and the report name.
    std::string DoneMessage() const;

private:
    // Systems left to check: below the count taken at the start and below the live count less
    // one (the last system has no later system to compare with).
    bool Remaining() const;
    void Finish();
    // The list's index asked for the Sun, so that it is built anew over the list as it is now.
    void Refresh();
    void Write(std::string_view bytes);

    StarList& list_;
    Kind kind_;
    std::string reportName_;
    Limits limits_;
    State state_ = State::Idle;
    int systemCount_ = 0;
    int checked_ = 0;
    int found_ = 0;
    int nextIndex_ = 1;
    std::string report_;
    std::string text_;  // one system's text, reused
};

}  // namespace zb
