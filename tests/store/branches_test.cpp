// The branch operations of the store: identifier mappings, link repairs, terms, questions
// and folders following their objects, refusals, and the rollback of a failure midway.

#include "editing/profilebusy.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/support/profilecontent.h"

#include <QDir>
#include <QFile>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using namespace orv;
using namespace orv::test;

namespace {

using Mapping = std::map<QString, QString>;

// Sorts the pairs by old identifier, so comparisons do not depend on the order in which the plan
// lists them. If the plan named an identifier twice, the map would keep one pair and hide the
// other.
Mapping mappingOf(const BranchPlan& plan) {
    return Mapping(plan.mapping.begin(), plan.mapping.end());
}

// Lists the values of connections 1 to 6 in that order, "0" standing for no link. In the rows that
// object() returns, connection k is at index k, one further on than here.
QStringList links(std::initializer_list<const char*> values) {
    QStringList l;
    for (const char* v : values)
        l << QString::fromLatin1(v);
    return l;
}

// Grows 13 breadth-first on connections 2 to 6 to a branch of `size` tagged objects, more
// than a branch operation writes row by row, and adds the tagged leaf 14.
void growThirteen(ProfileBuilder& profile, int size = 80) {
    // On the root's connection 4 the child gets the identifier 14: an identifier is the parent's
    // with the connection's digit added.
    addTaggedChild(profile, RootObjectID, 4);
    std::deque<QString> queue{QStringLiteral("13")};
    // `made` counts 13 itself, and both loops stop at `size`. With 80 the first three levels take
    // 1 + 5 + 25 objects, which leaves 49 for the fourth: nine parents get five children each and
    // 1336 gets four, so the last object is 13365. The tests below rely on 13245 being among them.
    for (int made = 1; made < size; queue.pop_front())
        for (int k = 2; k <= 6 && made < size; ++k, ++made)
            queue.push_back(addTaggedChild(profile, queue.front(), k));
}

// The tagged tree 1 - 12 (123 - 1234, 125 - 1253), 1 - 13 in the profile "Ветви".
class BranchesTest : public ::testing::Test {
protected:
    // The path is derived from the name, so the name has to be set first. State is not a member of
    // the fixture, so both values are set anew before each test.
    void SetUp() override {
        State.ProfileName = QStringLiteral("Ветви");
        State.DatabasePath = databasePathOf(State.ProfileName);
        profile = std::make_unique<ProfileBuilder>(State.ProfileName);
        buildBranchTree(*profile);
    }
    // Can be called again within one test: the builder lets go of the profile, then the same table
    // is connected, opened and placed on `cursor` anew. The reference returned is `table` itself,
    // so an earlier one stays valid.
    DataSet& open(const QString& cursor = RootObjectID) {
        profile->release();
        table.setConnection(connectionString());
        table.openTable();
        locateObject(table, cursor);
        return table;
    }
    QStringList object(const QString& id) { return objectContent(profileFolder(), id); }
    QString folder(const QString& id) { return objectFolder(id); }
    // The ASSERT leaves this helper only: a refused plan is reported and not executed, but the
    // calling test runs on and its later checks may fail as well.
    void execute(const BranchPlan& plan) {
        ASSERT_FALSE(plan.refused()) << refusalMessage(plan);
        ExecutePlan(table, plan);
    }
    // The table shows what the database holds, its cursor on the row given.
    void expectTableReopenedOn(const QString& cursor) {
        EXPECT_EQ(table.fieldText(col::ObjectID), cursor);
        // A second table reads the database anew. With equal counts and each fresh identifier
        // found in `table`, neither holds a row that the other lacks, as long as identifiers are
        // unique; the other fields are not compared.
        DataSet fresh;
        fresh.setConnection(connectionString());
        fresh.openTable();
        EXPECT_EQ(table.recordCount(), fresh.recordCount());
        for (fresh.first(); !fresh.eof(); fresh.next())
            EXPECT_TRUE(isLinkToObject(table, fresh.fieldText(col::ObjectID)))
                << fresh.fieldText(col::ObjectID);
    }
    // Declared first, so it is constructed before the builder and the table and destroyed after
    // both of them.
    TempProgramFolder program;
    std::unique_ptr<ProfileBuilder> profile;
    DataSet table;
};

TEST(BranchMapping, PrefixReplacesTheCutPart) {
    // `cut` is the number of leading characters dropped before the prefix goes in front: 12534 cut
    // by 3 leaves 34, which becomes 13434. The prefix may be shorter or longer than the cut part.
    // The rows with "_" show the two steps of a swap: 134 becomes _4, and _4 becomes 1254.
    const struct {
        const char* id;
        const char* prefix;
        int cut;
        const char* renamed;
    } cases[] = {
        {"125", "134", 3, "134"}, {"1253", "134", 3, "1343"}, {"12534", "134", 3, "13434"},
        {"13", "_", 2, "_"},      {"134", "_", 2, "_4"},      {"_4", "125", 1, "1254"},
        {"1", "15", 1, "15"},     {"132", "15", 1, "1532"},   {"11", "132", 2, "132"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renamedObjectId(QString::fromLatin1(c.id), QString::fromLatin1(c.prefix), c.cut),
                  QString::fromLatin1(c.renamed))
            << c.id;
}

TEST_F(BranchesTest, MoveRenamesRowsLinksTermsQuestionsAndFolders) {
    DataSet& t = open(QStringLiteral("13"));
    const QStringList untouched123 = object(QStringLiteral("123"));
    const QStringList untouched1234 = object(QStringLiteral("1234"));

    // The new root is the target's identifier plus the connection, 13 and 4, so 125 becomes 134;
    // its child 1253 keeps the tail 3 and becomes 1343.
    const BranchPlan plan =
        PlanMoveBranch(t, profileFolder(), QStringLiteral("125"), QStringLiteral("13"), 4);
    EXPECT_EQ(mappingOf(plan), Mapping({{"125", "134"}, {"1253", "1343"}}));
    EXPECT_EQ(t.fieldText(col::ObjectID), QStringLiteral("13")) << "planning moves no cursor";
    execute(plan);

    // The tag is still the old identifier, which shows that the contents came along; the links are
    // new, with the parent 13 on connection 1 and the child 1343 on connection 3.
    EXPECT_EQ(object(QStringLiteral("134")),
              taggedContent("125", links({"13", "0", "1343", "0", "0", "0"})));
    EXPECT_EQ(object(QStringLiteral("1343")),
              taggedContent("1253", links({"134", "0", "0", "0", "0", "0"})));
    EXPECT_EQ(object(QStringLiteral("13")),
              taggedContent("13", links({"1", "0", "0", "134", "0", "0"})));
    // The old parent loses connection 5 and keeps 123 on connection 3.
    EXPECT_EQ(object(QStringLiteral("12")),
              taggedContent("12", links({"1", "0", "123", "0", "0", "0"})));
    // object() gives an empty list for an identifier that the store no longer holds.
    EXPECT_EQ(object(QStringLiteral("125")), QStringList());
    EXPECT_EQ(object(QStringLiteral("1253")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("125"))));
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("1253"))));
    EXPECT_TRUE(
        fileExists(folder(QStringLiteral("1343")) + QStringLiteral("/Рисунки/2024/схема.txt")));
    EXPECT_EQ(object(QStringLiteral("123")), untouched123);
    EXPECT_EQ(object(QStringLiteral("1234")), untouched1234);
    expectTableReopenedOn(QStringLiteral("13"));
}

// The branch of `marked` goes to connection `k` of `target`. `mapping` has to name each object of
// the branch, as the test derives the expected links from it.
struct MoveCase {
    const char* what;
    const char* marked;
    const char* target;
    int k;
    Mapping mapping;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.what;
}

class MoveTest : public BranchesTest, public ::testing::WithParamInterface<MoveCase> {};

// Whatever the move, every object of the branch keeps its contents under its new identifier,
// its links are the old ones renamed, its root hangs at the target, the old parent lets go
// and nothing else changes.
TEST_P(MoveTest, BranchKeepsItsContentsUnderTheNewIdentifiers) {
    const MoveCase& c = GetParam();
    // The child on connection 1 is the branch moved in the last case; in the others it is one more
    // object that must not change.
    profile->addChild(RootObjectID, 1, QStringLiteral("Объект 11"));
    const QString marked = QString::fromLatin1(c.marked);
    const QString target = QString::fromLatin1(c.target);
    DataSet& t = open();
    QHash<QString, QStringList> before;
    for (t.first(); !t.eof(); t.next())
        before.insert(t.fieldText(col::ObjectID), object(t.fieldText(col::ObjectID)));

    const BranchPlan plan = PlanMoveBranch(t, profileFolder(), marked, target, c.k);
    ASSERT_EQ(mappingOf(plan), c.mapping);
    execute(plan);

    const QString root = childObjectId(target, c.k);
    QHash<QString, QStringList> expected;
    // Works out the contents under the new identifiers. Links are renamed just in the rows that
    // move: for 125 to 126, the link to 1253 becomes 1263, while the link to the parent 12 is not
    // in the mapping and stays. The old parent's link to 125 is left alone here and corrected
    // below.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto moved = c.mapping.find(it.key());
        QStringList content = it.value();
        for (int k = 1; k <= 6; ++k) {
            const auto link = c.mapping.find(content[k]);
            if (link != c.mapping.end() && moved != c.mapping.end())
                content[k] = link->second;
        }
        expected.insert(moved == c.mapping.end() ? it.key() : moved->second, content);
    }
    // The three links that renaming does not give: the new root's parent, the target's link to it
    // and the cleared link of the old parent. The last digit of the marked identifier is its old
    // connection, so 1234 hung on connection 4 of 123. In a move within one parent the last two
    // lines change different connections of the same row.
    expected[root][1] = target;
    expected[target][c.k] = root;
    expected[marked.chopped(1)][marked.back().unicode() - u'0'] = NoLink;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(object(it.key()), it.value()) << it.key();
    // Holds because no case puts an object under an identifier that another one leaves.
    for (const auto& [from, to] : c.mapping)
        EXPECT_EQ(object(from), QStringList()) << from;
    EXPECT_EQ(State.MarkedObjectID, QString()) << "the mark is the dialog's to move";
}

// The test names are built from the index, since they may not hold the spaces that `what`
// contains; `what` itself is shown through PrintTo().
INSTANTIATE_TEST_SUITE_P(
    Table, MoveTest,
    ::testing::Values(MoveCase{"another free position of its own parent",
                               "125",
                               "12",
                               6,
                               {{"125", "126"}, {"1253", "1263"}}},
                      MoveCase{"a whole branch one level down",
                               "12",
                               "13",
                               2,
                               {{"12", "132"},
                                {"123", "1323"},
                                {"1234", "13234"},
                                {"125", "1325"},
                                {"1253", "13253"}}},
                      MoveCase{"a leaf up to the root", "1234", "1", 6, {{"1234", "16"}}},
                      // the root's connection 1 leads to a child like any other
                      MoveCase{
                          "the root's child on connection 1", "11", "1253", 4, {{"11", "12534"}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An empty `setUp` means that the case needs no change to the tree. Calling an empty std::function
// would throw, hence the check in the loop.
struct RefusalCase {
    const char* what;
    std::function<void(ProfileBuilder&)> setUp;
    const char* marked;
    const char* target;
    int k;
    Refusal refusal;
    const char* message;
};

TEST_F(BranchesTest, RefusedMoveChangesNothing) {
    const RefusalCase cases[] = {
        {"marked object has no row",
         {},
         "15",
         "13",
         4,
         Refusal::MarkedMissing,
         "Отмеченный объект не найден."},
        {"position holds a child",
         {},
         "13",
         "12",
         3,
         Refusal::PositionTaken,
         "Эта позиция уже занята другим объектом."},
        {"position holds the parent",
         {},
         "13",
         "12",
         1,
         Refusal::PositionTaken,
         "Эта позиция уже занята другим объектом."},
        // a row left over without a link: the position looks free
        {"identifier of the new root exists",
         [](ProfileBuilder& p) {
             // addChild() makes the row 134 and the link to it; clearing the link on 13 leaves a
             // row that no parent leads to. Planning therefore has to look for the identifier
             // itself as well as at the target's connection.
             p.addChild(QStringLiteral("13"), 4, QStringLiteral("Остаток"));
             p.setField(QStringLiteral("13"), connectColumn(4), NoLink);
         },
         "125", "13", 4, Refusal::IdentifierTaken,
         "Объект с идентификатором «134» уже существует."},
    };
    // The cases share one profile and their set-ups add up, so the one that changes the tree
    // stands last.
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setUp)
            c.setUp(*profile);
        // Neither planning nor the failed execution may move the cursor, so it starts on an object
        // that no case names.
        DataSet& t = open(QStringLiteral("123"));
        const ProfileContent before = contentOf(profileFolder());

        const BranchPlan plan = PlanMoveBranch(t, profileFolder(), QString::fromLatin1(c.marked),
                                               QString::fromLatin1(c.target), c.k);
        EXPECT_EQ(plan.refusal, c.refusal);
        EXPECT_EQ(refusalMessage(plan), QString::fromUtf8(c.message));
        // ExecutePlan() itself throws on a refused plan, so a caller who forgets to look at
        // `refusal` still changes nothing.
        EXPECT_THROW(ExecutePlan(t, plan), DatabaseError);
        EXPECT_EQ(contentOf(profileFolder()), before);
        EXPECT_EQ(t.fieldText(col::ObjectID), QStringLiteral("123"));
    }
}

// The contents first stored under `tag` are expected under `id`, with `links` as connections 1 to
// 6.
struct Expected {
    const char* id;
    const char* tag;
    QStringList links;
};

// `gone` lists the old identifiers that end up empty, because the branch now in that place has no
// object with the same tail.
struct SwapCase {
    const char* what;
    const char* current;
    const char* marked;
    std::vector<Expected> objects;
    std::vector<const char*> gone;
};

void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.what;
}

class SwapTest : public BranchesTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapTest, BranchesExchangeTheirPositions) {
    const SwapCase& c = GetParam();
    // Without 134 the branch of 13 would be a single object, and no child would have to be renamed
    // on that side of the swap.
    addTaggedChild(*profile, QStringLiteral("13"), 4);
    DataSet& t = open(QString::fromLatin1(c.current));

    execute(PlanSwapBranches(t, profileFolder(), QString::fromLatin1(c.current),
                             QString::fromLatin1(c.marked)));

    for (const Expected& e : c.objects)
        EXPECT_EQ(object(QString::fromLatin1(e.id)), taggedContent(e.tag, e.links)) << e.id;
    for (const char* id : c.gone)
        EXPECT_EQ(object(QString::fromLatin1(id)), QStringList()) << id;
    // The root's links are the same after either swap: the positions 12 and 13 are still occupied,
    // by whichever object now has the identifier.
    EXPECT_EQ(object(RootObjectID).mid(1, 6), links({"0", "12", "13", "0", "0", "0"}));
    // The check below searches whole entries for an underscore, so it works only while the test
    // data has none of its own.
    const ProfileContent after = contentOf(profileFolder());
    for (const QStringList* list :
         {&after.main, &after.terms, &after.questions, &after.results, &after.entries})
        EXPECT_FALSE(list->join(u' ').contains(u'_')) << "nothing is left under a temporary name";
    expectTableReopenedOn(QString::fromLatin1(c.current));
}

// Tails decide where the children go: when 125 and 13 swap, 1253 becomes 133 and 134 becomes 1254.
// The identifiers 125 and 13 are in use again, so `gone` names the old children instead. When the
// siblings 12 and 13 swap, 1234 becomes 1334 and 134 becomes 124.
INSTANTIATE_TEST_SUITE_P(
    Table, SwapTest,
    ::testing::Values(SwapCase{"125 and 13",
                               "125",
                               "13",
                               {{"13", "125", links({"1", "0", "133", "0", "0", "0"})},
                                {"133", "1253", links({"13", "0", "0", "0", "0", "0"})},
                                {"125", "13", links({"12", "0", "0", "1254", "0", "0"})},
                                {"1254", "134", links({"125", "0", "0", "0", "0", "0"})},
                                {"12", "12", links({"1", "0", "123", "0", "125", "0"})}},
                               {"1253", "134"}},
                      SwapCase{"siblings 12 and 13",
                               "12",
                               "13",
                               {{"13", "12", links({"1", "0", "133", "0", "135", "0"})},
                                {"133", "123", links({"13", "0", "0", "1334", "0", "0"})},
                                {"1334", "1234", links({"133", "0", "0", "0", "0", "0"})},
                                {"135", "125", links({"13", "0", "1353", "0", "0", "0"})},
                                {"1353", "1253", links({"135", "0", "0", "0", "0", "0"})},
                                {"12", "13", links({"1", "0", "0", "124", "0", "0"})},
                                {"124", "134", links({"12", "0", "0", "0", "0", "0"})}},
                               {"123", "1234", "125", "1253", "134"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct LongBranchCase {
    const char* what;
    // A function and not a finished plan, because the cases are built before there is an open
    // table to plan on.
    std::function<BranchPlan(DataSet&)> plan;
    // Where an object stands afterwards, when it moves.
    std::function<QString(const QString&)> place;
    // The links the operation sets outside the renaming: object, connection, value.
    std::vector<std::tuple<const char*, int, const char*>> links;
    const char* cursor; // where the table stands afterwards
};

void PrintTo(const LongBranchCase& c, std::ostream* os) {
    *os << c.what;
}

class LongBranchTest : public BranchesTest, public ::testing::WithParamInterface<LongBranchCase> {};

// Every object of a long branch keeps its row, terms, questions, results and folder under its
// new identifier, with the links inside the branch renamed, and nothing else changes.
TEST_P(LongBranchTest, KeepsEveryObjectWhole) {
    const LongBranchCase& c = GetParam();
    growThirteen(*profile);
    DataSet& t = open();
    QHash<QString, QStringList> before;
    for (t.first(); !t.eof(); t.next())
        before.insert(t.fieldText(col::ObjectID), object(t.fieldText(col::ObjectID)));

    execute(c.plan(t));

    QHash<QString, QStringList> expected;
    // `place` is applied to the object and, if the object moves, to its links too. "0" comes
    // through unchanged, and so does the moved root's link to its parent, which is why `links` has
    // to set that one where the parent changes.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString now = c.place(it.key());
        QStringList content = it.value();
        for (int k = 1; k <= 6 && now != it.key(); ++k)
            content[k] = c.place(content[k]);
        expected.insert(now, content);
    }
    for (const auto& [id, k, value] : c.links)
        expected[QString::fromLatin1(id)][k] = QString::fromLatin1(value);
    // Two objects placed under one identifier would overwrite each other in the hash; this catches
    // such a mistake in `place` before the contents are compared.
    ASSERT_EQ(expected.size(), before.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(object(it.key()), it.value()) << it.key();
    const ProfileContent after = contentOf(profileFolder());
    EXPECT_EQ(after.main.size(), before.size());
    for (const QStringList* list :
         {&after.main, &after.terms, &after.questions, &after.results, &after.entries})
        EXPECT_FALSE(list->join(u' ').contains(u'_')) << "nothing is left under a temporary name";
    // The table was opened on the root, so its place now shows where the operation put it: on the
    // target after the move, on the current object after a swap.
    expectTableReopenedOn(QString::fromLatin1(c.cursor));
}

// The branch of 13 under the prefix `to` in place of "13".
QString thirteenTo(const QString& id, const char* to) {
    // The prefix may change in length: with "126" the object 13245 becomes 126245, with "14" it
    // becomes 14245. Identifiers outside the branch, and "0", come back as they are.
    return id.startsWith(QStringLiteral("13")) ? QString::fromLatin1(to) + id.mid(2) : id;
}

// The move sets three links: the parent of 126, its place on 12 and the cleared connection 3 of
// the root. In the swap with 125 both positions stay occupied under the same identifiers, so just
// the two parent links are set. 13 and 14 have the same parent, so their swap leaves nothing to
// set.
INSTANTIATE_TEST_SUITE_P(
    Table, LongBranchTest,
    ::testing::Values(LongBranchCase{"moved below 12",
                                     [](DataSet& t) {
                                         return PlanMoveBranch(t, profileFolder(),
                                                               QStringLiteral("13"),
                                                               QStringLiteral("12"), 6);
                                     },
                                     [](const QString& id) { return thirteenTo(id, "126"); },
                                     {{"126", 1, "12"}, {"12", 6, "126"}, {"1", 3, "0"}},
                                     "12"},
                      LongBranchCase{"swapped with the short branch 125",
                                     [](DataSet& t) {
                                         return PlanSwapBranches(t, profileFolder(),
                                                                 QStringLiteral("125"),
                                                                 QStringLiteral("13"));
                                     },
                                     [](const QString& id) {
                                         // The branches trade prefixes in one step: 1253 becomes
                                         // 133, and 13245 becomes 125245. Each identifier takes
                                         // one path, so a new name beginning with 13 is not
                                         // renamed again.
                                         return id.startsWith(QStringLiteral("125"))
                                                    ? QStringLiteral("13") + id.mid(3)
                                                    : thirteenTo(id, "125");
                                     },
                                     {{"125", 1, "12"}, {"13", 1, "1"}},
                                     "125"},
                      LongBranchCase{"swapped with the leaf 14",
                                     [](DataSet& t) {
                                         return PlanSwapBranches(t, profileFolder(),
                                                                 QStringLiteral("13"),
                                                                 QStringLiteral("14"));
                                     },
                                     [](const QString& id) {
                                         // 14 has no children, so comparing the whole identifier
                                         // is enough.
                                         return id == QStringLiteral("14") ? QStringLiteral("13")
                                                                           : thirteenTo(id, "14");
                                     },
                                     {},
                                     "13"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(BranchesTest, ChangePlacesExchangesContentsButNotIdentifiersOrLinks) {
    // In the last two pairs the objects link to each other, so a link that travelled with the
    // contents would leave a row pointing at itself.
    const std::pair<const char*, const char*> cases[] = {
        {"13", "125"}, // unrelated
        {"12", "125"}, // parent and child
        {"1", "13"},   // the root
    };
    for (const auto& [currentText, markedText] : cases) {
        const QString current = QString::fromLatin1(currentText);
        const QString marked = QString::fromLatin1(markedText);
        SCOPED_TRACE(current + u' ' + marked);
        DataSet& t = open(current);
        const QStringList a = object(current);
        const QStringList b = object(marked);
        const int rows = t.recordCount();

        execute(PlanChangePlaces(t, profileFolder(), current, marked));

        // Each side starts from the other object's contents and gets its own links back at 1 to 6,
        // so whatever else object() reports is expected to change sides.
        QStringList nowCurrent = b;
        QStringList nowMarked = a;
        for (int k = 1; k <= 6; ++k) {
            nowCurrent[k] = a[k];
            nowMarked[k] = b[k];
        }
        EXPECT_EQ(object(current), nowCurrent);
        EXPECT_EQ(object(marked), nowMarked);
        EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("_") + current)));
        EXPECT_EQ(t.recordCount(), rows);
        expectTableReopenedOn(current);
        // back again for the next case
        execute(PlanChangePlaces(t, profileFolder(), current, marked));
        // The operation is its own inverse, so the second run has to restore both objects.
        EXPECT_EQ(object(current), a);
        EXPECT_EQ(object(marked), b);
    }
}

TEST_F(BranchesTest, DeletionTakesTheBranchChildrenFirstAndUnlinksTheParent) {
    DataSet& t = open(QStringLiteral("12"));
    const QStringList untouched = object(QStringLiteral("13"));

    const BranchPlan plan = PlanDeleteBranch(t, profileFolder(), QStringLiteral("12"));
    // A child precedes its parent at each level: 1234 before 123, 1253 before 125, and the marked
    // 12 last.
    EXPECT_EQ(plan.removed, QStringList({"1234", "123", "1253", "125", "12"}));
    execute(plan);

    for (const QString& id : plan.removed) {
        EXPECT_EQ(object(id), QStringList()) << id;
        EXPECT_FALSE(QFileInfo::exists(folder(id))) << id;
    }
    const ProfileContent after = contentOf(profileFolder());
    // The terms and questions of the five removed objects have gone with them; one of each is
    // left, the term being that of 13.
    EXPECT_EQ(after.terms, QStringList({"13|Термин 13"}));
    EXPECT_EQ(after.questions.size(), 1);
    EXPECT_EQ(object(RootObjectID).mid(1, 6), links({"0", "0", "13", "0", "0", "0"}));
    EXPECT_EQ(object(QStringLiteral("13")), untouched);
    // The cursor stood on 12, whose row is gone, so the table is expected on its parent.
    expectTableReopenedOn(RootObjectID);

    // The folders wait under names no object can have, whole, until the caller deletes them.
    ASSERT_EQ(plan.setAside.size(), 5);
    for (const QString& aside : plan.setAside)
        EXPECT_TRUE(folderExists(aside)) << aside;
    // `setAside` runs parallel to `removed`, so index 2 is the folder that belonged to 1253,
    // complete with its subfolders.
    EXPECT_TRUE(fileExists(plan.setAside[2] + QStringLiteral("/Рисунки/2024/схема.txt")));
    for (const QString& aside : plan.setAside)
        DeleteDirectory(aside);
    EXPECT_EQ(QDir(profileFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"1", "13"}));
}

TEST_F(BranchesTest, LinksLeadingOutOfTheBranchAreNotFollowed) {
    // Damaged rows: 125 claims 13 as a child, 1253 claims its own parent.
    profile->setField(QStringLiteral("125"), connectColumn(4), QStringLiteral("13"));
    // A true child of 125 on connection 4 would be 1254, so 13 does not belong to the branch;
    // following 1253 back to 125 would go round in a circle.
    profile->setField(QStringLiteral("1253"), connectColumn(2), QStringLiteral("125"));
    DataSet& t = open();
    const QStringList thirteen = object(QStringLiteral("13"));

    const BranchPlan plan =
        PlanMoveBranch(t, profileFolder(), QStringLiteral("125"), QStringLiteral("12"), 6);
    EXPECT_EQ(mappingOf(plan), Mapping({{"125", "126"}, {"1253", "1263"}}));
    execute(plan);
    EXPECT_EQ(object(QStringLiteral("13")), thirteen);
    // The damaged link is kept, not repaired: it named 125, which is in the mapping, so it becomes
    // 126 like the parent link before it.
    EXPECT_EQ(object(QStringLiteral("1263")).mid(1, 6), links({"126", "126", "0", "0", "0", "0"}));
}

TEST_F(BranchesTest, LinksInsideABranchMoveAsLinksAndAreNeverFollowed) {
    const QString outside = program.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile keep(outside + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // This link lies within an object's folder; the next one takes the place of a whole object
    // folder. `keep.txt` shows whether an operation went through a link and changed what it leads
    // to.
    ASSERT_TRUE(QFile::link(outside, folder(QStringLiteral("1253")) + QStringLiteral("/ссылка")));
    // 1234's folder is itself a link to the folder outside
    QDir(folder(QStringLiteral("1234"))).removeRecursively();
    // QFile::link() fails if the name exists, which is why the real folder is removed first.
    ASSERT_TRUE(QFile::link(outside, folder(QStringLiteral("1234"))));
    DataSet& t = open();

    execute(PlanMoveBranch(t, profileFolder(), QStringLiteral("125"), QStringLiteral("13"), 4));
    const QFileInfo moved(folder(QStringLiteral("1343")) + QStringLiteral("/ссылка"));
    EXPECT_TRUE(moved.isSymLink());
    EXPECT_EQ(moved.symLinkTarget(), outside);

    // 123 becomes 132 and its child 1234 becomes 1324, so both links now lie in the branch of 13
    // that is deleted next.
    execute(PlanMoveBranch(t, profileFolder(), QStringLiteral("123"), QStringLiteral("13"), 2));
    EXPECT_TRUE(QFileInfo(folder(QStringLiteral("1324"))).isSymLink());
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList({"keep.txt"}));

    const BranchPlan deletion = PlanDeleteBranch(t, profileFolder(), QStringLiteral("13"));
    execute(deletion);
    for (const QString& aside : deletion.setAside)
        DeleteDirectory(aside);
    // DeleteDirectory() has met both links by now and must have removed the links themselves, not
    // what they lead to.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList({"keep.txt"}));
    // QDir::System makes the listing include links whose target is missing, so a leftover of that
    // kind would show up too.
    EXPECT_EQ(
        QDir(profileFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        QStringList({"1", "12", DatabaseFileName}));
}

struct FailureCase {
    const char* what;
    // SQL that makes the database refuse a step in the middle, or a name in the profile
    // folder where a file stands in the way of a rename.
    const char* trigger;
    // In the table below a case sets either this or `trigger` and leaves the other null.
    const char* fileInTheWay;
    std::function<BranchPlan(DataSet&)> plan;
    const char* reason;      // part of the error the user sees
    bool longBranch = false; // 13 grown to more objects than are written row by row
};

BranchPlan moveOf125(DataSet& t) {
    return PlanMoveBranch(t, profileFolder(), QStringLiteral("125"), QStringLiteral("13"), 4);
}
BranchPlan swapOf125And13(DataSet& t) {
    return PlanSwapBranches(t, profileFolder(), QStringLiteral("125"), QStringLiteral("13"));
}
BranchPlan placesOf13And125(DataSet& t) {
    return PlanChangePlaces(t, profileFolder(), QStringLiteral("13"), QStringLiteral("125"));
}
BranchPlan deletionOf12(DataSet& t) {
    return PlanDeleteBranch(t, profileFolder(), QStringLiteral("12"));
}
BranchPlan moveOf13(DataSet& t) {
    return PlanMoveBranch(t, profileFolder(), QStringLiteral("13"), QStringLiteral("12"), 6);
}
BranchPlan swapOf13And14(DataSet& t) {
    return PlanSwapBranches(t, profileFolder(), QStringLiteral("13"), QStringLiteral("14"));
}

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

class FailureTest : public BranchesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, LeavesEverythingAsItWas) {
    const FailureCase& c = GetParam();
    if (c.longBranch)
        growThirteen(*profile);
    if (c.fileInTheWay) {
        // The empty file stays when `in` goes out of scope; a folder cannot be renamed to a name
        // that a file already has.
        QFile in(profileFolder() + u'/' + QString::fromLatin1(c.fileInTheWay));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    }
    DataSet& t = open(QStringLiteral("123"));
    // The trigger is created after the tree is built, so it interferes with the operation alone.
    if (c.trigger)
        t.database().exec(QString::fromLatin1(c.trigger));
    // Taken once the file and the trigger are in place, so that the comparison at the end covers
    // just what happens from here on.
    const ProfileContent before = contentOf(profileFolder());
    const int rows = t.recordCount();

    const BranchPlan plan = c.plan(t);
    // Planning does not object to these obstacles, so the failure has to come from ExecutePlan().
    ASSERT_FALSE(plan.refused());
    // Written out because EXPECT_THROW would not look at the message, which must name the cause.
    try {
        ExecutePlan(t, plan);
        ADD_FAILURE() << "the failure was not reported";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message();
    }

    // Database rows and folder entries are compared together: both have to be back, in whichever
    // of them the failure arose.
    EXPECT_EQ(contentOf(profileFolder()), before);
    EXPECT_EQ(t.recordCount(), rows);
    expectTableReopenedOn(QStringLiteral("123"));
}

// RAISE(ABORT) ends the statement with an error but leaves earlier statements of the transaction
// standing, so undoing those is up to the store. RAISE(IGNORE) skips the row with no error at all,
// so the store has to notice by itself that 13245 was not renamed. That object belongs to the
// grown branch and has the tail 245, which gives 126245 in the move below 12 and 14245 in the swap
// with 14.
INSTANTIATE_TEST_SUITE_P(
    Table, FailureTest,
    ::testing::Values(
        // 1253 is already 1343 when 125 is refused
        FailureCase{"move, database",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON Main WHEN "
                    "NEW.ObjectID = '134' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                    nullptr, moveOf125, "refused"},
        // the folder of 1253 is renamed already when 125 cannot follow
        FailureCase{"move, folder", nullptr, "134", moveOf125, "/134»"},
        // 13, the smaller branch, waits under "_" already
        FailureCase{"swap, database",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON Main WHEN "
                    "NEW.ObjectID = '133' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                    nullptr, swapOf125And13, "refused"},
        FailureCase{"swap, folder", nullptr, "133", swapOf125And13, "/133»"},
        // the rows are exchanged already when the terms are refused
        FailureCase{"change of places, database",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON "
                    "AlphabeticalaIndex WHEN NEW.ObjectID = '13' BEGIN SELECT RAISE(ABORT, "
                    "'refused'); END",
                    nullptr, placesOf13And125, "refused"},
        // 1234, 123 and 1253 are gone when 125 is refused
        FailureCase{"deletion, database",
                    "CREATE TRIGGER refuse BEFORE DELETE ON Main WHEN "
                    "OLD.ObjectID = '125' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                    nullptr, deletionOf12, "refused"},
        // one row of the long branch in the middle stays as it was
        FailureCase{"long move, a row swallowed",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON Main WHEN OLD.ObjectID = '13245' "
                    "BEGIN SELECT RAISE(IGNORE); END",
                    nullptr, moveOf13, "«13245» не найден", true},
        FailureCase{"long move, questions refused",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON Questions WHEN NEW.ObjectID = "
                    "'126245' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                    nullptr, moveOf13, "refused", true},
        FailureCase{"long swap, database",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON Main WHEN NEW.ObjectID = '14245' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                    nullptr, swapOf13And14, "refused", true},
        FailureCase{"long swap, folder", nullptr, "14245", swapOf13And14, "/14245»", true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
