#include "zorbetmain.h"

TZorbetMainForm::TZorbetMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zorbet"));
    resize(851, 557);
}
