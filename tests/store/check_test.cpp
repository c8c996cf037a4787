/*
 * Breaks a small profile on disk or in its database, then tests that the check reports the damage
 * and that the repair mends it without losing content. The fixture builds a sound tree; a test
 * changes rows through sql() or entries through the file system, runs CheckProfile on the data set
 * that open() gives, and compares the lists in ProfileProblems. The repair tests pass those
 * problems on to the repair and look at rows and folders again. Where several cases share one
 * profile, each must be undone, or work on a copy, before the next one starts.
 */
#include "editing/profilecheck.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/check.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/repair.h"
#include "store/results.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

// 1 - 12 - 123, and 1 - 14; terms and questions on 12 and 123, a test result on 123.
class CheckTest : public ::testing::Test, public ProfileInTable {
public:
    // A child's identifier is its parent's followed by the number of the connection it hangs on:
    // connection 2 of "1" gives "12", connection 3 of "12" gives "123", connection 4 of "1" gives
    // "14". The tests name rows by these values. The profile is released before its database is
    // opened directly for the remaining rows.
    CheckTest() : ProfileInTable(QStringLiteral("Проверка")) {
        profile->addChild(RootObjectID, 2, QStringLiteral("Химия"));
        profile->addChild(QStringLiteral("12"), 3, QStringLiteral("Атомы"));
        profile->addChild(RootObjectID, 4, QStringLiteral("Астрономия"));
        profile->release();
        auto db = Database::open(profile->database());
        // The counts matter later: 123 owns one term, two questions and one result, while the
        // other term belongs to 12. That lets a test tell what was moved from what stayed.
        db->exec(QStringLiteral("INSERT INTO AlphabeticalaIndex VALUES ('12', 'кислота'), "
                                "('123', 'атом')"));
        db->exec(QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion) VALUES "
                                "('123', 1), ('123', 2)"));
        db->exec(QStringLiteral("INSERT INTO Results VALUES ('123', '2026-03-02T09:00:00Z', 100, "
                                "2, 0)"));
    }
    // Writes straight to the database, past the data set under test, which is how a test stores
    // links and identifiers that contradict each other. The connection obtained here is given up
    // once the statement has run.
    void sql(const QString& text) { Database::open(profile->database())->exec(text); }
    // The query has to yield a row; COUNT(*) does so even when nothing matches, giving 0.
    int count(const QString& text) {
        auto db = Database::open(profile->database());
        Statement st(*db, text);
        st.step();
        return int(st.integer(0));
    }
    // The lost-and-found object is under the root and holds that many terms, questions and
    // results.
    void expectLostAndFoundHolds(int terms, int questions, int results) {
        // Without a lost-and-found object idOf gives "-", and the first expectation fails on it,
        // since "-" is not the root's identifier. An object below the root has an identifier that
        // starts with the root's, as 12 and 14 do.
        const QString lost = idOf(lostAndFoundName());
        EXPECT_EQ(lost.left(1), RootObjectID);
        EXPECT_EQ(count("SELECT COUNT(*) FROM AlphabeticalaIndex WHERE ObjectID = '" + lost + "'"),
                  terms);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Questions WHERE ObjectID = '" + lost + "'"),
                  questions);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Results WHERE ObjectID = '" + lost + "'"), results);
    }
    // The identifier of the row with that name, or "-".
    QString idOf(const QString& name) {
        // A data set of its own leaves the cursor of table where the test put it.
        DataSet t;
        t.setConnection(profile->database());
        t.openTable();
        return t.locate(col::ObjectName, name) ? t.fieldText(col::ObjectID) : QStringLiteral("-");
    }
    // The text of connection k, from 1 to 6, of that row. A missing row gives "-", which cannot be
    // mistaken for an empty connection, stored as "0".
    QString link(const QString& id, int k) {
        DataSet t;
        t.setConnection(profile->database());
        t.openTable();
        return t.locate(col::ObjectID, id) ? t.fieldText(connectColumn(k)) : QStringLiteral("-");
    }
};

// The other tests can blame a reported problem on their own damage only if the fixture by itself
// gives none. The text after << is built on failure alone, when table has already been opened.
TEST_F(CheckTest, SoundProfileHasNoProblems) {
    EXPECT_TRUE(CheckProfile(open(), profileFolder()).empty())
        << describeProblems(CheckProfile(table, profileFolder())).toStdString();
}

// The folders are looked up as the listing hands them over, many at a time: what lies
// anywhere in a long listing is found, and only that.
TEST_F(CheckTest, FaultsAmongThousandsOfFoldersAreFoundWhereverTheyAreListed) {
    constexpr int Extra = 3000; // unlinked objects "20000" .., each with its folder
    // The recursive query counts up to the bound put in for %1: 20000 + 3000 - 1 = 22999, so it
    // yields 3000 rows. Their six links are '0', so none refers to another row, and a row without
    // links is no fault.
    sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 20000 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < %1) INSERT INTO Main (ObjectID, ObjectName, ConnectObject1, "
                       "ConnectObject2, ConnectObject3, ConnectObject4, ConnectObject5, "
                       "ConnectObject6) SELECT i, 'Объект', '0', '0', '0', '0', '0', '0' FROM n")
            .arg(20000 + Extra - 1));
    // Each added row needs its folder before the first check, or thousands of missing folders
    // would drown the few that the cases make.
    for (int i = 20000; i < 20000 + Extra; ++i)
        ASSERT_TRUE(QDir().mkdir(objectFolder(QString::number(i))));
    // An identifier too long to be one number, with its folder.
    const QString longId = QStringLiteral("1234567890123456789012");
    const QString unlinked = QStringLiteral("'0', '0', '0', '0', '0', '0'");
    // Serves the long identifier and also the undo of the deleted rows. The name is left null,
    // which the check accepts.
    const auto addUnlinked = [&](const QString& id) {
        sql(QStringLiteral("INSERT INTO Main (ObjectID, ConnectObject1, ConnectObject2, "
                           "ConnectObject3, ConnectObject4, ConnectObject5, ConnectObject6) "
                           "VALUES ('%1', %2)")
                .arg(id, unlinked));
    };
    // The identifier has 22 digits, while the largest unsigned 64-bit number has 20, so it cannot
    // be looked up as one such number.
    addUnlinked(longId);
    ASSERT_TRUE(QDir().mkdir(objectFolder(longId)));
    // The enlarged profile has to be sound before the first damage; otherwise the lists compared
    // below would hold more than the case put there.
    ASSERT_TRUE(CheckProfile(open(), profileFolder()).empty())
        << describeProblems(CheckProfile(table, profileFolder())).toStdString();
    // The damage starts from a sound profile, found judges the report made after it, and undo
    // makes the profile sound again. A case relies on the undo of the one before it.
    struct Case {
        const char* what;
        std::function<void()> damage, undo;
        std::function<bool(const ProfileProblems&)> found;
    };
    // These are the 8th and the 2992nd of the 3000 added rows, so a lookup that covers only the
    // start of a long listing misses the second.
    const QString early = QStringLiteral("20007"), late = QStringLiteral("22991");
    const Case cases[] = {
        {"rows without their folders, early and late in the table",
         [&] {
             QDir().rmdir(objectFolder(early));
             QDir().rmdir(objectFolder(late));
         },
         [&] {
             QDir().mkdir(objectFolder(early));
             QDir().mkdir(objectFolder(late));
         },
         [&](const ProfileProblems& p) {
             // The whole list is compared, so a third identifier or the reverse order would fail
             // as well.
             return p.missingFolders == QStringList({early, late});
         }},
        {"folders without rows among them",
         [&] { sql(QStringLiteral("DELETE FROM Main WHERE ObjectID IN ('20500', '22100')")); },
         [&] {
             addUnlinked(QStringLiteral("20500"));
             addUnlinked(QStringLiteral("22100"));
         },
         [](const ProfileProblems& p) {
             // The folders of the deleted rows were empty and are reported as such. The rows are
             // gone, so nothing asks for their folders and none counts as missing.
             return p.emptyFoldersWithoutRows == QStringList({"20500", "22100"}) &&
                    p.missingFolders.isEmpty();
         }},
        {"the long identifier without its folder", [&] { QDir().rmdir(objectFolder(longId)); },
         [&] { QDir().mkdir(objectFolder(longId)); },
         [&](const ProfileProblems& p) { return p.missingFolders == QStringList{longId}; }},
        {"a folder of digits too long to be one number, without its row",
         [&] { QDir().mkdir(objectFolder(longId + u'5')); },
         [&] { QDir().rmdir(objectFolder(longId + u'5')); },
         [&](const ProfileProblems& p) {
             // This name is longId with one more digit. A comparison cut to a fixed length, or to
             // what fits in a number, could take it for the row that does exist.
             return p.emptyFoldersWithoutRows == QStringList{longId + u'5'};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        // The damage went to the disk or the database and not through table, so each case takes
        // the data set from open() again.
        const ProfileProblems p = CheckProfile(open(), profileFolder());
        EXPECT_TRUE(c.found(p)) << describeProblems(p).toStdString();
        c.undo();
    }
    // Confirms that the last undo worked and that the repeated checks left no problem of their
    // own.
    EXPECT_TRUE(CheckProfile(open(), profileFolder()).empty());
}

// A link counts as answered only when the row it leads to links back to the row that holds it:
// its own links, those of the first of rows that repeat an identifier, and the last row's.
TEST_F(CheckTest, LinksAreAnsweredOnlyByALinkBack) {
    // Writes a fault as "from:connection:to", so "1:4:14" is connection 4 of object 1 leading to
    // 14. Whole lists can then be compared at once and are readable when a case fails.
    const auto listed = [](const std::vector<LinkFault>& faults) {
        QStringList out;
        for (const LinkFault& f : faults)
            out << QStringLiteral("%1:%2:%3").arg(f.from).arg(f.connection).arg(f.to);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<const char*> damage;
        // A link is one-sided when the place for the link back is empty, as in the first case,
        // where 14 has '0' on connection 1. It is unanswerable when that place already names
        // another object, so that filling it would destroy a link.
        QStringList oneSided, unanswerable;
    };
    // In the second case 12 names 14 on connection 3. 14 keeps 1 as its parent, so 12:3:14 has no
    // answer, and 123 still names 12, whose connection 3 is now taken, so 123:1:12 has none
    // either. In the third, the index must go before a second 14 can be inserted; the new row's
    // link to 1 is answered by connection 4 of 1, while its link to 12 is not, as 12 has 1 on its
    // connection 1.
    const Case cases[] = {
        {"the last row, its links all empty, leaves the link to it one-sided",
         {"UPDATE Main SET ConnectObject1 = '0' WHERE ObjectID = '14'"},
         {"1:4:14"},
         {}},
        {"the other side links elsewhere where the link back would go",
         {"UPDATE Main SET ConnectObject3 = '14' WHERE ObjectID = '12'"},
         {},
         {"12:3:14", "123:1:12"}},
        {"a repeated identifier is answered for the first of its rows",
         {"DROP INDEX MainObjectID",
          "INSERT INTO Main (ObjectID, ObjectName, ConnectObject1, ConnectObject2, "
          "ConnectObject3, ConnectObject4, ConnectObject5, ConnectObject6) "
          "VALUES ('14', 'Повтор', '1', '12', '0', '0', '0', '0')"},
         {},
         {"14:2:12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* statement : c.damage)
            sql(QString::fromUtf8(statement));
        const ProfileProblems p = CheckProfile(open(), profileFolder());
        EXPECT_EQ(listed(p.oneSided), c.oneSided);
        EXPECT_EQ(listed(p.unanswerable), c.unanswerable);
        EXPECT_TRUE(p.danglingLinks.empty());
        // The statements below change rows that table has read, so the data set is closed and the
        // profile released first.
        table.close();
        profile->release();
        // One restore serves every case: where a case left a row alone, the update writes the
        // value already there. The dropped index is not created again, so the case that drops it
        // has to stay the last.
        sql(QStringLiteral("DELETE FROM Main WHERE ObjectName = 'Повтор'"));
        sql(QStringLiteral("UPDATE Main SET ConnectObject1 = '1' WHERE ObjectID = '14'"));
        sql(QStringLiteral("UPDATE Main SET ConnectObject3 = '123' WHERE ObjectID = '12'"));
    }
}

// A profile of the version before results were kept: its check at the open adds the table, and
// the profile is sound.
TEST_F(CheckTest, AProfileWithoutResultsGetsTheirTableAtItsCheck) {
    // The table goes together with the result that the fixture stored. The check must neither fail
    // on its absence nor report it as a problem.
    sql(QStringLiteral("DROP TABLE Results"));
    const ProfileProblems p = CheckProfile(open(), profileFolder());
    EXPECT_TRUE(p.empty()) << describeProblems(p).toStdString();
    // Asked of the connection that table uses, the one the check itself ran on.
    EXPECT_TRUE(hasResultsTable(table.database()));
}

// What a deletion set aside is named with the ending .§DEL§, with a number behind it for a further
// entry of the same object. The check lists such entries in setAside, which empty() does not
// count, so a profile with leftovers is still sound.
TEST_F(CheckTest, SetAsideEntriesAreFoundApartAndAreNoFault) {
    // What a deletion left: a folder with content, a second one of the same object, a file.
    const QString aside = joinPath(profileFolder(), QStringLiteral("124.§DEL§"));
    ASSERT_TRUE(QDir().mkpath(aside + QStringLiteral("/Рисунки")));
    ASSERT_TRUE(QDir().mkdir(aside + QStringLiteral("2")));
    QFile file(joinPath(profileFolder(), QStringLiteral("125.§DEL§")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const ProfileProblems p = CheckProfile(open(), profileFolder());
    EXPECT_TRUE(p.empty()) << describeProblems(p).toStdString();
    // The order of the listing is not part of what is tested. After sorting, the plain name stands
    // before the same name with "2", and both stand before 125.
    QStringList found = p.setAside;
    found.sort();
    EXPECT_EQ(found, QStringList({aside, aside + QStringLiteral("2"), file.fileName()}));
}

// The listing takes only folders named by digits for objects: whatever else the user keeps
// in the profile folder is no fault, also a file under a name of digits no row has.
TEST_F(CheckTest, EntriesBesideTheObjectFoldersAreNoFault) {
    const QString folder = profileFolder();
    // The inner folder gives each of them content, so a name wrongly taken for an identifier would
    // show up as a folder without a row. ".17" would do so if the dot were passed over.
    for (const char* name : {".cache", ".17", "Рисунки"})
        ASSERT_TRUE(QDir().mkpath(joinPath(folder, QString::fromUtf8(name)) + "/inner"));
    // "17" and the name of 21 digits would be folders without rows if they were folders. As files
    // they are ignored, because no row wants that place; a file where a row's folder belongs is a
    // fault, tested further below.
    for (const char* name : {"17", "notes.txt", ".hidden", "123456789012345678901"}) {
        QFile file(joinPath(folder, QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    const ProfileProblems p = CheckProfile(open(), folder);
    EXPECT_TRUE(p.empty()) << describeProblems(p).toStdString();
    EXPECT_TRUE(p.setAside.isEmpty());
}

// A file that this process cannot delete: its folder made read-only, or, since permissions do
// not stop root, the file itself made immutable. Undone when it goes, wherever it was moved.
class Undeletable {
public:
    // The place the file may be moved to is given beforehand, because the destructor has to find
    // the locked file under its new path as well.
    Undeletable(const QString& file, const QString& movedTo) : m_places{file, movedTo} {
        if (::geteuid() != 0) {
            // Deleting a file needs write permission on the folder that holds it, not on the file,
            // so taking it from the folder is enough for an ordinary user.
            m_locked = ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0555) == 0;
            return;
        }
        // If the flag cannot be set, both members stay false, and the test learns from locked()
        // that it has to skip.
        m_immutable = m_locked = setImmutable(file, true);
    }
    // Both places are tried. A place that does not exist makes the call fail without effect, so
    // nothing has to record whether the file was moved. Without this undo the file could not be
    // removed with the rest of the profile.
    ~Undeletable() {
        for (const QString& file : m_places) {
            if (m_immutable)
                setImmutable(file, false);
            else
                ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0755);
        }
    }
    bool locked() const { return m_locked; }

private:
    // Opening for reading is enough, since the flags belong to the file and not to its content.
    // Setting this one needs the capability CAP_LINUX_IMMUTABLE, so it can fail for root too, for
    // instance in a container.
    static bool setImmutable(const QString& file, bool on) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        // The present flags are read first, so that only the one bit changes and the others are
        // written back as they were. The comma expression puts the change between the two calls,
        // and && keeps the write from happening after a failed open or read.
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
        return done;
    }
    std::array<QString, 2> m_places;
    bool m_immutable = false, m_locked = false;
};

// What a deletion left is removed at the check. If that fails, the folder is renamed, the user is
// told, and the profile still counts as sound. The new name is neither made of digits alone nor a
// set-aside one, so the next check passes over it.
TEST_F(CheckTest, SetAsideFolderThatCannotBeRemovedIsToldOnceAndKept) {
    const QString aside = joinPath(profileFolder(), QStringLiteral("124.§DEL§"));
    ASSERT_TRUE(QDir().mkpath(aside + QStringLiteral("/Рисунки")));
    QFile picture(aside + QStringLiteral("/Рисунки/a.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    const QString kept = joinPath(profileFolder(), QStringLiteral("124 (не удалено)"));
    // The lock lies on the picture, two levels below the profile folder, which stays writable; the
    // set-aside folder can therefore be renamed although it cannot be emptied. As a local object
    // the lock is undone before the fixture is torn down.
    const Undeletable lock(picture.fileName(), kept + QStringLiteral("/Рисунки/a.jpg"));
    if (!lock.locked())
        GTEST_SKIP() << "this file system lets root delete every file: test_store.AsNobody "
                        "runs this case";
    // Has to exist before the call whose messages it collects.
    UiRecorder ui;
    EXPECT_EQ(CheckAndOfferRepair(open(), profileFolder()), CheckResult::Sound);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(kept)) << ui.messages[0];
    // The old name must be gone, or the next check would find the entry again and repeat the
    // message.
    EXPECT_FALSE(entryExists(aside));
    EXPECT_TRUE(entryExists(kept + QStringLiteral("/Рисунки/a.jpg")));
    ui.messages.clear();
    EXPECT_EQ(CheckAndOfferRepair(table, profileFolder()), CheckResult::Sound);
    EXPECT_TRUE(ui.messages.isEmpty()) << "told once: " << ui.messages.join(u'\n');
}

// One kind of damage for the test below. The steps run in the order of the members: damage breaks
// a copy of the profile, found judges the report before the repair, and afterRepair looks at the
// outcome when table is closed. They receive the fixture as an argument, so lambdas without
// captures can use sql(), link() and idOf().
struct Damage {
    const char* what;
    std::function<void(CheckTest&)> damage;
    std::function<bool(const ProfileProblems&)> found;
    std::function<void(CheckTest&)> afterRepair; // checks what the repair did
};

// What has lost its owner is moved under the lost-and-found object, and what stands in a folder's
// place is renamed. Only an empty folder without a row is deleted, since it holds nothing to lose.
TEST_F(CheckTest, EachDamageIsFoundAndRepairedWithoutLosingAnything) {
    // Somewhere outside the profile, which a link in it may name.
    const QString outside = program.path() + QStringLiteral("/Снаружи");
    ASSERT_TRUE(QDir().mkpath(outside));
    // ASSERT_TRUE works only in a function that returns void, and when it fails it leaves this
    // lambda, not the test.
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto linkOutside = [&](const QString& id) {
        // The real folder has to go first, because a link cannot be created over an existing
        // entry.
        QDir(objectFolder(id)).removeRecursively();
        ASSERT_TRUE(QFile::link(outside, objectFolder(id)));
    };
    // Nothing outside was written or moved, and the link the repair set aside still names it.
    const auto outsideAndLinkKept = [&](const QString& id) {
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(QFileInfo(objectFolder(id) + QStringLiteral(" (не папка)")).symLinkTarget(),
                  outside);
    };
    const Damage cases[] = {
        {"a row without its folder",
         [](CheckTest& t) { QDir(objectFolder(QStringLiteral("14"))).removeRecursively(); },
         [](const ProfileProblems& p) { return p.missingFolders == QStringList{"14"}; },
         [](CheckTest&) { EXPECT_TRUE(folderExists(objectFolder(QStringLiteral("14")))); }},
        {"a link that names no row",
         [](CheckTest& t) { t.sql("UPDATE Main SET ConnectObject5 = '15' WHERE ObjectID = '1'"); },
         [](const ProfileProblems& p) {
             // 15 is an identifier a child of 1 could have, but no row has it. The repair empties
             // the connection and makes up no row for it.
             return p.danglingLinks.size() == 1 && p.danglingLinks[0].to == u"15";
         },
         [](CheckTest& t) { EXPECT_EQ(t.link(RootObjectID, 5), NoLink); }},
        {"a child whose parent link was lost",
         [](CheckTest& t) { t.sql("UPDATE Main SET ConnectObject1 = '0' WHERE ObjectID = '123'"); },
         [](const ProfileProblems& p) { return p.oneSided.size() == 1; },
         [](CheckTest& t) { EXPECT_EQ(t.link(QStringLiteral("123"), 1), QStringLiteral("12")); }},
        {"a parent that lost the link to its child",
         [](CheckTest& t) { t.sql("UPDATE Main SET ConnectObject4 = '0' WHERE ObjectID = '1'"); },
         [](const ProfileProblems& p) { return p.oneSided.size() == 1; },
         [](CheckTest& t) { EXPECT_EQ(t.link(RootObjectID, 4), QStringLiteral("14")); }},
        {"terms, questions and results of an object that has no row, its folder left empty",
         [](CheckTest& t) {
             t.sql("DELETE FROM Main WHERE ObjectID = '123'");
             // The parent's link to 123 is emptied too; otherwise the case would also produce a
             // dangling link.
             t.sql("UPDATE Main SET ConnectObject3 = '0' WHERE ObjectID = '12'");
         },
         [](const ProfileProblems& p) {
             return p.strayTermObjects == QStringList{"123"} &&
                    p.strayQuestionObjects == QStringList{"123"} &&
                    p.strayResultObjects == QStringList{"123"} &&
                    p.emptyFoldersWithoutRows == QStringList{"123"};
         },
         [](CheckTest& t) {
             // These are the counts the fixture gave to 123. The term of 12 stays where it is, so
             // one term moves and not two.
             t.expectLostAndFoundHolds(1, 2, 1);
             EXPECT_FALSE(entryExists(objectFolder(QStringLiteral("123"))));
         }},
        {"terms, questions and results with no object at all (null)",
         [](CheckTest& t) {
             t.sql("UPDATE AlphabeticalaIndex SET ObjectID = NULL WHERE ObjectID = '12'");
             t.sql("UPDATE Questions SET ObjectID = NULL");
             t.sql("UPDATE Results SET ObjectID = NULL");
         },
         [](const ProfileProblems& p) {
             // A null owner is reported as an empty identifier, and once for each table however
             // many rows have it: the two questions give a single entry.
             return p.strayTermObjects == QStringList{""} &&
                    p.strayQuestionObjects == QStringList{""} &&
                    p.strayResultObjects == QStringList{""};
         },
         [](CheckTest& t) { t.expectLostAndFoundHolds(1, 2, 1); }},
        {"rows whose identifier is null, empty, too long or not digits",
         [&](CheckTest& t) {
             // The root lets go of 14 first, or its link would dangle as soon as that row loses
             // its identifier.
             t.sql("UPDATE Main SET ConnectObject4 = '0' WHERE ObjectID = '1'");
             t.sql("UPDATE Main SET ObjectID = NULL WHERE ObjectID = '14'");
             // 300 digits exceed the 255 bytes that a file name may have on the usual Linux file
             // systems, so no folder could carry that identifier. The last of the three has digits
             // followed by a letter.
             t.sql("INSERT INTO Main (ObjectID, ObjectName) VALUES ('', 'Пустой'), ('" +
                   QString(300, u'2') + "', 'Длинный'), ('12а', 'Буквы')");
             ASSERT_TRUE(QDir().mkdir(joinPath(profileFolder(), QStringLiteral("12а"))));
             writeFile(joinPath(profileFolder(), QStringLiteral("12а/notes.txt")), "буквы");
         },
         [](const ProfileProblems& p) {
             QStringList names;
             for (const BadIdRow& b : p.badIds)
                 names << b.name;
             // Rows with an unusable identifier are listed by name and do not count as missing a
             // folder. The folder of 14 stays behind empty, since its row no longer names it.
             return names == QStringList({"Астрономия", "Пустой", "Длинный", "Буквы"}) &&
                    p.emptyFoldersWithoutRows == QStringList{"14"} && p.missingFolders.isEmpty();
         },
         [](CheckTest& t) {
             const QString lost = t.idOf(lostAndFoundName());
             for (const char* name : {"Астрономия", "Пустой", "Длинный", "Буквы"}) {
                 const QString id = t.idOf(QString::fromUtf8(name));
                 // The new identifier is that of the lost-and-found object with more digits behind
                 // it, which places the row below that object. Each also gets a folder, whether or
                 // not it had one.
                 EXPECT_TRUE(id.startsWith(lost) && id.size() > lost.size()) << name;
                 EXPECT_TRUE(folderExists(objectFolder(id))) << name;
             }
             // The folder with the bad name held a file, so it has to move to the row's new
             // identifier together with its content.
             EXPECT_EQ(readFile(joinPath(objectFolder(t.idOf(QStringLiteral("Буквы"))),
                                         QStringLiteral("notes.txt"))),
                       QByteArray("буквы"));
             EXPECT_FALSE(entryExists(joinPath(profileFolder(), QStringLiteral("12а"))));
         }},
        {"a link to a folder outside in a row's folder's place",
         [&](CheckTest&) { linkOutside(QStringLiteral("14")); },
         [](const ProfileProblems& p) {
             // One entry is reported in two lists: it is a link, and row 14 has no folder of its
             // own, even though following the link would reach one.
             return p.linkedFolders == QStringList{"14"} && p.missingFolders == QStringList{"14"} &&
                    p.leadsOutside();
         },
         [&](CheckTest&) {
             EXPECT_EQ(entryKind(objectFolder(QStringLiteral("14"))), EntryKind::Folder);
             outsideAndLinkKept(QStringLiteral("14"));
         }},
        {"a link to a folder outside under an identifier no row has",
         [&](CheckTest&) { ASSERT_TRUE(QFile::link(outside, objectFolder(QStringLiteral("16")))); },
         [](const ProfileProblems& p) {
             // No row asks for 16, so the link is reported but no folder is missing.
             return p.linkedFolders == QStringList{"16"} && p.missingFolders.isEmpty();
         },
         [&](CheckTest&) {
             EXPECT_FALSE(entryExists(objectFolder(QStringLiteral("16"))));
             outsideAndLinkKept(QStringLiteral("16"));
         }},
        {"a file in a row's folder's place",
         [&](CheckTest&) {
             QDir(objectFolder(QStringLiteral("14"))).removeRecursively();
             writeFile(objectFolder(QStringLiteral("14")), "файл");
         },
         [](const ProfileProblems& p) {
             // A plain file only takes the place and leads nowhere, so leadsOutside() has to stay
             // false for it.
             return p.blockedFolders == QStringList{"14"} && !p.leadsOutside();
         },
         [](CheckTest&) {
             EXPECT_EQ(entryKind(objectFolder(QStringLiteral("14"))), EntryKind::Folder);
             EXPECT_EQ(readFile(objectFolder(QStringLiteral("14")) + QStringLiteral(" (не папка)")),
                       QByteArray("файл"));
         }},
        {"a folder without a row that holds files",
         [&](CheckTest&) {
             ASSERT_TRUE(QDir().mkdir(objectFolder(QStringLiteral("15"))));
             writeFile(objectFolder(QStringLiteral("15")) + QStringLiteral("/notes.txt"), "пятый");
         },
         [](const ProfileProblems& p) { return p.foldersWithoutRows == QStringList{"15"}; },
         [](CheckTest& t) {
             // The folder gets a new row named after its old number, below the lost-and-found
             // object. Its files then lie under the new identifier, and nothing is left at 15.
             const QString id = t.idOf(QStringLiteral("Папка «15»"));
             EXPECT_TRUE(id.startsWith(t.idOf(lostAndFoundName()))) << id.toStdString();
             EXPECT_EQ(readFile(objectFolder(id) + QStringLiteral("/notes.txt")),
                       QByteArray("пятый"));
             EXPECT_FALSE(entryExists(objectFolder(QStringLiteral("15"))));
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        CheckTest& t = *this;
        // The sound profile is moved aside and copied back under its own name, so paths stay the
        // same while the case damages only the copy. The rename must not happen under an open
        // connection, which is why each round ends by unbinding table.
        const QString before = profile->folder() + QStringLiteral(".sound");
        ASSERT_TRUE(QDir().rename(profile->folder(), before));
        ASSERT_EQ(system(QStringLiteral("cp -a '%1' '%2'")
                             .arg(before, profile->folder())
                             .toLocal8Bit()
                             .constData()),
                  0);
        c.damage(t);
        // Counted after the damage, as some cases delete or add rows themselves. The comparison
        // below then measures the repair alone.
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM Main"));
        const int terms = count(QStringLiteral("SELECT COUNT(*) FROM AlphabeticalaIndex"));
        const int questions = count(QStringLiteral("SELECT COUNT(*) FROM Questions"));
        const int results = count(QStringLiteral("SELECT COUNT(*) FROM Results"));
        const ProfileProblems found = CheckProfile(open(), profileFolder());
        EXPECT_TRUE(c.found(found)) << describeProblems(found).toStdString();
        ASSERT_TRUE(found.repairable());
        RepairProfile(table, profileFolder(), found);
        // The second check runs on the same data set, so the repair has to leave table showing the
        // mended rows.
        const ProfileProblems left = CheckProfile(table, profileFolder());
        EXPECT_TRUE(left.empty()) << describeProblems(left).toStdString();
        // Main may grow by the lost-and-found object and by rows made for folders. Terms,
        // questions and results may change their owner, but not their number.
        EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM Main")), rows);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AlphabeticalaIndex")), terms);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Questions")), questions);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Results")), results);
        // A journal still present would mean that the repair had not been brought to its end.
        EXPECT_FALSE(entryExists(journalFile(profileFolder())));
        table.close();
        // Gives up table's hold on the database before the copy is deleted and the sound profile
        // takes its place. The checks in afterRepair open data sets of their own.
        table.setConnection(QString());
        c.afterRepair(t);
        QDir(profile->folder()).removeRecursively();
        ASSERT_TRUE(QDir().rename(before, profile->folder()));
    }
}

// The two problems lie in different places: the missing folder of 14 on disk, the dangling link in
// the database. When the database refuses its part, neither may stay half mended.
TEST_F(CheckTest, RepairThatFailsLeavesRowsAndFoldersAsTheyWere) {
    QDir(objectFolder(QStringLiteral("14"))).removeRecursively();
    sql(QStringLiteral("UPDATE Main SET ConnectObject5 = '15' WHERE ObjectID = '1'"));
    // Set up after the UPDATE above, which it would refuse too. From here on every update of Main
    // is aborted, so the repair cannot empty the link.
    const RefusingTrigger refuse(
        profile->database(),
        QStringLiteral("BEFORE UPDATE ON Main BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const ProfileProblems found = CheckProfile(open(), profileFolder());
    EXPECT_THROW(RepairProfile(table, profileFolder(), found), DatabaseError);
    // The folder must not be there even if the repair had made it before the refusal.
    EXPECT_FALSE(QFileInfo::exists(objectFolder(QStringLiteral("14"))));
    EXPECT_EQ(link(RootObjectID, 5), QStringLiteral("15"));
    // The caller goes on using table after the exception, so it has to be open still, find rows
    // and show the link as it was.
    ASSERT_TRUE(table.active());
    EXPECT_TRUE(locateObject(table, RootObjectID));
    EXPECT_EQ(table.fieldText(connectColumn(5)), QStringLiteral("15"));
}

} // namespace
