/*
 * Carries reports onto the GUI thread, dropping them once the dialog is deleted, and ends a
 * dialog's run through the port.
 */
#include "dr2relay.h"

#include <QMetaObject>
#include <QPointer>

#include "qtprompter.h"

void PostToDialog(QObject* target, std::function<void()> fn) {
    // QPointer becomes null if target is deleted before the queued call runs.
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target, [guard, fn = std::move(fn)] {
            if (guard) fn();
        },
        Qt::QueuedConnection);
}

bool DR2JobPort::StopJob(DR2DialogRun& run) {
    if (!run.IsRunning()) return false;
    Stop();
    return End(run);
}

void DR2JobPort::Guarded(const std::function<void()>& action, const std::function<void()>& restore) {
    RunGuarded(Prompter(), action, restore);
}
