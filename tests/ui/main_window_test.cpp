#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "session.h"
#include "zorbetmain.h"

TEST(MainWindow, OpensWithTitleZorbet) {
    TZorbetMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zorbet"));
    EXPECT_TRUE(form.isVisible());
    // A new window starts with an empty session.
    EXPECT_EQ(form.GetSession().TGAS().Count(), 0);
    EXPECT_EQ(form.GetSession().GetCatalogue().GaiaDR2IDSet().Count(), 0u);
}

int main(int argc, char** argv) {
    // The GUI tests never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
