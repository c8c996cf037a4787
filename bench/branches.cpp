// Moving, swapping and deleting a branch of 10,000 objects (moving and swapping also one of
// 50,000), each object with its folder (and a file in it), a term and a question: the time
// from pressing the dialog's button to the view drawn again (busy test, plan, transaction
// with the folder renames, rebuild), beside the kernel renaming the same folders.

#include "bench/common.h"
#include "editing/deletebranchdialog.h"
#include "editing/movebranchdialog.h"
#include "editing/swapbranchesdialog.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/recyclebin.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstring>
#include <deque>
#include <dirent.h>

using namespace orv;
using orv::bench::medianMs;

namespace {

constexpr int BranchSize = 10000;

// The branch 12 of `size` objects, grown breadth-first on connections 2 to 6, hung on
// connection 2 of the root; 13 is a leaf on connection 3.
void growBranch(const QString& database, const QString& profileFolder, int size) {
    auto db = Database::open(database);
    Transaction t(*db);
    Statement row(*db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName, ConnectObject1, "
                                      "ConnectObject2, ConnectObject3, ConnectObject4, "
                                      "ConnectObject5, ConnectObject6) VALUES (?1, ?2, ?3, ?4, "
                                      "?5, ?6, ?7, ?8)"));
    Statement term(*db, QStringLiteral("INSERT INTO AlphabeticalaIndex (ObjectID, Term) VALUES "
                                       "(?1, ?2)"));
    Statement question(*db, QStringLiteral("INSERT INTO Questions (ObjectID, "
                                           "NumberOfTheQuestion, Question_F) VALUES (?1, 1, ?2)"));
    db->exec(QStringLiteral("UPDATE Main SET ConnectObject2 = '12' WHERE ObjectID = '1'"));
    std::deque<QString> queue{QStringLiteral("12")};
    int made = 0;
    while (!queue.empty()) {
        const QString id = queue.front();
        queue.pop_front();
        row.bind(1, id);
        row.bind(2, QStringLiteral("Объект ") + id);
        row.bind(3, id.chopped(1));
        for (int k = 2; k <= 6; ++k) {
            const bool child = made + int(queue.size()) + 1 < size;
            if (child)
                queue.push_back(childObjectId(id, k));
            row.bind(2 + k, child ? childObjectId(id, k) : NoLink);
        }
        row.step();
        row.reset();
        term.bind(1, id);
        term.bind(2, QStringLiteral("Термин ") + id);
        term.step();
        term.reset();
        question.bind(1, id);
        question.bind(2, QStringLiteral("Вопрос ") + id);
        question.step();
        question.reset();
        const QString folder = objectFolderIn(profileFolder, id);
        QDir().mkdir(folder);
        QFile notes(joinPath(folder, QStringLiteral("notes.txt")));
        notes.open(QIODevice::WriteOnly);
        notes.write(id.toUtf8());
        ++made;
    }
    t.commit();
}

// The floor of a branch operation: the kernel renaming the branch's folders, each once, as
// plain renames in the profile folder (there and back, each way timed on its own).
double renameFloorMs(const QString& profileFolder) {
    const QByteArray folder = QFile::encodeName(profileFolder);
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.constData());
    while (const dirent* e = d ? ::readdir(d) : nullptr)
        if (std::strncmp(e->d_name, "12", 2) == 0)
            names.emplace_back(e->d_name);
    if (d)
        ::closedir(d);
    const auto path = [&](const std::string& name) { return folder.toStdString() + '/' + name; };
    // An even number of runs, so the folders end where they began.
    bool away = false;
    return medianMs(6, [&] {
        for (const std::string& name : names) {
            const std::string there = path(name), aside = path(".floor" + name);
            if (away)
                ::rename(aside.c_str(), there.c_str());
            else
                ::rename(there.c_str(), aside.c_str());
        }
        away = !away;
    });
}

struct BranchBench {
    test::ShellFixture f;
    int size;
    explicit BranchBench(int objects) : size(objects) {
        f.profile().addChild(RootObjectID, 3, QStringLiteral("Лист"));
        f.profile().release();
        growBranch(f.profile().database(), f.profile().folder(), size);
        f.open();
    }
    // Presses the dialog's action button with that centre and mark; false after a message.
    // The dialog is shown first, untimed: the user reads its question before pressing. With
    // `timed` false the caller has paused the timer for the whole press.
    bool press(BranchQuestion* dialog, const QString& centre, const QString& marked,
               benchmark::State& state, bool timed = true) {
        if (timed)
            state.PauseTiming();
        State.MarkedObjectID = marked;
        f.shell().LoadTree(centre);
        dialog->show();
        if (timed)
            state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        dialog->m_actionButton->click();
        pressedMs += t.nsecsElapsed() / 1e6;
        if (f.ui.messages.isEmpty() && f.ui.errors.isEmpty() && !dialog->isVisible())
            return true;
        state.SkipWithError((f.ui.messages + f.ui.errors).join(u' ').toStdString().c_str());
        return false;
    }
    // The deleted branch leaves the recycle bin for good.
    void emptyBin() {
        Database& db = f.shell().m_objects.database();
        PurgeRecycleBin(db, f.profile().folder(), ReadRecycleBin(db));
    }
    void regrow() {
        growBranch(f.profile().database(), f.profile().folder(), size);
        f.shell().m_objects.reopen();
    }
    // Runs the loop's body and prints the time of its presses beside the floor, measured
    // before the first run (where the folders are those of branch 12).
    template <class Body> void time(benchmark::State& state, Body&& body) {
        const double floorMs = renameFloorMs(f.profile().folder());
        for (auto _ : state)
            body();
        const double ms = pressedMs / double(state.iterations());
        state.counters["rename_ms"] = floorMs;
        state.counters["x_rename"] = ms / floorMs;
        state.counters["pressed_ms"] = ms;
        state.counters["objects"] = size;
    }
    double pressedMs = 0;
};

void BM_MoveBranch(benchmark::State& state) {
    BranchBench b(int(state.range(0)));
    // Back and forth: 12 to connection 4 of 13 (134), then 134 to connection 2 of the root.
    bool there = false;
    b.time(state, [&] {
        const QString centre = there ? RootObjectID : QStringLiteral("13");
        const int k = there ? 2 : 4;
        moveBranchDialog->m_slot = quint8(directionOfConnection(k, FindRoot(centre)));
        if (b.press(moveBranchDialog, centre, there ? QStringLiteral("134") : QStringLiteral("12"),
                    state))
            there = !there;
    });
}

void BM_SwapBranches(benchmark::State& state) {
    BranchBench b(int(state.range(0)));
    b.time(state,
           [&] { b.press(swapBranchesDialog, QStringLiteral("12"), QStringLiteral("13"), state); });
}

// Until the view shows the parent, the branch in the recycle bin.
void BM_DeleteBranch(benchmark::State& state) {
    BranchBench b(BranchSize);
    for (auto _ : state) {
        if (!b.press(deleteBranchDialog, QStringLiteral("12"), QString(), state))
            break;
        state.PauseTiming();
        b.emptyBin();
        b.regrow();
        state.ResumeTiming();
    }
    state.counters["objects"] = BranchSize;
}

// Emptying the recycle bin of the 10,000 objects of a deleted branch: rows and folders for
// good, in one journaled change.
void BM_EmptyRecycleBin(benchmark::State& state) {
    BranchBench b(BranchSize);
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.press(deleteBranchDialog, QStringLiteral("12"), QString(), state, false))
            break;
        state.ResumeTiming();
        b.emptyBin();
        state.PauseTiming();
        b.regrow();
        state.ResumeTiming();
    }
    state.counters["objects"] = BranchSize;
}

} // namespace

// Argument: the objects of the branch.
BENCHMARK(BM_MoveBranch)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SwapBranches)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_DeleteBranch)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_EmptyRecycleBin)->Unit(benchmark::kMillisecond)->Iterations(2);
