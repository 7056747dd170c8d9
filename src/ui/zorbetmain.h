#pragma once
// The program's main window. Later issues fill it with the list of systems and the edit frames.
#include <QMainWindow>

class TZorbetMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TZorbetMainForm(QWidget* parent = nullptr);
};
