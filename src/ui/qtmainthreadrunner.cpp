#include "qtmainthreadrunner.h"

#include <QMetaObject>
#include <QPointer>

QtMainThreadRunner::QtMainThreadRunner(QObject* parent) : QObject(parent) {
    // Posted from the worker; runs on this object's (the GUI) thread at its next event.
    QPointer<QtMainThreadRunner> self(this);
    calls_.SetWake([self] {
        if (self) QMetaObject::invokeMethod(self.data(), [self] { if (self) self->calls_.RunPending(); }, Qt::QueuedConnection);
    });
}

QtMainThreadRunner::~QtMainThreadRunner() { calls_.SetWake(nullptr); }
