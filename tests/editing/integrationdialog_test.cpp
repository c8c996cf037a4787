// The integration dialog as a user drives it: the list of the Save folder, OK at a free
// position, what it refuses, and a failure that leaves profile and view as they were.

#include "editing/integrationdialog.h"
#include "editing/profilebusy.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/view.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/profiles.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

const QString Source = QStringLiteral("Источник");

// Reads through a data set of its own, so the answer is what the database holds and not what the
// shell's table shows. A missing row gives an empty list, which equals none of the six-link lists
// expected below and whose value(0) is an empty string.
QStringList storedRow(const QString& id) {
    DataSet t;
    t.setConnection(connectionString());
    t.openTable();
    QStringList row;
    if (t.locate(col::ObjectID, id))
        for (int k = 1; k <= 6; ++k)
            row << t.fieldText(connectColumn(k));
    return row;
}

// Resolves symbolic links, so two spellings of one folder compare equal. Qt returns an empty
// string for a path that does not exist, so two missing paths would compare equal as well.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// "Тест" with 1 - 15, the navigator on 15; "Источник" with 1 - 12 - 123 and 13.
class IntegrationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.profile().addChild(RootObjectID, 5, QStringLiteral("Пятый"));
        // The other profile is finished and released before the shell opens "Тест". Its
        // identifiers are the parent's plus the connection number: connection 3 of "12" is "123".
        ProfileBuilder source(Source, QStringLiteral("Другое дерево"));
        source.addChild(RootObjectID, 2, QStringLiteral("Ветвь"));
        source.addChild(RootObjectID, 3, QStringLiteral("Лист"));
        source.addChild(QStringLiteral("12"), 3, QStringLiteral("Глубже"));
        source.release();
        // A document in the deepest folder lets the first test see that the files of an object are
        // copied along with its row.
        QFile note(objectFolderIn(profileFolderOf(Source), QStringLiteral("123")) +
                   QStringLiteral("/заметка.txt"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("текст");
        note.close();
        f.open();
        ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("15")));
        // What opening and loading reported is dropped, so the tests count what the dialog itself
        // says.
        f.ui.messages.clear();
    }
    IntegrationDialog& dialog() { return *integrationDialog; }
    // Shows the dialog at a slot as the second picture menu does and picks an entry.
    void showAndPick(int slot, const QString& entry) {
        // The slot must be set before the dialog is shown and confirmed, because OK acts on it.
        dialog().m_slot = quint8(slot);
        dialog().show();
        for (int i = 0; i < dialog().itemCount(); ++i)
            if (dialog().itemName(i) == entry)
                dialog().selectItem(i);
        // An entry missing from the list leaves the loop without a selection made, and this
        // assertion reports it. It ends this helper, not the test that called it.
        ASSERT_EQ(dialog().itemName(dialog().selectedIndex()), entry);
    }
    int rowCount() {
        DataSet t;
        t.setConnection(connectionString());
        t.openTable();
        return t.recordCount();
    }
    // The centre is kept in three places that must agree: the program state, the current directory
    // and the row the shell's table stands on. An integration that moves one of them has to bring
    // it back, whether it succeeds or not.
    void expectViewOnFifteen() {
        EXPECT_EQ(State.CurrentObjectID, QStringLiteral("15"));
        EXPECT_EQ(canonical(currentDir()), canonical(objectFolder(QStringLiteral("15"))));
        ASSERT_TRUE(f.shell().m_objects.active());
        EXPECT_EQ(f.shell().m_objects.fieldText(col::ObjectID), QStringLiteral("15"));
    }
    ShellFixture f;
};

// The other root "1" becomes "153", and this prefix replaces the leading "1" of its descendants:
// "12" turns into "1532", "13" into "1533" and "123" into "15323".
TEST_F(IntegrationDialogTest, OkHangsTheOtherTreeAtTheSlotAndRedrawsAroundTheCentre) {
    showAndPick(3, Source);
    EXPECT_EQ(canonical(currentDir()), canonical(objectFolder(QStringLiteral("15"))))
        << "showing the list leaves the current directory";
    dialog().m_okButton->click();

    EXPECT_EQ(f.ui.messages, QStringList());
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_FALSE(dialog().isVisible());
    // Link 1 still leads to the parent "1", and link 3, the connection at slot 3 of "15", now
    // holds the new object.
    EXPECT_EQ(storedRow(QStringLiteral("15")), QStringList({"1", "0", "153", "0", "0", "0"}));
    // The copied root gets "15" as its parent in link 1, while its links 2 and 3 keep their places
    // and carry the new identifiers.
    EXPECT_EQ(storedRow(QStringLiteral("153")), QStringList({"15", "1532", "1533", "0", "0", "0"}));
    EXPECT_EQ(storedRow(QStringLiteral("15323")).value(0), QStringLiteral("1532"));
    EXPECT_EQ(storedRow(QStringLiteral("1533")).value(0), QStringLiteral("153"));
    EXPECT_TRUE(fileExists(objectFolder(QStringLiteral("15323")) + QStringLiteral("/заметка.txt")));
    EXPECT_EQ(View.NeighbourIDs[3], QStringLiteral("153"));
    expectViewOnFifteen();
    // Nothing holds either database any more.
    for (DataSet* d :
         {&dialog().m_sourceObjects, &dialog().m_sourceTerms, &dialog().m_sourceQuestions,
          &f.shell().m_firstBranchQuery, &f.shell().m_secondBranchQuery})
        EXPECT_TRUE(d->connection().isEmpty());
    // A folder with a file open inside it cannot pass this check, so it also finds a handle that
    // the connection strings above would not show.
    EXPECT_TRUE(PossibleRename(profileFolderOf(Source)));
}

// One choice the dialog must turn down. The preparation runs before the dialog is shown, so that
// the entry it makes is in the list. The message is built on demand, and an empty one stands for a
// refusal without words.
struct RefusedCase {
    const char* what;
    int slot;
    const char* entry;
    std::function<void()> prepare;
    // The message, or nothing at all.
    std::function<QString()> message;
};

// The entries made by earlier cases stay in the Save folder, so the list grows from case to case.
// That does no harm, because an entry is picked by its name and not by its position.
TEST_F(IntegrationDialogTest, WhatIsNoSourceOrNoFreePlaceChangesNothing) {
    const QString save = saveFolder();
    const RefusedCase cases[] = {
        {"the open profile, its name spelt otherwise", 3, "ТЕСТ",
         [&] { QDir().mkpath(save + QStringLiteral("/ТЕСТ")); }, [] { return QString(); }},
        {"a file", 3, "заметки.txt",
         [&] { QFile(save + QStringLiteral("/заметки.txt")).open(QIODevice::WriteOnly); },
         [] { return notAProfileMessage(QStringLiteral("заметки.txt")); }},
        {"a folder without database", 3, "Пустая",
         [&] { QDir().mkpath(save + QStringLiteral("/Пустая/1")); },
         [] { return notAProfileMessage(QStringLiteral("Пустая")); }},
        {"a database that is none", 3, "Битая",
         [&] {
             // Here index.mdb exists but holds plain text, so finding the file is not enough to
             // accept the folder as a profile.
             QDir().mkpath(save + QStringLiteral("/Битая"));
             QFile db(save + QStringLiteral("/Битая/index.mdb"));
             db.open(QIODevice::WriteOnly);
             db.write("not a database at all");
         },
         [] { return notAProfileMessage(QStringLiteral("Битая")); }},
        {"the slot of the parent", FindRoot(QStringLiteral("15")), "Источник", [] {},
         [] { return QStringLiteral("Эта позиция уже занята другим объектом."); }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        f.ui.messages.clear();
        showAndPick(c.slot, QString::fromUtf8(c.entry));
        dialog().m_okButton->click();
        const QString expected = c.message();
        // A silent refusal must leave the list empty; a list holding one empty string would not
        // pass.
        EXPECT_EQ(f.ui.messages, expected.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_EQ(f.ui.errors, QStringList());
        EXPECT_TRUE(dialog().isVisible()) << "the user may choose again";
        EXPECT_EQ(rowCount(), 2);
        // The parent's slot goes on showing the root, and the free slot 3 goes on showing no link.
        EXPECT_EQ(View.NeighbourIDs[size_t(c.slot)],
                  c.slot == FindRoot(QStringLiteral("15")) ? RootObjectID : NoLink);
        expectViewOnFifteen();
        // A refusal leaves the dialog open, so each case closes it before the next one shows it.
        dialog().m_closeButton->click();
        EXPECT_FALSE(dialog().isVisible());
    }
}

// The trigger rejects one of the four rows to be copied, so the others may already have been
// written when the failure comes. Rows, folders and the link in "15" must then all be taken back.
TEST_F(IntegrationDialogTest, FailureIsShownAndTheViewShowsTheProfileAsItWas) {
    f.shell().m_objects.database().exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Main WHEN NEW.ObjectID = '1533' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    showAndPick(3, Source);
    dialog().m_okButton->click();
    ASSERT_EQ(f.ui.errors.size(), 1);
    // The message opens with the fixed text about the unchanged profile, and the database's own
    // reason follows somewhere after it.
    EXPECT_TRUE(f.ui.errors[0].startsWith(QStringLiteral(
        "Интеграция профиля «Источник» не выполнена, открытый профиль остался как был.\n")))
        << f.ui.errors[0];
    EXPECT_TRUE(f.ui.errors[0].contains(QStringLiteral("refused"))) << f.ui.errors[0];
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(storedRow(QStringLiteral("15")), QStringList({"1", "0", "0", "0", "0", "0"}));
    // These are the four identifiers the copy would have used. A folder left behind would belong
    // to no row.
    for (const char* id : {"153", "1532", "1533", "15323"})
        EXPECT_FALSE(entryExists(objectFolder(QString::fromLatin1(id)))) << id;
    EXPECT_EQ(View.NeighbourIDs[3], NoLink);
    EXPECT_EQ(f.shell().m_objects.recordCount(), 2) << "the table was read again";
    expectViewOnFifteen();
}

// The branch on the other root's first connection has no place in the copy: the user is asked
// first, told its object's name and size, and only a "Да" copies the rest.
TEST_F(IntegrationDialogTest, BranchOnTheOtherRootsFirstConnectionIsAskedAboutFirst) {
    {
        // This opens the profile that SetUp made and adds "11" and "114" to it. The block ends the
        // builder before the dialog reads the same database.
        ProfileBuilder source(Source);
        source.addChild(RootObjectID, 1, QStringLiteral("Первая связь"));
        source.addChild(QStringLiteral("11"), 4, QStringLiteral("Под ней"));
    }
    const QString question =
        QStringLiteral("Ветку «Первая связь» (объектов: 2) на первой связи корня профиля "
                       "«Источник» нельзя поместить: первая связь нового объекта ведёт к его "
                       "родителю.\nИнтегрировать профиль без этой ветки?");
    // "Нет" has to come first: it leaves slot 3 free, so the same profile can serve for "Да",
    // after which the slot is taken.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "Да" : "Нет");
        f.ui.questions.clear();
        f.ui.confirmAnswer = agree;
        showAndPick(3, Source);
        dialog().m_okButton->click();
        EXPECT_EQ(f.ui.questions, QStringList{question});
        EXPECT_EQ(f.ui.messages, QStringList());
        EXPECT_EQ(f.ui.errors, QStringList());
        EXPECT_EQ(dialog().isVisible(), !agree);
        // With "Да" the two rows of "Тест" are joined by "153", "1532", "1533" and "15323", which
        // makes 6. The two objects of the refused branch are not counted.
        EXPECT_EQ(rowCount(), agree ? 6 : 2);
        EXPECT_EQ(entryExists(objectFolder(QStringLiteral("153"))), agree);
        // "11" and "114" would have become "1531" and "15314".
        for (const char* id : {"1531", "15314"})
            EXPECT_FALSE(entryExists(objectFolder(QString::fromLatin1(id)))) << id;
        expectViewOnFifteen();
    }
}

// Links in the other profile's folders that lead outside their own folder are not copied, and
// the user is told which.
TEST_F(IntegrationDialogTest, LinksLeadingOutOfTheirFolderAreLeftOutAndNamed) {
    const QString from = objectFolderIn(profileFolderOf(Source), QStringLiteral("12"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), from + QStringLiteral("/Qel_Data_file")));
    showAndPick(3, Source);
    dialog().m_okButton->click();
    EXPECT_EQ(f.ui.errors, QStringList());
    // The notice is a message and not an error, because the integration itself went through. It
    // names the link by its place in the other profile, "12", not by the new identifier "1532".
    EXPECT_EQ(f.ui.messages,
              QStringList{QStringLiteral("Символические ссылки, ведущие за пределы папки своего "
                                         "объекта, не скопированы (1):\n«12/Qel_Data_file»")});
    EXPECT_FALSE(
        entryExists(objectFolder(QStringLiteral("1532")) + QStringLiteral("/Qel_Data_file")));
    // Leaving out the link does not leave out the folder that held it.
    EXPECT_TRUE(folderExists(objectFolder(QStringLiteral("1532"))));
}

TEST_F(IntegrationDialogTest, ASourceWithAnUnfinishedChangeIsRefusedUntilItIsOpened) {
    // The journal file stays empty: its presence alone is enough for the refusal.
    QFile journal(profileFolderOf(Source) + QStringLiteral("/.journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    showAndPick(3, Source);
    dialog().m_okButton->click();
    EXPECT_EQ(f.ui.messages,
              QStringList{QStringLiteral(
                  "В профиле «Источник» осталось незавершённое изменение.\nОткройте этот "
                  "профиль, чтобы оно было завершено или отменено, и повторите интеграцию.")});
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(rowCount(), 2);
    // The refusal comes before anything is copied, so neither a row nor the folder of the new
    // object may exist.
    EXPECT_FALSE(entryExists(objectFolder(QStringLiteral("153"))));
    expectViewOnFifteen();
}

} // namespace
