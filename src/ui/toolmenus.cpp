#include "toolmenus.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

#include "boundary.h"
#include "bulktgasmatch.h"
#include "busycursor.h"
#include "fetchrunner.h"
#include "starmake.h"
#include "lookupcommands.h"
#include "mainhooks.h"
#include "qtprompter.h"
#include "session.h"
#include "starlist.h"
#include "starproxy.h"
#include "tgas.h"
#include "uiservices.h"

ToolMenus::ToolMenus(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks,
                     zb::LookupCommands& lookups, zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad,
                     BrowserService& browser, QWidget* owner)
    : QObject(nullptr),
      session_(session),
      prompter_(prompter),
      hooks_(hooks),
      lookups_(lookups),
      owner_(owner),
      commands_(session.List(), session.TGAS(), prompter, simbad, hooks),
      bulkTimer_(new QTimer(this)),
      fetcher_(fetcher),
      simbad_(simbad) {
    bulk_ = std::make_unique<zb::BulkTGASMatch>(
        session.List(), hooks,
        [this] { lookups_.MatchToTGAS(zb::LookupCommands::TGASSearch::ByPosition); }, &session.Jobs());
    bulk_->ended = [this] { BulkEnded(); };
    bulkTimer_->setInterval(0);
    bulkTimer_->setSingleShot(true);
    // A step that fails ends the match (the run says so), so that its items come back.
    ConnectGuarded(prompter_, bulkTimer_, &QTimer::timeout, this, [this] { BulkStep(); },
                   [this] { busy_.HideAll(); });
    commands_.steps.busy = [this](bool on) {
        if (on) {
            busy_.Show();
        } else {
            busy_.Hide();
        }
    };
    commands_.steps.openInBrowser = [this, &browser](const std::string& url) {
        if (!browser.Open(url)) prompter_.Inform("Unable to open the browser for " + url);
    };
}

ToolMenus::~ToolMenus() {
    bulk_->ended = nullptr;
    bulk_.reset();
    delete bulkProgress_.data();
}

void ToolMenus::HideBusyCursors() { busy_.HideAll(); }

void ToolMenus::RunCommand(void (zb::DataCommands::*command)()) { (commands_.*command)(); }

void ToolMenus::WriteEstimatorMIClick() { commands_.WriteEstimatorData(QDir::currentPath().toStdString()); }

// ---- The unmatched TGAS rows ----

bool ToolMenus::TakeUnmatchedRows(std::vector<zb::TGASData*>& rows) {
    zb::TGASCollection& tgas = session_.TGAS();
    if (tgas.Count() == 0) {
        prompter_.Inform("Nothing to check!");
        return false;
    }
    double minimum = 0.0;
    if (!commands_.AskMinimumParallax(minimum)) return false;
    {
        BusyCursor busy;
        if (tgas.StartUnmatchedNear(minimum)) {
            while (zb::TGASData* row = tgas.NextUnmatchedNear()) rows.push_back(row);
        }
    }
    if (rows.empty()) prompter_.Inform("No unmatched TGAS positions left!");
    return !rows.empty();
}

// ---- The bulk TGAS match ----

bool ToolMenus::TGASMatchRunning() const { return bulk_->Active(); }

void ToolMenus::MI_BulkMatchTGASClick() {
    if (bulk_->Active()) {
        if (bulkProgress_) bulkProgress_->raise();
        return;
    }
    if (!session_.Jobs().MayStart(prompter_, bulk_->Traits())) return;
    std::vector<zb::TGASData*> rows;
    if (!TakeUnmatchedRows(rows)) return;
    const int total = static_cast<int>(rows.size());
    delete bulkProgress_.data();
    auto* progress = new QProgressDialog(QStringLiteral("Matching unmatched TGAS rows to the list..."),
                                         QStringLiteral("Cancel"), 0, total, owner_);
    progress->setWindowTitle(QStringLiteral("Match to TGAS"));
    progress->setObjectName(QStringLiteral("BulkTGASProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    bulkProgress_ = progress;
    bulk_->Start(std::move(rows));
    bulkTimer_->start();
}

void ToolMenus::BulkStep() {
    if (!bulk_->Active()) return;
    if (!bulkProgress_ || bulkProgress_->wasCanceled()) {
        bulk_->Stop();
        return;
    }
    // The next row only once this one is done: its match may ask the user.
    bulkProgress_->setValue(static_cast<int>(std::min(bulk_->Done() + 1, bulk_->Total())));
    if (bulk_->Step()) bulkTimer_->start();
}

void ToolMenus::BulkEnded() {
    bulkTimer_->stop();
    if (bulkProgress_) bulkProgress_->deleteLater();
    // A failure is told by the guard of the step that failed; a stop with every job not at all.
    if (bulk_->GetState() == zb::JobState::Failed || bulk_->Halted()) return;
    prompter_.Inform(bulk_->EndText());
}

// ---- New systems from unmatched TGAS rows ----

namespace {

// The user waits for it behind its box; it adds systems and reads the TGAS rows.
zb::JobTraits UnmatchedTGASTraits() {
    zb::JobTraits traits = zb::ChangingSystems(zb::JobKind::UnmatchedTGASImport);
    traits.tgas = true;
    return traits;
}

}  // namespace

bool ToolMenus::TGASImportRunning() const { return session_.Jobs().Running(zb::JobKind::UnmatchedTGASImport); }

void ToolMenus::ImportTGASLeftMIClick() {
    // Another job could add the same star, each matching against the names as it saw them.
    if (!session_.Jobs().MayStart(prompter_, UnmatchedTGASTraits())) return;
    // Loading adds rows while the run walks them.
    if (session_.Jobs().Running(zb::JobKind::TGASLoad)) return;
    std::vector<zb::TGASData*> rows;
    if (!TakeUnmatchedRows(rows)) return;
    hooks_.CommitEdits();

    // The worker asks SIMBAD; the list and the rows are read and changed only in its
    // main-thread calls.
    zb::ImportRowContext context;
    context.list = &session_.List();
    context.fetcher = &fetcher_;
    context.simbad = simbad_;
    context.window = &hooks_;
    zb::UnmatchedTGASOutcome outcome = zb::UnmatchedTGASOutcome::Cancelled;
    zb::UnmatchedTGASCounts counts;
    std::string failure;
    const std::string failed = RunBehindProgressBox(
        owner_, prompter_, QStringLiteral("UnmatchedTGASProgress"), QStringLiteral("Import Unmatchable TGAS"),
        QStringLiteral("Adding unmatched TGAS stars found in Simbad..."), static_cast<int>(rows.size()), &session_.Jobs(),
        UnmatchedTGASTraits(),
        [&](zb::MainThreadRunner& main, const std::atomic<bool>& stop, const auto& progress) {
            context.main = &main;
            outcome = zb::AddUnmatchedTGAS(rows, context, stop, progress, counts, failure);
        });
    if (!failed.empty()) {
        outcome = zb::UnmatchedTGASOutcome::Failed;
        failure = failed;
    }
    hooks_.ShowCurrentSystem();
    prompter_.Inform(zb::UnmatchedTGASEndText(outcome, counts, failure));
}
