/*
 * Manages the navigator's data sets around a test of whether the open profile's folder is free,
 * and opens the term and question queries for one object. A successful test binds both queries,
 * and ReleaseQueries undoes that.
 */
#include "editing/profilebusy.h"

#include "platform/paths.h"
#include "session/navigator.h"
#include "store/dataset.h"
#include "store/layout.h"

namespace orv {

bool TestProfileFree() {
    Navigator& shell = navigator();
    DataSet& table = shell.table();
    // An open table or a current directory inside the profile would make the program itself hold
    // the folder, so both are given up before the test.
    table.close();
    table.setConnection(QString());
    setCurrentDir(saveFolder());
    const bool free = PossibleRename(profileFolder());
    // The table is reopened whatever the result, since the shell goes on using it.
    table.setConnection(connectionString());
    table.setTableName(QStringLiteral("Main"));
    table.openTable();
    if (free) {
        shell.query1().setConnection(connectionString());
        shell.query2().setConnection(connectionString());
    }
    return free;
}

void ReleaseQueries() {
    Navigator& shell = navigator();
    for (DataSet* query : {&shell.query1(), &shell.query2()}) {
        query->close();
        query->setConnection(QString());
    }
}

void SelectTermsOf(DataSet& query, const QString& objectId) {
    query.close();
    query.openQuery(Query{QStringLiteral("AlphabeticalaIndex"),
                          {QStringLiteral("ObjectID"), QStringLiteral("Term")},
                          QStringLiteral("ObjectID"),
                          objectId,
                          {}});
}

void SelectQuestionsOf(DataSet& query, const QString& objectId) {
    query.close();
    query.openQuery(
        Query{QStringLiteral("Questions"), {}, QStringLiteral("ObjectID"), objectId, {}});
}

} // namespace orv
