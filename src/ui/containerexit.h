#pragma once
// "The frame (or group box) is left" and "the frame itself is clicked" for a container widget:
// the focus moving from a control inside it to a control outside it in the same window, and a
// mouse press on the container's own background.
#include <QObject>
#include <QPointer>

class QWidget;

class ContainerWatcher final : public QObject {
    Q_OBJECT
public:
    explicit ContainerWatcher(QWidget* container);

signals:
    void exited();
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* old, QWidget* now);
    bool Holds(const QWidget* widget) const;

    QPointer<QWidget> container_;
};
