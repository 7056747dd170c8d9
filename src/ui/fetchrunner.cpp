#include "fetchrunner.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "busycursor.h"
#include "jobrunner.h"
#include "qtmainthreadrunner.h"
#include "qtext.h"
#include "qtprompter.h"
#include "zb_errors.h"

FetchBusyDialog::FetchBusyDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FetchBusyDialog"));
    setWindowTitle(QStringLiteral("Please wait"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(MessageLabel);
    layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
    connect(CancelButton, &QPushButton::clicked, this, &FetchBusyDialog::reject);
}

void FetchBusyDialog::reject() {
    // Stays up until the request has really ended; only the flag is raised here.
    if (cancelled_) return;
    cancelled_ = true;
    if (OnCancel) OnCancel();
    MessageLabel->setText(QStringLiteral("Cancelling..."));
    CancelButton->setEnabled(false);
}

bool QtFetchRunner::RunFetch(std::string_view what, std::function<void(const std::atomic<bool>&)> work) {
    std::atomic<bool> cancel{false};
    std::exception_ptr error;
    FetchBusyDialog dialog(parent_);
    dialog.MessageLabel->setText(QStringLiteral("Asking ") + Q(what) + QStringLiteral("..."));
    QEventLoop loop;
    dialog.OnCancel = [&cancel] { cancel = true; };
    {
        BusyCursor busy;
        std::thread worker;
        std::atomic<bool> ended{false};
        // The worker's end is queued to the loop; an end that could not be queued (memory ran
        // out) is found here.
        QTimer backstop;
        QObject::connect(&backstop, &QTimer::timeout, &loop, [&loop, &ended] {
            if (ended) loop.quit();
        });
        backstop.start(100);
        try {
            worker = std::thread([&] {
                try {
                    work(cancel);
                } catch (...) {
                    error = std::current_exception();
                }
                ended = true;
                // Queued: the loop quits once it runs, even when the work ended before exec.
                try {
                    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
                } catch (...) {
                    // Nothing may leave the thread; the backstop ends the loop.
                }
            });
        } catch (...) {
            // No thread (the process's thread limit): nothing was asked; the command fails
            // with this before its busy box is ever shown.
            throw std::runtime_error(
                zb::CouldNotStart(std::string(what) + " look-up", zb::ErrorText(std::current_exception())));
        }
        try {
            dialog.show();
            loop.exec();
        } catch (...) {
            // Memory ran out on this side: the request is called off, and its thread joined
            // before anything leaves.
            cancel = true;
            worker.join();
            throw;
        }
        worker.join();
        dialog.hide();
    }
    if (dialog.Cancelled()) cancel = true;
    if (error) std::rethrow_exception(error);
    return !cancel;
}

std::string RunBehindProgressBox(QWidget* owner, zb::Prompter& prompter, const QString& objectName,
                                 const QString& title, const QString& text, int total, zb::JobRegistry* jobs,
                                 zb::JobTraits traits, const ListRunWork& work) {
    QProgressDialog box(text, QStringLiteral("Cancel"), 0, total, owner);
    box.setObjectName(objectName);
    box.setWindowTitle(title);
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(0);
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setValue(0);
    QtMainThreadRunner calls(prompter);
    zb::ThreadJob job(jobs, std::move(traits), calls.Calls());
    ConnectGuarded(prompter, &box, &QProgressDialog::canceled, &box, [&job, &box] {
        job.Stop();
        box.reject();
    });
    // Also when the work threw, or every job was stopped: the box must not wait for ever.
    job.ended = [&box] { box.accept(); };
    job.Start([&](const std::atomic<bool>& stop) {
        work(calls.Calls(), stop, [&job, &box, &prompter](int done, int total) {
            job.Report(done, total);
            PostGuarded(prompter, &box, [&box, done] { box.setValue(done); });
        });
    });
    if (job.Active()) box.exec();
    job.ended = nullptr;
    job.StopAndWait();
    return job.GetState() == zb::JobState::Failed ? job.Failure() : std::string();
}
