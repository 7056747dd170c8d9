#include "dr2loadstore.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "boundary.h"
#include "dr2iothreads.h"
#include "gaiadr2jobs.h"
#include "qtext.h"
#include "session.h"

TGaiaDR2LoadStoreForm::TGaiaDR2LoadStoreForm(GaiaDR2Jobs& jobs, bool storeMode, QWidget* parent)
    : QDialog(parent), jobs_(jobs), storeMode_(storeMode) {
    setObjectName(QStringLiteral("GaiaDR2LoadStoreForm"));
    setWindowTitle(QStringLiteral("GaiaDR2LoadStoreForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    MainActionLabel = Named(new ElidedLabel(QString(), this), "MainActionLabel");
    FileOpProgress = Named(new QProgressBar(this), "FileOpProgress");
    FileOpProgress->setRange(0, 200);
    FileOpProgress->setValue(0);
    ActionStatusLabel = Named(new QLabel(QStringLiteral("Not Started"), this), "ActionStatusLabel");
    ActionStatusLabel->setWordWrap(true);  // failure texts can be long
    layout->addWidget(MainActionLabel);
    layout->addWidget(FileOpProgress);
    layout->addWidget(ActionStatusLabel);
    resize(480, 120);
}

TGaiaDR2LoadStoreForm::~TGaiaDR2LoadStoreForm() {
    jobs_.StopJob(run_);
}

void TGaiaDR2LoadStoreForm::Begin() {
    zb::Prompter& prompter = jobs_.GetPrompter();
    const char* filter = "Comma Separated Values (*.csv)|*.csv";
    std::optional<std::string> file = storeMode_ ? prompter.ChooseSaveFile("Export to file:", filter, "")
                                                 : prompter.ChooseOpenFile("Load existing file", filter, "");
    if (!file) {
        close();
        return;
    }
    zb::Session& session = jobs_.GetSession();
    if (storeMode_ && session.GaiaDR2() == nullptr) {
        close();
        return;
    }
    auto sink = std::make_shared<DR2Relay<TGaiaDR2LoadStoreForm>>(this, run_, run_.NextTag());
    const std::string name = *file;
    bool started = false;
    if (storeMode_) {
        zb::GaiaDR2Collection* collection = session.GaiaDR2().get();
        zb::MainThreadRunner* calls = &jobs_.Calls();
        started = jobs_.Start([name, collection, calls, sink](const std::atomic<bool>& stop) {
            zb::RunDR2Store(name, *collection, *calls, stop, *sink);
        }, sink);
    } else {
        std::unique_ptr<zb::GaiaDR2Collection>* slot = &session.GaiaDR2();
        zb::MainThreadRunner* calls = &jobs_.Calls();
        started = jobs_.Start([name, slot, calls, sink](const std::atomic<bool>& stop) {
            zb::RunDR2StoredLoad(name, *slot, *calls, stop, *sink);
        }, sink);
    }
    if (!started) {
        close();
        return;
    }
    run_.SetRunning();
    MainActionLabel->SetFullText(QString::fromUtf8(storeMode_ ? "Storing DR2 Stars to " : "Loading DR2 Stars from ") +
                                 QString::fromStdString(name));
}

void TGaiaDR2LoadStoreForm::Guarded(const std::function<void()>& action) { jobs_.Guarded(action); }

void TGaiaDR2LoadStoreForm::closeEvent(QCloseEvent* event) {
    // No frozen window while a long job finishes: closing stops it.
    jobs_.StopJob(run_);
    event->accept();
}

void TGaiaDR2LoadStoreForm::Started() { ActionStatusLabel->setText(QStringLiteral("File thread has started.")); }

void TGaiaDR2LoadStoreForm::Opened(std::int64_t total) {
    total_ = total;
    ActionStatusLabel->setText(QString::fromStdString(std::string("File opened for ") +
                                                      (storeMode_ ? "export. " : "reading. ") + std::to_string(total) +
                                                      " stars to " + (storeMode_ ? "write." : "read.")));
}

void TGaiaDR2LoadStoreForm::OpenFailed(const std::string& text) {
    jobs_.EndJob(run_);
    ActionStatusLabel->setText(QString::fromStdString("File Opening has failed: " + text));
    jobs_.GetPrompter().Inform(text + "\r\nThis dialog will close.");
    close();
}

void TGaiaDR2LoadStoreForm::Progress(std::int64_t count, std::int64_t total) {
    ActionStatusLabel->setText(QString::fromStdString(std::to_string(count) + " of " + std::to_string(total) +
                                                      " stars " + (storeMode_ ? "written." : "read.")));
    if (total > 0) FileOpProgress->setValue(static_cast<int>(static_cast<double>(count) / static_cast<double>(total) * 200.0));
}

void TGaiaDR2LoadStoreForm::Finished(const std::string&) {
    jobs_.EndJob(run_);
    ActionStatusLabel->setText(ActionStatusLabel->text() + QStringLiteral(" DONE."));
    FileOpProgress->setValue(200);
    jobs_.GetPrompter().Inform(std::string(storeMode_ ? "Export" : "Loading") + " done. This dialog will now close");
    close();
}

void TGaiaDR2LoadStoreForm::Failed(const std::string& text) {
    jobs_.EndJob(run_);
    const std::string t = std::string(storeMode_ ? "Writing " : "Reading ") + "has failed: " + text;
    ActionStatusLabel->setText(QString::fromStdString(t));
    jobs_.GetPrompter().Inform(t + "\r\nThis dialog will close.");
    close();
}
