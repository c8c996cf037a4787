// The progress window over a profile of 10,000 objects with questions and three results each:
// opening it (every result applied to its object's schedule, the path of names of every
// object, the list sorted, the first paint), beside SQLite's own reading of the same rows.
// It must open within 200 ms.

#include "learning/progressdialog.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/results.h"
#include "tests/support/fixture.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <deque>

using namespace orv;

namespace {

constexpr int ObjectCount = 10000;
constexpr int RunsPerObject = 3;

struct ProgressProfile {
    test::TempProgramFolder program;
    DataSet table; // the navigator's table holds the database open, as in the program
    std::unique_ptr<ProgressDialog> dialog;

    ProgressProfile() {
        State.ProfileName = QStringLiteral("Bench");
        State.DatabasePath = databasePathOf(State.ProfileName);
        test::ProfileBuilder(State.ProfileName).release();
        auto db = Database::open(connectionString());
        Transaction t(*db);
        Statement object(*db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName) "
                                             "VALUES (?1, ?2)"));
        Statement question(*db, QStringLiteral("INSERT INTO Questions (ObjectID, "
                                               "NumberOfTheQuestion, Question_F) "
                                               "VALUES (?1, 1, 'Вопрос')"));
        // A tree grown breadth first, so the paths are as deep as in a real profile.
        std::deque<QString> queue{RootObjectID};
        const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        for (int made = 0; made < ObjectCount; ++made) {
            const QString id = queue.front();
            queue.pop_front();
            for (int k = id == RootObjectID ? 1 : 2; k <= 6; ++k)
                queue.push_back(id + QString::number(k));
            if (id != RootObjectID) { // the builder made the root
                object.bind(1, id);
                object.bind(2, QStringLiteral("Объект номер %1").arg(id));
                object.step();
                object.reset();
            }
            question.bind(1, id);
            question.step();
            question.reset();
            for (int r = 0; r < RunsPerObject; ++r)
                storeTestResult(*db, {id, start.addDays(made % 50 + r * 3), 75, 1, (made + r) % 3});
        }
        t.commit();
        table.setConnection(connectionString());
        table.openTable();
        dialog = std::make_unique<ProgressDialog>();
    }
};

ProgressProfile& profile() {
    static ProgressProfile p;
    return p;
}

// SQLite stepping through the columns the window reads, the least any opening costs.
void scanRows() {
    auto db = Database::open(connectionString());
    qint64 bytes = 0;
    for (const char* sql :
         {"SELECT ObjectID, ObjectName FROM Main",
          "SELECT ObjectID, TestTime, Score, WrongClicks FROM Results ORDER BY ObjectID, rowid",
          "SELECT DISTINCT ObjectID FROM Questions"}) {
        Statement st(*db, QString::fromLatin1(sql));
        while (st.step())
            for (int i = 0; i < st.columnCount(); ++i)
                bytes += st.utf8(i).size();
    }
    benchmark::DoNotOptimize(bytes);
}

double scanFloorMs() {
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        scanRows();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::nth_element(ms.begin(), ms.begin() + 2, ms.end());
    return ms[2];
}

void BM_ProgressOpen(benchmark::State& state) {
    ProgressDialog& d = *profile().dialog;
    const double floor = scanFloorMs();
    double shownMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        d.show();
        d.repaint();
        shownMs += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        benchmark::DoNotOptimize(d.m_rows.rowCount());
        d.hide();
        state.ResumeTiming();
    }
    const double ms = shownMs / double(state.iterations());
    state.counters["scan_ms"] = floor;
    state.counters["x_scan"] = ms / floor;
    state.counters["objects"] = ObjectCount;
    state.SetLabel("limit 200 ms");
}

// The part of it that reads the profile: the schedules and the paths.
void BM_ReadProgress(benchmark::State& state) {
    ProgressProfile& p = profile();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadProgress(p.table.database()).size());
}

void BM_ReadReviewStates(benchmark::State& state) {
    ProgressProfile& p = profile();
    for (auto _ : state)
        benchmark::DoNotOptimize(readReviewStates(p.table.database()).size());
}

} // namespace

BENCHMARK(BM_ReadProgress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReviewStates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
