#pragma once
// Answers the real window's modal boxes (message boxes, file choosers, input boxes) from a
// script, the way a user would, so tests drive the program through its own dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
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
// end by themselves). Each answer names the kind of box it is for:
//   Then(button)     a message box: the text of the button to click;
//   ThenFile(path)   a file or folder chooser: the path typed and accepted;
//   ThenInput(text)  an input box: the text typed and accepted.
// Any of them may instead be one of the sentinels kEscape, kCloseBox (the title bar's close box),
// kReject (the dialog cancelled) and kReturn (Return pressed where the box has its focus, which
// chooses its default button), so ThenFile(kReject) cancels a chooser.
// Every message box text is kept. A box of another kind than the next answer's, and a box with
// no answer left, fail the test and end it at once.
// Declare it before the window it answers for: the window's destruction may still ask.
class BoxAnswers {
public:
    static inline const QString kEscape = QStringLiteral("<Escape>");
    static inline const QString kCloseBox = QStringLiteral("<Close>");
    static inline const QString kReject = QStringLiteral("<Reject>");
    static inline const QString kReturn = QStringLiteral("<Return>");

    BoxAnswers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOne(); });
        timer_.start();
    }
    void Then(const QString& button) { answers_.push_back({Kind::Message, button}); }
    void ThenFile(const QString& path) { answers_.push_back({Kind::File, path}); }
    void ThenInput(const QString& text) { answers_.push_back({Kind::Input, text}); }
    // Every answer given to its box (an answer on its way counts as not yet given).
    bool UsedUp() const { return answers_.empty() && !giving_; }
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    enum class Kind { Message, File, Input, Other };
    struct Answer {
        Kind kind;
        QString text;
    };

    static Kind KindOf(QWidget* modal) {
        if (qobject_cast<QMessageBox*>(modal) != nullptr) return Kind::Message;
        if (qobject_cast<QFileDialog*>(modal) != nullptr) return Kind::File;
        if (qobject_cast<QInputDialog*>(modal) != nullptr) return Kind::Input;
        return Kind::Other;
    }
    static std::string Quoted(const QString& text) { return "\"" + text.toStdString() + "\""; }
    static std::string Describe(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) return "a message box " + Quoted(box->text());
        if (qobject_cast<QFileDialog*>(modal) != nullptr) return "a file chooser " + Quoted(modal->windowTitle());
        if (auto* input = qobject_cast<QInputDialog*>(modal))
            return "an input box " + Quoted(modal->windowTitle() + QStringLiteral(": ") + input->labelText());
        return std::string("a dialog ") + modal->metaObject()->className() + " " + Quoted(modal->windowTitle());
    }
    static std::string Describe(const Answer& answer) {
        switch (answer.kind) {
            case Kind::Message: return "a message box's answer " + Quoted(answer.text);
            case Kind::File: return "a file chooser's answer " + Quoted(answer.text);
            case Kind::Input: return "an input box's answer " + Quoted(answer.text);
            case Kind::Other: break;
        }
        return "an answer " + Quoted(answer.text);
    }
    [[noreturn]] static void Fail(const std::string& what) {
        ADD_FAILURE() << what;
        // The test ends here, failed: a box that comes back after each answer (each closing
        // activates the window again), or one answered with what was meant for another, would
        // otherwise keep it running until killed.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }

    void AnswerOne() {
        if (giving_) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // A progress box or a look-up's busy box needs no answer: it closes when its run ends.
        if (qobject_cast<QProgressDialog*>(modal) != nullptr || modal->objectName() == QLatin1String("FetchBusyDialog"))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) texts_.push_back(box->text().toStdString());
        if (answers_.empty()) Fail("a box nobody expected: " + Describe(modal));
        const Answer answer = answers_.front();
        if (answer.kind != KindOf(modal))
            Fail(Describe(modal) + " came where " + Describe(answer) + " was queued next");
        answers_.pop_front();
        // Given from the event loop, not from this timer's callback: whatever the answer opens in
        // turn (a chooser's "file not found" box, the next question) is then answered as well.
        giving_ = true;
        QMetaObject::invokeMethod(
            &timer_,
            [this, target = QPointer<QWidget>(modal), answer] {
                giving_ = false;
                if (target != nullptr) Give(target, answer);
            },
            Qt::QueuedConnection);
    }

    void Give(QWidget* modal, const Answer& answer) {
        if (answer.text == kEscape) {
            QTest::keyClick(modal, Qt::Key_Escape);
        } else if (answer.text == kReturn) {
            // Where a user's Return goes: the widget holding the box's focus.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr && modal->isAncestorOf(focus) ? focus : modal, Qt::Key_Return);
        } else if (answer.text == kCloseBox) {
            modal->close();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal); answer.text == kReject && dialog != nullptr) {
            dialog->reject();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            chooser->selectFile(answer.text);
            // selectFile leaves the name field alone while it holds the focus, as it does once the
            // chooser is active: the path is typed there, as a user types it.
            if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(answer.text);
            // QFileDialog's accept (protected there), reached through QDialog's public one.
            static_cast<QDialog*>(chooser)->accept();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setTextValue(answer.text);
            input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            std::string buttons;
            for (QAbstractButton* button : box->buttons()) {
                const QString text = button->text().remove(QLatin1Char('&'));
                if (text == answer.text) {
                    button->click();
                    return;
                }
                buttons += " " + Quoted(text);
            }
            Fail(Describe(modal) + " has no button " + Quoted(answer.text) + ", only" + buttons);
        }
    }

    QTimer timer_;
    std::deque<Answer> answers_;
    bool giving_ = false;
    std::vector<std::string> texts_;
};

}  // namespace uitest
