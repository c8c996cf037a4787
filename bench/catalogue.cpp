// The alphabetical catalogue over a profile of 500,000 terms of 100,000 objects: opening it
// (reading every term, putting them in Russian order, the folded keys in code order, the
// first paint with the names in sight), beside SQLite's scan of the terms, and one keystroke
// in the keyword field (the new list and the grid painted again).

#include "learning/catalogue.h"
#include "bench/tablescan.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/support/fixture.h"
#include "tests/support/isolation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orv;

namespace {

constexpr int TermCount = 500000;
constexpr int ObjectCount = 100000;

// Words that look Russian, some capitalised, some with ё, one in twenty Latin; they need
// not be unique here, the caller makes them so, as the term editor does.
QString makeWord(QRandomGenerator& random) {
    static const char* ru[] = {"ка", "ро", "ми", "ст", "на", "то", "ле", "ви", "за", "пе",
                               "ря", "бо", "ду", "же", "ёж", "ги", "хо", "цу", "ша", "щи",
                               "лы", "мэ", "ню", "фа", "тр", "ск", "пр", "ол", "ам", "ин"};
    static const char* en[] = {"ex", "po", "li", "ta", "ge", "ra", "mo", "sh", "qu", "zi"};
    const bool latin = random.bounded(20) == 0;
    QString word;
    const int syllables = 2 + int(random.bounded(5));
    for (int i = 0; i < syllables; ++i)
        word += QString::fromUtf8(latin ? en[random.bounded(10)] : ru[random.bounded(30)]);
    if (random.bounded(4) == 0)
        word[0] = word[0].toUpper();
    return word;
}

struct CatalogueProfile {
    test::TempProgramFolder program;
    DataSet table; // the navigator's table holds the database open, as in the program
    std::unique_ptr<CatalogueDialog> dialog;

    CatalogueProfile() {
        State.ProfileName = QStringLiteral("Bench");
        State.DatabasePath = databasePathOf(State.ProfileName);
        QDir().mkpath(objectFolder(RootObjectID));
        QFile::copy(dataFile(QStringLiteral("New.bas")), connectionString());
        {
            auto db = Database::open(connectionString());
            Transaction t(*db);
            // Every term's object has a row with a name, which the list shows beside it.
            Statement object(*db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName) "
                                                 "VALUES (?1, ?2)"));
            for (int id = 2; id <= ObjectCount; ++id) {
                object.bind(1, QString::number(id));
                object.bind(2, QStringLiteral("Объект номер %1").arg(id));
                object.step();
                object.reset();
            }
            Statement insert(*db, QStringLiteral("INSERT INTO AlphabeticalaIndex (ObjectID, "
                                                 "Term) VALUES (?1, ?2)"));
            QRandomGenerator random(20240601);
            QSet<QString> taken;
            while (taken.size() < TermCount) {
                const QString term = makeWord(random);
                if (taken.contains(foldCase(term)))
                    continue;
                taken.insert(foldCase(term));
                insert.bind(1, QString::number(1 + random.bounded(ObjectCount)));
                insert.bind(2, term);
                insert.step();
                insert.reset();
            }
            t.commit();
        }
        table.setConnection(connectionString());
        table.openTable();
        dialog = std::make_unique<CatalogueDialog>();
    }
};

CatalogueProfile& profile() {
    static CatalogueProfile p;
    return p;
}

void BM_CatalogueOpen(benchmark::State& state) {
    CatalogueDialog& c = *profile().dialog;
    const double scanMs = bench::scanFloorMs(
        connectionString(), "SELECT ObjectID, Term FROM AlphabeticalaIndex ORDER BY rowid");
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        c.show();
        c.repaint();
        ms += t.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(c.m_rows.rowCount());
        c.hide();
    }
    ms /= double(state.iterations());
    state.counters["terms"] = TermCount;
    state.counters["scan_ms"] = scanMs;
    state.counters["x_scan"] = ms / scanMs;
    state.counters["open_ms"] = ms;
    state.counters["target_ms"] = 300;
}

// Keystrokes one after another, each with its list and paint: a word typed and erased,
// and the widest change there is, between the whole list and the terms of one letter.
void runKeystrokes(benchmark::State& state, const QStringList& keywords) {
    CatalogueDialog& c = *profile().dialog;
    c.show();
    c.repaint();
    qsizetype i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        c.m_keywordEdit->setText(keywords[i]);
        c.m_termGrid->viewport()->repaint();
        rows += c.m_rows.rowCount();
        i = (i + 1) % keywords.size();
    }
    state.counters["rows_per_keystroke"] = double(rows) / double(state.iterations());
    state.SetLabel("floor 5 ms");
    c.hide();
}

void BM_CatalogueKeystroke_Typing(benchmark::State& state) {
    runKeystrokes(state,
                  {QStringLiteral("п"), QStringLiteral("пр"), QStringLiteral("про"),
                   QStringLiteral("прол"), QStringLiteral("проле"), QStringLiteral("прол"),
                   QStringLiteral("про"), QStringLiteral("пр"), QStringLiteral("п"), QString()});
}

void BM_CatalogueKeystroke_WholeList(benchmark::State& state) {
    runKeystrokes(state, {QString(), QStringLiteral("К"), QString(), QStringLiteral("ё")});
}

} // namespace

BENCHMARK(BM_CatalogueOpen)->Unit(benchmark::kMillisecond)->UseRealTime(); // with its threads
BENCHMARK(BM_CatalogueKeystroke_Typing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueKeystroke_WholeList)->Unit(benchmark::kMillisecond);

// The dialog is a real widget: on the offscreen platform unless a display is chosen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    test::pointUserFoldersInto(home.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
