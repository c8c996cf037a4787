// A profile's database may come from someone else. A file holding a view, a trigger or a
// virtual table is refused with a message before anything in it runs; nothing in the file
// sizes the program's memory but its rows; a write that something swallows fails instead of
// reporting success, and a statement that does not end is stopped.

#include "editing/profilecheck.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

// 1 - 12 "Химия" with terms and questions.
class ForeignDatabaseTest : public ::testing::Test, public ProfileInTable {
public:
    ForeignDatabaseTest() : ProfileInTable(QStringLiteral("Чужой")) {
        profile->addChild(RootObjectID, 2, QStringLiteral("Химия"));
        profile->release();
        raw("INSERT INTO AlphabeticalaIndex VALUES ('12', 'кислота');"
            "INSERT INTO Questions (ObjectID, NumberOfTheQuestion) VALUES ('12', 1)");
    }
    // SQL on the file as another program would run it, without this program's rules.
    void raw(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(profile->database()).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << "\n"
            << sql;
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

struct Foreign {
    const char* what;
    const char* sql;     // what the file is given
    const char* refused; // the name the refusal shows; null: the profile opens
    std::function<void(ForeignDatabaseTest&)> afterOpen = {};
};

TEST_F(ForeignDatabaseTest, EachForeignFileIsRefusedOrOpensWithinBounds) {
    // A recursive view that never ends, as a query inside the file's schema.
    const char* endless = "CREATE VIEW Endless AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                          "SELECT i + 1 FROM n) SELECT i FROM n;";
    const std::string endlessTrigger = std::string(endless) +
                                       "CREATE TRIGGER Stuck AFTER UPDATE ON Main BEGIN "
                                       "SELECT count(*) FROM Endless; END";
    const Foreign cases[] = {
        {"Main is a view of another table",
         "ALTER TABLE Main RENAME TO Rows; CREATE VIEW Main AS SELECT * FROM Rows", "Main"},
        {"Main is a recursive view without end",
         "DROP TABLE Main; CREATE VIEW Main(ObjectID, ObjectName) AS WITH RECURSIVE n(i) AS "
         "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, i FROM n",
         "Main"},
        {"another view beside the tables", endless, "Endless"},
        {"a trigger that swallows every new row",
         "CREATE TRIGGER Quiet BEFORE INSERT ON Main BEGIN SELECT RAISE(IGNORE); END", "Quiet"},
        {"a trigger whose query never ends", endlessTrigger.c_str(), "Endless"},
        {"a trigger that empties the terms when a question goes",
         "CREATE TRIGGER Spread AFTER DELETE ON Questions BEGIN DELETE FROM AlphabeticalaIndex; "
         "END",
         "Spread"},
        {"Main is a virtual table",
         "ALTER TABLE Main RENAME TO Rows; CREATE VIRTUAL TABLE Main USING fts5(ObjectID, "
         "ObjectName)",
         "Main"},
        {"one row with the rowid 9·10¹⁸",
         "UPDATE Main SET rowid = 9000000000000000000 WHERE "
         "ObjectID = '12'",
         nullptr,
         [](ForeignDatabaseTest& t) {
             EXPECT_EQ(t.table.recordCount(), 2);
             EXPECT_TRUE(locateObject(t.table, QStringLiteral("12")));
         }},
        {"rows with a null identifier",
         "UPDATE Main SET ObjectID = NULL WHERE ObjectID = '12'; UPDATE Main SET ConnectObject2 "
         "= NULL WHERE ObjectID = '1'; UPDATE AlphabeticalaIndex SET ObjectID = NULL",
         nullptr,
         [](ForeignDatabaseTest& t) {
             ASSERT_TRUE(t.table.locate(col::ObjectName, QStringLiteral("Химия")));
             const QString moved = t.table.fieldText(col::ObjectID);
             EXPECT_TRUE(isLinkText(moved)) << moved.toStdString();
             EXPECT_TRUE(folderExists(objectFolder(moved)));
         }},
    };
    const QString pristine = program.path() + QStringLiteral("/pristine");
    copyTree(profileFolder(), pristine);
    for (const Foreign& c : cases) {
        SCOPED_TRACE(c.what);
        raw(c.sql);
        const double before = residentMB();
        QElapsedTimer clock;
        clock.start();
        UiRecorder ui;
        ui.confirmAnswer = true;
        try {
            table.setConnection(connectionString());
            ASSERT_TRUE(RecoverProfile(table, profileFolder()));
            table.openTable();
            EXPECT_EQ(CheckAndOfferRepair(table, profileFolder()), CheckResult::Sound)
                << ui.messages.join(u'\n').toStdString();
            if (c.refused)
                ADD_FAILURE() << "the profile was opened";
            else
                c.afterOpen(*this);
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("«%1»").arg(QLatin1String(c.refused))))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(profile->database())) << e.message().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 5000) << "ms";
        EXPECT_LT(residentMB() - before, 64) << "MB";
        table.close();
        table.setConnection(QString());
        ASSERT_TRUE(QDir(profileFolder()).removeRecursively());
        copyTree(pristine, profileFolder());
    }
}

// SQLite reads and writes the database and the files it keeps beside it, and follows links:
// a link or a pipe at any of these places is refused before SQLite opens anything, and what a
// link names stays as it was.
TEST_F(ForeignDatabaseTest, LinksAndPipesWhereTheDatabaseLivesAreRefused) {
    const QString database = profile->database();
    const QString outside = program.path() + QStringLiteral("/outside.mdb");
    ASSERT_TRUE(QFile::copy(database, outside));
    const QByteArray outsideBytes = readFile(outside);
    const QString pristine = database + QStringLiteral("~");
    ASSERT_TRUE(QFile::copy(database, pristine));
    const auto fifo = [](const QString& path) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    };
    const struct {
        const char* what;
        QString place;
        std::function<void(const QString&)> plant;
    } cases[] = {
        {"the database a link to one outside", database,
         [&](const QString& p) { ASSERT_TRUE(QFile::link(outside, p)); }},
        {"the database a pipe", database, fifo},
        {"its rollback journal a link to a file outside", database + QStringLiteral("-journal"),
         [&](const QString& p) { ASSERT_TRUE(QFile::link(outside, p)); }},
        {"its write-ahead log a pipe", database + QStringLiteral("-wal"), fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(c.place);
        c.plant(c.place);
        QElapsedTimer clock;
        clock.start();
        try {
            table.setConnection(database);
            table.openTable();
            ADD_FAILURE() << "the database was opened";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.place)) << e.message().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 2000) << "ms";
        table.close();
        table.setConnection(QString());
        EXPECT_EQ(readFile(outside), outsideBytes);
        QFile::remove(c.place);
        if (!QFile::exists(database)) {
            ASSERT_TRUE(QFile::copy(pristine, database));
        }
    }
}

// What the refusal cannot reach, a temporary trigger on the open connection stands for.
TEST_F(ForeignDatabaseTest, SwallowedWritesFailAndEndlessStatementsAreStopped) {
    DataSet& t = open();
    Database& db = t.database();
    const auto rename = [&] {
        ASSERT_TRUE(locateObject(t, QStringLiteral("12")));
        t.edit();
        t.setField(col::ObjectName, QStringLiteral("Алхимия"));
        t.post();
    };
    const struct {
        const char* what;
        const char* trigger;
        std::function<void()> write;
        const char* message; // part of the error's text
    } cases[] = {
        {"a new row swallowed",
         "CREATE TEMP TRIGGER Quiet BEFORE INSERT ON Main BEGIN SELECT RAISE(IGNORE); END",
         [&] { CreateChild(t, profileFolder(), RootObjectID, 3, QStringLiteral("Физика")); },
         "не добавлена"},
        {"an edit swallowed",
         "CREATE TEMP TRIGGER Quiet BEFORE UPDATE ON Main BEGIN SELECT RAISE(IGNORE); END", rename,
         "изменение не сохранено"},
        {"a deletion swallowed",
         "CREATE TEMP TRIGGER Quiet BEFORE DELETE ON Main BEGIN SELECT RAISE(IGNORE); END",
         [&] {
             ASSERT_TRUE(locateObject(t, QStringLiteral("12")));
             t.remove();
         },
         "не удалена"},
        {"an edit that never ends",
         "CREATE TEMP VIEW Endless AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
         "FROM n) SELECT i FROM n; CREATE TEMP TRIGGER Quiet AFTER UPDATE ON Main BEGIN SELECT "
         "count(*) FROM Endless; END",
         rename, "длилось дольше"},
        {"a statement run whole that never ends", "",
         [&] {
             db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                    "n) SELECT count(*) FROM n"));
         },
         "длилось дольше"},
    };
    db.setStepTimeLimit(std::chrono::milliseconds(300));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QString::fromLatin1(c.trigger));
        QElapsedTimer clock;
        clock.start();
        try {
            c.write();
            ADD_FAILURE() << "the write was reported as done";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 3000) << "ms";
        db.exec(
            QStringLiteral("DROP TRIGGER IF EXISTS temp.Quiet; DROP VIEW IF EXISTS temp.Endless"));
        t.reopen();
        EXPECT_EQ(t.recordCount(), 2);
        ASSERT_TRUE(locateObject(t, QStringLiteral("12")));
        EXPECT_EQ(t.fieldText(col::ObjectName), QStringLiteral("Химия"));
        EXPECT_FALSE(entryExists(objectFolder(QStringLiteral("13"))));
    }
}

} // namespace
