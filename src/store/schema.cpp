/*
 * Creates the tables and indexes of a profile database and writes the template file holding them
 * with its root row. Main is generated from mainColumns, so that list is both the table's
 * definition and its column order. writeTemplateDatabase runs createSchema and the root insert in
 * one transaction.
 */
#include "store/schema.h"

#include "platform/errors.h"
#include "store/database.h"
#include "store/results.h"

#include <QFile>

namespace orv {

const QStringList& mainColumns() {
    static const QStringList cols = {
        QStringLiteral("ObjectID"),       QStringLiteral("ObjectName"),
        QStringLiteral("ConnectObject1"), QStringLiteral("ConnectObject2"),
        QStringLiteral("ConnectObject3"), QStringLiteral("ConnectObject4"),
        QStringLiteral("ConnectObject5"), QStringLiteral("ConnectObject6"),
        QStringLiteral("ActivatePath"),   QStringLiteral("ActivateName"),
        QStringLiteral("ConnectDoc1"),    QStringLiteral("ConnectDoc2")};
    return cols;
}

// Expects a database without these tables, since a plain CREATE TABLE fails on an existing one.
void createSchema(Database& db) {
    QStringList cols;
    for (const QString& c : mainColumns())
        cols << c + QStringLiteral(" TEXT");
    // ObjectID is unique: a second row with the same identifier is refused.
    db.exec(QStringLiteral("CREATE TABLE Main (") + cols.join(QStringLiteral(", ")) + u')');
    // SQLite counts NULLs as distinct in a unique index, so only identifiers that are not NULL are
    // held to be unique.
    db.exec(QStringLiteral("CREATE UNIQUE INDEX MainObjectID ON Main (ObjectID)"));
    db.exec(QStringLiteral("CREATE TABLE AlphabeticalaIndex (ObjectID TEXT, Term TEXT)"));
    db.exec(
        QStringLiteral("CREATE INDEX AlphabeticalaIndexObjectID ON AlphabeticalaIndex (ObjectID)"));
    db.exec(QStringLiteral(
        "CREATE TABLE Questions (ObjectID TEXT, NumberOfTheQuestion INTEGER, "
        "Question_F TEXT, Answer1_F TEXT, Answer2_F TEXT, Answer3_F TEXT, Answer4_F TEXT, "
        "NumberOfTheCorrectAnswer_F INTEGER, "
        "Question_S TEXT, Answer1_S TEXT, Answer2_S TEXT, Answer3_S TEXT, Answer4_S TEXT, "
        "NumberOfTheCorrectAnswer_S INTEGER)"));
    db.exec(QStringLiteral("CREATE INDEX QuestionsObjectID ON Questions (ObjectID)"));
    // The same SQL as addResultsTableIfMissing uses, so new and older profiles get the same table.
    createResultsTable(db);
}

void writeTemplateDatabase(const QString& path) {
    // An earlier template has to go first, or createSchema would meet its tables.
    QFile::remove(path);
    auto db = Database::create(path);
    // Declared after db and so destroyed before it, while the connection it refers to is still
    // there.
    Transaction t(*db);
    createSchema(*db);
    // The five columns not named here, ObjectName among them, stay NULL.
    db->exec(QStringLiteral("INSERT INTO Main (ObjectID, ConnectObject1, ConnectObject2, "
                            "ConnectObject3, ConnectObject4, ConnectObject5, ConnectObject6) "
                            "VALUES ('1', '0', '0', '0', '0', '0', '0')"));
    t.commit();
}

} // namespace orv
