#pragma once
// The writes of a data set's post and delete: one row of one table, by its rowid, every value
// bound. Each write must change exactly one row, so a row that has gone, or a write something
// in the file swallowed, is an error naming the table.

#include <QString>
#include <QStringList>

namespace orv {

class Database;
class PendingRow;

class RowWriter {
public:
    // `columns` names the columns of the pending rows, in their order.
    RowWriter(Database& db, const QString& table, const QStringList& columns);

    void update(qint64 rowid, const PendingRow& row);
    qint64 insert(const PendingRow& row); // the new row's rowid
    void remove(qint64 rowid);

private:
    Database& m_db;
    QString m_table;
    const QStringList& m_columns;
};

} // namespace orv
