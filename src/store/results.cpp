#include "store/results.h"

#include "store/database.h"
#include "store/names.h"
#include "store/objects.h"

namespace orv {

namespace {

QString createResultsSql(const QString& ifMissing) {
    return QStringLiteral("CREATE TABLE ") + ifMissing +
           QStringLiteral("Results (ObjectID TEXT, TestTime TEXT, Score REAL, "
                          "NumberOfQuestions INTEGER, WrongClicks INTEGER)");
}

QString createResultsIndexSql(const QString& ifMissing) {
    return QStringLiteral("CREATE INDEX ") + ifMissing +
           QStringLiteral("ResultsObjectID ON Results (ObjectID)");
}

QDateTime readStoredTime(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}

// Applies the rows of one statement (object, time, score, wrong clicks, ordered by object
// and time) to the states of their objects.
template <class Each> void applyRows(Statement& rows, Each&& stateOf) {
    while (rows.step()) {
        const QDateTime time = readStoredTime(rows.text(1));
        if (!time.isValid())
            continue;
        applyRun(stateOf(rows.text(0)), time, int(rows.integer(3)), rows.text(2).toDouble());
    }
}

const QString ReadColumns =
    QStringLiteral("SELECT coalesce(ObjectID, ''), TestTime, Score, WrongClicks FROM Results ");
// rowid keeps two runs of one second in the order they were stored.
const QString InTimeOrder = QStringLiteral(" ORDER BY ObjectID, TestTime, rowid");

} // namespace

const QStringList& resultColumns() {
    static const QStringList columns = {
        QStringLiteral("ObjectID"), QStringLiteral("TestTime"), QStringLiteral("Score"),
        QStringLiteral("NumberOfQuestions"), QStringLiteral("WrongClicks")};
    return columns;
}

bool hasResultsTable(Database& db) {
    Statement probe(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                       "AND name = 'Results'"));
    probe.step();
    return probe.integer(0) > 0;
}

void createResultsTable(Database& db) {
    db.exec(createResultsSql({}));
    db.exec(createResultsIndexSql({}));
}

void addResultsTableIfMissing(Database& db) {
    if (hasResultsTable(db))
        return;
    Transaction t(db);
    db.exec(createResultsSql(QStringLiteral("IF NOT EXISTS ")));
    db.exec(createResultsIndexSql(QStringLiteral("IF NOT EXISTS ")));
    t.commit();
}

QString storedTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

void storeTestResult(Database& db, const TestResult& r) {
    Statement insert(db, QStringLiteral("INSERT INTO Results (ObjectID, TestTime, Score, "
                                        "NumberOfQuestions, WrongClicks) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5)"));
    insert.bind(1, r.objectId);
    insert.bind(2, storedTime(r.time));
    insert.bind(3, QString::number(r.score, 'f', 2));
    insert.bind(4, r.questions);
    insert.bind(5, r.wrongClicks);
    insert.step();
}

QHash<QString, ReviewState> readReviewStates(Database& db) {
    QHash<QString, ReviewState> states;
    Statement rows(db, ReadColumns + InTimeOrder);
    applyRows(rows, [&](const QString& id) -> ReviewState& { return states[id]; });
    return states;
}

ReviewState readReviewState(Database& db, const QString& objectId) {
    ReviewState state;
    Statement rows(db, ReadColumns + QStringLiteral("WHERE ObjectID = ?1") + InTimeOrder);
    rows.bind(1, objectId);
    applyRows(rows, [&](const QString&) -> ReviewState& { return state; });
    return state;
}

std::vector<ObjectProgress> ReadProgress(Database& db) {
    QHash<QString, QString> names;
    Statement main(db, QStringLiteral("SELECT ObjectID, ObjectName FROM Main"));
    while (main.step())
        names.insert(main.text(0), boundedText(main.text(1), ObjectNameLimit));
    const QHash<QString, ReviewState> reviews = readReviewStates(db);
    std::vector<ObjectProgress> progress;
    Statement withQuestions(db, QStringLiteral("SELECT DISTINCT ObjectID FROM Questions"));
    while (withQuestions.step()) {
        const QString id = withQuestions.text(0);
        if (!names.contains(id))
            continue; // questions left without their object are no object's
        // Every beginning of an identifier names an object of the path from the root.
        QStringList path;
        for (qsizetype n = 1; n <= id.size(); ++n) {
            const auto name = names.constFind(id.left(n));
            path << (name == names.constEnd() || name->isEmpty() ? id.left(n) : *name);
        }
        progress.push_back({id, path.join(QStringLiteral(" / ")), reviews.value(id)});
    }
    return progress;
}

} // namespace orv
