#pragma once
// The hourglass over long work, and the normal cursor over a question asked during it.
#include <QApplication>
#include <QCursor>

#include <functional>
#include <string>

#include "boundary.h"

// Shows the busy cursor for its lifetime, whatever leaves the scope (a return or an error).
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Shows the normal cursor for its lifetime when a busy cursor is up; nothing otherwise.
class NormalCursor {
public:
    NormalCursor() : active_(QApplication::overrideCursor() != nullptr) {
        if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor() {
        if (active_) QApplication::restoreOverrideCursor();
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool active_;
};

// Asks whether to stop a running job (the question under the normal cursor); on Yes stops it
// under the busy cursor. False when the user keeps the job.
inline bool AskToStopJob(zb::Prompter& prompter, const std::string& question, const std::function<void()>& stop) {
    bool yes = false;
    {
        NormalCursor normal;
        yes = prompter.AskYesNo(question);
    }
    if (!yes) return false;
    BusyCursor busy;
    stop();
    return true;
}
