#pragma once
// A static cursor over one table or query of a profile database: the rows are read when
// it opens; a post is written to the database at once and stays visible in this data set.

#include "store/columnindex.h"
#include "store/database.h"
#include "store/pendingrow.h"
#include "store/rowblocks.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace orv {

// The rows of one table, optionally those of one object, optionally in one column's order.
// Table and column names are program literals; values are bound, never pasted into SQL.
struct Query {
    QString table;
    QStringList columns = {}; // empty: every column
    QString whereColumn = {}; // empty: all rows
    QString whereValue = {};
    QString orderBy = {}; // empty: table order
};

class DataSet {
public:
    DataSet() = default;
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // The database file; an empty string unbinds (closing the data set first).
    void setConnection(const QString& databaseFile);
    const QString& connection() const { return m_connection; }
    void setTableName(const QString& table) { m_tableName = table; }

    void openTable(); // all rows of the table named by setTableName
    void openQuery(const Query& query);
    void reopen(); // the same table or query again, cursor on the first row
    void close();
    bool active() const { return m_active; }
    Database& database();

    // Cursor moves; a move beyond either end leaves the cursor on the end row.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return int(m_view.size()); }
    int recNo() const { return m_cursor; } // 0-based; -1 when empty

    // The first row whose field equals value without regard to case; when none is
    // found the cursor stays where it was.
    bool locate(const QString& field, const QString& value);
    // The cursor position locate would move to, or -1; the cursor stays.
    int find(const QString& field, const QString& value);
    // Moves the cursor to a position that find or recNo gave.
    void moveTo(int position);

    // The stored UTF-8 text of a cell of the row at a cursor position, without moving the
    // cursor: for reading a whole table fast. Valid until a row of the data set changes.
    QByteArrayView cellAt(int position, int column) const {
        if (!m_active || position < 0 || position >= recordCount() || column < 0 ||
            column >= m_cols) [[unlikely]]
            refuseCell(position, column);
        return m_rows.cell(m_view[size_t(position)], column);
    }

    bool hasField(const QString& name) const;
    // The position of a column, found without regard to case; -1 when there is none.
    int columnIndex(const QString& name) const;
    // The current row's cell of a column found by columnIndex; empty or null reads as empty
    // text. The reference holds until the cursor moves or a row changes.
    const QString& fieldAt(int column) const;
    QString fieldText(const QString& name) const; // empty or null reads as empty text
    qint64 fieldInt(const QString& name) const;
    void setField(const QString& name, const QString& value);
    void setField(const QString& name, qint64 value);

    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove(); // deletes the current row; the cursor moves to a neighbour
    bool editing() const { return m_mode != Mode::Browse; }

    // Rows whose column lies between lo and hi in text order (Russian, without case).
    void setFilter(const QString& column, const QString& lo, const QString& hi);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

private:
    enum class Mode { Browse, Edit, Insert };
    void requireActive() const;
    void requireRow() const;
    [[noreturn]] void refuseCell(int position, int column) const;
    int column(const QString& name) const;
    void load(Statement& st, qint64 expectedRows = 0, qint64 expectedBytes = 0);
    void rebuildView();
    void dropIndexes();
    ColumnIndex& indexOf(int col);
    void setPending(const QString& name, const QVariant& value, const QString& text);

    QString m_connection;
    QString m_tableName = QStringLiteral("Main");
    std::shared_ptr<Database> m_db;
    bool m_active = false;
    std::optional<Query> m_query; // empty: opened as table

    QString m_table; // the table rows are posted to
    QStringList m_columnNames;
    QHash<QString, int> m_columnIndex;
    int m_cols = 0;
    RowBlocks m_rows;
    std::vector<int> m_view; // rows in cursor order (all, or the filtered ones)
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    quint64 m_changes = 0; // counts every change of the rows or the view

    Mode m_mode = Mode::Browse;
    PendingRow m_pending;

    QString m_filterColumn, m_filterLo, m_filterHi;
    bool m_filtered = false;

    std::vector<std::optional<ColumnIndex>> m_indexes; // per column, built on first use

    // The current row's cells as text, read on demand for fieldAt.
    mutable std::vector<QString> m_rowText;
    mutable std::vector<char> m_rowTextRead;
    mutable int m_rowTextRow = -1;
    mutable quint64 m_rowTextChanges = 0;
};

// Closes the table and lets go of its database when the scope ends, however it ends: a
// dialog's own table never keeps a profile held after the dialog's work.
class UnbindOnExit {
public:
    explicit UnbindOnExit(DataSet& table) : m_table(table) {}
    ~UnbindOnExit() {
        m_table.close();
        m_table.setConnection(QString());
    }
    UnbindOnExit(const UnbindOnExit&) = delete;
    UnbindOnExit& operator=(const UnbindOnExit&) = delete;

private:
    DataSet& m_table;
};

} // namespace orv
