#pragma once
// The bulk TGAS match: for each TGAS row taken when the run starts and not used since, the
// system that bears the row's Hipparcos (else Tycho-2) name is made current and matched to
// TGAS by position. One row a step, on the main thread (a match may ask the user); Stop ends
// the run at once. A step that throws ends the run failed with the reason; the rows before it
// stay matched.
//
// The run is a job (the job runner's life cycle): while it goes the registry holds it, as it
// holds the list's systems and the TGAS rows.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary.h"
#include "jobrunner.h"

namespace zb {

class StarList;
class SystemNameIndex;
class TGASData;

class BulkTGASMatch final : public SteppedJob {
public:
    // list and window must outlive the run: the window commits before another system becomes
    // current and shows it afterwards. matchCurrent matches the current system to TGAS by
    // position. jobs (may be null) holds the run while it goes.
    BulkTGASMatch(StarList& list, EditCycle& window, std::function<void()> matchCurrent, JobRegistry* jobs = nullptr);
    ~BulkTGASMatch() override;

    // A run over rows (which must outlive it); nothing while a run is active.
    void Start(std::vector<TGASData*> rows);
    // The next row. False once the run has ended (after the last row, or stopped); what the
    // row's match throws ends the run failed and goes on to the caller.
    bool Step();
    // One row per call: a match may ask the user, so the driver lets events through between rows.
    bool Advance(std::chrono::milliseconds) override { return Step(); }
    void Stop() override;
    void StopAndWait() override { Stop(); }

    std::size_t Done() const { return next_; }
    std::size_t Total() const { return rows_.size(); }
    // What the user hears at the end: "All Done", or "Matching cancelled." after a stop.
    std::string EndText() const;

private:
    void MatchRow(TGASData& row);

    StarList& list_;
    EditCycle& window_;
    std::function<void()> matchCurrent_;
    std::vector<TGASData*> rows_;
    std::size_t next_ = 0;
    // One name search per row: built at the first row, kept in step with the list.
    std::unique_ptr<SystemNameIndex> names_;
};

}  // namespace zb
