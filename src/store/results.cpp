/*
 * Keeps test runs as rows of Results and turns them back into review states. The states themselves
 * are not stored: the readers select the rows grouped by object, and applyRows parses the times,
 * sorts each object's runs and replays them through applyRunOn from a fresh state. ReadProgress
 * joins those states with the names in Main and the objects that have questions. The table must
 * exist before a run is stored or read.
 */
#include "store/results.h"

#include "store/database.h"
#include "store/identifiers.h"
#include "store/names.h"
#include "store/objects.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>

namespace orv {

namespace {

// ifMissing goes into the SQL as it stands, so it is either empty or ends with a space.
QString createResultsSql(const QString& ifMissing) {
    return QStringLiteral("CREATE TABLE ") + ifMissing +
           QStringLiteral("Results (ObjectID TEXT, TestTime TEXT, Score REAL, "
                          "NumberOfQuestions INTEGER, WrongClicks INTEGER)");
}

QString createResultsIndexSql(const QString& ifMissing) {
    return QStringLiteral("CREATE INDEX ") + ifMissing +
           QStringLiteral("ResultsObjectID ON Results (ObjectID)");
}

// Both members are set or neither is. Runs are sorted by utc, while the schedule counts in
// localDay: 22:30Z on 1 March is already 2 March for a user at UTC+3.
struct StoredTime {
    QDateTime utc;
    QDate localDay;
};

// The form every version writes, "2026-03-02T09:00:00Z", read without the general parser:
// the progress window reads every row of the table.
std::optional<qint64> secondsOfStoredForm(QByteArrayView t) {
    // The length comes first, as the other tests index up to t[19].
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    const auto number = [&](int from, int digits) {
        int n = 0;
        for (int i = from; i < from + digits; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            n = n * 10 + (t[i] - '0');
        }
        return n;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    const QDate date(y, mo, d);
    // A date such as 30 February is turned down by QDate, and a second of 60 here; such text then
    // goes to the general parser.
    if (!date.isValid() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    constexpr qint64 UnixEpochJulianDay = 2440588;
    // For 2026-03-02T09:00:00Z this is 20514 days * 86400 + 9 * 3600 = 1772442000.
    return (date.toJulianDay() - UnixEpochJulianDay) * 86400 + h * 3600 + mi * 60 + s;
}

// The time of a row and its day on the user's calendar; not valid when it cannot be read.
StoredTime readStoredTime(QByteArrayView text) {
    if (const std::optional<qint64> secs = secondsOfStoredForm(text)) {
        const time_t t = time_t(*secs);
        tm local{};
        if (localtime_r(&t, &local))
            return {QDateTime::fromSecsSinceEpoch(*secs, Qt::UTC),
                    QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)};
    }
    // Another form of ISO 8601 (a profile from elsewhere): the general parser.
    const QDateTime t =
        QDateTime::fromString(QString::fromUtf8(text.data(), text.size()), Qt::ISODate);
    if (!t.isValid())
        return {};
    return {t.toUTC(), t.toLocalTime().date()};
}

// Applies the rows of one statement (object, time, score, wrong clicks, ordered by object
// and then as stored) to the states of their objects, each object's in the order of their
// times: a time written in another form does not sort as text with the others.
template <class Each> void applyRows(Statement& rows, Each&& stateOf) {
    struct StoredRun {
        StoredTime time;
        int wrongClicks;
        double score;
    };
    std::vector<StoredRun> runs;
    QByteArray owner;
    // Replays the runs gathered for owner. With no readable run it returns before stateOf, so
    // readReviewStates gets no entry for such an object.
    const auto applyOwners = [&] {
        if (runs.empty())
            return;
        // Stable, so runs of equal time stay in rowid order; the order matters because a wrong
        // click resets the step that earlier runs had reached.
        std::stable_sort(runs.begin(), runs.end(), [](const StoredRun& a, const StoredRun& b) {
            return a.time.utc < b.time.utc;
        });
        ReviewState& state = stateOf(QString::fromUtf8(owner));
        for (const StoredRun& r : runs)
            applyRunOn(state, r.time.localDay, r.time.utc, r.wrongClicks, r.score);
        runs.clear();
    };
    while (rows.step()) {
        if (rows.utf8(0) != owner) {
            applyOwners();
            // A copy, because the identifier is still needed after rows.step() has moved on to the
            // next object's row.
            owner = rows.utf8(0).toByteArray();
        }
        StoredTime time = readStoredTime(rows.utf8(1));
        if (!time.utc.isValid())
            continue;
        const QByteArrayView score = rows.utf8(2);
        double value = 0;
        // from_chars reads a decimal point whatever the locale, and leaves value at 0 when the
        // text does not begin with a number.
        std::from_chars(score.data(), score.data() + score.size(), value);
        runs.push_back({std::move(time), int(rows.integer(3)), value});
    }
    // The last object has no following row to set off its replay.
    applyOwners();
}

// The column order is what applyRows reads by index. The coalesce puts rows with a NULL identifier
// in one group with those whose identifier is empty; the two sort next to each other.
const QString ReadColumns =
    QStringLiteral("SELECT coalesce(ObjectID, ''), TestTime, Score, WrongClicks FROM Results ");
// rowid keeps two runs of one time in the order they were stored.
const QString InTimeOrder = QStringLiteral(" ORDER BY ObjectID, rowid");

} // namespace

// Has to be kept in step by hand with the column list in createResultsSql.
const QStringList& resultColumns() {
    static const QStringList columns = {
        QStringLiteral("ObjectID"), QStringLiteral("TestTime"), QStringLiteral("Score"),
        QStringLiteral("NumberOfQuestions"), QStringLiteral("WrongClicks")};
    return columns;
}

// count(*) gives one row even when nothing matches, so the answer is read without testing step().
bool hasResultsTable(Database& db) {
    Statement probe(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                       "AND name = 'Results'"));
    probe.step();
    return probe.integer(0) > 0;
}

// Plain CREATE statements, which fail if the table is there already. No transaction is opened
// here; writeTemplateDatabase, for one, calls this inside its own.
void createResultsTable(Database& db) {
    db.exec(createResultsSql({}));
    db.exec(createResultsIndexSql({}));
}

void addResultsTableIfMissing(Database& db) {
    if (hasResultsTable(db))
        return;
    // Table and index are committed together: the check above looks for the table alone, so a
    // table left without its index would not get one on a later call.
    Transaction t(db);
    // Another connection may have created the table since the check; IF NOT EXISTS then makes both
    // statements do nothing.
    db.exec(createResultsSql(QStringLiteral("IF NOT EXISTS ")));
    db.exec(createResultsIndexSql(QStringLiteral("IF NOT EXISTS ")));
    t.commit();
}

// Qt writes UTC with a final Z and drops the milliseconds, which gives the 20 characters
// secondsOfStoredForm takes without the general parser.
QString storedTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

void storeTestResult(Database& db, const TestResult& r) {
    Statement insert(db, QStringLiteral("INSERT INTO Results (ObjectID, TestTime, Score, "
                                        "NumberOfQuestions, WrongClicks) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5)"));
    insert.bind(1, r.objectId);
    insert.bind(2, storedTime(r.time));
    // Rounded to two decimals with a point in every locale: 66.6667 is stored as 66.67.
    insert.bind(3, QString::number(r.score, 'f', 2));
    insert.bind(4, r.questions);
    insert.bind(5, r.wrongClicks);
    insert.step();
}

QHash<QString, ReviewState> readReviewStates(Database& db) {
    QHash<QString, ReviewState> states;
    Statement rows(db, ReadColumns + InTimeOrder);
    // states[id] makes a fresh state the first time an object is met, and applyRows asks for it
    // once per object.
    applyRows(rows, [&](const QString& id) -> ReviewState& { return states[id]; });
    return states;
}

// An object without readable results gets the initial state: first step, due at once.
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
    // One pass over Results serves the whole list, instead of a query for each object.
    const QHash<QString, ReviewState> reviews = readReviewStates(db);
    std::vector<ObjectProgress> progress;
    Statement withQuestions(db, QStringLiteral("SELECT DISTINCT ObjectID FROM Questions"));
    while (withQuestions.step()) {
        const QString id = withQuestions.text(0);
        if (!names.contains(id))
            continue; // questions left without their object are no object's
        QStringList path;
        // A step of the path that has no row in Main, or an empty name, is shown by its
        // identifier, so the path keeps its full depth.
        forEachOnPath(id, true, [&](QStringView step) {
            const auto name = names.constFind(step.toString());
            path << (name == names.constEnd() || name->isEmpty() ? step.toString() : *name);
        });
        // An object never tested is missing from reviews, and value() then gives a default state,
        // which is due now.
        progress.push_back({id, joinedNamePath(path), reviews.value(id)});
    }
    return progress;
}

} // namespace orv
