#include "bulktgasmatch.h"

#include <exception>
#include <utility>

#include "nameindex.h"
#include "starlist.h"
#include "tgas.h"
#include "zb_errors.h"

namespace zb {

namespace {

// It makes systems current and writes TGAS data into them: New and Open wait, and so do
// deleting and merging.
JobTraits BulkTraits() {
    JobTraits traits = ChangingSystems(JobKind::BulkTGASMatch);
    traits.tgas = true;
    return traits;
}

}  // namespace

BulkTGASMatch::BulkTGASMatch(StarList& list, EditCycle& window, std::function<void()> matchCurrent,
                             JobRegistry* jobs)
    : SteppedJob(jobs, BulkTraits()), list_(list), window_(window), matchCurrent_(std::move(matchCurrent)) {}

BulkTGASMatch::~BulkTGASMatch() { EndBeforeDestruction(); }

void BulkTGASMatch::Start(std::vector<TGASData*> rows) {
    if (Active()) return;
    rows_ = std::move(rows);
    next_ = 0;
    // The list may have changed since the last run.
    names_.reset();
    Begin();
    Move(JobState::Running);
    SetProgress(0, static_cast<std::int64_t>(rows_.size()));
}

bool BulkTGASMatch::Step() {
    if (GetState() != JobState::Running) return false;
    if (next_ >= rows_.size()) {
        End();
        return false;
    }
    TGASData& row = *rows_[next_++];
    SetProgress(static_cast<std::int64_t>(next_), static_cast<std::int64_t>(rows_.size()));
    try {
        MatchRow(row);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        End(ErrorText(error));
        std::rethrow_exception(error);
    }
    return GetState() == JobState::Running;
}

void BulkTGASMatch::MatchRow(TGASData& row) {
    if (row.IsUsed()) return;
    const std::string hip = row.GetHipID();
    const std::string name = !hip.empty() ? "Hip " + hip : "Tyc " + row.GetTycho2ID();
    if (names_ == nullptr) names_ = std::make_unique<SystemNameIndex>(list_);
    names_->Sync();
    int component = 0;
    // Over every system: one the filter hides joins the view to be shown.
    const SystemKey key = names_->FindKeyByName(name, component);
    if (key == SystemKey::None) return;
    window_.CommitEdits();
    // The committed edits of the system that was current, before another becomes current.
    names_->Refresh(key);
    const int at = list_.ShowSystem(key);
    if (at < 0) return;
    list_.SetCurrent(at);
    window_.ShowCurrentSystem();
    if (matchCurrent_) matchCurrent_();
    // Shown again whatever the match answered.
    window_.ShowCurrentSystem();
    names_->Refresh(key);
}

void BulkTGASMatch::Stop() {
    if (Move(JobState::Stopping)) End();
}

std::string BulkTGASMatch::EndText() const { return Stopped() ? "Matching cancelled." : "All Done"; }

}  // namespace zb
