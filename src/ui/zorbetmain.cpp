#include "zorbetmain.h"

#include "session.h"

TZorbetMainForm::TZorbetMainForm(QWidget* parent) : QMainWindow(parent), session_(std::make_unique<zb::Session>()) {
    setWindowTitle(QStringLiteral("Zorbet"));
    resize(851, 557);
}

TZorbetMainForm::~TZorbetMainForm() = default;
