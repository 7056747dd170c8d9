/*
 * Runs one store or one load of the Gaia DR2 collection per dialog. Begin asks for the file, gives
 * the port a worker body and a DR2Relay sink tagged for this run, and marks run_ running only once
 * the port has accepted the job. The job's reports come back queued on the GUI thread through the
 * relay, which drops any report whose tag is no longer run_'s. OpenFailed, Finished and Failed
 * each call End before they inform and close, so later reports from the same run are dropped.
 * Closing or destroying the dialog goes through StopJob, which does nothing when no run is on.
 */
#include "dr2loadstore.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "boundary.h"
#include "dr2iothreads.h"
#include "dr2matchthread.h"
#include "qtext.h"

TGaiaDR2LoadStoreForm::TGaiaDR2LoadStoreForm(DR2JobPort& port, bool storeMode, QWidget* parent)
    : QDialog(parent), port_(port), storeMode_(storeMode) {
    setObjectName(QStringLiteral("GaiaDR2LoadStoreForm"));
    setWindowTitle(storeMode ? QStringLiteral("Store Gaia DR2 Stars") : QStringLiteral("Load Gaia DR2 Stars"));
    // Every close() below therefore deletes the dialog, and its destructor stops a run that is
    // still on.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    MainActionLabel = Named(new ElidedLabel(QString(), this), "MainActionLabel");
    FileOpProgress = Named(new QProgressBar(this), "FileOpProgress");
    // The scale of 200 matches Progress, which sets count / total * 200; for example, 300 of 1200
    // stars gives 50.
    FileOpProgress->setRange(0, 200);
    FileOpProgress->setValue(0);
    ActionStatusLabel = Named(new ElidedLabel(QStringLiteral("Not Started"), this, Qt::ElideRight), "ActionStatusLabel");
    layout->addWidget(MainActionLabel);
    layout->addWidget(FileOpProgress);
    layout->addWidget(ActionStatusLabel);
    resize(480, 120);
}

// StopJob returns false when no run is on, so after a final report has ended the run this does
// nothing.
TGaiaDR2LoadStoreForm::~TGaiaDR2LoadStoreForm() {
    port_.StopJob(run_);
}

void TGaiaDR2LoadStoreForm::Begin() {
    zb::Prompter& prompter = port_.Prompter();
    const char* filter = "Comma Separated Values (*.csv)|*.csv";
    std::optional<std::string> file = storeMode_ ? prompter.ChooseSaveFile("Export to file:", filter, "")
                                                 : prompter.ChooseOpenFile("Load existing file", filter, "");
    // A cancelled chooser closes the dialog, which also deletes it, before any job or tag exists.
    if (!file) {
        close();
        return;
    }
    // The slot is held by reference into the port's context: a store reads what is in it, and a
    // load is given its address.
    std::unique_ptr<zb::GaiaDR2Collection>& slot = port_.Context().collection;
    // A store with nothing loaded closes without a message.
    if (storeMode_ && slot == nullptr) {
        close();
        return;
    }
    // The tag is taken before Start, so every report of this job carries it; the relay also points
    // at run_, which lives in this dialog.
    auto sink = std::make_shared<DR2Relay<TGaiaDR2LoadStoreForm>>(this, run_, run_.NextTag());
    const std::string name = *file;
    bool started = false;
    if (storeMode_) {
        // The worker gets a raw pointer to the collection; ownership stays with the slot.
        zb::GaiaDR2Collection* collection = slot.get();
        zb::MainThreadRunner* calls = &port_.Calls();
        started = port_.Start(zb::JobKind::GaiaDR2Store, [name, collection, calls, sink](const std::atomic<bool>& stop) {
            zb::RunDR2Store(name, *collection, *calls, stop, *sink);
        }, sink);
    } else {
        // The load gets the slot's address, so RunDR2StoredLoad can put its collection into it.
        std::unique_ptr<zb::GaiaDR2Collection>* into = &slot;
        zb::MainThreadRunner* calls = &port_.Calls();
        started = port_.Start(zb::JobKind::GaiaDR2Load, [name, into, calls, sink](const std::atomic<bool>& stop) {
            zb::RunDR2StoredLoad(name, *into, *calls, stop, *sink);
        }, sink);
    }
    // When Start refuses, the port has already shown its message, so closing needs none.
    if (!started) {
        close();
        return;
    }
    // Reports are queued and run only after this handler returns, so they find run_ already
    // running.
    run_.SetRunning();
    MainActionLabel->SetFullText(QString::fromUtf8(storeMode_ ? "Storing DR2 Stars to " : "Loading DR2 Stars from ") +
                                 QString::fromStdString(name));
}

void TGaiaDR2LoadStoreForm::Guarded(const std::function<void()>& action) { port_.Guarded(action); }

void TGaiaDR2LoadStoreForm::closeEvent(QCloseEvent* event) {
    // No frozen window while a long job finishes: closing stops it.
    Guarded([this] { port_.StopJob(run_); });
    event->accept();
}

void TGaiaDR2LoadStoreForm::Started() { ActionStatusLabel->setText(QStringLiteral("File thread has started.")); }

void TGaiaDR2LoadStoreForm::Opened(std::int64_t total) {
    total_ = total;
    ActionStatusLabel->setText(QString::fromStdString(std::string("File opened for ") +
                                                      (storeMode_ ? "export. " : "reading. ") + std::to_string(total) +
                                                      " stars to " + (storeMode_ ? "write." : "read.")));
}

// End comes first, so any report still queued from this run is dropped and the worker is waited
// for before the message box.
void TGaiaDR2LoadStoreForm::OpenFailed(const std::string& text) {
    port_.End(run_);
    ActionStatusLabel->setText(QString::fromStdString("File Opening has failed: " + text));
    port_.Prompter().Inform(text + "\r\nThis dialog will close.");
    close();
}

void TGaiaDR2LoadStoreForm::Progress(std::int64_t count, std::int64_t total) {
    ActionStatusLabel->setText(QString::fromStdString(std::to_string(count) + " of " + std::to_string(total) +
                                                      " stars " + (storeMode_ ? "written." : "read.")));
    // The guard avoids a division by zero when the job reports no stars.
    if (total > 0) FileOpProgress->setValue(static_cast<int>(static_cast<double>(count) / static_cast<double>(total) * 200.0));
}

void TGaiaDR2LoadStoreForm::Finished(const std::string& note) {
    port_.End(run_);
    ActionStatusLabel->setText(ActionStatusLabel->text() + QStringLiteral(" DONE."));
    FileOpProgress->setValue(200);
    // A load tells of the sources it skipped.
    const std::string skipped = note.empty() ? std::string(" ") : "\r\n" + note + "\r\n";
    port_.Prompter().Inform(std::string(storeMode_ ? "Export" : "Loading") + " done." + skipped +
                            "This dialog will now close");
    close();
}

void TGaiaDR2LoadStoreForm::Failed(const std::string& text) {
    port_.End(run_);
    const std::string t = std::string(storeMode_ ? "Writing " : "Reading ") + "has failed: " + text;
    ActionStatusLabel->setText(QString::fromStdString(t));
    port_.Prompter().Inform(t + "\r\nThis dialog will close.");
    close();
}
