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

// The busy cursors one owner shows and takes away again, counted: it never takes away more
// than it showed, so a busy cursor that other code set stays.
class OwnBusyCursors {
public:
    OwnBusyCursors() = default;
    ~OwnBusyCursors() { HideAll(); }
    OwnBusyCursors(const OwnBusyCursors&) = delete;
    OwnBusyCursors& operator=(const OwnBusyCursors&) = delete;
    void Show() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++shown_;
    }
    void Hide() {
        if (shown_ == 0) return;
        --shown_;
        QApplication::restoreOverrideCursor();
    }
    void HideAll() {
        while (shown_ > 0) Hide();
    }

private:
    int shown_ = 0;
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
