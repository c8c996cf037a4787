// The recycle-bin window on the profile open in the navigator: what it lists, the places it
// offers, a restore at the old place and below the centre, and emptying after a question.

#include "editing/deletebranchdialog.h"
#include "editing/recyclebindialog.h"
#include "platform/paths.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/recyclebin.h"
#include "tests/support/profilecontent.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Joins columns 0 and 2 of each top-level row, so a branch of two objects, 125 with its child
// 1253, reads "Объект 125|2". Column 1 is left out and no test here checks it.
QStringList rowsOf(const QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + u'|' + item->text(2);
    }
    return rows;
}

QStringList placesOf(const QComboBox* box) {
    QStringList places;
    for (int i = 0; i < box->count(); ++i)
        places << box->itemText(i);
    return places;
}

// The tagged tree 1 - 12 (123 - 1234, 125 - 1253), 1 - 13; 125 and then 13 deleted as the
// delete dialog deletes them, the navigator at the root.
class RecycleBinDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildBranchTree(f.profile());
        f.open();
        before = contentOf(profileFolder());
        // The order matters: the list shows the latest deletion first, so 13 becomes row 0 and 125
        // row 1, and the tests address rows by these numbers.
        for (const char* id : {"125", "13"}) {
            State.CurrentObjectID = QString::fromLatin1(id);
            deleteBranchDialog->deleteBranch(State.CurrentObjectID);
        }
        State.CurrentObjectID = RootObjectID;
        ASSERT_TRUE(f.shell().LoadTree(RootObjectID));
    }
    RecycleBinDialog& bin() { return *recycleBinDialog; }
    // Call it after the centre is set, since the places offered depend on the centre.
    void showBin() {
        bin().forOpenProfile();
        bin().show();
    }
    // Selects the row before searching the places, because they differ from entry to entry. An
    // unknown place fails the assertion, which leaves only this helper: the calling test runs on
    // with the previous choice.
    void choose(int row, const QString& place) {
        bin().m_entries->setCurrentItem(bin().m_entries->topLevelItem(row));
        const int at = bin().m_placeBox->findText(place);
        ASSERT_GE(at, 0) << place.toStdString();
        bin().m_placeBox->setCurrentIndex(at);
    }
    ShellFixture f;
    ProfileContent before;
};

TEST_F(RecycleBinDialogTest, RestoresAtTheOldPlaceThenBelowTheCentre) {
    showBin();
    // The places checked next belong to row 0, current without a click. Connection 2 is missing
    // from them because 12 holds it.
    EXPECT_EQ(rowsOf(bin().m_entries), QStringList({"Объект 13|1", "Объект 125|2"}));
    EXPECT_FALSE(bin().m_emptyNote->isVisible());
    // 13's old place is the root's connection 3; the root's other free connections follow.
    EXPECT_EQ(placesOf(bin().m_placeBox),
              QStringList({"На прежнее место", "К объекту «Корень», связь 1",
                           "К объекту «Корень», связь 4", "К объекту «Корень», связь 5",
                           "К объекту «Корень», связь 6"}));

    choose(0, QStringLiteral("На прежнее место"));
    bin().m_restoreButton->click();
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_EQ(rowsOf(bin().m_entries), QStringList({"Объект 125|2"}));
    // value(0) gives an empty string when the object has no content, so a failed restore shows as
    // a mismatch.
    EXPECT_EQ(objectContent(profileFolder(), QStringLiteral("13")).value(0),
              QStringLiteral("Объект 13"));

    // 125's old place is free, but the user puts it below the root.
    choose(0, QStringLiteral("К объекту «Корень», связь 4"));
    // With 13 gone from the list, row 0 is now 125.
    bin().m_restoreButton->click();
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_TRUE(bin().m_emptyNote->isVisible());
    EXPECT_FALSE(bin().m_restoreButton->isEnabled());
    EXPECT_FALSE(bin().m_emptyButton->isEnabled());
    // Below connection 4 of the root the branch gets new IDs: 125 becomes 14 and its child 1253
    // becomes 143, still on connection 3. The tagged texts keep the old numbers, which proves that
    // the content moved along, while the links name the new IDs.
    EXPECT_EQ(objectContent(profileFolder(), QStringLiteral("14")),
              taggedContent("125", {"1", "0", "143", "0", "0", "0"}));
    EXPECT_EQ(objectContent(profileFolder(), QStringLiteral("143")),
              taggedContent("1253", {"14", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(objectContent(profileFolder(), QStringLiteral("125")), QStringList());
    bin().hide();
}

TEST_F(RecycleBinDialogTest, OffersOnlyFreePlacesOfTheCentre) {
    // The centre is 12, whose connection 5 (125's old place) now holds a new object.
    f.profile().addChild(QStringLiteral("12"), 5, QStringLiteral("Новый"));
    f.profile().release();
    // The new object was written through the profile builder, so the navigator's table is reopened
    // before the tree is loaded from it.
    navigator().table().reopen();
    State.CurrentObjectID = QStringLiteral("12");
    ASSERT_TRUE(f.shell().LoadTree(State.CurrentObjectID));
    showBin();
    // Row 1 is 125. Of the six connections of 12, the first leads to its parent, 3 holds 123 and 5
    // the new object, which leaves 2, 4 and 6 and no old place.
    choose(1, QStringLiteral("К объекту «Объект 12», связь 2"));
    EXPECT_EQ(placesOf(bin().m_placeBox),
              QStringList({"К объекту «Объект 12», связь 2", "К объекту «Объект 12», связь 4",
                           "К объекту «Объект 12», связь 6"}));
    bin().hide();
}

TEST_F(RecycleBinDialogTest, EmptiesOnlyWhenTheUserAgrees) {
    showBin();
    const QStringList listed = rowsOf(bin().m_entries);
    // Refusal comes first, because agreeing leaves nothing to ask about.
    for (const bool agree : {false, true}) {
        f.ui.questions.clear();
        f.ui.confirmAnswer = agree;
        bin().m_emptyButton->click();
        // Stops the test here if no question came, as the next line reads the first one.
        ASSERT_EQ(f.ui.questions.size(), 1);
        EXPECT_TRUE(f.ui.questions[0].contains(QStringLiteral("навсегда"))) << f.ui.questions[0];
        EXPECT_EQ(rowsOf(bin().m_entries), agree ? QStringList() : listed);
        // Checks the stored records as well as the list on screen.
        EXPECT_EQ(ReadRecycleBin(navigator().table().database()).size(), agree ? 0u : 2u);
    }
    // Emptying must also clear the files kept on disk; entryList is empty for a missing folder
    // too, so either outcome passes.
    EXPECT_EQ(
        QDir(recycleFolder(profileFolder())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList());
    EXPECT_EQ(f.ui.errors, QStringList());
    if (const QString dir = qEnvironmentVariable("ORV_SHOT_DIR"); !dir.isEmpty())
        bin().grab().save(dir + QStringLiteral("/recycle-bin-empty.png"));
    bin().hide();
}

} // namespace
