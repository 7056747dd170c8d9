#include "qtmainthreadrunner.h"

#include <QPointer>

#include "qtprompter.h"

QtMainThreadRunner::QtMainThreadRunner(zb::Prompter& prompter, QObject* parent) : QObject(parent) {
    // Posted from the worker; runs on this object's (the GUI) thread at its next event.
    QPointer<QtMainThreadRunner> self(this);
    calls_.SetWake([self, &prompter] {
        if (self) PostGuarded(prompter, self.data(), [self] {
            if (self) self->calls_.RunPending();
        });
    });
}

QtMainThreadRunner::~QtMainThreadRunner() { calls_.SetWake(nullptr); }
