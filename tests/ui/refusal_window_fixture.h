#pragma once
// The real main window as a user meets what the list refuses: a list opened through File > Open,
// its pages shown, fields typed into and left, its boxes answered and kept, and the activation
// that a box's end brings a real window (the offscreen platform sends none: the tests send it).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "box_answers.h"
#include "catalogue.h"
#include "frame_test_helpers.h"
#include "refusal_texts.h"
#include "session.h"
#include "starlist.h"
#include "starsystem.h"
#include "stardataedit.h"
#include "startup.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace uitest {

// The text a line or memo field shows.
inline QString FieldText(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit->text();
    return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}

// Types text over what the field holds, leaving the focus in it.
inline void TypeIntoField(QWidget* field, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        SelectAndType(edit, text);
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(field);
    FocusTo(memo);
    memo->selectAll();
    QTest::keyClicks(memo, text);
}

class RefusalWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override { ASSERT_TRUE(ShowExposed(form_)); }

    zb::StarList& List() { return form_.GetSession().List(); }
    QAction* Action(const char* name) { return FindAction(form_, name); }

    // A list file of the Sun and the systems that make fills (one each), opened through File >
    // Open with the first of them shown in the active window; its path.
    std::string OpenSystems(const std::vector<std::function<void(zb::StarSystem&)>>& make) {
        zb::Catalogue catalogue;
        zb::NoListView view;
        zb::StarList made(catalogue, view);
        for (const auto& fill : make) {
            made.AddNewSystem(false);
            fill(*made.SystemAt(made.SystemCount() - 1));
        }
        const std::string file = dir_.path().toStdString() + "/list" + std::to_string(++files_) + ".zbl2";
        std::ofstream(file, std::ios::binary) << made.FileText();
        OpenAndShowFirstSystem(form_, boxes_, file);
        return file;
    }
    std::string Open(const std::function<void(zb::StarSystem&)>& make) { return OpenSystems({make}); }
    // The list file read back on its own.
    static std::unique_ptr<zb::StarList> Reread(const std::string& file) {
        static zb::Catalogue catalogue;
        static zb::NoListView view;
        auto list = std::make_unique<zb::StarList>(catalogue, view);
        list->LoadFromFile(file);
        return list;
    }

    // The page (0 Names, 1 Components, 2 Fiction) and, on the second, the component tab.
    void ShowPage(int page, int componentTab = -1) {
        form_.SystemEditPageSet->setCurrentIndex(page);
        if (componentTab >= 0) form_.ComponentTabControl->setCurrentIndex(componentTab);
        QApplication::processEvents();
    }
    // Leaves the field the user typed into: the focus goes to the list of systems.
    void Leave() {
        FocusTo(form_.ListOfStarSystems);
        QApplication::processEvents();
    }
    // The activation a box's end brings a real window, and all it does: the window made active
    // again where the platform left it inactive, else the event sent as a window manager would.
    void Activate() {
        if (QApplication::activeWindow() != &form_) {
            form_.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
        } else {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&form_, &activate);
        }
        QApplication::processEvents();
    }
    // What the user does, its one box answered OK, then the activation the box's end brings.
    void AnsweringOneBox(const std::function<void()>& act, bool activate = true) {
        boxes_.Then(QStringLiteral("OK"));
        act();
        QApplication::processEvents();
        if (activate) Activate();
    }
    // Ctrl+S typed where the focus is, as a user saves without leaving the field.
    void CtrlS() {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : static_cast<QWidget*>(&form_), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // On the shown star's panel (or the white dwarf's): V +12.500 typed and left, the binary
    // status picked, then a fainter member's 13.5 typed and left, which fits (it needs 12.5 +
    // 2.5 log10 2 = 13.253 or more). The panel's V edit.
    QLineEdit* TypeAPairWithAFainter135(bool whiteDwarf, const char* status) {
        TCoreStarDataFrame& frame = *form_.StarDataCoreFrame;
        QLineEdit* v = whiteDwarf ? frame.WDVisMagEdit : frame.VisualMagEdit;
        QComboBox* picker = whiteDwarf ? frame.WDArityPicker : frame.ArityPicker;
        TypeOver(v, QStringLiteral("+12500"));
        QTest::keyClick(v, Qt::Key_Tab);
        const int index = picker->findText(QString::fromLatin1(status));
        EXPECT_GE(index, 0) << status;
        picker->setCurrentIndex(index);
        EXPECT_TRUE(frame.SecMagEdit->isEnabled());
        TypeOver(frame.SecMagEdit, QStringLiteral("135"));
        QTest::keyClick(frame.SecMagEdit, Qt::Key_Tab);
        QApplication::processEvents();
        return v;
    }
    // Every box shown since the mark.
    std::vector<std::string> BoxesSince(std::size_t mark) const {
        return {boxes_.Texts().begin() + static_cast<std::ptrdiff_t>(mark), boxes_.Texts().end()};
    }
    std::size_t Mark() const { return boxes_.Texts().size(); }

    QTemporaryDir dir_;
    int files_ = 0;
    // Before the window: its destruction may still ask.
    BoxAnswers boxes_;
    TZorbetMainForm form_;
};

}  // namespace uitest
