#include "zorbetmain.h"

#include "session.h"
#include "starlistmodel.h"

TZorbetMainForm::TZorbetMainForm(QWidget* parent)
    : QMainWindow(parent),
      listModel_(new StarListModel(this)),
      session_(std::make_unique<zb::Session>(*listModel_)) {
    listModel_->SetSource(&session_->List());
    setWindowTitle(QStringLiteral("Zorbet"));
    resize(851, 557);
}

TZorbetMainForm::~TZorbetMainForm() {
    // The list goes first; the model (a child) is deleted after this body.
    session_.reset();
    listModel_->SetSource(nullptr);
}
