#pragma once
// What the tests of the whole main window share: the window made with its services and shown,
// and its menu items found and chosen as a user chooses them.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "box_answers.h"
#include "catalogue.h"
#include "session.h"
#include "starlist.h"
#include "starsystem.h"
#include "zorbetmain.h"

namespace uitest {

// The window shown as the user sees it: exposed, and its first activation's work done. False
// (a test failure) when it was never exposed.
inline bool ShowExposed(QWidget& window) {
    window.show();
    const bool exposed = QTest::qWaitForWindowExposed(&window);
    EXPECT_TRUE(exposed);
    QApplication::processEvents();
    return exposed;
}

// The main window asking these services, shown and exposed.
inline std::unique_ptr<TZorbetMainForm> ShowMainWindow(const ServiceSettings& services) {
    auto window = std::make_unique<TZorbetMainForm>(nullptr, services);
    ShowExposed(*window);
    return window;
}

// The window's menu item of that object name; a failure when there is none.
inline QAction* FindAction(QWidget& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// The item chosen as a user does: its menu opened first (which sets the items' states); a
// failure when it is missing or disabled.
inline void TriggerAsUser(QWidget& window, const char* name) {
    QAction* action = FindAction(window, name);
    if (action == nullptr) return;
    for (QObject* holder : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) emit menu->aboutToShow();
    }
    if (!action->isEnabled()) {
        ADD_FAILURE() << name << " is disabled";
        return;
    }
    action->trigger();
}

// File > Open of file as a user chooses it, a list with unsaved work (or values it refused) being
// discarded first; then the first system after the Sun shown in the active window. A failure
// when the list did not take the file.
inline void OpenAndShowFirstSystem(TZorbetMainForm& form, BoxAnswers& boxes, const std::string& file) {
    if (form.isWindowModified()) boxes.Then(QStringLiteral("Discard"));
    boxes.ThenFile(QString::fromStdString(file));
    FindAction(form, "Open1")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(form.GetSession().List().FileName(), file);
    form.ListOfStarSystemsClick(1);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QApplication::processEvents();
}

// The list file's text of a list holding the Sun and one new system that make fills.
inline std::string OneSystemListText(const std::function<void(zb::StarSystem&)>& make) {
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList made(catalogue, view);
    made.AddNewSystem(false);
    make(*made.SystemAt(1));
    return made.FileText();
}

}  // namespace uitest
