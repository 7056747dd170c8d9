// The cluster dialog: new and deleted clusters, the selection after a deletion, the maximum
// link distance typed into its edit, the links of a cluster and its Plorex list.
#include "clusteredit.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maskedfield.h"
#include "session.h"
#include "starlistmodel.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

// Also records the caption, prompt and default text of every input query and the filters of
// the save chooser.
class RecordingPrompter final : public ScriptedPrompter {
public:
    std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                          std::string_view text) override {
        queries.push_back(std::string(caption) + "|" + std::string(prompt) + "|" + std::string(text));
        return ScriptedPrompter::InputQuery(caption, prompt, text);
    }
    std::optional<std::string> ChooseSaveFile(std::string_view caption, std::string_view filter,
                                              std::string_view suggestedPath) override {
        filters.emplace_back(filter);
        return ScriptedPrompter::ChooseSaveFile(caption, filter, suggestedPath);
    }
    std::vector<std::string> queries;
    std::vector<std::string> filters;
};

std::string FirstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

class ClusterEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    ClusterEditTest() {
        model_.SetSource(&list_);
        dialog_ = new TClusterEditForm(list_, prompter_, nullptr);
    }
    ~ClusterEditTest() override { delete dialog_.data(); }

    zb::ClusterList& Clusters() { return list_.GetCatalogue().Clusters(); }
    // A new system of one star at RA 0h, Dec 0 (J2000) and the parallax (mas).
    zb::StarSystem& AddSystem(const std::string& name, double parallax) {
        list_.AddNewSystem(false);
        zb::StarSystem& system = *list_.SystemAt(list_.SystemCount() - 1);
        EXPECT_TRUE(system.SetMainName(name));
        EXPECT_TRUE(system.GetLocation()->SetRADecText(zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00"));
        EXPECT_TRUE(system.GetLocation()->SetParallax(parallax, 0.0));
        return system;
    }
    void Show() {
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_));
    }
    // Types into the distance edit (after clearing it) and leaves it for the New button.
    void TypeDistance(const QString& keys) {
        dialog_->MaxLinkDistEdit->setFocus();
        QApplication::processEvents();
        dialog_->MaxLinkDistEdit->selectAll();
        QTest::keyClick(dialog_->MaxLinkDistEdit, Qt::Key_Delete);
        dialog_->MaxLinkDistEdit->setCursorPosition(0);
        if (!keys.isEmpty()) QTest::keyClicks(dialog_->MaxLinkDistEdit, keys);
        dialog_->NewClusterBtn->setFocus();
        QApplication::processEvents();
    }
    QStringList Names() const {
        QStringList names;
        for (int i = 0; i < dialog_->ClusterListBox->count(); ++i) names << dialog_->ClusterListBox->item(i)->text();
        return names;
    }
    bool ButtonsEnabled() const {
        const bool on = dialog_->DeleteClusterBtn->isEnabled();
        EXPECT_EQ(dialog_->SetLinksBtn->isEnabled(), on);
        EXPECT_EQ(dialog_->MakePlorexBtn->isEnabled(), on);
        return on;
    }
    QString MemoFirstLine() const { return dialog_->ClusterReportMemo->toPlainText().section(QLatin1Char('\n'), 0, 0); }

    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    RecordingPrompter prompter_;
    QPointer<TClusterEditForm> dialog_;
};

TEST_F(ClusterEditTest, CaptionControlsAndTheFirstShowing) {
    ASSERT_EQ(Clusters().AddCluster("Hyades"), 1);
    ASSERT_EQ(Clusters().AddCluster("Ursa Major Group"), 2);
    ASSERT_TRUE(Clusters().SetMaxLinkDistance(7.5));
    delete dialog_.data();
    dialog_ = new TClusterEditForm(list_, prompter_, nullptr);
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Cluster Editing"));
    EXPECT_FALSE(dialog_->isModal());
    EXPECT_TRUE(dialog_->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog_->NewClusterBtn->text(), QStringLiteral("New Cluster..."));
    EXPECT_EQ(dialog_->DeleteClusterBtn->text(), QStringLiteral("Delete Cluster"));
    EXPECT_EQ(dialog_->SetLinksBtn->text(), QStringLiteral("Set Links..."));
    EXPECT_EQ(dialog_->MakePlorexBtn->text(), QStringLiteral("Make Plorex lst ..."));
    for (const char* name : {"ClusterListBox", "NewClusterBtn", "DeleteClusterBtn", "SetLinksBtn", "MakePlorexBtn",
                             "MaxLinkDistEdit", "ClusterReportMemo"})
        EXPECT_NE(dialog_->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(Names(), (QStringList{"Hyades", "Ursa Major Group"}));
    EXPECT_FALSE(ButtonsEnabled());
    // 7.5 with two decimals in five characters: " 7.50"; the mask keeps the blank as a space.
    EXPECT_EQ(dialog_->MaxLinkDistEdit->displayText(), QStringLiteral(" 7.50"));
    EXPECT_FALSE(dialog_->MaxLinkDistField->Modified());
}

TEST_F(ClusterEditTest, SelectingAClusterShowsItsReportAndEnablesTheButtons) {
    zb::StarSystem& alpha = AddSystem("Alpha", 100.0);
    ASSERT_EQ(Clusters().AddCluster("Hyades"), 1);
    ASSERT_TRUE(Clusters().At(0).AddMember(alpha));
    dialog_->FormActivate();
    dialog_->ClusterListBox->setCurrentRow(0);
    EXPECT_TRUE(ButtonsEnabled());
    const QStringList lines = dialog_->ClusterReportMemo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Hyades"));
    EXPECT_EQ(lines[1], QStringLiteral("Systems: Alpha"));
    EXPECT_EQ(lines[2], QStringLiteral("1 Systems, 1 Stars/Brown Dwarfs."));
}

TEST_F(ClusterEditTest, NewClusterAnswers) {
    ASSERT_EQ(Clusters().AddCluster("Hyades"), 1);
    dialog_->FormActivate();
    struct Case {
        const char* what;
        std::optional<std::string> answer;  // nothing: cancelled
        const char* message;                // nullptr: none
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, nullptr, {"Hyades"}},
        {"empty", std::string(), "The Cluster Name cannot be empty!", {"Hyades"}},
        {"same name", std::string("Hyades"), "The Cluster already exists", {"Hyades"}},
        {"other letter case", std::string("hYADES"), "The Cluster already exists", {"Hyades"}},
        {"new", std::string("Pleiades"), nullptr, {"Hyades", "Pleiades"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t shownBefore = prompter_.Shown().size();
        prompter_.Then(ScriptedPrompter::Text{c.answer});
        dialog_->NewClusterBtn->click();
        EXPECT_EQ(prompter_.queries.back(), "Cluster Name Entry|Enter a new cluster name:|New Cluster");
        ASSERT_EQ(prompter_.Shown().size(), shownBefore + (c.message != nullptr ? 2u : 1u));
        if (c.message != nullptr) {
            EXPECT_EQ(prompter_.Shown().back(), c.message);
        }
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Clusters().ClusterNameList().size(), static_cast<std::size_t>(c.names.size()));
    }
    // The new cluster is selected, the buttons are on, and the list has something to save.
    EXPECT_EQ(dialog_->ClusterListBox->currentRow(), 1);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(Clusters().At(1).Name(), "Pleiades");
    EXPECT_TRUE(list_.IsModified());
}

TEST_F(ClusterEditTest, RefusedNamesLeaveTheListUnmodified) {
    prompter_.Then(ScriptedPrompter::Text{std::string()});
    dialog_->NewClusterBtn->click();
    EXPECT_FALSE(list_.IsModified());
    EXPECT_EQ(Clusters().Count(), 0);
}

TEST_F(ClusterEditTest, DeletingSelectsTheItemAtTheSamePlaceOrTheNewLast) {
    zb::StarSystem& alpha = AddSystem("Alpha", 100.0);
    for (const char* name : {"Hyades", "Pleiades", "Ursa Major"}) Clusters().AddCluster(name);
    ASSERT_TRUE(Clusters().At(1).AddMember(alpha));
    dialog_->FormActivate();

    // Nothing selected: nothing happens.
    dialog_->DeleteClusterBtn->setEnabled(true);
    dialog_->DeleteClusterBtn->click();
    EXPECT_EQ(Clusters().Count(), 3);

    // The middle one: the next takes its place and is shown; its members forget the name.
    dialog_->ClusterListBox->setCurrentRow(1);
    dialog_->DeleteClusterBtn->click();
    EXPECT_EQ(Names(), (QStringList{"Hyades", "Ursa Major"}));
    EXPECT_EQ(Clusters().ClusterNameList(), (zb::StringList{"Hyades", "Ursa Major"}));
    EXPECT_FALSE(alpha.InCluster("Pleiades"));
    EXPECT_EQ(dialog_->ClusterListBox->currentRow(), 1);
    EXPECT_EQ(MemoFirstLine(), QStringLiteral("Ursa Major"));
    EXPECT_TRUE(ButtonsEnabled());

    // The last one: the new last is selected.
    dialog_->DeleteClusterBtn->click();
    EXPECT_EQ(Names(), QStringList{"Hyades"});
    EXPECT_EQ(dialog_->ClusterListBox->currentRow(), 0);
    EXPECT_EQ(MemoFirstLine(), QStringLiteral("Hyades"));
    EXPECT_TRUE(ButtonsEnabled());

    // The only one: the memo is cleared and the buttons go off.
    dialog_->DeleteClusterBtn->click();
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_EQ(Clusters().Count(), 0);
    EXPECT_TRUE(dialog_->ClusterReportMemo->toPlainText().isEmpty());
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_TRUE(list_.IsModified());
}

TEST_F(ClusterEditTest, LeavingTheDistanceEdit) {
    ASSERT_TRUE(Clusters().SetMaxLinkDistance(12.5));
    dialog_->FormActivate();
    Show();
    // "05.50" read as a number is 5.5; the edit is no longer modified.
    TypeDistance(QStringLiteral("05.50"));
    EXPECT_DOUBLE_EQ(Clusters().MaxLinkDistance(), 5.5);
    EXPECT_FALSE(dialog_->MaxLinkDistField->Modified());
    EXPECT_TRUE(list_.IsModified());

    // Only digits go in: letters are refused by the mask, so "1x2.25" is 12.25.
    TypeDistance(QStringLiteral("1x2.25"));
    EXPECT_DOUBLE_EQ(Clusters().MaxLinkDistance(), 12.25);

    // A blank edit is no number: the distance becomes 0 and the edit stays modified.
    TypeDistance(QString());
    EXPECT_DOUBLE_EQ(Clusters().MaxLinkDistance(), 0.0);
    EXPECT_TRUE(dialog_->MaxLinkDistField->Modified());
}

TEST_F(ClusterEditTest, SetLinksShowsTheReportWithTheLinkedSystems) {
    // All on the line of sight at RA 0, Dec 0: 3261.56378 / parallax gives 10.00 ly for
    // Alpha, 12.00 ly for Beta (2 ly from Alpha) and 30.00 ly for Gamma (20 ly from Alpha).
    zb::StarSystem& alpha = AddSystem("Alpha", 326.156378);
    AddSystem("Beta", 271.796982);
    AddSystem("Gamma", 108.718793);
    ASSERT_EQ(Clusters().AddCluster("Group"), 1);
    ASSERT_TRUE(Clusters().At(0).AddMember(alpha));
    ASSERT_TRUE(Clusters().SetMaxLinkDistance(5.0));
    dialog_->FormActivate();
    dialog_->ClusterListBox->setCurrentRow(0);
    EXPECT_FALSE(dialog_->ClusterReportMemo->toPlainText().contains(QStringLiteral("Beta")));

    dialog_->SetLinksBtn->click();
    EXPECT_TRUE(dialog_->SetLinksBtn->isEnabled());
    ASSERT_EQ(Clusters().At(0).LinkedCount(), 1);
    // The Sun is 10 ly from Alpha and Gamma 20: only Beta is within 5 ly.
    EXPECT_TRUE(dialog_->ClusterReportMemo->toPlainText().endsWith(QStringLiteral("\n(No Cluster) : Beta")))
        << dialog_->ClusterReportMemo->toPlainText().toStdString();
    EXPECT_TRUE(prompter_.Shown().empty());
}

// The Sun's Plorex text is fixed: its label "Sol" (no question marks for the Sun), then
// "/Sol/0/G2V/1///0,0,0".
TEST_F(ClusterEditTest, MakePlorexWritesTheClusterUnderANameEndingInLst) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    ASSERT_EQ(Clusters().AddCluster("Local"), 1);
    ASSERT_TRUE(Clusters().At(0).AddMember(*list_.SystemAt(0)));
    dialog_->FormActivate();
    dialog_->ClusterListBox->setCurrentRow(0);
    struct Case {
        std::string typed;
        std::string written;
    };
    for (const Case& c : std::vector<Case>{{"plain", "plain.lst"}, {"UPPER.LST", "UPPER.LST"}, {"list.txt", "list.txt.lst"}}) {
        SCOPED_TRACE(c.typed);
        prompter_.Then(ScriptedPrompter::Path{folder + c.typed});
        dialog_->MakePlorexBtn->click();
        EXPECT_EQ(FirstLine(folder + c.written), "Sol/Sol/0/G2V/1///0,0,0");
        if (c.typed != c.written) {
            EXPECT_FALSE(std::filesystem::exists(folder + c.typed));
        }
    }
    EXPECT_EQ(prompter_.filters.front(), "Plorex Star List (*.lst)|*.lst");
    EXPECT_EQ(prompter_.Shown().size(), 3u);  // the choosers only

    // An existing file is replaced only on Yes; the question names it with its extension.
    prompter_.Then(ScriptedPrompter::Path{folder + "plain"}).Then(ScriptedPrompter::YesNo{false});
    std::ofstream(folder + "plain.lst", std::ios::trunc) << "kept";
    dialog_->MakePlorexBtn->click();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "plain.lst already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(FirstLine(folder + "plain.lst"), "kept");

    // A file that cannot be written is reported, never passed over in silence.
    prompter_.Then(ScriptedPrompter::Path{folder + "missing/cluster"});
    dialog_->MakePlorexBtn->click();
    ASSERT_EQ(prompter_.Shown().size(), 7u);
    EXPECT_FALSE(prompter_.Shown().back().empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "missing"));
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(ClusterEditTest, ActivationRefillsTheNamesAndKeepsTheSelectionByName) {
    for (const char* name : {"Hyades", "Pleiades"}) Clusters().AddCluster(name);
    dialog_->FormActivate();
    dialog_->ClusterListBox->setCurrentRow(1);
    // The main window replaced the clusters meanwhile (a file opened, say).
    Clusters().Replace(zb::StringList{"Alpha Persei", "Pleiades"});
    ASSERT_TRUE(Clusters().SetMaxLinkDistance(3.25));
    dialog_->FormActivate();
    EXPECT_EQ(Names(), (QStringList{"Alpha Persei", "Pleiades"}));
    EXPECT_EQ(dialog_->ClusterListBox->currentItem()->text(), QStringLiteral("Pleiades"));
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(dialog_->MaxLinkDistEdit->displayText(), QStringLiteral(" 3.25"));
    // And when the selected cluster is gone, nothing is selected and the buttons are off.
    Clusters().Replace(zb::StringList{"Alpha Persei"});
    dialog_->FormActivate();
    EXPECT_EQ(dialog_->ClusterListBox->currentRow(), -1);
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_TRUE(dialog_->ClusterReportMemo->toPlainText().isEmpty());
}

}  // namespace
