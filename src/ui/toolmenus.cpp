#include "toolmenus.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>

#include <exception>

#include "boundary.h"
#include "busycursor.h"
#include "fetchrunner.h"
#include "starmake.h"
#include "lookupcommands.h"
#include "mainhooks.h"
#include "nameindex.h"
#include "qtprompter.h"
#include "session.h"
#include "starlist.h"
#include "starproxy.h"
#include "tgas.h"
#include "uiservices.h"

// The rows of a bulk TGAS match: taken when it starts, so that nothing else moves its place.
struct ToolMenus::BulkMatch {
    std::vector<zb::TGASData*> rows;
    std::size_t next = 0;
    QPointer<QProgressDialog> progress;
    QTimer* timer = nullptr;
    // One name search per row: built at the first step, kept in step with the list.
    std::unique_ptr<zb::SystemNameIndex> names;
};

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
      fetcher_(fetcher),
      simbad_(simbad) {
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
    if (bulk_ && bulk_->progress) delete bulk_->progress.data();
}

void ToolMenus::Guarded(const std::function<void()>& action) {
    RunGuarded(prompter_, action, [this] { busy_.HideAll(); });
}

void ToolMenus::RunCommand(void (zb::DataCommands::*command)()) {
    Guarded([&] { (commands_.*command)(); });
}

void ToolMenus::WriteEstimatorMIClick() {
    Guarded([&] { commands_.WriteEstimatorData(QDir::currentPath().toStdString()); });
}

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

void ToolMenus::MI_BulkMatchTGASClick() {
    Guarded([this] { StartBulkMatch(); });
}

void ToolMenus::StartBulkMatch() {
    if (bulk_ != nullptr) {
        if (bulk_->progress) bulk_->progress->raise();
        return;
    }
    std::vector<zb::TGASData*> rows;
    if (!TakeUnmatchedRows(rows)) return;
    bulk_ = std::make_unique<BulkMatch>();
    bulk_->rows = std::move(rows);
    auto* progress = new QProgressDialog(QStringLiteral("Matching unmatched TGAS rows to the list..."),
                                         QStringLiteral("Cancel"), 0, static_cast<int>(bulk_->rows.size()), owner_);
    progress->setWindowTitle(QStringLiteral("Match to TGAS"));
    progress->setObjectName(QStringLiteral("BulkTGASProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    bulk_->progress = progress;
    bulk_->timer = new QTimer(this);
    // A step that fails ends the match, so that its items come back.
    connect(bulk_->timer, &QTimer::timeout, this, [this] {
        RunGuarded(prompter_, [&] { BulkStep(); },
                   [this] {
                       busy_.HideAll();
                       DropBulk();
                   });
    });
    bulk_->timer->start(0);
}

void ToolMenus::BulkStep() {
    if (bulk_ == nullptr) return;
    if (!bulk_->progress || bulk_->progress->wasCanceled()) {
        EndBulk("Matching cancelled.");
        return;
    }
    if (bulk_->next >= bulk_->rows.size()) {
        EndBulk("All Done");
        return;
    }
    bulk_->timer->stop();
    zb::TGASData* row = bulk_->rows[bulk_->next++];
    bulk_->progress->setValue(static_cast<int>(bulk_->next));
    if (!row->IsUsed()) {
        const std::string hip = row->GetHipID();
        const std::string name = !hip.empty() ? "Hip " + hip : "Tyc " + row->GetTycho2ID();
        zb::StarList& list = session_.List();
        if (bulk_->names == nullptr) bulk_->names = std::make_unique<zb::SystemNameIndex>(list);
        zb::SystemNameIndex& names = *bulk_->names;
        names.Sync();
        int component = 0;
        // Over every system: one the filter hides joins the view to be shown.
        const zb::SystemKey key = names.FindKeyByName(name, component);
        if (key != zb::SystemKey::None) {
            hooks_.CommitEdits();
            // The committed edits of the system that was current, before another becomes current.
            names.Refresh(key);
            const int at = list.ShowSystem(key);
            if (at >= 0) {
                list.SetCurrent(at);
                hooks_.ShowCurrentSystem();
                // Shown again whatever the match answered.
                lookups_.MatchToTGAS(zb::LookupCommands::TGASSearch::ByPosition);
                hooks_.ShowCurrentSystem();
                names.Refresh(key);
            }
        }
    }
    if (bulk_ != nullptr) bulk_->timer->start(0);
}

void ToolMenus::EndBulk(const char* message) {
    DropBulk();
    prompter_.Inform(message);
}

void ToolMenus::DropBulk() {
    if (bulk_ == nullptr) return;
    std::unique_ptr<BulkMatch> ended = std::move(bulk_);
    ended->timer->stop();
    ended->timer->deleteLater();
    if (ended->progress) ended->progress->deleteLater();
}

// ---- New systems from unmatched TGAS rows ----

namespace {

// The user waits for it behind its box; it adds systems and reads the TGAS rows.
zb::JobTraits UnmatchedTGASTraits() {
    zb::JobTraits traits;
    traits.kind = zb::JobKind::UnmatchedTGASImport;
    traits.list = true;
    traits.systems = true;
    traits.tgas = true;
    return traits;
}

}  // namespace

bool ToolMenus::TGASImportRunning() const { return session_.Jobs().Running(zb::JobKind::UnmatchedTGASImport); }

void ToolMenus::ImportTGASLeftMIClick() {
    Guarded([this] { AddUnmatchedRows(); });
}

void ToolMenus::AddUnmatchedRows() {
    // Loading adds rows while the run walks them.
    if (TGASImportRunning() || bulk_ != nullptr || (tgasLoading && tgasLoading())) return;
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
        owner_, QStringLiteral("UnmatchedTGASProgress"), QStringLiteral("Import Unmatchable TGAS"),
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
