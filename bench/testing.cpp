// Preparing a test run: the show of the test dialog for an object with 500 questions, up to
// its first question on the screen (the questions read, the order shuffled, the answers
// shuffled, the page written and shown). The floor it is compared with: 50 ms.

#include "learning/testrun.h"
#include "store/database.h"
#include "tests/support/shellfixture.h"

#include <benchmark/benchmark.h>

using namespace orv;

namespace {

void BM_PrepareTestRun(benchmark::State& state) {
    const int questions = int(state.range(0));
    test::ShellFixture f;
    {
        auto db = Database::open(f.profile().database());
        Transaction t(*db);
        Statement insert(*db,
                         QStringLiteral("INSERT INTO Questions VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                                        "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"));
        const QString text =
            QStringLiteral("Какое из утверждений о строении атома верно? ").repeated(3);
        for (int n = 1; n <= questions; ++n) {
            insert.bind(1, QStringLiteral("1"));
            insert.bind(2, n);
            for (int w = 0; w < 2; ++w) {
                insert.bind(3 + 6 * w, text + QString::number(n));
                for (int a = 1; a <= 4; ++a)
                    insert.bind(3 + 6 * w + a, QStringLiteral("Ответ %1: ").arg(a) + text);
                insert.bind(8 + 6 * w, 1 + n % 4);
            }
            insert.step();
            insert.reset();
        }
        t.commit();
    }
    f.open();
    f.shell().LoadTree(QStringLiteral("1"));
    for (auto _ : state) {
        testRunDialog->show();
        benchmark::DoNotOptimize(testRunDialog->m_questionOrder.data());
        state.PauseTiming();
        if (testRunDialog->m_questionOrder.size() != size_t(questions))
            state.SkipWithError("the run did not take every question");
        testRunDialog->hide();
        state.ResumeTiming();
    }
    state.counters["questions"] = questions;
    state.counters["floor_ms"] = 50;
}

} // namespace

BENCHMARK(BM_PrepareTestRun)->Arg(500)->Unit(benchmark::kMillisecond);
