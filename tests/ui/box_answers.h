#pragma once
// Answers the real window's modal boxes (message boxes, file choosers, input boxes) from a
// script, the way a user would, so tests drive the program through its own dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace uitest {

// Answers the window's modal boxes in turn, as a user does (progress and busy boxes are left to
// end by themselves): a button's text, or one of
// kEscape, kCloseBox (the title bar's close box) and kReject (a file or input dialog cancelled).
// Every message box text is kept. A box with no answer left fails the test and ends it at once.
// Declare it before the window it answers for: the window's destruction may still ask.
class BoxAnswers {
public:
    static inline const QString kEscape = QStringLiteral("<Escape>");
    static inline const QString kCloseBox = QStringLiteral("<Close>");
    static inline const QString kReject = QStringLiteral("<Reject>");

    BoxAnswers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOne(); });
        timer_.start();
    }
    void Then(const QString& answer) { answers_.push_back(answer); }
    bool UsedUp() const { return answers_.empty(); }
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    void AnswerOne() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // A progress box or a look-up's busy box needs no answer: it closes when its run ends.
        if (qobject_cast<QProgressDialog*>(modal) != nullptr || modal->objectName() == QLatin1String("FetchBusyDialog"))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) texts_.push_back(box->text().toStdString());
        if (answers_.empty()) {
            ADD_FAILURE() << "a box nobody expected: " << (texts_.empty() ? std::string() : texts_.back());
            // The test ends here, failed: a box that comes back after each answer (each closing
            // activates the window again) would otherwise keep it running until killed.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        }
        const QString answer = answers_.front();
        answers_.pop_front();
        if (answer == kEscape) {
            QTest::keyClick(modal, Qt::Key_Escape);
        } else if (answer == kCloseBox) {
            modal->close();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal); answer == kReject && dialog != nullptr) {
            dialog->reject();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            chooser->selectFile(answer);
            QMetaObject::invokeMethod(chooser, "accept");
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setTextValue(answer);
            input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == answer) {
                    button->click();
                    return;
                }
            }
            ADD_FAILURE() << "no button " << answer.toStdString();
            box->close();
        }
    }

    QTimer timer_;
    std::deque<QString> answers_;
    std::vector<std::string> texts_;
};

}  // namespace uitest
