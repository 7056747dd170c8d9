#pragma once
// The main of a GUI test program: offscreen unless the environment names a platform, the user's
// folders pointed at a scratch folder of the program's own, then every test.
#include <QApplication>

#include <gtest/gtest.h>

#include "test_support.h"

namespace uitest {

inline int RunGuiTests(int argc, char** argv) {
    // The GUI tests never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's records for the user (file dialogs' recent places) stay out of the user's home.
    const zbtest::ScratchUserFolders userFolders;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace uitest
