#pragma once
// The program's main window. It owns the session (what the program holds at run time) from
// its creation to its destruction. Later issues fill it with the list of systems and the
// edit frames.
#include <QMainWindow>

#include <memory>

class StarListModel;

namespace zb {
class Session;
}

class TZorbetMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TZorbetMainForm(QWidget* parent = nullptr);
    ~TZorbetMainForm() override;

    zb::Session& GetSession() { return *session_; }
    StarListModel& ListModel() { return *listModel_; }

private:
    // The model outlives the session, whose list reports to it.
    StarListModel* listModel_;
    std::unique_ptr<zb::Session> session_;
};
