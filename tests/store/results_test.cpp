// The results of the tests: the review schedule over sequences of runs, the rows read in the
// order of their times, the progress of the objects with questions, the table in the template
// and the results going with their objects when a branch is deleted or copied in.

#include "platform/paths.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/integration.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/results.h"
#include "store/schema.h"
#include "tests/support/profilecontent.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Day 0 of the schedule cases. Run days and expected review days are both offsets from this fixed
// date, so no case depends on the day the tests are run.
const QDate Start(2026, 3, 2);

// One run: days after the start, wrong clicks.
struct DayRun {
    int day;
    int wrong;
};

// A history of runs and the state it must lead to. The runs are listed from the earliest on,
// because the test feeds them to applyRun in the order given, without sorting.
struct ScheduleCase {
    const char* name;
    std::vector<DayRun> runs;
    int step;
    int nextDay; // days after the start; -1: never tested, due now
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure message instead of the raw bytes of the struct.
void PrintTo(const ScheduleCase& c, std::ostream* os) {
    *os << c.name;
}

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

// Starts from a default ReviewState and folds the runs into it one by one, so a case covers the
// untested state, each transition and the due date together. An empty run list checks the default
// state itself.
TEST_P(Schedule, StepAndNextReviewFollowTheRuns) {
    const ScheduleCase& c = GetParam();
    ReviewState s;
    // Every run is at 20:30, yet the expectations count whole days: the next review is a date, not
    // a moment 24 hours later. The score goes along with the wrong clicks, 100 for a clean run and
    // 50 otherwise.
    for (const DayRun& r : c.runs)
        applyRun(s, QDateTime(Start.addDays(r.day), QTime(20, 30)), r.wrong, r.wrong ? 50 : 100);
    EXPECT_EQ(s.step, c.step);
    // A null QDate stands for never tested. Such a state has no review date but must still count
    // as due, which the else branch below checks.
    EXPECT_EQ(s.next, c.nextDay < 0 ? QDate() : Start.addDays(c.nextDay));
    EXPECT_EQ(s.tested(), !c.runs.empty());
    if (c.nextDay >= 0) {
        // Both sides of the boundary are checked: not due the day before the review date, due on
        // the date itself.
        EXPECT_FALSE(s.dueOn(Start.addDays(c.nextDay - 1)));
        EXPECT_TRUE(s.dueOn(Start.addDays(c.nextDay)));
    } else {
        EXPECT_TRUE(s.dueOn(Start));
    }
}

// The table pins the waiting times: 1 day on step 1, then 3, 7, 14, 30 and 60 days on steps 2 to
// 6. Clean runs on days 0, 3, 10, 24 and 54 thus reach step 6 with the next review on day 54 + 60
// = 114. The wait counts from the actual run, so a clean run on day 40 that was due on day 3 gives
// step 3 and day 47. An early clean run moves neither the step nor the date. The case names become
// test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Runs, Schedule,
    ::testing::Values(
        ScheduleCase{"NeverTestedIsDueNowOnTheFirstStep", {}, 1, -1},
        ScheduleCase{"AllRightFirstTimeClimbsOneStep", {{0, 0}}, 2, 3},
        ScheduleCase{"AWrongClickStaysOnTheFirstStep", {{0, 2}}, 1, 1},
        ScheduleCase{"EveryRunOnTimeClimbsToTheLastStep",
                     {{0, 0}, {3, 0}, {10, 0}, {24, 0}, {54, 0}},
                     6,
                     114},
        ScheduleCase{"TheLastStepIsTheHighest",
                     {{0, 0}, {3, 0}, {10, 0}, {24, 0}, {54, 0}, {114, 0}},
                     6,
                     174},
        ScheduleCase{"ARunBeforeItIsDueDoesNotClimb", {{0, 0}, {1, 0}, {2, 0}}, 2, 3},
        ScheduleCase{"AWrongClickFallsBackToTheFirstStep", {{0, 0}, {3, 0}, {10, 1}}, 1, 11},
        ScheduleCase{"AWrongClickBeforeItIsDueFallsBackToo", {{0, 0}, {3, 0}, {4, 1}}, 1, 5},
        ScheduleCase{"ALateRunClimbsOneStepOnly", {{0, 0}, {40, 0}}, 3, 47}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives each test its own program folder with a fresh profile in it. Members are destroyed in
// reverse order, so the builder goes before the folder it works in; keep program declared above
// profile.
class ResultsTest : public ::testing::Test {
protected:
    // State is global and outlives a test, so each SetUp sets both the name and the path again
    // before the profile is built.
    void SetUp() override {
        State.ProfileName = QStringLiteral("Результаты");
        State.DatabasePath = databasePathOf(State.ProfileName);
        profile = std::make_unique<ProfileBuilder>(State.ProfileName);
    }
    QString db() const { return profile->database(); }
    TempProgramFolder program;
    std::unique_ptr<ProfileBuilder> profile;
};

// Fills the table in an order that differs both from the order of time and from the order of the
// time texts, then checks that the single and the bulk reader agree on the same history.
TEST_F(ResultsTest, RowsAreAppliedInTheOrderOfTheirTimesAndUnreadableTimesLeftOut) {
    // Stored out of order: a wrong run on day 3, the perfect first run on day 0.
    addResult(db(), QStringLiteral("1"), QStringLiteral("2026-03-05T09:00:00Z"), 50, 1, 1);
    addResult(db(), QStringLiteral("1"), QStringLiteral("2026-03-02T09:00:00Z"), 100, 1, 0);
    // This text is no time, so the row has no place in the sequence. It must not be counted
    // either: object 1 has four rows but three runs.
    addResult(db(), QStringLiteral("1"), QStringLiteral("не время"), 100, 1, 0);
    // Another form of ISO 8601, as a profile from elsewhere may hold: as text it sorts after
    // the wrong run, but it was six hours before it.
    addResult(db(), QStringLiteral("1"), QStringLiteral("2026-03-05T12:00:00+09:00"), 90, 1, 0);
    addResult(db(), QStringLiteral("12"), QStringLiteral("2026-03-02T09:00:00Z"), 100, 1, 0);
    auto database = Database::open(db());
    const ReviewState one = readReviewState(*database, QStringLiteral("1"));
    EXPECT_EQ(one.runs, 3);
    EXPECT_EQ(one.step, 1) << "the wrong run came last";
    // The step alone would not reveal a wrong order. Were the +09:00 row applied last, it would be
    // a clean run before the review is due and leave the step at 1 as well, but the last score
    // would be 90.
    EXPECT_EQ(one.lastScore, 50) << "the wrong run is the last";
    EXPECT_EQ(one.lastRun, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
    // The bulk reader returns one state per object that has rows, here 1 and 12, and must work out
    // the same step and date as the reader of one object.
    const QHash<QString, ReviewState> all = readReviewStates(*database);
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all.value(QStringLiteral("1")).step, one.step);
    EXPECT_EQ(all.value(QStringLiteral("1")).next, one.next);
    EXPECT_EQ(all.value(QStringLiteral("12")).step, 2);
    // An object without rows gives an untested state, not an error.
    EXPECT_FALSE(readReviewState(*database, QStringLiteral("13")).tested());
}

// Writes one result and reads it twice: as raw columns, to pin the stored format, and through the
// review state, to show that the time survives the round trip.
TEST_F(ResultsTest, StoredResultReadsBackWithItsTime) {
    const QDateTime when(QDate(2026, 3, 2), QTime(23, 59, 30), Qt::UTC);
    {
        auto database = Database::open(db());
        // The score 200.0 / 3 is 66.666…, which shows the rounding to two decimals: the column
        // must read 66.67. The time must be stored in UTC with a trailing Z.
        storeTestResult(*database, {QStringLiteral("1"), when, 200.0 / 3, 3, 1});
    }
    DataSet rows;
    rows.setConnection(db());
    rows.openQuery(Query{tables::Results, resultColumns()});
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldText(QStringLiteral("TestTime")), QStringLiteral("2026-03-02T23:59:30Z"));
    EXPECT_EQ(rows.fieldText(QStringLiteral("Score")).toDouble(), 66.67);
    EXPECT_EQ(rows.fieldInt(QStringLiteral("NumberOfQuestions")), 3);
    EXPECT_EQ(rows.fieldInt(QStringLiteral("WrongClicks")), 1);
    auto database = Database::open(db());
    EXPECT_EQ(readReviewState(*database, QStringLiteral("1")).lastRun, when);
}

// The tree is root 1, 12 with children 123 and 124, 1242 below 124, and 13. Only 123 and 1242 have
// both an object and questions. 12 and 124 appear just as parts of a path, 177 has a question but
// no object, and 13 has a result but no question, so none of these is listed.
TEST_F(ResultsTest, ProgressListsObjectsWithQuestionsByTheirPathOfNames) {
    profile->addChild(RootObjectID, 2, QStringLiteral("Физика"));
    profile->addChild(QStringLiteral("12"), 3, QStringLiteral("Механика"));
    profile->addChild(QStringLiteral("12"), 4, QString()); // unnamed: its identifier stands in
    profile->addChild(QStringLiteral("124"), 2, QStringLiteral("Оптика"));
    profile->addChild(RootObjectID, 3, QStringLiteral("Без вопросов"));
    addQuestion(db(), QStringLiteral("123"), 1, QStringLiteral("Вопрос"));
    addQuestion(db(), QStringLiteral("123"), 2, QStringLiteral("Ещё вопрос"));
    addQuestion(db(), QStringLiteral("1242"), 1, QStringLiteral("Вопрос"));
    addQuestion(db(), QStringLiteral("177"), 1, QStringLiteral("Вопрос без объекта"));
    addResult(db(), QStringLiteral("123"), QStringLiteral("2026-03-02T09:00:00Z"), 80, 2, 1);
    addResult(db(), QStringLiteral("13"), QStringLiteral("2026-03-02T09:00:00Z"), 100, 1, 0);
    auto database = Database::open(db());
    // Keyed by identifier, so the comparison does not depend on the order in which ReadProgress
    // lists the objects.
    std::map<QString, std::pair<QString, int>> got; // id: path, runs
    for (const ObjectProgress& o : ReadProgress(*database))
        got[o.objectId] = {o.path, o.review.runs};
    // 1242 was never tested and is listed all the same, with 0 runs. Its path shows 124 where the
    // name of its parent is empty.
    const std::map<QString, std::pair<QString, int>> expected = {
        {QStringLiteral("123"), {QStringLiteral("Корень › Физика › Механика"), 1}},
        {QStringLiteral("1242"), {QStringLiteral("Корень › Физика › 124 › Оптика"), 0}}};
    EXPECT_EQ(got, expected);
}

// The schema of index.mdb as the version before results wrote it: what it reads must stand in
// a profile of this version exactly as it was, and all that is new are additions.
TEST_F(ResultsTest, TheTemplateAddsResultsAndLeavesTheEarlierTablesAsTheyWere) {
    const QString oldFile = joinPath(program.path(), QStringLiteral("old.bas"));
    {
        // The scope ends the use of the old database before schemaOf opens the same file again.
        auto old = Database::create(oldFile);
        QStringList cols;
        for (const QString& c : mainColumns())
            cols << c + QStringLiteral(" TEXT");
        // SQLite keeps the text of a CREATE statement in sqlite_master, and the test compares
        // those texts. Spacing, column order and types in these statements therefore matter, not
        // just their meaning.
        old->exec(QStringLiteral("CREATE TABLE Main (") + cols.join(QStringLiteral(", ")) + u')');
        old->exec(QStringLiteral("CREATE UNIQUE INDEX MainObjectID ON Main (ObjectID)"));
        old->exec(QStringLiteral("CREATE TABLE AlphabeticalaIndex (ObjectID TEXT, Term TEXT)"));
        old->exec(QStringLiteral(
            "CREATE INDEX AlphabeticalaIndexObjectID ON AlphabeticalaIndex (ObjectID)"));
        old->exec(QStringLiteral(
            "CREATE TABLE Questions (ObjectID TEXT, NumberOfTheQuestion INTEGER, "
            "Question_F TEXT, Answer1_F TEXT, Answer2_F TEXT, Answer3_F TEXT, Answer4_F TEXT, "
            "NumberOfTheCorrectAnswer_F INTEGER, "
            "Question_S TEXT, Answer1_S TEXT, Answer2_S TEXT, Answer3_S TEXT, Answer4_S TEXT, "
            "NumberOfTheCorrectAnswer_S INTEGER)"));
        old->exec(QStringLiteral("CREATE INDEX QuestionsObjectID ON Questions (ObjectID)"));
    }
    const QString newFile = dataFile(QStringLiteral("New.bas"));
    // Maps type and name, such as "table Main", to the creating SQL, so a table and an index are
    // told apart by their key.
    const auto schemaOf = [](const QString& file) {
        auto d = Database::open(file);
        Statement st(*d, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
        std::map<QString, QString> objects;
        while (st.step())
            objects[st.text(0) + u' ' + st.text(1)] = st.text(2);
        return objects;
    };
    // Starts as the whole schema of the template. Each object found in the old schema is compared
    // and struck out, so what remains in the end is exactly what was added.
    std::map<QString, QString> added = schemaOf(newFile);
    for (const auto& [object, sql] : schemaOf(oldFile)) {
        // This must stop the test when the object is missing, since the operator[] below would
        // insert an empty entry for it.
        ASSERT_TRUE(added.count(object)) << object.toStdString();
        EXPECT_EQ(added[object], sql) << object.toStdString();
        added.erase(object);
    }
    std::vector<QString> names;
    for (const auto& [object, sql] : added)
        names.push_back(object);
    // The names come in the map's key order, so the index stands before the table.
    EXPECT_EQ(names, std::vector<QString>({QStringLiteral("index ResultsObjectID"),
                                           QStringLiteral("table Results")}));
}

// Covers both paths of addResultsTableIfMissing: it creates a table that can be written to, and a
// second call changes nothing.
TEST_F(ResultsTest, AProfileWithoutTheTableGetsItAndKeepsItsRows) {
    addResult(db(), QStringLiteral("1"), QStringLiteral("2026-03-02T09:00:00Z"), 100, 1, 0);
    auto database = Database::open(db());
    // The row added above goes with the table. The one run counted at the end is therefore the row
    // stored after the table was made anew.
    database->exec(QStringLiteral("DROP TABLE Results"));
    ASSERT_FALSE(hasResultsTable(*database));
    addResultsTableIfMissing(*database);
    EXPECT_TRUE(hasResultsTable(*database));
    storeTestResult(*database, {QStringLiteral("1"), QDateTime::currentDateTimeUtc(), 100, 1, 0});
    addResultsTableIfMissing(*database); // a table there is left as it is
    EXPECT_EQ(readReviewState(*database, QStringLiteral("1")).runs, 1);
}

// Delete takes the branch's results with it; the other operations are covered by the tagged
// tree of the branch tests, whose every object has a result.
TEST_F(ResultsTest, DeletingABranchRemovesItsResultsOnly) {
    buildBranchTree(*profile);
    profile->release();
    DataSet table;
    table.setConnection(connectionString());
    table.openTable();
    ExecutePlan(table, PlanDeleteBranch(table, profileFolder(), QStringLiteral("12")));
    QStringList owners;
    // The owner is the first cell of a result row, up to the first bar.
    for (const QString& row : contentOf(profileFolder()).results)
        owners << row.section(u'|', 0, 0);
    EXPECT_EQ(owners, QStringList{QStringLiteral("13")});
}

struct IntegrationCase {
    const char* name;
    // When false, the source loses its Results table before the copy, like a profile that never
    // had one.
    bool sourceKeepsResults;
    QStringList expected; // ObjectID|TestTime|NumberOfQuestions in the open profile
};
void PrintTo(const IntegrationCase& c, std::ostream* os) {
    *os << c.name;
}

class IntegratedResults : public ::testing::TestWithParam<IntegrationCase> {};

// Copies a whole profile into another one below the root's connection 4 and checks which results
// arrive. The source's root 1 becomes 14 and its 12 becomes 142, while the target's own result for
// 1 must stay as it was.
TEST_P(IntegratedResults, GoWithTheirObjectsUnderTheNewIdentifiers) {
    const IntegrationCase& c = GetParam();
    TempProgramFolder program;
    const QString source = QStringLiteral("Другой");
    {
        ProfileBuilder other(source);
        other.addChild(RootObjectID, 2, QStringLiteral("Ветвь"));
        // The question counts 7, 8 and 9 serve as tags: they show in the target which source row
        // each copied result came from.
        addResult(other.database(), QStringLiteral("1"), QStringLiteral("2026-03-02T09:00:00Z"),
                  100, 7, 0);
        addResult(other.database(), QStringLiteral("12"), QStringLiteral("2026-03-03T09:00:00Z"),
                  50, 8, 2);
        addResult(other.database(), QStringLiteral("19"), QStringLiteral("2026-03-03T09:00:00Z"),
                  50, 9, 2); // of no object the copy holds
        if (!c.sourceKeepsResults) {
            other.release();
            // The builder is released first, and the table is dropped through a separate
            // connection that lasts only for this statement.
            Database::open(other.database())->exec(QStringLiteral("DROP TABLE Results"));
        }
    }
    State.ProfileName = QStringLiteral("Цель");
    State.DatabasePath = databasePathOf(State.ProfileName);
    ProfileBuilder target(State.ProfileName);
    addResult(target.database(), QStringLiteral("1"), QStringLiteral("2026-01-01T09:00:00Z"), 100,
              1, 0);
    target.release();
    DataSet table, terms, questions, sourceMain, sourceTerms, sourceQuestions;
    table.setConnection(connectionString());
    table.openTable();
    terms.setConnection(connectionString());
    questions.setConnection(connectionString());
    for (DataSet* d : {&sourceMain, &sourceTerms, &sourceQuestions})
        d->setConnection(connectionStringOf(source));
    const IntegrationPlan plan =
        PlanIntegration({table, terms, questions}, profileFolder(), RootObjectID, 4,
                        {sourceMain, sourceTerms, sourceQuestions}, profileFolderOf(source));
    // Carrying out the plan makes sense only when it is ready, so any other outcome ends the test
    // here. A source without results must be ready too.
    ASSERT_EQ(plan.check, Integration::Ready);
    CarryOutIntegration(table, plan);
    QStringList rows;
    for (const QString& row : contentOf(profileFolder()).results) {
        const QStringList cells = row.split(u'|');
        // Keeps the object, the time and the number of questions, the three cells the cases list.
        rows << cells[0] + u'|' + cells[1] + u'|' + cells[3];
    }
    QStringList expected = c.expected;
    // Plain text order is not the order of the tree: the bar sorts after the digits, so 142 comes
    // first, then 14, then 1. Sorting lets the cases be written in reading order.
    expected.sort();
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, IntegratedResults,
    ::testing::Values(IntegrationCase{"WithResults",
                                      true,
                                      {"1|2026-01-01T09:00:00Z|1", "14|2026-03-02T09:00:00Z|7",
                                       "142|2026-03-03T09:00:00Z|8"}},
                      IntegrationCase{
                          "FromAVersionWithoutResults", false, {"1|2026-01-01T09:00:00Z|1"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
