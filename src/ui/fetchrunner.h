#pragma once
// Runs a look-up's request on its own thread behind a small modal busy box with Cancel, so the
// window keeps painting and answering while the service is slow. Cancel raises the request's
// abort flag (the transfer stops at once) and the box waits for the thread to end before
// RunFetch returns; the busy cursor is gone by then, before the command shows anything. When
// the thread cannot be made, RunFetch throws that the look-up could not start, asking nothing.
#include <QDialog>

#include <functional>
#include <string>

#include "jobrunner.h"
#include "lookupcommands.h"

class QLabel;
class QPushButton;

// The busy box. Closing it (Escape, the title bar) is the same as Cancel.
class FetchBusyDialog final : public QDialog {
public:
    explicit FetchBusyDialog(QWidget* parent);
    QLabel* MessageLabel;
    QPushButton* CancelButton;
    // Called once, on the first Cancel.
    std::function<void()> OnCancel;
    bool Cancelled() const { return cancelled_; }
    void reject() override;

private:
    bool cancelled_ = false;
};

// Runs a run over many rows on a worker behind a modal box with its progress and Cancel (the
// user waits for it). The run reaches the list only through the main-thread calls it is given,
// which are served while the box waits; progress(done, total) moves the bar. Cancel stops the
// worker (a waiting request is aborted) and the box returns once the worker has ended. The run
// is a job of the given traits, held by jobs (may be null) while it runs. Returns what the work
// threw (the box closes then too), or that the run could not start (no worker thread; no box
// is waited for), empty when it ended without an error.
using ListRunWork = std::function<void(zb::MainThreadRunner& main, const std::atomic<bool>& stop,
                                       const std::function<void(int done, int total)>& progress)>;
// prompter shows what fails in the box's own handlers.
std::string RunBehindProgressBox(QWidget* owner, zb::Prompter& prompter, const QString& objectName,
                                 const QString& title, const QString& text, int total, zb::JobRegistry* jobs,
                                 zb::JobTraits traits, const ListRunWork& work);

class QtFetchRunner final : public zb::FetchRunner {
public:
    // The busy box is owned by parent (may be null).
    explicit QtFetchRunner(QWidget* parent) : parent_(parent) {}
    bool RunFetch(std::string_view what, std::function<void(const std::atomic<bool>& cancel)> work) override;

private:
    QWidget* parent_;
};
