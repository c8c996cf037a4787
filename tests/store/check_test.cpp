#include "platform/errors.h"
#include "platform/paths.h"
#include "store/check.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/state.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// 1 - 12 - 123, and 1 - 14; terms and questions on 12 and 123.
class CheckTest : public ::testing::Test, public ProfileInTable {
public:
    CheckTest() : ProfileInTable(QStringLiteral("Проверка")) {
        profile->addChild(RootObjectID, 2, QStringLiteral("Химия"));
        profile->addChild(QStringLiteral("12"), 3, QStringLiteral("Атомы"));
        profile->addChild(RootObjectID, 4, QStringLiteral("Астрономия"));
        profile->release();
        auto db = Database::open(profile->database());
        db->exec(QStringLiteral("INSERT INTO AlphabeticalaIndex VALUES ('12', 'кислота'), "
                                "('123', 'атом')"));
        db->exec(QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion) VALUES "
                                "('123', 1), ('123', 2)"));
    }
    void sql(const QString& text) { Database::open(profile->database())->exec(text); }
    int count(const QString& text) {
        auto db = Database::open(profile->database());
        Statement st(*db, text);
        st.step();
        return int(st.integer(0));
    }
    QString link(const QString& id, int k) {
        DataSet t;
        t.setConnection(profile->database());
        t.openTable();
        return t.locate(col::ObjectID, id) ? t.fieldText(connectColumn(k)) : QStringLiteral("-");
    }
};

TEST_F(CheckTest, SoundProfileHasNoProblems) {
    EXPECT_TRUE(CheckProfile(open(), profileFolder()).empty())
        << CheckProfile(table, profileFolder()).describe().toStdString();
}

TEST_F(CheckTest, SetAsideEntriesAreFoundApartAndAreNoFault) {
    // What a deletion left: a folder with content, a second one of the same object, a file.
    const QString aside = joinPath(profileFolder(), QStringLiteral("124.§DEL§"));
    ASSERT_TRUE(QDir().mkpath(aside + QStringLiteral("/Рисунки")));
    ASSERT_TRUE(QDir().mkdir(aside + QStringLiteral("2")));
    QFile file(joinPath(profileFolder(), QStringLiteral("125.§DEL§")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const ProfileProblems p = CheckProfile(open(), profileFolder());
    EXPECT_TRUE(p.empty()) << p.describe().toStdString();
    QStringList found = p.setAside;
    found.sort();
    EXPECT_EQ(found, QStringList({aside, aside + QStringLiteral("2"), file.fileName()}));
}

struct Damage {
    const char* what;
    std::function<void(CheckTest&)> damage;
    std::function<bool(const ProfileProblems&)> found;
    std::function<void(CheckTest&)> afterRepair; // checks what the repair did
};

TEST_F(CheckTest, EachDamageIsFoundAndRepairedWithoutLosingAnything) {
    const Damage cases[] = {
        {"a row without its folder",
         [](CheckTest& t) { QDir(objectFolder(QStringLiteral("14"))).removeRecursively(); },
         [](const ProfileProblems& p) { return p.missingFolders == QStringList{"14"}; },
         [](CheckTest&) { EXPECT_TRUE(folderExists(objectFolder(QStringLiteral("14")))); }},
        {"a link that names no row",
         [](CheckTest& t) { t.sql("UPDATE Main SET ConnectObject5 = '15' WHERE ObjectID = '1'"); },
         [](const ProfileProblems& p) {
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
        {"terms and questions of an object that has no row",
         [](CheckTest& t) {
             t.sql("DELETE FROM Main WHERE ObjectID = '123'");
             t.sql("UPDATE Main SET ConnectObject3 = '0' WHERE ObjectID = '12'");
         },
         [](const ProfileProblems& p) {
             return p.strayTermObjects == QStringList{"123"} &&
                    p.strayQuestionObjects == QStringList{"123"} &&
                    p.foldersWithoutRows == QStringList{"123"};
         },
         [](CheckTest& t) {
             DataSet m;
             m.setConnection(t.profile->database());
             m.openTable();
             ASSERT_TRUE(m.locate(col::ObjectName, lostAndFoundName()));
             const QString lost = m.fieldText(col::ObjectID);
             EXPECT_EQ(lost.left(1), RootObjectID);
             EXPECT_EQ(
                 t.count("SELECT COUNT(*) FROM AlphabeticalaIndex WHERE ObjectID = '" + lost + "'"),
                 1);
             EXPECT_EQ(t.count("SELECT COUNT(*) FROM Questions WHERE ObjectID = '" + lost + "'"),
                       2);
             // The folder without row is the user's: it stays, untouched.
             EXPECT_TRUE(folderExists(objectFolder(QStringLiteral("123"))));
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        CheckTest& t = *this;
        const QString before = profile->folder() + QStringLiteral(".sound");
        ASSERT_TRUE(QDir().rename(profile->folder(), before));
        ASSERT_EQ(system(QStringLiteral("cp -a '%1' '%2'")
                             .arg(before, profile->folder())
                             .toLocal8Bit()
                             .constData()),
                  0);
        c.damage(t);
        const int terms = count(QStringLiteral("SELECT COUNT(*) FROM AlphabeticalaIndex"));
        const int questions = count(QStringLiteral("SELECT COUNT(*) FROM Questions"));
        const ProfileProblems found = CheckProfile(open(), profileFolder());
        EXPECT_TRUE(c.found(found)) << found.describe().toStdString();
        ASSERT_TRUE(found.repairable());
        RepairProfile(table, profileFolder(), found);
        const ProfileProblems left = CheckProfile(table, profileFolder());
        EXPECT_TRUE(left.danglingLinks.empty() && left.oneSided.empty() &&
                    left.missingFolders.isEmpty() && left.strayTermObjects.isEmpty() &&
                    left.strayQuestionObjects.isEmpty())
            << left.describe().toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AlphabeticalaIndex")), terms);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Questions")), questions);
        table.close();
        table.setConnection(QString());
        c.afterRepair(t);
        QDir(profile->folder()).removeRecursively();
        ASSERT_TRUE(QDir().rename(before, profile->folder()));
    }
}

TEST_F(CheckTest, RepairThatFailsLeavesRowsAndFoldersAsTheyWere) {
    QDir(objectFolder(QStringLiteral("14"))).removeRecursively();
    sql(QStringLiteral("UPDATE Main SET ConnectObject5 = '15' WHERE ObjectID = '1'"));
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Main "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const ProfileProblems found = CheckProfile(open(), profileFolder());
    EXPECT_THROW(RepairProfile(table, profileFolder(), found), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(objectFolder(QStringLiteral("14"))));
    EXPECT_EQ(link(RootObjectID, 5), QStringLiteral("15"));
    ASSERT_TRUE(table.active());
    EXPECT_TRUE(locateObject(table, RootObjectID));
    EXPECT_EQ(table.fieldText(connectColumn(5)), QStringLiteral("15"));
}

} // namespace
