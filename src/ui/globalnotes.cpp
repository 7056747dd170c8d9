#include "globalnotes.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "starlist.h"

namespace {

// The list keeps CR LF breaks; the memo shows plain line feeds.
QString ForMemo(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

TFileGlobalNotes::TFileGlobalNotes(zb::StarList& list, QWidget* owner) : QDialog(owner), list_(list) {
    setWindowTitle(QStringLiteral("Global Notes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(487, 394);

    SL_NameEdit = new QLineEdit(this);
    SL_NameEdit->setObjectName(QStringLiteral("SL_NameEdit"));
    SL_AuthorEdit = new QLineEdit(this);
    SL_AuthorEdit->setObjectName(QStringLiteral("SL_AuthorEdit"));
    SL_SourceMemo = new QPlainTextEdit(this);
    SL_SourceMemo->setObjectName(QStringLiteral("SL_SourceMemo"));
    SL_NotesMemo = new QPlainTextEdit(this);
    SL_NotesMemo->setObjectName(QStringLiteral("SL_NotesMemo"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name "), this), 0, 0);
    layout->addWidget(SL_NameEdit, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Author"), this), 0, 2);
    layout->addWidget(SL_AuthorEdit, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Data Sources:"), this), 1, 0, 1, 4);
    layout->addWidget(SL_SourceMemo, 2, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("General Starlist Notes:"), this), 3, 0, 1, 4);
    layout->addWidget(SL_NotesMemo, 4, 0, 1, 4);
    layout->setRowStretch(2, 1);
    layout->setRowStretch(4, 2);

    // Filled once: activating the dialog again never replaces what is being typed.
    SL_NameEdit->setText(QString::fromStdString(list_.ListName()));
    SL_AuthorEdit->setText(QString::fromStdString(list_.Author()));
    SL_SourceMemo->setPlainText(ForMemo(list_.DataSources()));
    SL_NotesMemo->setPlainText(ForMemo(list_.Notes()));
}

bool TFileGlobalNotes::WriteBack(QString& problem) {
    const std::string name = SL_NameEdit->text().toStdString();
    const std::string author = SL_AuthorEdit->text().toStdString();
    const std::string sources = SL_SourceMemo->toPlainText().toStdString();
    const std::string notes = SL_NotesMemo->toPlainText().toStdString();
    // All or nothing: check on a scratch copy of the texts first.
    const std::string oldName = list_.ListName(), oldAuthor = list_.Author();
    const std::string oldSources = list_.DataSources(), oldNotes = list_.Notes();
    if (list_.SetListName(name) && list_.SetAuthor(author) && list_.SetDataSources(sources) &&
        list_.SetNotes(notes)) {
        return true;
    }
    list_.SetListName(oldName);
    list_.SetAuthor(oldAuthor);
    list_.SetDataSources(oldSources);
    list_.SetNotes(oldNotes);
    problem = QStringLiteral("The notes cannot hold the text \"$#@!#\" (the list file uses it for line breaks).\n"
                             "Please change it before closing.");
    return false;
}

bool TFileGlobalNotes::WriteBackOrWarn() {
    QString problem;
    if (WriteBack(problem)) return true;
    QMessageBox::warning(this, windowTitle(), problem);
    return false;
}

void TFileGlobalNotes::closeEvent(QCloseEvent* event) {
    // Typed text is never dropped: a text the list cannot hold keeps the dialog open.
    if (WriteBackOrWarn()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TFileGlobalNotes::done(int result) {
    // Escape: the texts go back as on any other close.
    if (WriteBackOrWarn()) QDialog::done(result);
}
