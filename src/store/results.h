#pragma once
// The results of the tests: one row of Results for every test run to its end (object, date
// and time, score, number of questions, wrong clicks), and the review state of each object
// computed from its rows. The table only adds to a profile: a version without it reads the
// other tables as before.

#include "store/reviewschedule.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace orv {

class Database;

namespace tables {
inline const QString Results = QStringLiteral("Results");
} // namespace tables

struct TestResult {
    QString objectId;
    QDateTime time;
    double score = 0; // per cent of the clicks that were right
    int questions = 0;
    int wrongClicks = 0;
};

// The columns of Results in table order: object, time, score, questions, wrong clicks.
const QStringList& resultColumns();
bool hasResultsTable(Database& db);

// The table and its index, as the template has them.
void createResultsTable(Database& db);
// A profile made before results were kept gets the table; nothing else changes.
void addResultsTableIfMissing(Database& db);

void storeTestResult(Database& db, const TestResult& result);

// The review state of every object that has results, by object identifier, the rows applied
// in the order of their times (two of one time as they were stored). A row whose time cannot
// be read has no place in the sequence and is left out.
QHash<QString, ReviewState> readReviewStates(Database& db);
ReviewState readReviewState(Database& db, const QString& objectId);

// An object with questions as the progress window lists it.
struct ObjectProgress {
    QString objectId;
    QString path; // the names from the root down to the object's own
    ReviewState review;
};
// Every object that has its row and questions, with its review state, in no order.
std::vector<ObjectProgress> ReadProgress(Database& db);

// The time as stored: UTC, to the second, in ISO 8601, so that the text order is the order
// of the times.
QString storedTime(const QDateTime& time);

} // namespace orv
