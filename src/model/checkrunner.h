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
//
// A run is a job (the job runner's life cycle): while it runs or is paused the registry holds
// it, so New and Open are refused (closing stops it); a cancelled run ends Finished with
// Stopped() set, a done one Finished, a report that cannot be written Failed.
#include <exception>
#include <string>
#include <string_view>

#include "jobrunner.h"

namespace zb {

class StarList;

class CheckRunner final : public SteppedJob {
public:
    enum class Kind { CatalogIDDuplicates, PositionPMMatches };
    using State = JobState;
    static constexpr const char* kRunning = "A check of the whole list is running. Cancel it first.";

    // Separation in arcseconds, position angle of the motion in degrees (below 180), motion
    // size in percent, or in mas/yr. The defaults are the position dialog's.
    struct Limits {
        double separation = 120.0;
        double angle = 10.0;
        double percent = 10.0;
        double absolute = 2.0;
    };

    // list must outlive the runner. reportName as the file is to be written (a relative name
    // is taken in the working directory when written). jobs (may be null) holds the run.
    CheckRunner(StarList& list, Kind kind, std::string reportName, JobRegistry* jobs = nullptr);
    ~CheckRunner() override;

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
    // Steps for about the slice (at least one); true while systems remain and the run goes on.
    bool Advance(std::chrono::milliseconds slice) override;
    // A paused run keeps its place and its collected report; Resume goes on from there.
    void Pause() override;
    void Resume() override;
    // Stops a running or paused run: the report gets what was found so far and nothing more is
    // written by this run. Throws FileWriteError when that write fails (the run is cancelled
    // all the same).
    void Cancel();
    void Stop() override { Cancel(); }
    void StopAndWait() override { Cancel(); }

    // Running or paused.
    bool IsRunning() const { return Active(); }
    bool IsCancelled() const { return GetState() == JobState::Finished && Stopped(); }
    bool IsDone() const { return GetState() == JobState::Finished && !Stopped(); }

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
    // What a check or a write threw fails the run, and goes on to the caller.
    [[noreturn]] void FailWith(std::exception_ptr error);
    // The list's index asked for the Sun, so that it is built anew over the list as it is now.
    void Refresh();
    void Write(std::string_view bytes);

    StarList& list_;
    Kind kind_;
    std::string reportName_;
    Limits limits_;
    int systemCount_ = 0;
    int checked_ = 0;
    int found_ = 0;
    int nextIndex_ = 1;
    std::string report_;
    std::string text_;  // one system's text, reused
};

}  // namespace zb
