#include "dr2relay.h"

#include <QMetaObject>
#include <QPointer>

void PostToDialog(QObject* target, std::function<void()> fn) {
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target, [guard, fn = std::move(fn)] {
            if (guard) fn();
        },
        Qt::QueuedConnection);
}
