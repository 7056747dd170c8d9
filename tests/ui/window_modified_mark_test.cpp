// The window's modified mark follows the list, and the title is touched only when the mark
// changes: opening a list of many systems through File > Open does not touch it once per
// system, and the first edit afterwards marks the window at once.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "box_answers.h"
#include "newlocation.h"
#include "session.h"
#include "starlist.h"
#include "starsystem.h"
#include "startup.h"
#include "test_support.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

// Counts the window's modified-mark updates (each one sets the title anew).
class MarkUpdates : public QObject {
public:
    explicit MarkUpdates(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ModifiedChange) ++count;
        return false;
    }
};

using zbtest::GeneratedListText;

class WindowModifiedMarkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    QTemporaryDir dir_;
};

TEST_F(WindowModifiedMarkTest, OpeningAListTouchesTheTitleOnlyWhenTheMarkChanges) {
    constexpr int kSystems = 500;
    const std::string file = dir_.path().toStdString() + "/generated.zbl2";
    zbtest::WriteWholeFile(file, GeneratedListText(kSystems));
    struct Case {
        const char* what;
        bool modifiedBefore;
        int updates;  // of the mark during the open
    };
    const Case cases[] = {
        {"unmodified list", false, 0},
        {"modified list, discarded", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Before the window: its destruction may still ask.
        BoxAnswers boxes;
        TZorbetMainForm form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        zb::StarList& list = form.GetSession().List();
        if (c.modifiedBefore) {
            ASSERT_TRUE(list.SetListName("Changed"));
            ASSERT_TRUE(form.isWindowModified());
            boxes.Then(QStringLiteral("Discard"));
        }
        boxes.ThenFile(QString::fromStdString(file));
        MarkUpdates updates(form);
        auto* open = form.findChild<QAction*>(QStringLiteral("Open1"));
        ASSERT_NE(open, nullptr);
        open->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(boxes.UsedUp());
        ASSERT_EQ(list.SystemCount(), kSystems + 1);
        EXPECT_EQ(updates.count, c.updates);
        EXPECT_FALSE(form.isWindowModified());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Zorbet - (") + QString::fromStdString(file) +
                                          QStringLiteral(")[*]"));

        // The first edit afterwards marks the window at once; the next leaves the mark alone.
        updates.count = 0;
        list.SystemAt(3)->SetMainName("Edited");
        EXPECT_TRUE(form.isWindowModified());
        EXPECT_EQ(updates.count, 1);
        list.SystemAt(4)->SetMainName("Edited too");
        EXPECT_EQ(updates.count, 1);
    }
}

}  // namespace
