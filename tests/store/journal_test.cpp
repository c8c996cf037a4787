// A journaled change is whole or not at all, also when the process is killed in the middle.

#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/support/fixture.h"
#include "tests/support/killed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

namespace {

constexpr int Objects = 1000;

// Objects "1" .. under the root, all in one table; a change renames every folder "a<n>" to
// "b<n>" and every row's name from "a" to "b" in the same transaction.
class JournalTest : public ::testing::Test, public ProfileInTable {
public:
    JournalTest() : ProfileInTable(QStringLiteral("Журнал")) {
        profile->release();
        auto db = Database::open(profile->database());
        Transaction t(*db);
        Statement add(*db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName) VALUES (?, ?)"));
        for (int n = 0; n < Objects; ++n) {
            add.bind(1, QStringLiteral("x%1").arg(n));
            add.bind(2, QStringLiteral("a"));
            add.step();
            add.reset();
            QDir().mkdir(folder(QStringLiteral("a"), n));
        }
        t.commit();
    }
    QString folder(const QString& side, int n) const {
        return joinPath(profileFolder(), side + QString::number(n));
    }
    // With rowsFail, the database part fails after it has written the rows.
    void change(Database& db, bool rowsFail = false) {
        JournaledChange c(db, profileFolder(), QStringLiteral("переименование"));
        for (int n = 0; n < Objects; ++n)
            c.rename(folder(QStringLiteral("a"), n), folder(QStringLiteral("b"), n));
        c.remove(objectFolder(RootObjectID));
        c.run(
            [&] {
                Statement(db,
                          QStringLiteral("UPDATE Main SET ObjectName = 'b' WHERE ObjectID <> '1'"))
                    .step();
                if (rowsFail)
                    Statement(db, QStringLiteral("UPDATE NoSuchTable SET x = 1")).step();
            },
            order);
    }
    JournaledChange::Order order = JournaledChange::Order::DatabaseFirst;
    // "a": nothing happened; "b": all of it; anything else is a half change.
    QString side() {
        auto db = Database::open(profile->database());
        Statement names(*db, QStringLiteral("SELECT COUNT(*) FROM Main WHERE ObjectName = 'b'"));
        names.step();
        const qint64 b = names.integer(0);
        int aFolders = 0, bFolders = 0;
        for (int n = 0; n < Objects; ++n) {
            aFolders += folderExists(folder(QStringLiteral("a"), n));
            bFolders += folderExists(folder(QStringLiteral("b"), n));
        }
        const bool root = folderExists(objectFolder(RootObjectID));
        QStringList hidden =
            QDir(profileFolder()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot);
        hidden = hidden.filter(QRegularExpression(QStringLiteral("^\\.")));
        if (b == 0 && aFolders == Objects && bFolders == 0 && root && hidden.isEmpty())
            return QStringLiteral("a");
        if (b == Objects && bFolders == Objects && aFolders == 0 && !root && hidden.isEmpty())
            return QStringLiteral("b");
        return QStringLiteral("half: %1 rows b, %2 a, %3 b folders, root %4, hidden %5")
            .arg(b)
            .arg(aFolders)
            .arg(bFolders)
            .arg(root)
            .arg(hidden.join(u','));
    }
};

TEST_F(JournalTest, ChangeGoesThroughWholeAndLeavesNoJournal) {
    auto db = Database::open(profile->database());
    change(*db);
    EXPECT_EQ(side(), QStringLiteral("b"));
    EXPECT_FALSE(QFile::exists(journalFile(profileFolder())));
    EXPECT_TRUE(RecoverInterruptedChange(*db, profileFolder()).isEmpty());
}

// The database part runs before the folder steps or beside them; either way the change is
// whole or not at all.
class JournalInEitherOrderTest : public JournalTest,
                                 public ::testing::WithParamInterface<JournaledChange::Order> {
public:
    JournalInEitherOrderTest() { order = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Orders, JournalInEitherOrderTest,
                         ::testing::Values(JournaledChange::Order::DatabaseFirst,
                                           JournaledChange::Order::Beside),
                         [](const auto& info) {
                             return std::string(info.param == JournaledChange::Order::Beside
                                                    ? "DatabaseBesideFolders"
                                                    : "DatabaseFirst");
                         });

TEST_P(JournalInEitherOrderTest, FailureInTheMiddleUndoesFoldersAndRows) {
    QDir().mkdir(folder(QStringLiteral("b"), 600)); // the 601st rename finds its name taken
    auto db = Database::open(profile->database());
    EXPECT_THROW(change(*db), FileError);
    QDir().rmdir(folder(QStringLiteral("b"), 600));
    EXPECT_EQ(side(), QStringLiteral("a"));
    EXPECT_FALSE(QFile::exists(journalFile(profileFolder())));
}

TEST_P(JournalInEitherOrderTest, FailedDatabasePartUndoesTheFolderStepsAndGoesOn) {
    auto db = Database::open(profile->database());
    EXPECT_THROW(change(*db, true), DatabaseError);
    EXPECT_EQ(side(), QStringLiteral("a"));
    EXPECT_FALSE(QFile::exists(journalFile(profileFolder())));
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(JournalTest, UntrustedJournalIsRefusedAndTouchesNothing) {
    QFile j(journalFile(profileFolder()));
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("orvanta-journal 1\nstamp\t1\nwhat\tx\nrename\ta1\t../../outside\n");
    j.close();
    auto db = Database::open(profile->database());
    EXPECT_THROW(RecoverInterruptedChange(*db, profileFolder()), FileError);
    EXPECT_EQ(side().left(4), QStringLiteral("half")) << "the journal itself stays";
    QFile::remove(journalFile(profileFolder()));
    EXPECT_EQ(side(), QStringLiteral("a"));
}

// A journal is input like any other file of a profile: one that is not a regular file, is too
// long, or would make the open delete what its change did not make is refused before anything
// is touched, and quickly; one that a kill cut short is read as far as it is whole.
TEST_F(JournalTest, EachJournalIsReadWithinBoundsAndAppliedOnlyWhenItCanBe) {
    const QString file = journalFile(profileFolder());
    const QString outside = program.path() + QStringLiteral("/elsewhere.journal");
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const QByteArray valid = "orvanta-journal 2\nstamp\t1\nwhat\tx\nrename\ta1\tb1\nend\ndone\n";
    const struct {
        const char* what;
        std::function<void()> plant;
        bool refused; // else recovered: the state is "a" afterwards, the journal gone
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); },
         true},
        {"a link to /dev/zero",
         [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file)); }, true},
        {"a link to a journal elsewhere",
         [&] {
             write(outside, valid);
             ASSERT_TRUE(QFile::link(outside, file));
             RenameFolder(folder(QStringLiteral("a"), 1), folder(QStringLiteral("b"), 1));
         },
         true},
        {"longer than 64 MB",
         [&] {
             write(file, valid);
             ASSERT_TRUE(QFile::resize(file, (64ll << 20) + 1));
         },
         true},
        {"a committed removal that names the root's folder",
         [&] { write(file, "orvanta-journal 2\nstamp\t0\nwhat\tx\nremove\ta1\t1\nend\n"); }, true},
        {"a copy onto an object's folder, not committed",
         [&] { write(file, "orvanta-journal 2\nstamp\t1\nwhat\tx\ncopy\tЖурнал/a2\t1\nend\n"); },
         true},
        {"cut short before its end line: nothing began",
         [&] { write(file, "orvanta-journal 2\nstamp\t1\nwhat\tx\nrename\ta1\tb1\n"); }, false},
        {"of the earlier format, written whole and renamed into place",
         [&] {
             write(file, "orvanta-journal 1\nstamp\t1\nwhat\tx\nrename\ta1\tb1\ndone\n");
             RenameFolder(folder(QStringLiteral("a"), 1), folder(QStringLiteral("b"), 1));
         },
         false},
        {"a progress line cut short",
         [&] {
             write(file, valid + "do");
             RenameFolder(folder(QStringLiteral("a"), 1), folder(QStringLiteral("b"), 1));
         },
         false},
    };
    auto db = Database::open(profile->database());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        QElapsedTimer clock;
        clock.start();
        try {
            RecoverInterruptedChange(*db, profileFolder());
            EXPECT_FALSE(c.refused) << "the journal was applied";
        } catch (const FileError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            EXPECT_TRUE(entryExists(file)) << "the refused journal stays";
        }
        EXPECT_LT(clock.elapsed(), 2000) << "ms";
        QFile::remove(file);
        if (c.refused && folderExists(folder(QStringLiteral("b"), 1)))
            RenameFolder(folder(QStringLiteral("b"), 1), folder(QStringLiteral("a"), 1));
        EXPECT_EQ(side(), QStringLiteral("a"));
        if (QFile::exists(outside)) {
            EXPECT_EQ(readFile(outside), valid) << "a file the link named is never written";
        }
    }
}

// A link planted where the journal is written (or where an earlier version wrote it first) is
// never written through; the file it names stays as it was.
TEST_F(JournalTest, LinksWhereTheJournalIsWrittenAreNeverWrittenThrough) {
    const QString outside = program.path() + QStringLiteral("/precious.txt");
    for (const char* name : {".journal.new", ".journal"}) {
        SCOPED_TRACE(name);
        {
            QFile f(outside);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("precious");
        }
        const QString link = joinPath(profileFolder(), QString::fromLatin1(name));
        ASSERT_TRUE(QFile::link(outside, link));
        auto db = Database::open(profile->database());
        try {
            change(*db);
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(link)) << e.message().toStdString();
        }
        EXPECT_EQ(readFile(outside), QByteArray("precious"));
        QFile::remove(link);
        RecoverInterruptedChange(*db, profileFolder());
        const QString end = side();
        EXPECT_TRUE(end == u"a" || end == u"b") << end.toStdString();
        if (end == u"b") {
            db->exec(QStringLiteral("UPDATE Main SET ObjectName = 'a' WHERE ObjectID <> '1'"));
            for (int n = 0; n < Objects; ++n)
                RenameFolder(folder(QStringLiteral("b"), n), folder(QStringLiteral("a"), n));
            QDir().mkdir(objectFolder(RootObjectID));
        }
    }
}

// The change in a child process, killed with SIGKILL: by this process after `delay`, or by
// itself when it reaches its point number `atPoint` (neither when negative). Then the profile
// is opened as the program opens it.
QString killAndRecover(JournalTest& t, std::chrono::microseconds delay, int atPoint, bool& killed) {
    killed = runKilled(
        [&] {
            auto db = Database::open(t.profile->database());
            t.change(*db);
        },
        delay, atPoint);
    auto db = Database::open(t.profile->database());
    RecoverInterruptedChange(*db, profileFolder());
    return t.side();
}

TEST_P(JournalInEitherOrderTest, KilledAtAnyPointTheProfileIsWholeAfterTheNextOpen) {
    // How long the change takes here, so that timed kills fall all over it.
    const auto start = std::chrono::steady_clock::now();
    bool killed = false;
    ASSERT_EQ(killAndRecover(*this, std::chrono::microseconds(-1), -1, killed), u"b");
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    // Back to the start for every run.
    auto reset = [&] {
        auto db = Database::open(profile->database());
        db->exec(QStringLiteral("UPDATE Main SET ObjectName = 'a' WHERE ObjectID <> '1'"));
        for (int n = 0; n < Objects; ++n)
            if (folderExists(folder(QStringLiteral("b"), n)))
                RenameFolder(folder(QStringLiteral("b"), n), folder(QStringLiteral("a"), n));
        QDir().mkdir(objectFolder(RootObjectID));
    };
    reset();
    ASSERT_EQ(side(), QStringLiteral("a"));
    // The points between steps: journal written, database changed (before the folder steps
    // or after them), one after each of the 1,001 folder steps, committed, finished.
    constexpr int Points = Objects + 5;
    QRandomGenerator random(20261220);
    int before = 0, after = 0;
    for (int run = 0; run < 200; ++run) {
        // Half the kills at a point between two steps, half at any moment, inside a step too.
        const bool timed = run % 2 == 1;
        const auto delay =
            std::chrono::microseconds(timed ? random.bounded(qint64(span.count()) + 1) : -1);
        // The points around the commit first, then any.
        const int edges[] = {0, 1, Objects + 2, Objects + 3, Objects + 4};
        const int point = timed ? -1 : run / 2 < 5 ? edges[run / 2] : int(random.bounded(Points));
        const QString end = killAndRecover(*this, delay, point, killed);
        ASSERT_TRUE(end == u"a" || end == u"b") << "run " << run << ": " << end.toStdString();
        if (!timed) {
            EXPECT_TRUE(killed) << "point " << point;
            // Killed before the commit the change is undone, after it finished.
            EXPECT_EQ(end, point <= Objects + 2 ? u"a" : u"b") << "point " << point;
            (end == u"a" ? before : after)++;
        }
        reset();
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

} // namespace
