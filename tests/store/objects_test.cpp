/*
 * Checks how child objects are created and links followed in a profile's database, with a new
 * fixture for each test. A test changes the table through the data set that open() gives and
 * compares it with stored(), which reads the row through a data set of its own, so a value held
 * only in the first cursor cannot pass for a saved one. An object's number is its parent's number
 * plus the position digit: position 4 under "1" is "14". The two tests that create objects in a
 * loop undo their changes after each pass, because the passes share one profile.
 */
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

class ObjectsTest : public ::testing::Test, protected ProfileInTable {
protected:
    ObjectsTest() : ProfileInTable(QStringLiteral("Объекты")) {}
    // A row as the database holds it now, read by a data set of its own.
    QStringList stored(const QString& id) {
        // Gives the six connections in order, so index 3 is connection 4. A missing row gives an
        // empty list, so a caller may index the result only when the row exists.
        DataSet fresh;
        fresh.setConnection(connectionString());
        fresh.openTable();
        QStringList row;
        if (fresh.locate(col::ObjectID, id))
            for (int k = 1; k <= 6; ++k)
                row << fresh.fieldText(connectColumn(k));
        return row;
    }
};

// A link counts only when it is digits throughout and a row has that number: "99" names no row,
// and " 12" is not trimmed to "12".
TEST_F(ObjectsTest, LinkRuleFollowsOnlyDigitStringsThatNameARow) {
    profile->addChild(RootObjectID, 2, QStringLiteral("Химия"));
    DataSet& t = open();
    const struct {
        const char* link;
        bool object;
    } cases[] = {{"12", true},  {"1", true},    {"0", false},   {"", false},
                 {"99", false}, {"1;x", false}, {" 12", false}, {"12 ", false}};
    for (const auto& c : cases) {
        // locateObject() may have left the cursor on "12" in the pass before, so each pass goes
        // back to the root; the check that the cursor stays needs that start.
        ASSERT_TRUE(t.locate(col::ObjectID, RootObjectID));
        EXPECT_EQ(isLinkToObject(t, QString::fromLatin1(c.link)), c.object) << c.link;
        EXPECT_EQ(t.fieldText(col::ObjectID), RootObjectID) << "the cursor stays";
        EXPECT_EQ(locateObject(t, QString::fromLatin1(c.link)), c.object) << c.link;
    }
}

// The root's fourth connection must lead down to "14", and connection 1 of the new row leads back
// up to "1"; its other five hold "0".
TEST_F(ObjectsTest, ChildGetsFolderRowAndBothLinks) {
    DataSet& t = open();
    ASSERT_EQ(CreateChild(t, profileFolder(), RootObjectID, 4, QStringLiteral("Астрономия")),
              Creation::Created);
    EXPECT_EQ(t.fieldText(col::ObjectID), RootObjectID) << "the cursor ends on the parent";
    EXPECT_EQ(stored(RootObjectID)[3], QStringLiteral("14"));
    EXPECT_EQ(stored(QStringLiteral("14")), QStringList({"1", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(folderExists(objectFolder(QStringLiteral("14"))));
}

// None of the three values names a row, so position 3 counts as free and its link is overwritten,
// where a valid link would give PositionTaken.
TEST_F(ObjectsTest, DamagedLinkAtTheSlotIsReplaced) {
    for (const char* damaged : {"99", "x", ""}) {
        SCOPED_TRACE(damaged);
        profile->setField(RootObjectID, connectColumn(3), QString::fromLatin1(damaged));
        DataSet& t = open();
        ASSERT_EQ(CreateChild(t, profileFolder(), RootObjectID, 3, QStringLiteral("Новый")),
                  Creation::Created);
        EXPECT_EQ(stored(RootObjectID)[2], QStringLiteral("13"));
        // Undo for the next case.
        t.locate(col::ObjectID, QStringLiteral("13"));
        // A row "13" still in the table would make the next pass end in DuplicateId. The root's
        // link needs no undo, as the next pass overwrites it.
        t.remove();
        QDir(objectFolder(QStringLiteral("13"))).removeRecursively();
        t.close();
        t.setConnection(QString());
    }
}

TEST_F(ObjectsTest, RefusalsChangeNothing) {
    profile->addChild(RootObjectID, 2, QStringLiteral("Химия"));
    // "13" is left over without the root's link, as an earlier failure could leave it.
    profile->addChild(RootObjectID, 3, QStringLiteral("Остаток"));
    profile->setField(RootObjectID, connectColumn(3), NoLink);
    DataSet& t = open();
    const QStringList before = stored(RootObjectID);
    EXPECT_EQ(CreateChild(t, profileFolder(), RootObjectID, 3, QStringLiteral("Второй")),
              Creation::DuplicateId);
    // Connection 1 of "12" is its parent.
    EXPECT_EQ(CreateChild(t, profileFolder(), QStringLiteral("12"), 1, QStringLiteral("Второй")),
              Creation::PositionTaken);
    EXPECT_EQ(stored(RootObjectID), before);
    // The three rows are the root, "12" and the left-over "13".
    EXPECT_EQ(t.recordCount(), 3);
    // A parent without a row is thrown as an error, not returned as a Creation value.
    EXPECT_THROW(CreateChild(t, profileFolder(), QStringLiteral("19"), 2, QStringLiteral("x")),
                 DatabaseError);
}

TEST_F(ObjectsTest, FailuresLeaveRowsFoldersAndTableAsBefore) {
    const struct {
        const char* what;
        bool fileInTheWay; // else the database refuses the row
    } cases[] = {{"a file stands where the folder goes", true},
                 {"the database refuses the new row", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet& t = open();
        const QString folder = objectFolder(QStringLiteral("15"));
        if (c.fileInTheWay) {
            QFile f(folder);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            // RAISE(ABORT) makes SQLite fail the INSERT with the text "refused", which the catch
            // below looks for.
            t.database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Main "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        const QStringList before = stored(RootObjectID);
        try {
            CreateChild(t, profileFolder(), RootObjectID, 5, QStringLiteral("Новый"));
            ADD_FAILURE() << "the creation went through";
        } catch (const Error& e) {
            // The error that stopped the change, not one of the way back.
            EXPECT_TRUE(e.message().contains(c.fileInTheWay ? folder : QStringLiteral("refused")))
                << e.message();
        }
        EXPECT_EQ(stored(RootObjectID), before);
        EXPECT_TRUE(stored(QStringLiteral("15")).isEmpty());
        EXPECT_EQ(QFileInfo(folder).isFile(), c.fileInTheWay) << "no folder is left behind";
        // The table shows the database again and stays usable.
        ASSERT_TRUE(t.active());
        EXPECT_EQ(t.recordCount(), 1);
        EXPECT_EQ(t.fieldText(col::ObjectID), RootObjectID);
        EXPECT_EQ(t.fieldText(connectColumn(5)), NoLink);
        QFile::remove(folder);
        if (!c.fileInTheWay)
            t.database().exec(QStringLiteral("DROP TRIGGER refuse"));
        // The same creation now succeeds, which a row "15" left by the failed try would prevent.
        EXPECT_EQ(CreateChild(t, profileFolder(), RootObjectID, 5, QStringLiteral("Новый")),
                  Creation::Created);
        t.locate(col::ObjectID, QStringLiteral("15"));
        t.remove();
        t.locate(col::ObjectID, RootObjectID);
        // The root's connection 5 is emptied by hand, since the next pass starts from a single row
        // with no link there.
        t.edit();
        t.setField(connectColumn(5), NoLink);
        t.post();
        QDir(folder).removeRecursively();
        t.close();
        t.setConnection(QString());
    }
}

TEST_F(ObjectsTest, NestedTransactionAndDataSetAfterARollbackAgreeWithTheDatabase) {
    DataSet& t = open();
    {
        Transaction outer(t.database());
        t.edit();
        t.setField(col::ObjectName, QStringLiteral("внешнее"));
        t.post();
        {
            // Leaving the scope without commit() rolls back, here only as far as the start of the
            // inner transaction; the outer change survives and is committed.
            Transaction inner(t.database());
            t.edit();
            t.setField(col::ObjectName, QStringLiteral("внутреннее"));
            t.post();
        } // not committed: only the inner change goes back
        outer.commit();
    }
    // The cursor may still hold the name posted inside the inner transaction, so the table is read
    // anew before comparing.
    t.reopen();
    EXPECT_EQ(t.fieldText(col::ObjectName), QStringLiteral("внешнее"));
    {
        Transaction whole(t.database());
        t.edit();
        t.setField(col::ObjectName, QStringLiteral("отменено"));
        t.post();
        EXPECT_EQ(t.fieldText(col::ObjectName), QStringLiteral("отменено"));
    }
    // The cursor still holds what was posted inside; reopened it agrees with the file.
    t.reopen();
    DataSet fresh;
    fresh.setConnection(connectionString());
    fresh.openTable();
    EXPECT_EQ(t.fieldText(col::ObjectName), QStringLiteral("внешнее"));
    EXPECT_EQ(fresh.fieldText(col::ObjectName), QStringLiteral("внешнее"));
}

} // namespace
