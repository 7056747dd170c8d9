/*
 * Runs a check of the star list, either for duplicate catalogue identifiers or for position and
 * proper-motion matches, as a stepped job that checks one system per step and writes a block to a
 * report file for each system with matches. Start resets the counters, writes an empty report and
 * refreshes the list with a discarded check at index 0. Advance runs steps for a time slice, and
 * the step that reaches the end writes the report and ends the job. A failure ends the job with
 * its text and is then rethrown.
 */
#include "checkrunner.h"

#include <algorithm>
#include <utility>

#include "atomicfile.h"
#include "df_strings.h"
#include "starlist.h"
#include "zb_errors.h"

namespace zb {

namespace {
constexpr std::string_view kBlockEnd = "++++++++++++++++++++++++++++++++++++++++++++++++++++++\r\n";
static_assert(kBlockEnd.size() == 54 + 2);
}  // namespace

namespace {

JobTraits CheckTraits(CheckRunner::Kind kind) {
    JobTraits traits;
    traits.kind = kind == CheckRunner::Kind::CatalogIDDuplicates ? JobKind::DuplicateCheck : JobKind::PairCheck;
    // It reads the list by position: New and Open wait; deleting a system does not disturb it.
    traits.list = true;
    traits.refusal = CheckRunner::kRunning;
    traits.closeFreely = true;
    return traits;
}

}  // namespace

CheckRunner::CheckRunner(StarList& list, Kind kind, std::string reportName, JobRegistry* jobs)
    : SteppedJob(jobs, CheckTraits(kind)), list_(list), kind_(kind), reportName_(std::move(reportName)) {
    Prepare();
}

CheckRunner::~CheckRunner() {
    try {
        EndBeforeDestruction();
    } catch (...) {
        // Nobody is left to hear that the report of a run ended so could not be written.
    }
}

// Does nothing while the job is active, so the counters of a running job are never reset under it;
// checking starts at index 1 because index 0 never checks.
void CheckRunner::Prepare() {
    if (Active()) return;
    Reset();
    systemCount_ = list_.SystemCount();
    checked_ = 0;
    found_ = 0;
    nextIndex_ = 1;
    report_.clear();
}

// The job ends with the user text of the error first, and then the error goes on to the caller.
void CheckRunner::FailWith(std::exception_ptr error) {
    End(ErrorText(error));
    std::rethrow_exception(error);
}

void CheckRunner::Start() {
    if (Active()) return;
    Prepare();
    Begin();
    try {
        Write({});
        Refresh();
    } catch (...) {
        FailWith(std::current_exception());
    }
    Move(JobState::Running);
    SetProgress(checked_, systemCount_);
}

// Taking the smaller of the count at start and the count now keeps the run inside a list that
// shrank. With 5 systems, steps check indices 1 to 3, then Finish counts the last one, so checked_
// ends at 4.
bool CheckRunner::Remaining() const {
    const int end = std::min(systemCount_, list_.SystemCount()) - 1;
    return nextIndex_ < end;
}

// The call that checks the last index also finishes the job, so no extra call is needed to write
// the report.
bool CheckRunner::Step() {
    if (GetState() != JobState::Running) return false;
    if (Remaining()) {
        int matches = 0;
        try {
            matches = kind_ == Kind::CatalogIDDuplicates
                          ? list_.CatalogIDDuplicatesText(nextIndex_, text_)
                          : list_.PositionPMMatchesText(nextIndex_, limits_.separation, limits_.angle,
                                                        limits_.percent, limits_.absolute, text_);
        } catch (...) {
            FailWith(std::current_exception());
        }
        // Only systems with at least one match add a block: the trimmed text, a line break and the
        // end line.
        if (matches >= 1) {
            found_ += matches;
            report_ += Trim(text_);
            report_ += "\r\n";
            report_ += kBlockEnd;
        }
        ++checked_;
        ++nextIndex_;
        SetProgress(checked_, systemCount_);
    }
    if (Remaining()) return true;
    Finish();
    return false;
}

// At least one step runs whatever the slice; the result tells whether steps remain.
bool CheckRunner::Advance(std::chrono::milliseconds slice) {
    const auto until = std::chrono::steady_clock::now() + slice;
    bool more = false;
    do {
        more = Step();
    } while (more && std::chrono::steady_clock::now() < until);
    return more;
}

void CheckRunner::Finish() {
    try {
        Write(report_);
    } catch (...) {
        FailWith(std::current_exception());
    }
    // The last system has no later system to compare with: it counts as checked.
    ++checked_;
    SetProgress(checked_, systemCount_);
    End();
}

void CheckRunner::Pause() { Move(JobState::Paused); }

void CheckRunner::Resume() {
    if (GetState() != JobState::Paused) return;
    Move(JobState::Running);
    // Systems may have been edited while the run waited.
    try {
        Refresh();
    } catch (...) {
        FailWith(std::current_exception());
    }
}

void CheckRunner::Cancel() {
    if (!Active()) return;
    Move(JobState::Stopping);
    End();
    // The report holds what was found up to the cancel; a failed write here is not caught and
    // reaches the caller after the job has ended.
    Write(report_);
}

void CheckRunner::Refresh() {
    if (list_.SystemCount() < 1) return;
    std::string unused;
    if (kind_ == Kind::CatalogIDDuplicates) {
        list_.CatalogIDDuplicatesText(0, unused);
    } else {
        list_.PositionPMMatchesText(0, limits_.separation, limits_.angle, limits_.percent, limits_.absolute, unused);
    }
}

void CheckRunner::Write(std::string_view bytes) { WriteFileAtomically(reportName_, bytes); }

std::string CheckRunner::ProgressText() const {
    if (systemCount_ <= 1) return "Not enough Systems to check.";
    const std::string found = FormatInt(found_) + (kind_ == Kind::CatalogIDDuplicates ? " duplicates found." : " matches found.");
    // The Sun is never a checking system, so the count stops one short: a finished run says so.
    if (IsDone()) return "Done: all " + FormatInt(systemCount_) + " Systems checked. " + found;
    if (checked_ == 0) return "Nothing checked yet.";
    // For example, 3 checked of 5 gives 60 percent.
    const double percent = static_cast<double>(checked_) * 100.0 / static_cast<double>(systemCount_);
    return FormatInt(checked_) + " of " + FormatInt(systemCount_) + " Systems (" + FormatReal(percent, 1) +
           "%) done. " + found;
}

std::string CheckRunner::DoneMessage() const { return "Done. The results have been written to " + reportName_; }

}  // namespace zb
