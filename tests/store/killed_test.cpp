// Branch operations (the delete into the recycle bin, its restore and emptying among them), the
// integration and the creation of an object killed with SIGKILL at random points, on a profile with
// a 1,000-object branch; then the recovery that follows a kill, and the undo that follows a
// failure, killed or stopped after so many of their steps. After the next open, rows, links, terms,
// questions and folders agree, and the profile is as it was before the operation or as it is after
// it.

#include "editing/profilecheck.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/check.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/integration.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/recyclebin.h"
#include "tests/support/fixture.h"
#include "tests/support/killed.h"
#include "tests/support/profilecontent.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

constexpr int BranchSize = 1000;
constexpr int Runs = 200;

// 1 - 12 with 1,000 objects below it, 1 - 13 with two children, 1 - 14 a leaf; every object
// has its folder, a term, a question and a test result.
void buildProfile(ProfileBuilder& profile) {
    profile.release();
    auto db = Database::open(profile.database());
    Transaction t(*db);
    Statement row(*db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName, ConnectObject1, "
                                      "ConnectObject2, ConnectObject3, ConnectObject4, "
                                      "ConnectObject5, ConnectObject6) VALUES (?1, ?1, ?2, ?3, "
                                      "?4, ?5, ?6, ?7)"));
    Statement term(*db, QStringLiteral("INSERT INTO AlphabeticalaIndex VALUES (?1, 'т' || ?1)"));
    Statement question(
        *db, QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, Question_F) "
                            "VALUES (?1, 1, 'в' || ?1)"));
    Statement result(*db, QStringLiteral("INSERT INTO Results VALUES (?1, "
                                         "'2026-03-02T09:00:00Z', 100, 1, 0)"));
    std::vector<std::pair<QString, std::array<QString, 6>>> rows;
    auto tree = [&](const QString& top, int size) {
        std::deque<QString> open{top};
        std::vector<QString> made{top};
        while (int(made.size()) < size) {
            const QString p = open.front();
            open.pop_front();
            for (int k = 2; k <= 6 && int(made.size()) < size; ++k) {
                made.push_back(childObjectId(p, k));
                open.push_back(made.back());
            }
        }
        for (const QString& id : made) {
            std::array<QString, 6> links;
            links.fill(NoLink);
            links[0] = id.chopped(1);
            for (int k = 2; k <= 6; ++k)
                if (std::find(made.begin(), made.end(), childObjectId(id, k)) != made.end())
                    links[size_t(k - 1)] = childObjectId(id, k);
            rows.emplace_back(id, links);
        }
    };
    tree(QStringLiteral("12"), BranchSize);
    tree(QStringLiteral("13"), 3);
    tree(QStringLiteral("14"), 1);
    db->exec(QStringLiteral("UPDATE Main SET ConnectObject2 = '12', ConnectObject3 = '13', "
                            "ConnectObject4 = '14' WHERE ObjectID = '1'"));
    for (const auto& [id, links] : rows) {
        row.bind(1, id);
        for (int k = 0; k < 6; ++k)
            row.bind(2 + k, links[size_t(k)]);
        row.step();
        row.reset();
        for (Statement* s : {&term, &question, &result}) {
            s->bind(1, id);
            s->step();
            s->reset();
        }
        QDir().mkdir(objectFolderIn(profile.folder(), id));
    }
    t.commit();
}

struct Operation {
    const char* what;
    std::function<void(DataSet& main)> run; // as the dialog runs it, on the open table
    int runs = Runs;                        // kills to try
    // Run once before the pristine copy is taken: what the operation starts from.
    std::function<void(DataSet& main)> before = {};
};

void PrintTo(const Operation& o, std::ostream* os) {
    *os << o.what;
}

// A branch operation as its dialog runs it: the plan, its execution, then the folders set
// aside are removed.
auto branch(std::function<BranchPlan(DataSet&)> plan) {
    return [plan](DataSet& main) {
        const BranchPlan p = plan(main);
        ASSERT_FALSE(p.refused()) << refusalMessage(p);
        ExecutePlan(main, p);
        for (const QString& f : p.setAside)
            DeleteDirectory(f);
    };
}

// The 1,000-object branch in the recycle bin, and that entry.
void binTwelve(DataSet& main) {
    ExecutePlan(main, PlanBinBranch(main, profileFolder(), QStringLiteral("12")));
}
BinEntry binned(DataSet& main) {
    return ReadRecycleBin(main.database()).at(0);
}

const QString Source = QStringLiteral("Источник");

// The other profile, a copy of this one, hung on connection 2 of "14".
void integrate(DataSet& main) {
    DataSet terms, questions, sourceMain, sourceTerms, sourceQuestions;
    terms.setConnection(connectionString());
    questions.setConnection(connectionString());
    for (DataSet* d : {&sourceMain, &sourceTerms, &sourceQuestions})
        d->setConnection(connectionStringOf(Source));
    const IntegrationPlan plan =
        PlanIntegration({main, terms, questions}, profileFolder(), QStringLiteral("14"), 2,
                        {sourceMain, sourceTerms, sourceQuestions}, profileFolderOf(Source));
    CarryOutIntegration(main, plan);
}

// The profile of the killed runs and the ways to run, kill and open it.
class KilledProfile {
protected:
    KilledProfile() : program(TempProgramFolder::InMemory{}), profile(QStringLiteral("Убитый")) {
        State.ProfileName = QStringLiteral("Убитый");
        State.DatabasePath = databasePathOf(State.ProfileName);
        buildProfile(profile);
        pristine = profile.folder() + QStringLiteral("~");
        copyFolder(profile.folder(), pristine);
        copyFolder(profile.folder(), profileFolderOf(Source));
    }
    // The profile's folders hold nothing but the database (and the recycle bin's folders in
    // its own), so the pristine copy is put back with a few system calls a folder.
    static void copyFolder(const QString& from, const QString& to) {
        ASSERT_TRUE(QDir().mkdir(to));
        ASSERT_TRUE(QFile::copy(joinPath(from, DatabaseFileName), joinPath(to, DatabaseFileName)));
        for (const QString& name : QDir(from).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QDir().mkdir(joinPath(to, name)));
        const QString bin = recycleFolder(from);
        if (!folderExists(bin))
            return;
        const QString binCopy = recycleFolder(to);
        ASSERT_TRUE(QDir().mkdir(binCopy));
        for (const QString& name : QDir(bin).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QDir().mkdir(joinPath(binCopy, name)));
    }
    // Gives the profile the state the operation starts from, and makes it the pristine one.
    void prepare(const Operation& operation) {
        if (!operation.before)
            return;
        {
            DataSet main;
            main.setConnection(connectionString());
            main.openTable();
            operation.before(main);
        }
        DeleteDirectory(pristine);
        copyFolder(profile.folder(), pristine);
    }
    void reset() {
        DeleteDirectory(profile.folder());
        copyFolder(pristine, profile.folder());
    }
    static void runOperation(const Operation& operation) {
        DataSet main;
        main.setConnection(connectionString());
        main.openTable();
        operation.run(main);
    }
    // The next open of the profile, as the navigator does it.
    void reopen() {
        DataSet main;
        main.setConnection(connectionString());
        UiRecorder ui;
        EXPECT_TRUE(RecoverProfile(main, profileFolder()));
        main.openTable();
        EXPECT_EQ(CheckAndOfferRepair(main, profileFolder()), CheckResult::Sound);
        EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
        EXPECT_TRUE(ui.questions.isEmpty()) << ui.questions.join(u'\n').toStdString();
    }
    TempProgramFolder program;
    ProfileBuilder profile;
    QString pristine;
};

class KilledTest : public ::testing::TestWithParam<Operation>, protected KilledProfile {
protected:
    void runOperation() { KilledProfile::runOperation(GetParam()); }
    bool runKilled(std::chrono::microseconds delay, int atPoint) {
        return test::runKilled([this] { runOperation(); }, delay, atPoint);
    }
};

TEST_P(KilledTest, LeavesAWholeProfileAfterTheNextOpen) {
    prepare(GetParam());
    const ProfileContent before = contentOf(profileFolder());
    // Run once here, counting the points between the operation's steps and timing it.
    int points = 0;
    JournaledChange::pointHook() = [&](const char*) { ++points; };
    const auto start = std::chrono::steady_clock::now();
    runOperation();
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    JournaledChange::pointHook() = nullptr;
    const ProfileContent after = contentOf(profileFolder());
    ASSERT_NE(before, after);
    ASSERT_GT(points, 2);

    QRandomGenerator random(20261220);
    for (int run = 0; run < GetParam().runs; ++run) {
        reset();
        // Half the kills at a point between two steps, which always falls inside the
        // operation; half at any moment, inside a step too, which on a slow machine may
        // also fall after its end.
        const bool timed = run % 2 == 1;
        const int point = timed ? -1 : int(random.bounded(points));
        const bool wasKilled = runKilled(
            std::chrono::microseconds(timed ? random.bounded(qint64(span.count()) + 1) : -1),
            point);
        if (!timed) {
            EXPECT_TRUE(wasKilled) << "run " << run << ", point " << point;
        }
        reopen();
        DataSet main;
        main.setConnection(connectionString());
        main.openTable();
        const ProfileProblems problems = CheckProfile(main, profileFolder());
        ASSERT_TRUE(problems.empty())
            << "run " << run << ": " << describeProblems(problems).toStdString();
        main.close();
        main.setConnection(QString());
        // Every tenth run compares the whole content, which costs more than the check.
        if (run % 10 == 0) {
            const ProfileContent now = contentOf(profileFolder());
            EXPECT_TRUE(now == before || now == after) << "run " << run;
        }
    }
    reset();
}

INSTANTIATE_TEST_SUITE_P(
    Branch, KilledTest,
    ::testing::Values(
        Operation{"move", branch([](DataSet& m) {
                      return PlanMoveBranch(m, profileFolder(), QStringLiteral("12"),
                                            QStringLiteral("14"), 2);
                  })},
        Operation{"swap", branch([](DataSet& m) {
                      return PlanSwapBranches(m, profileFolder(), QStringLiteral("13"),
                                              QStringLiteral("12"));
                  })},
        Operation{"delete", branch([](DataSet& m) {
                      return PlanBinBranch(m, profileFolder(), QStringLiteral("12"));
                  })},
        Operation{"restoreAtTheOldPlace", branch([](DataSet& m) {
                      return PlanRestoreBranch(m, profileFolder(), binned(m), RootObjectID, 2);
                  }),
                  Runs, binTwelve},
        Operation{"restoreElsewhere", branch([](DataSet& m) {
                      return PlanRestoreBranch(m, profileFolder(), binned(m), QStringLiteral("14"),
                                               2);
                  }),
                  Runs, binTwelve},
        Operation{"emptyTheBin",
                  [](DataSet& m) {
                      PurgeRecycleBin(m.database(), profileFolder(), ReadRecycleBin(m.database()));
                  },
                  Runs, binTwelve},
        Operation{"places", branch([](DataSet& m) {
                      return PlanChangePlaces(m, profileFolder(), QStringLiteral("12"),
                                              QStringLiteral("13"));
                  })},
        Operation{"integration", integrate},
        Operation{"creation",
                  [](DataSet& m) {
                      ASSERT_EQ(CreateChild(m, profileFolder(), QStringLiteral("14"), 2,
                                            QStringLiteral("Новый")),
                                Creation::Created);
                  },
                  100}),
    [](const ::testing::TestParamInfo<Operation>& info) { return std::string(info.param.what); });

// How an undo is interrupted: the swap of the 1,000-object branch with "13" (1,006 renames,
// through the free names "_…") is killed at a point of its own, or fails at a folder step
// whose target is taken; then each undo, the one after the failure and the recoveries of the
// next opens, is killed (or stopped by a folder in its way) after so many of its steps.
struct Interruption {
    const char* what;
    int changeKilledAt = -1;    // journal point at which the swap is killed
    int failingStep = -1;       // a folder step whose target is taken: the swap fails there
    std::vector<int> undoKills; // each undo in turn killed after that many of its steps
    int undoStoppedAt = -1;     // the undo after the failure meets a folder after this many
};

void PrintTo(const Interruption& i, std::ostream* os) {
    *os << i.what;
}

// The swap's journal points: 0 journal written, 1 + i after folder step i, 1007 database
// changed (its rows are written beside the folder steps), 1008 committed, 1009 finished. So
// 1007 is the last point before the commit.
constexpr int SwapSteps = 1006;
constexpr int LastBeforeCommit = 1 + SwapSteps;

class InterruptedUndoTest : public ::testing::TestWithParam<Interruption>, protected KilledProfile {
protected:
    static Operation swap() {
        return {"swap", branch([](DataSet& m) {
                    return PlanSwapBranches(m, profileFolder(), QStringLiteral("13"),
                                            QStringLiteral("12"));
                })};
    }
    static std::vector<FolderRename> swapRenames() {
        DataSet main;
        main.setConnection(connectionString());
        main.openTable();
        return PlanSwapBranches(main, profileFolder(), QStringLiteral("13"), QStringLiteral("12"))
            .folders;
    }
    // The open of the profile as far as the recovery, in a process killed at that point.
    static void recoverKilledAt(int point) {
        EXPECT_TRUE(test::runKilled(
            [] {
                UiRecorder ui;
                DataSet main;
                main.setConnection(connectionString());
                RecoverProfile(main, profileFolder());
            },
            std::chrono::microseconds(-1), point));
    }
};

TEST_P(InterruptedUndoTest, TheNextOpenFinishesTheUndoAndTheProfileIsWhole) {
    const Interruption& c = GetParam();
    const ProfileContent before = contentOf(profileFolder());
    const std::vector<FolderRename> renames = swapRenames();
    ASSERT_EQ(int(renames.size()), SwapSteps);
    // The failing step's target stays taken through every undo: that step never happened.
    const QString taken = c.failingStep >= 0 ? renames[size_t(c.failingStep)].to : QString();
    if (!taken.isEmpty()) {
        ASSERT_TRUE(QDir().mkdir(taken));
    }
    size_t recoveryKills = 0;
    if (c.undoStoppedAt >= 0) {
        // Undo step n + 1 puts back rename failingStep - 1 - n, whose old name is now taken.
        const QString blocker = renames[size_t(c.failingStep - 1 - c.undoStoppedAt)].from;
        int undone = 0;
        JournaledChange::pointHook() = [&](const char* where) {
            if (std::string_view(where) == "folder step undone" && undone++ == c.undoStoppedAt)
                QDir().mkdir(blocker);
        };
        EXPECT_THROW(runOperation(swap()), FileError);
        JournaledChange::pointHook() = nullptr;
        ASSERT_TRUE(entryExists(journalFile(profileFolder()))) << "the undo stopped half-way";
        ASSERT_TRUE(QDir().rmdir(blocker)); // the user takes the folder away
    } else if (c.failingStep >= 0) {
        // Killed in the undo that the failure starts.
        const int killAt = c.undoKills[recoveryKills++];
        EXPECT_TRUE(test::runKilled(
            [&] {
                int undone = 0;
                JournaledChange::pointHook() = [&](const char* where) {
                    if (std::string_view(where) == "folder step undone" && undone++ == killAt)
                        ::raise(SIGKILL);
                };
                runOperation(swap());
            },
            std::chrono::microseconds(-1), -1));
    } else {
        EXPECT_TRUE(test::runKilled([] { runOperation(swap()); }, std::chrono::microseconds(-1),
                                    c.changeKilledAt));
    }
    for (; recoveryKills < c.undoKills.size(); ++recoveryKills)
        recoverKilledAt(c.undoKills[recoveryKills]);
    // The folder in the failing step's way is the user's, no object's: it goes before the
    // last open, whose check would find it.
    if (!taken.isEmpty()) {
        ASSERT_TRUE(QDir().rmdir(taken));
    }
    reopen();
    EXPECT_FALSE(entryExists(journalFile(profileFolder())));
    DataSet main;
    main.setConnection(connectionString());
    main.openTable();
    const ProfileProblems problems = CheckProfile(main, profileFolder());
    EXPECT_TRUE(problems.empty()) << describeProblems(problems).toStdString();
    main.close();
    main.setConnection(QString());
    EXPECT_EQ(contentOf(profileFolder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Swap, InterruptedUndoTest,
    ::testing::Values(
        Interruption{"RecoveryKilledAtItsFirstStep", LastBeforeCommit, -1, {0}},
        Interruption{"RecoveryKilledAfter2StepsOfTheParkedBranch", LastBeforeCommit, -1, {2}},
        Interruption{"RecoveryKilledAfterTheParkedBranch", LastBeforeCommit, -1, {3}},
        Interruption{"RecoveryKilledInTheLargeBranch", LastBeforeCommit, -1, {500}},
        Interruption{"RecoveryKilledAfterTheLargeBranch", LastBeforeCommit, -1, {1003}},
        Interruption{"RecoveryKilledAtItsLastStep", LastBeforeCommit, -1, {SwapSteps - 1}},
        Interruption{"RecoveryKilledTwice", LastBeforeCommit, -1, {1, 700}},
        Interruption{"RecoveryKilledThreeTimesAtTheSameStep", LastBeforeCommit, -1, {0, 0, 0}},
        Interruption{"ChangeKilledMidwayAndItsRecoveryToo", 402, -1, {100}},
        Interruption{"UndoAfterAFailureKilledAtItsFirstStep", -1, 600, {0}},
        Interruption{"UndoAfterAFailureKilledMidwayThenTheRecoveryToo", -1, 600, {300, 100}},
        Interruption{"UndoAfterAFailureStoppedByAFolderInItsWay", -1, 600, {}, 200},
        Interruption{"UndoAfterAFailureStoppedThenTheRecoveryKilled", -1, 600, {50}, 200}),
    [](const ::testing::TestParamInfo<Interruption>& info) {
        return std::string(info.param.what);
    });

} // namespace
