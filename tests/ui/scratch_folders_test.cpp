// The test program keeps what Qt records for the user (a file dialog's recent places) in its
// own scratch folder, never in the user's home.
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "box_answers.h"
#include "qtprompter.h"
#include "test_support.h"

namespace {

TEST(ScratchFolders, AFileDialogRecordsItsPlacesInTheProgramsOwnFolder) {
    zbtest::TempDir chosenFolder("zb-chosen");
    uitest::BoxAnswers boxes;
    boxes.ThenFile(QString::fromStdString(chosenFolder.File("list.zbl2")));
    QtPrompter prompter(nullptr);
    const std::optional<std::string> chosen = prompter.ChooseSaveFile("Save As", "Star lists (*.zbl2)", "");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(boxes.UsedUp());

    // Where Qt's file dialogs keep their settings for this user.
    const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    // Compared as canonical paths: Qt gives the folder cleaned, while the temporary folder may
    // be named with "..", "." or a symbolic link.
    const std::filesystem::path file = std::filesystem::weakly_canonical(settings.fileName().toStdString());
    std::filesystem::path temporary = std::filesystem::weakly_canonical(std::filesystem::temp_directory_path());
    if (temporary.filename().empty()) temporary = temporary.parent_path();  // a trailing "/"
    const auto inside = std::mismatch(temporary.begin(), temporary.end(), file.begin(), file.end());
    EXPECT_TRUE(inside.first == temporary.end()) << file << " lies outside " << temporary;
    // The dialog did write there: the check above looked at the file really used.
    EXPECT_NE(zbtest::ReadWholeFile(file.string()).find(chosenFolder.Path().filename().string()), std::string::npos)
        << file;
}

}  // namespace
