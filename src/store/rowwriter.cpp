/*
 * Builds and runs the single-row INSERT, UPDATE and DELETE statements for one table. Update and
 * insert pass the pending row through setColumns, which picks the cells that were set, and then
 * bind the values by position. No transaction is opened here, so grouping several writes is up to
 * the caller.
 */
#include "store/rowwriter.h"

#include "store/database.h"
#include "store/pendingrow.h"

namespace orv {

// The table name is put in SQL form once, as a name cannot be bound like a value. The column list
// and the database are held by reference and must outlive the writer.
RowWriter::RowWriter(Database& db, const QString& table, const QStringList& columns)
    : m_db(db), m_table(sqlName(table)), m_columns(columns) {}

namespace {

// The columns a pending row sets, for SQL, and their values, in one order.
void setColumns(const PendingRow& row, const QStringList& columns, QStringList& names,
                QVariantList& values) {
    // Cell i belongs to columns[i], so the list must be at least as long as the row. Cells not set
    // are left out: an update keeps what is stored there, an insert takes the column's default.
    for (int i = 0; i < row.columns(); ++i)
        if (row.isSet(i)) {
            names << sqlName(columns[i]);
            values << row.value(i);
        }
}

} // namespace

void RowWriter::update(qint64 rowid, const PendingRow& row) {
    QStringList names;
    QVariantList values;
    setColumns(row, m_columns, names, values);
    // An UPDATE with an empty SET list is not valid SQL. This return also means that the row's
    // existence is not checked.
    if (names.isEmpty())
        return;
    QStringList sets;
    // Parameters count from 1 and the rowid takes the one after the values: two set columns give
    // ?1 and ?2, and WHERE rowid = ?3.
    for (int i = 0; i < names.size(); ++i)
        sets << names[i] + QStringLiteral(" = ?%1").arg(i + 1);
    Statement st(m_db, QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") +
                           sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE rowid = ?%1").arg(names.size() + 1));
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    st.bind(int(values.size()) + 1, QVariant(rowid));
    st.stepChangingOne(QStringLiteral("Запись таблицы «%1» не найдена в базе данных "
                                      "«%2»; изменение не сохранено.")
                           .arg(m_table, m_db.path()));
}

qint64 RowWriter::insert(const PendingRow& row) {
    QStringList names;
    QVariantList values;
    setColumns(row, m_columns, names, values);
    QString sql = QStringLiteral("INSERT INTO ") + m_table;
    // SQLite does not accept empty column and value lists; DEFAULT VALUES is its form for a row
    // with nothing set.
    if (names.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
    }
    Statement st(m_db, sql);
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    st.stepChangingOne(QStringLiteral("Запись не добавлена в таблицу «%1» базы данных «%2».")
                           .arg(m_table, m_db.path()));
    // Read straight after the insert, before another one on this connection replaces it.
    return m_db.lastInsertRowId();
}

void RowWriter::remove(qint64 rowid) {
    Statement st(m_db,
                 QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE rowid = ?1"));
    st.bind(1, QVariant(rowid));
    st.stepChangingOne(QStringLiteral("Запись таблицы «%1» не найдена в базе данных «%2»; она "
                                      "не удалена.")
                           .arg(m_table, m_db.path()));
}

} // namespace orv
