// The search window over a profile of 117,187 objects with 100,000 terms and 10,000 questions
// (both wordings, four answers each): opening it (every name, term, question and answer read
// and folded, the first paint) beside SQLite's own scan of the same columns, and each
// keystroke (the new list and the grid painted again) beside SQLite's LIKE over the same
// columns; with the memory the open window holds and what is left of it once it is closed.

#include "bench/common.h"
#include "learning/searchdialog.h"
#include "platform/freedmemory.h"
#include "store/objectsearch.h"

#include <QRandomGenerator>

using namespace orv;
using namespace orv::bench;

namespace {

constexpr int ObjectCount = 117187;
constexpr int TermCount = 100000;
constexpr int QuestionCount = 10000;

// A word that looks Russian, sometimes capitalised, sometimes with ё.
QString makeWord(QRandomGenerator& random) {
    static const char* syllables[] = {"ка", "ро", "ми", "ст", "на", "то", "ле", "ви", "за", "пе",
                                      "ря", "бо", "ду", "же", "ёж", "ги", "хо", "цу", "ша", "щи",
                                      "лы", "мэ", "ню", "фа", "тр", "ск", "пр", "ол", "ам", "ин"};
    QString word;
    const int count = 2 + int(random.bounded(4));
    for (int i = 0; i < count; ++i)
        word += QString::fromUtf8(syllables[random.bounded(30)]);
    if (random.bounded(4) == 0)
        word[0] = word[0].toUpper();
    return word;
}

QString makeText(QRandomGenerator& random, int words) {
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << makeWord(random);
    return out.join(u' ');
}

struct SearchProfile {
    test::TempProgramFolder program;
    DataSet table; // the navigator's table holds the database open, as in the program
    std::unique_ptr<SearchDialog> dialog;
    std::vector<QString> ids;

    SearchProfile() {
        State.ProfileName = QStringLiteral("Bench");
        State.DatabasePath = databasePathOf(State.ProfileName);
        QDir().mkpath(objectFolder(RootObjectID));
        QFile::copy(dataFile(QStringLiteral("New.bas")), connectionString());
        QRandomGenerator random(20261220);
        // The identifiers of a full tree grown breadth-first, as the navigator's benchmark
        // profile has them, so that every path is a real one.
        std::deque<QString> queue{RootObjectID};
        while (int(ids.size()) < ObjectCount) {
            const QString id = queue.front();
            queue.pop_front();
            ids.push_back(id);
            for (int k = id == RootObjectID ? 1 : 2; k <= 6; ++k)
                queue.push_back(childObjectId(id, k));
        }
        auto db = Database::open(connectionString());
        Transaction t(*db);
        db->exec(QStringLiteral("DELETE FROM Main"));
        Statement object(*db, QStringLiteral("INSERT INTO Main (ObjectID, ObjectName) "
                                             "VALUES (?1, ?2)"));
        for (const QString& id : ids) {
            object.bind(1, id);
            object.bind(2, makeText(random, 1 + int(random.bounded(2))));
            object.step();
            object.reset();
        }
        Statement term(*db, QStringLiteral("INSERT INTO AlphabeticalaIndex (ObjectID, Term) "
                                           "VALUES (?1, ?2)"));
        for (int i = 0; i < TermCount; ++i) {
            term.bind(1, ids[random.bounded(ObjectCount)]);
            term.bind(2, makeText(random, 1 + int(random.bounded(2))));
            term.step();
            term.reset();
        }
        Statement question(
            *db, QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, "
                                "Question_F, Answer1_F, Answer2_F, Answer3_F, Answer4_F, "
                                "NumberOfTheCorrectAnswer_F, Question_S, Answer1_S, Answer2_S, "
                                "Answer3_S, Answer4_S, NumberOfTheCorrectAnswer_S) VALUES (?1, "
                                "?2, ?3, ?4, ?5, ?6, ?7, 1, ?8, ?9, ?10, ?11, ?12, 1)"));
        for (int i = 0; i < QuestionCount; ++i) {
            question.bind(1, ids[random.bounded(ObjectCount)]);
            question.bind(2, i + 1);
            for (int w = 0; w < 2; ++w) {
                question.bind(3 + 5 * w, makeText(random, 6) + u'?');
                for (int a = 0; a < 4; ++a)
                    question.bind(4 + 5 * w + a, makeText(random, 2));
            }
            question.step();
            question.reset();
        }
        t.commit();
        table.setConnection(connectionString());
        table.openTable();
        dialog = std::make_unique<SearchDialog>();
    }
};

SearchProfile& profile() {
    static SearchProfile* p = new SearchProfile; // left to the end of the process
    return *p;
}

// The columns the search reads, each table with its own.
const char* const Scans[] = {
    "SELECT ObjectID, ObjectName FROM Main",
    "SELECT ObjectID, Term FROM AlphabeticalaIndex",
    "SELECT ObjectID, Question_F, Answer1_F, Answer2_F, Answer3_F, Answer4_F, Question_S, "
    "Answer1_S, Answer2_S, Answer3_S, Answer4_S FROM Questions",
};

// SQLite reading every text the search reads, without making strings of them.
double scanFloorMs() {
    Database& db = profile().table.database();
    return medianMs(5, [&] {
        qint64 bytes = 0;
        for (const char* sql : Scans) {
            Statement rows(db, QString::fromLatin1(sql));
            while (rows.step())
                for (int c = 0; c < rows.columnCount(); ++c)
                    bytes += rows.utf8(c).size();
        }
        benchmark::DoNotOptimize(bytes);
    });
}

// SQLite finding a word in the same columns with LIKE (which folds only Latin letters).
double likeFloorMs(const QString& word) {
    Database& db = profile().table.database();
    const QString pattern = u'%' + word + u'%';
    return medianMs(5, [&] {
        qint64 found = 0;
        for (const char* sql : Scans) {
            QString query = QString::fromLatin1(sql);
            const QStringList columns = query.mid(7, query.indexOf(QStringLiteral(" FROM")) - 7)
                                            .split(QStringLiteral(", "));
            QStringList tests;
            for (qsizetype c = 1; c < columns.size(); ++c)
                tests << columns[c] + QStringLiteral(" LIKE ?1");
            Statement rows(db, QStringLiteral("SELECT count(*)") +
                                   query.mid(query.indexOf(QStringLiteral(" FROM"))) +
                                   QStringLiteral(" WHERE ") + tests.join(QStringLiteral(" OR ")));
            rows.bind(1, pattern);
            if (rows.step())
                found += rows.integer(0);
        }
        benchmark::DoNotOptimize(found);
    });
}

void BM_SearchOpen(benchmark::State& state) {
    SearchDialog& d = *profile().dialog;
    const double floor = scanFloorMs();
    ReturnFreedMemory();
    const double before = residentMB();
    double held = 0, left = 0, ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        d.show();
        d.repaint();
        ms += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        held = residentMB() - before;
        d.hide();
        left = residentMB() - before;
        state.ResumeTiming();
    }
    ms /= double(state.iterations());
    state.counters["scan_ms"] = floor;
    state.counters["x_scan"] = ms / floor;
    state.counters["held_MB"] = held;
    state.counters["left_after_close_MB"] = left;
    state.SetLabel("limit 300 ms");
}

// The store's part of the opening alone: every text read, folded and indexed.
void BM_SearchRead(benchmark::State& state) {
    Database& db = profile().table.database();
    timeAgainstFloor(state, "scan", scanFloorMs(),
                     [&] { benchmark::DoNotOptimize(ObjectSearch::read(db).objectCount()); });
}

// Keystrokes one after another, each with its list and paint.
void runKeystrokes(benchmark::State& state, const QStringList& typed) {
    SearchDialog& d = *profile().dialog;
    d.show();
    d.repaint();
    const double floor = likeFloorMs(typed.value(typed.size() / 2));
    qsizetype i = 0;
    qint64 rows = 0;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        d.m_wordsEdit->setText(typed[i]);
        d.m_resultGrid->viewport()->repaint();
        rows += d.m_rows.rowCount();
        i = (i + 1) % typed.size();
    }
    const double ms = t.nsecsElapsed() / 1e6 / double(state.iterations());
    state.counters["like_ms"] = floor;
    state.counters["x_like"] = ms / floor;
    state.counters["rows_per_keystroke"] = double(rows) / double(state.iterations());
    state.SetLabel("limit 30 ms");
    d.hide();
}

// A word typed and erased letter by letter, then a second word.
void BM_SearchKeystroke_Typing(benchmark::State& state) {
    runKeystrokes(state,
                  {QStringLiteral("п"), QStringLiteral("пр"), QStringLiteral("про"),
                   QStringLiteral("прол"), QStringLiteral("проле"), QStringLiteral("проле к"),
                   QStringLiteral("проле ка"), QStringLiteral("проле к"), QStringLiteral("проле"),
                   QStringLiteral("прол"), QStringLiteral("про"), QStringLiteral("пр")});
}

// The widest lists there are: one letter found in most objects, and nothing.
void BM_SearchKeystroke_WideList(benchmark::State& state) {
    runKeystrokes(state, {QStringLiteral("а"), QString(), QStringLiteral("ё"), QString()});
}

} // namespace

BENCHMARK(BM_SearchOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchKeystroke_Typing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke_WideList)->Unit(benchmark::kMillisecond);
