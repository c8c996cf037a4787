#pragma once
// What the rows of a profile mean: the tables and columns, the one link rule, and the
// operations that change objects. Each operation changes rows and folders together in one
// transaction: it is stored whole or not at all.

#include <QString>

namespace orv {

class DataSet;

// Tables and the columns the program reads and writes.
namespace tables {
inline const QString Main = QStringLiteral("Main");
inline const QString Terms = QStringLiteral("AlphabeticalaIndex");
inline const QString Questions = QStringLiteral("Questions");
} // namespace tables

namespace col {
inline const QString ObjectID = QStringLiteral("ObjectID");
inline const QString ObjectName = QStringLiteral("ObjectName");
inline const QString ActivatePath = QStringLiteral("ActivatePath");
inline const QString ActivateName = QStringLiteral("ActivateName");
inline const QString ConnectDoc1 = QStringLiteral("ConnectDoc1");
inline const QString ConnectDoc2 = QStringLiteral("ConnectDoc2");
inline const QString Term = QStringLiteral("Term");
inline const QString NumberOfTheQuestion = QStringLiteral("NumberOfTheQuestion");
} // namespace col

// The one link rule: a value of a connection column leads to an object only when it is a
// digit string that names a row of Main. Anything else ("0", empty, damaged) is no link.
// Moves the cursor to the row when there is one, else leaves it.
bool locateObject(DataSet& main, const QString& link);
// The same test without moving the cursor.
bool isLinkToObject(DataSet& main, const QString& link);

// After a rolled-back change: the table shows the database again (its cursor held what was
// posted inside the transaction) and stands on the given object's row when there is one.
// Its own failure is not raised, so the caller raises the error that stopped the change.
void reopenAfterRollback(DataSet& main, const QString& objectId = QString());

enum class Creation {
    Created,
    DuplicateId,   // a row already has the new identifier
    PositionTaken, // the parent's connection already leads to an object
};

// Creates the child of parent on connection k: its folder, its row and both links, as one
// journaled change, so that a failure or a kill at any moment leaves neither a row without
// its folder nor a folder without its row. A folder already standing there (left without a
// row) becomes the new object's; a file or a link there stops the creation. After a rollback
// the table is reopened (its cursor held what was posted) and the error goes on. The cursor
// ends on the parent's row.
Creation CreateChild(DataSet& main, const QString& profileFolder, const QString& parent, int k,
                     const QString& name);

// The rows of a new child alone: the parent's link to it and its own row with the link back.
// The caller's change makes its folder; the cursor ends on the new row.
void addChildRows(DataSet& main, const QString& parent, int k, const QString& id,
                  const QString& name);

} // namespace orv
