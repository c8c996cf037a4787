// The recycle bin: a deleted branch keeps everything it had and comes back whole, at its old
// place or at another free one with its identifiers mapped as a move maps them; the profile
// with a bin reads, for a reader that knows nothing of it, as a sound profile without the
// branch; emptying removes rows and folders for good; failures leave everything as it was.

#include "editing/profilecheck.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/check.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/recyclebin.h"
#include "tests/support/profilecontent.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// The tagged tree 1 - 12 (123 - 1234, 125 - 1253), 1 - 13, and 1 - 11 on the root's first
// connection, in the profile "Корзина", and its twin "Образец" on which the expected result
// is made by the plain branch operations.
class RecycleBinTest : public ::testing::Test {
protected:
    void SetUp() override {
        State.ProfileName = QStringLiteral("Корзина");
        State.DatabasePath = databasePathOf(State.ProfileName);
        profile = std::make_unique<ProfileBuilder>(State.ProfileName);
        buildBranchTree(*profile);
        addTaggedChild(*profile, RootObjectID, 1); // the root's connection 1 holds a child
        profile->release();
        copyTree(profile->folder(), profileFolderOf(Twin));
        table.setConnection(connectionString());
        table.openTable();
    }
    void execute(const BranchPlan& plan) {
        ASSERT_FALSE(plan.refused()) << refusalMessage(plan);
        ExecutePlan(table, plan);
    }
    void bin(const QString& id) { execute(PlanBinBranch(table, profileFolder(), id)); }
    std::vector<BinEntry> entries() { return ReadRecycleBin(table.database()); }
    // The twin's content after a move of branch to parent + k, or as it is when k is 0.
    ProfileContent twinAfterMove(const QString& branch, const QString& parent, int k) {
        const QString folder = profileFolderOf(Twin);
        if (k != 0) {
            DataSet twin;
            twin.setConnection(connectionStringOf(Twin));
            twin.openTable();
            const BranchPlan plan = PlanMoveBranch(twin, folder, branch, parent, k);
            EXPECT_FALSE(plan.refused()) << refusalMessage(plan);
            ExecutePlan(twin, plan);
        }
        return contentOf(folder);
    }
    ProfileProblems check() { return CheckProfile(table, profileFolder()); }

    const QString Twin = QStringLiteral("Образец");
    TempProgramFolder program;
    std::unique_ptr<ProfileBuilder> profile;
    DataSet table;
};

struct RestoreCase {
    const char* what;
    const char* deleted;
    const char* parent; // where the branch is put back
    int k;
    bool oldPlace; // parent + k is where it stood
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.what;
}

class RestoreTest : public RecycleBinTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, PutsTheBranchBackWhole) {
    const RestoreCase& c = GetParam();
    const QString deleted = QString::fromLatin1(c.deleted);
    const QString parent = QString::fromLatin1(c.parent);
    const ProfileContent before = contentOf(profileFolder());

    bin(deleted);
    // Nothing of the branch is left where a reader of the three tables and the object
    // folders would take it for an object, a stray term or question or a folder to repair.
    const ProfileContent binned = contentOf(profileFolder());
    for (const QString& row : binned.main + binned.terms + binned.questions)
        EXPECT_FALSE(row.startsWith(deleted)) << row.toStdString();
    EXPECT_EQ(QDir(profileFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(deleted),
              QStringList());
    EXPECT_TRUE(check().empty()) << describeProblems(check()).toStdString();
    const std::vector<BinEntry> inBin = entries();
    ASSERT_EQ(inBin.size(), 1u);
    EXPECT_EQ(inBin[0].objectId, deleted);
    EXPECT_EQ(inBin[0].name, QStringLiteral("Объект ") + deleted);
    EXPECT_EQ(inBin[0].objects, deleted == u"12" ? 5 : deleted == u"11" ? 1 : 2);
    EXPECT_EQ(OldPlaceFree(table, inBin[0]), true);

    execute(PlanRestoreBranch(table, profileFolder(), inBin[0], parent, c.k));
    EXPECT_EQ(table.fieldText(col::ObjectID), childObjectId(parent, c.k));
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(check().empty()) << describeProblems(check()).toStdString();

    ProfileContent now = contentOf(profileFolder());
    EXPECT_EQ(now.bin, QStringList());
    EXPECT_TRUE(now.entries.removeOne(QStringLiteral(".recycle/")));
    ProfileContent expected = c.oldPlace ? before : twinAfterMove(deleted, parent, c.k);
    EXPECT_EQ(now, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestoreTest,
    ::testing::Values(RestoreCase{"AtTheOldPlace", "12", "1", 2, true},
                      RestoreCase{"ABranchBelowTheRootAtTheOldPlace", "125", "12", 5, true},
                      RestoreCase{"OnTheRootsFirstConnectionAtTheOldPlace", "11", "1", 1, true},
                      RestoreCase{"ElsewhereAsAMoveThere", "12", "13", 4, false},
                      RestoreCase{"ElsewhereUnderTheRoot", "125", "1", 6, false},
                      RestoreCase{"ElsewhereAsADeeperBranch", "125", "1234", 2, false}),
    [](const auto& info) { return std::string(info.param.what); });

struct RefusalCase {
    const char* what;
    std::function<void(ProfileBuilder&)> change; // after the delete
    const char* parent;
    int k;
    Refusal refusal;
    bool oldPlaceFree;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

class RestoreRefusalTest : public RecycleBinTest,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RestoreRefusalTest, ChangesNothing) {
    const RefusalCase& c = GetParam();
    bin(QStringLiteral("125"));
    table.close();
    table.setConnection(QString());
    c.change(*profile);
    profile->release();
    table.setConnection(connectionString());
    table.openTable();
    const ProfileContent before = contentOf(profileFolder());
    const BinEntry entry = entries().at(0);
    EXPECT_EQ(OldPlaceFree(table, entry), c.oldPlaceFree);

    const BranchPlan plan =
        PlanRestoreBranch(table, profileFolder(), entry, QString::fromLatin1(c.parent), c.k);
    EXPECT_EQ(plan.refusal, c.refusal);
    EXPECT_THROW(ExecutePlan(table, plan), DatabaseError);
    EXPECT_EQ(contentOf(profileFolder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestoreRefusalTest,
    ::testing::Values(
        RefusalCase{
            "OldPlaceTakenByANewObject",
            [](ProfileBuilder& p) { p.addChild(QStringLiteral("12"), 5, QStringLiteral("Новый")); },
            "12", 5, Refusal::PositionTaken, false},
        // A row left under an identifier the branch would take, though no link leads to it.
        RefusalCase{"AnIdentifierOfTheBranchTaken",
                    [](ProfileBuilder& p) {
                        p.addChild(QStringLiteral("13"), 2, QStringLiteral("Чужой"));
                        p.setField(QStringLiteral("13"), connectColumn(2), NoLink);
                        p.setField(QStringLiteral("132"), col::ObjectID, QStringLiteral("1323"));
                    },
                    "13", 2, Refusal::IdentifierTaken, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RecycleBinTest, RestoreOfAParentThatIsGoneIsAnError) {
    bin(QStringLiteral("125"));
    bin(QStringLiteral("12"));
    const std::vector<BinEntry> inBin = entries();
    ASSERT_EQ(inBin.size(), 2u);
    EXPECT_EQ(inBin[0].objectId, u"12"); // newest first
    EXPECT_FALSE(OldPlaceFree(table, inBin[1]));
    EXPECT_THROW(PlanRestoreBranch(table, profileFolder(), inBin[1], QStringLiteral("12"), 5),
                 DatabaseError);
    // Once its parent is back, the older entry finds its old place free.
    execute(PlanRestoreBranch(table, profileFolder(), inBin[0], RootObjectID, 2));
    EXPECT_TRUE(OldPlaceFree(table, inBin[1]));
}

// A table of a later version with an ObjectID column travels with its objects, its values
// keeping their types.
TEST_F(RecycleBinTest, AnyTableOwnedByObjectsGoesAndComesBack) {
    Database& db = table.database();
    db.exec(QStringLiteral("CREATE TABLE Highlights (ObjectID TEXT, Score INTEGER, Note TEXT)"));
    db.exec(QStringLiteral("INSERT INTO Highlights VALUES ('125', 80, 'первый'), ('1253', 100, "
                           "NULL), ('13', 50, 'другой')"));
    bin(QStringLiteral("125"));
    const auto results = [&] {
        Statement st(db,
                     QStringLiteral("SELECT ObjectID, typeof(Score), Score, "
                                    "coalesce(Note, '<null>') FROM Highlights ORDER BY ObjectID"));
        QStringList rows;
        while (st.step())
            rows << QStringList{st.text(0), st.text(1), st.text(2), st.text(3)}.join(u'|');
        return rows;
    };
    EXPECT_EQ(results(), QStringList({"13|integer|50|другой"}));
    execute(PlanRestoreBranch(table, profileFolder(), entries().at(0), QStringLiteral("13"), 6));
    EXPECT_EQ(results(), QStringList({"13|integer|50|другой", "136|integer|80|первый",
                                      "1363|integer|100|<null>"}));
}

TEST_F(RecycleBinTest, RestoreRefusedWhenATableOfTheBranchIsGone) {
    Database& db = table.database();
    db.exec(QStringLiteral("CREATE TABLE Highlights (ObjectID TEXT, Score INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO Highlights VALUES ('125', 80)"));
    bin(QStringLiteral("125"));
    db.exec(QStringLiteral("DROP TABLE Highlights"));
    const ProfileContent before = contentOf(profileFolder());
    try {
        execute(
            PlanRestoreBranch(table, profileFolder(), entries().at(0), QStringLiteral("12"), 5));
        ADD_FAILURE() << "the restore went through";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("«Highlights»"))) << e.message();
    }
    EXPECT_EQ(contentOf(profileFolder()), before);
}

TEST_F(RecycleBinTest, EmptyingRemovesTheChosenEntriesForGood) {
    bin(QStringLiteral("13"));
    bin(QStringLiteral("125"));
    std::vector<BinEntry> inBin = entries();
    ASSERT_EQ(inBin.size(), 2u);
    PurgeRecycleBin(table.database(), profileFolder(), {inBin[0]}); // 125
    inBin = entries();
    ASSERT_EQ(inBin.size(), 1u);
    EXPECT_EQ(inBin[0].objectId, u"13");
    const QStringList left =
        QDir(recycleFolder(profileFolder())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList({"1-13"}));
    for (const QString& row : contentOf(profileFolder()).bin)
        EXPECT_FALSE(row.contains(QStringLiteral("|125"))) << row.toStdString();
    EXPECT_TRUE(check().empty());

    PurgeRecycleBin(table.database(), profileFolder(), entries());
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(
        QDir(recycleFolder(profileFolder())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList());
    // What the profile holds is the tree without both branches, as a plain delete leaves it.
    EXPECT_EQ(contentOf(profileFolder()).bin, QStringList());
}

struct BinFailureCase {
    const char* what;
    const char* trigger;      // makes the database refuse a write midway
    const char* fileInTheWay; // below the profile folder, where a folder is renamed to
    bool restore;             // the restore of 12 fails; else its delete
    const char* reason;
};

void PrintTo(const BinFailureCase& c, std::ostream* os) {
    *os << c.what;
}

class BinFailureTest : public RecycleBinTest,
                       public ::testing::WithParamInterface<BinFailureCase> {};

TEST_P(BinFailureTest, LeavesEverythingAsItWas) {
    const BinFailureCase& c = GetParam();
    if (c.restore)
        bin(QStringLiteral("12"));
    else
        QDir().mkdir(recycleFolder(profileFolder()));
    if (c.fileInTheWay) {
        QFile in(joinPath(profileFolder(), QString::fromUtf8(c.fileInTheWay)));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    }
    if (c.trigger)
        table.database().exec(QString::fromLatin1(c.trigger));
    const ProfileContent before = contentOf(profileFolder());
    const BranchPlan plan =
        c.restore ? PlanRestoreBranch(table, profileFolder(), entries().at(0), RootObjectID, 2)
                  : PlanBinBranch(table, profileFolder(), QStringLiteral("12"));
    ASSERT_FALSE(plan.refused());
    try {
        ExecutePlan(table, plan);
        ADD_FAILURE() << "the failure was not reported";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message();
    }
    EXPECT_EQ(contentOf(profileFolder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BinFailureTest,
    ::testing::Values(
        // 1234, 123 and 1253 are gone from Main when 125 is refused
        BinFailureCase{"DeleteRefusedByTheDatabase",
                       "CREATE TEMP TRIGGER refuse BEFORE DELETE ON Main WHEN OLD.ObjectID = "
                       "'125' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                       nullptr, false, "refused"},
        // the folders of 1234 and 123 are in the bin when 1253 cannot follow
        BinFailureCase{"DeleteRefusedByAFileInTheBin", nullptr, ".recycle/1-1253", false, "1-1253"},
        // the rows are back in Main when the terms are refused
        BinFailureCase{"RestoreRefusedByTheDatabase",
                       "CREATE TEMP TRIGGER refuse BEFORE INSERT ON AlphabeticalaIndex WHEN "
                       "NEW.ObjectID = '125' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                       nullptr, true, "refused"},
        BinFailureCase{"RestoreRefusedByAFileInTheWay", nullptr, "125", true, "/125»"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
