#include "checkrunner.h"

#include <algorithm>
#include <utility>

#include "atomicfile.h"
#include "df_strings.h"
#include "starlist.h"

namespace zb {

namespace {
constexpr std::string_view kBlockEnd = "++++++++++++++++++++++++++++++++++++++++++++++++++++++\r\n";
static_assert(kBlockEnd.size() == 54 + 2);
}  // namespace

CheckRunner::CheckRunner(StarList& list, Kind kind, std::string reportName)
    : list_(list), kind_(kind), reportName_(std::move(reportName)) {
    Prepare();
}

void CheckRunner::Prepare() {
    state_ = State::Idle;
    systemCount_ = list_.SystemCount();
    checked_ = 0;
    found_ = 0;
    nextIndex_ = 1;
    report_.clear();
}

void CheckRunner::Start() {
    Prepare();
    state_ = State::Running;
    Write({});
    try {
        Refresh();
    } catch (...) {
        state_ = State::Failed;
        throw;
    }
}

bool CheckRunner::Remaining() const {
    const int end = std::min(systemCount_, list_.SystemCount()) - 1;
    return nextIndex_ < end;
}

bool CheckRunner::Step() {
    if (state_ != State::Running) return false;
    if (Remaining()) {
        int matches = 0;
        try {
            matches = kind_ == Kind::CatalogIDDuplicates
                          ? list_.CatalogIDDuplicatesText(nextIndex_, text_)
                          : list_.PositionPMMatchesText(nextIndex_, limits_.separation, limits_.angle,
                                                        limits_.percent, limits_.absolute, text_);
        } catch (...) {
            state_ = State::Failed;
            throw;
        }
        if (matches >= 1) {
            found_ += matches;
            report_ += Trim(text_);
            report_ += "\r\n";
            report_ += kBlockEnd;
        }
        ++checked_;
        ++nextIndex_;
    }
    if (Remaining()) return true;
    Finish();
    return false;
}

void CheckRunner::Finish() {
    Write(report_);
    // The last system has no later system to compare with: it counts as checked.
    ++checked_;
    state_ = State::Done;
}

void CheckRunner::Pause() {
    if (state_ == State::Running) state_ = State::Paused;
}

void CheckRunner::Resume() {
    if (state_ != State::Paused) return;
    state_ = State::Running;
    // Systems may have been edited while the run waited.
    try {
        Refresh();
    } catch (...) {
        state_ = State::Failed;
        throw;
    }
}

void CheckRunner::Cancel() {
    if (!IsRunning()) return;
    state_ = State::Cancelled;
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

void CheckRunner::Write(std::string_view bytes) {
    try {
        WriteFileAtomically(reportName_, bytes);
    } catch (const FileWriteError&) {
        if (state_ != State::Cancelled) state_ = State::Failed;
        throw;
    }
}

std::string CheckRunner::ProgressText() const {
    if (systemCount_ <= 1) return "Not enough Systems to check.";
    const std::string found = FormatInt(found_) + (kind_ == Kind::CatalogIDDuplicates ? " duplicates found." : " matches found.");
    // The Sun is never a checking system, so the count stops one short: a finished run says so.
    if (state_ == State::Done) return "Done: all " + FormatInt(systemCount_) + " Systems checked. " + found;
    if (checked_ == 0) return "Nothing checked yet.";
    const double percent = static_cast<double>(checked_) * 100.0 / static_cast<double>(systemCount_);
    return FormatInt(checked_) + " of " + FormatInt(systemCount_) + " Systems (" + FormatReal(percent, 1) +
           "%) done. " + found;
}

std::string CheckRunner::DoneMessage() const { return "Done. The results have been written to " + reportName_; }

}  // namespace zb
