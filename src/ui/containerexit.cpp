/*
 * Turns the container's own mouse presses and application focus changes into the clicked and
 * exited signals; the focus test goes through Holds, which counts the container itself and any
 * descendant of it.
 */
#include "containerexit.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

ContainerWatcher::ContainerWatcher(QWidget* container) : QObject(container), container_(container) {
    container->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &ContainerWatcher::FocusChanged);
}

bool ContainerWatcher::Holds(const QWidget* widget) const {
    return widget != nullptr && container_ != nullptr && (widget == container_ || container_->isAncestorOf(widget));
}

void ContainerWatcher::FocusChanged(QWidget* old, QWidget* now) {
    // Focus going to another window (or none) is not leaving: the focus comes back here.
    if (now == nullptr || container_ == nullptr || now->window() != container_->window()) return;
    // Only a move from inside to outside emits; inside to inside and outside to inside stay
    // silent.
    if (Holds(old) && !Holds(now)) emit exited();
}

bool ContainerWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::MouseButtonPress) emit clicked();
    return QObject::eventFilter(watched, event);
}
