/*
 * Opens and shows the import dialogs, and runs the SN 35 import. The parallax dialog is rebuilt on
 * each opening unless a run holds it, and the TGAS dialog is made once and reused. Both are given
 * the session's job registry. The SN 35 import asks the registry first, reads its file under a
 * busy cursor, then hands the rows to a worker behind a progress box. The worker touches the list
 * only through main-thread calls, and at the end the current system is redrawn and the outcome
 * reported.
 */
#include "importmenus.h"

#include <optional>
#include <string>
#include <utility>

#include "boundary.h"
#include "busycursor.h"
#include "extraimports.h"
#include "fetchrunner.h"
#include "lookupfetcher.h"
#include "mainhooks.h"
#include "qtext.h"
#include "session.h"

namespace {

// The user waits for it behind its box; it adds to and changes systems of the list.
zb::JobTraits Sn35Traits() {
    // The refusal text set here is the one the registry uses when it turns this job away.
    zb::JobTraits traits = zb::ChangingSystems(zb::JobKind::Sn35Import);
    traits.refusal = ImportMenus::kImportRunning;
    return traits;
}

}  // namespace

ImportMenus::ImportMenus(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks,
                         zb::LookupFetcher& fetcher, zb::SimbadSettings simbad, QWidget* owner)
    : QObject(nullptr),
      session_(session),
      fetcher_(fetcher),
      simbad_(std::move(simbad)),
      prompter_(prompter),
      hooks_(hooks),
      owner_(owner) {}

ImportMenus::~ImportMenus() {
    delete importForm_;
    delete tgasForm_;
}

void ImportMenus::PllxImportMIClick() {
    // A running or paused form is shown again as it is. Any other form is deleted, so each opening
    // starts with fresh controls and counts. The QPointer reads null if the form was already
    // destroyed.
    if (!importForm_ || !importForm_->IsRunning()) {
        delete importForm_;
        importForm_ = new TImportForm(session_.List(), prompter_, hooks_, fetcher_, simbad_, owner_, &session_.Jobs());
    }
    importForm_->show();
    importForm_->raise();
    importForm_->activateWindow();
}

void ImportMenus::ImportFrSN35MIClick() {
    // Another job could match its rows against the same names, or change what this one finds.
    if (!session_.Jobs().MayStart(prompter_, Sn35Traits())) return;
    RunSn35Import();
}

void ImportMenus::RunSn35Import() {
    // The frames' pending edits go into the list before the worker reads or changes it.
    hooks_.CommitEdits();
    const std::optional<std::string> file =
        prompter_.ChooseOpenFile("Import V Rc Ic from SN 35", "VizieR Data Table (*.dat)|*.dat", "");
    if (!file) return;
    zb::Sn35PhotoList rows;
    bool loaded = false;
    {
        BusyCursor busy;
        // The cursor is restored when busy leaves scope, before any message is shown.
        loaded = rows.LoadFromFile(*file);
    }
    if (!loaded) {
        prompter_.Inform("Unable to get anything from the file!");
        return;
    }
    prompter_.Inform(std::to_string(rows.Count()) + " Entries will be checked for importing.");

    // The user waits for the run. The worker asks SIMBAD; the list is read and changed only in
    // its main-thread calls.
    zb::Sn35RunContext context;
    context.list = &session_.List();
    context.fetcher = &fetcher_;
    context.simbad = simbad_;
    context.window = &hooks_;
    // This stays Cancelled unless the work sets it.
    zb::Sn35Outcome outcome = zb::Sn35Outcome::Cancelled;
    std::string failure;
    const std::string failed = RunBehindProgressBox(
        owner_, prompter_, QStringLiteral("Sn35Progress"), QStringLiteral("Import V Rc Ic from SN 35"),
        QStringLiteral("Checking the SN 35 rows..."), rows.Count(), &session_.Jobs(), Sn35Traits(),
        [&](zb::MainThreadRunner& main, const std::atomic<bool>& stop, const auto& progress) {
            // The main-thread runner exists only inside the box's run, so the context gets it
            // here.
            context.main = &main;
            outcome = zb::RunSn35Import(rows, context, stop, progress, failure);
        });
    // A non-empty answer from the box means the run itself failed, and that text replaces whatever
    // the work reported.
    if (!failed.empty()) {
        outcome = zb::Sn35Outcome::Failed;
        failure = failed;
    }
    // The current system is redrawn whatever the outcome, since rows may have changed it before a
    // cancel or failure.
    hooks_.ShowCurrentSystem();
    prompter_.Inform(rows.EndText(outcome, failure));
}

void ImportMenus::LoadTGASCSVClick() {
    hooks_.CommitEdits();
    if (!tgasForm_) tgasForm_ = new TTGASImportForm(session_.TGAS(), prompter_, owner_, &session_.Jobs());
    tgasForm_->show();
    tgasForm_->raise();
    tgasForm_->activateWindow();
}
