/*
 * Loads a table or query into memory, moves a cursor over it and writes changes through to the
 * database. Rows lie in m_rows in the order read, m_view maps a cursor position to a row number,
 * and m_indexes map a column's values to cursor positions, so a change to rows or view must bring
 * the indexes and the m_changes counter along. openTable and openQuery build the statement that
 * load runs; edit or append then opens a pending row, setField fills it, and post writes it or
 * cancel drops it.
 */
#include "store/dataset.h"

#include "platform/errors.h"
#include "store/rowwriter.h"

namespace orv {

namespace {

// The commonest cell values share one string each, so reading them costs nothing.
const QString& sharedEmpty() {
    // Static because fieldAt returns a reference to it, which must outlive the call.
    static const QString empty;
    return empty;
}

QString textOf(QByteArrayView utf8) {
    static const QString zero = QStringLiteral("0");
    if (utf8.isEmpty())
        return sharedEmpty();
    if (utf8.size() == 1 && utf8[0] == '0')
        return zero;
    return QString::fromUtf8(utf8);
}

} // namespace

DataSet::~DataSet() = default;

void DataSet::setConnection(const QString& databaseFile) {
    // Naming the same file again while its connection is held, or unbinding what is already
    // unbound, leaves an open data set as it is.
    if (databaseFile == m_connection && (m_db || databaseFile.isEmpty()))
        return;
    close();
    m_db.reset();
    m_connection = databaseFile;
}

// Opens on first need, so setConnection itself never touches the file and a missing one is
// reported here.
Database& DataSet::database() {
    if (!m_db) {
        if (m_connection.isEmpty())
            throw DatabaseError(QStringLiteral("Набор данных не связан с базой данных."));
        m_db = Database::open(m_connection);
    }
    return *m_db;
}

// The old rows go first, so a name that sqlName refuses or a statement that cannot be prepared
// leaves the data set closed. m_query is cleared after the statement is prepared; until then
// reopen would still repeat the former query.
void DataSet::openTable() {
    close();
    Database& db = database();
    const QString table = sqlName(m_tableName);
    qint64 rows = 0, bytes = 0;
    {
        // Counted, never taken from the largest rowid: a file may give one row a rowid of
        // 9·10¹⁸.
        Statement st(db, QStringLiteral("SELECT count(*) FROM ") + table);
        if (st.step())
            rows = st.integer(0);
        // The size of the whole database, other tables and indexes included, so for this table's
        // text it is a rough figure to reserve by, not a measure.
        Statement size(db, QStringLiteral("SELECT page_count * page_size FROM "
                                          "pragma_page_count(), pragma_page_size()"));
        if (size.step())
            bytes = size.integer(0);
    }
    Statement st(db, QStringLiteral("SELECT rowid, * FROM ") + table +
                         QStringLiteral(" ORDER BY rowid"));
    m_query.reset();
    m_table = m_tableName;
    load(st, rows, bytes);
}

// Table T, columns A and B, whereColumn C and orderBy B give "SELECT rowid, A, B FROM T WHERE C =
// ?1 ORDER BY B COLLATE RUSSIAN, rowid". The closing rowid gives rows with equal text a fixed
// order. The rowid in front is what load expects as column 0.
void DataSet::openQuery(const Query& q) {
    close();
    QString sql = QStringLiteral("SELECT rowid, ");
    if (q.columns.isEmpty())
        sql += u'*';
    else {
        QStringList cols;
        for (const QString& c : q.columns)
            cols << sqlName(c);
        sql += cols.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" FROM ") + sqlName(q.table);
    if (!q.whereColumn.isEmpty())
        sql += QStringLiteral(" WHERE ") + sqlName(q.whereColumn) + QStringLiteral(" = ?1");
    if (!q.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + sqlName(q.orderBy) +
               QStringLiteral(" COLLATE RUSSIAN, rowid");
    Statement st(database(), sql);
    // ?1 stands in the text under this same condition; the two tests must stay alike.
    if (!q.whereColumn.isEmpty())
        st.bind(1, q.whereValue);
    m_query = q;
    m_table = q.table;
    load(st);
}

void DataSet::reopen() {
    // Passes a copy, because openQuery assigns its argument to m_query.
    if (m_query)
        openQuery(Query(*m_query));
    else
        openTable();
}

// Column 0 of the statement must be the rowid, and the data columns follow: a statement of 4
// columns gives m_cols = 3, with cell i read from column i + 1. Both expected figures only help
// m_rows and the view to reserve; 0 means not known.
void DataSet::load(Statement& st, qint64 expectedRows, qint64 expectedBytes) {
    m_cols = st.columnCount() - 1;
    m_columnNames.clear();
    m_columnIndex.clear();
    for (int i = 0; i < m_cols; ++i) {
        m_columnNames << st.columnName(i + 1);
        m_columnIndex.insert(m_columnNames.last(), i);
    }
    const size_t rows = m_rows.reset(m_cols, expectedRows, expectedBytes);
    m_indexes.assign(size_t(m_cols), std::nullopt);
    m_view.clear();
    m_view.reserve(rows);
    // The identifier index is built as the rows come in, unless a filter orders the view.
    const int id = m_filtered ? -1 : columnIndex(QStringLiteral("ObjectID"));
    // id is also -1 when there is no such column; an index is then built by indexOf when find
    // first asks for it.
    if (id >= 0)
        m_indexes[size_t(id)].emplace(m_rows, m_view, id, rows);
    std::vector<QByteArrayView> cells(static_cast<size_t>(m_cols));
    while (st.step()) {
        // These views end with the next step, so the row must be appended within the same turn of
        // the loop.
        for (int i = 0; i < m_cols; ++i)
            cells[size_t(i)] = st.utf8(i + 1);
        m_rows.append(st.integer(0), cells);
        if (!m_filtered) {
            m_view.push_back(int(m_view.size()));
            if (id >= 0)
                m_indexes[size_t(id)]->add(int(m_view.size()) - 1);
        }
    }
    // Set after the last row is read: if a step raises, for instance at the time limit, the data
    // set stays closed rather than showing part of a table.
    m_active = true;
    m_mode = Mode::Browse;
    ++m_changes;
    if (m_filtered)
        rebuildView();
    else
        first();
}

// Unposted changes are dropped by the return to Browse. The filter, the table name and m_query
// stay, which is what lets reopen repeat the last opening with the filter applied.
void DataSet::close() {
    m_active = false;
    m_mode = Mode::Browse;
    m_rows.release();
    m_view = {};
    m_cursor = -1;
    m_eof = m_bof = true;
    m_indexes.clear();
    m_rowText.clear();
    m_rowTextRead.clear();
    ++m_changes;
}

// Both bounds are included. If rows 1 and 3 of five pass, m_view becomes {1, 3} and recordCount
// gives 2. Without a filter col is -1 and all rows pass.
void DataSet::rebuildView() {
    m_view.clear();
    const int rows = m_rows.size();
    m_view.reserve(size_t(rows));
    const int col = m_filtered ? column(m_filterColumn) : -1;
    const TextOrder& order = database().textOrder();
    for (int r = 0; r < rows; ++r) {
        if (col >= 0) {
            const QString v = textOf(m_rows.cell(r, col));
            if (order.compare(v, m_filterLo) < 0 || order.compare(v, m_filterHi) > 0)
                continue;
        }
        m_view.push_back(r);
    }
    // Indexes hold cursor positions, which the new view has just changed.
    dropIndexes();
    ++m_changes;
    first();
}

void DataSet::dropIndexes() {
    m_indexes.assign(size_t(m_cols), std::nullopt);
}

void DataSet::requireActive() const {
    if (!m_active)
        throw DatabaseError(QStringLiteral("Набор данных закрыт."));
}

void DataSet::requireRow() const {
    requireActive();
    if (m_cursor < 0)
        throw DatabaseError(QStringLiteral("Нет текущей записи."));
}

void DataSet::first() {
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
}

void DataSet::last() {
    m_cursor = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
}

// On the last row the cursor stays and eof is set, so a loop "first, until eof, next" visits 3
// rows at positions 0, 1 and 2 and ends on the third next. last sets eof at once, so such a loop
// started after it does not run.
void DataSet::next() {
    if (m_cursor + 1 < int(m_view.size())) {
        ++m_cursor;
        m_bof = false;
    } else
        m_eof = true;
}

void DataSet::prior() {
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
    } else
        m_bof = true;
}

// The exact spelling is looked up in the hash; another case costs a walk over the names, where the
// first match wins.
int DataSet::columnIndex(const QString& name) const {
    auto it = m_columnIndex.constFind(name);
    if (it != m_columnIndex.constEnd())
        return *it;
    for (int i = 0; i < m_cols; ++i)
        if (m_columnNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::column(const QString& name) const {
    const int col = columnIndex(name);
    if (col < 0)
        throw DatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(name));
    return col;
}

bool DataSet::hasField(const QString& name) const {
    return columnIndex(name) >= 0;
}

// ---- The index of a column -------------------------------------------------------------

ColumnIndex& DataSet::indexOf(int col) {
    // Built from the current view, so rows a filter hides are not found. Positions are added in
    // rising order, as load and post add them.
    std::optional<ColumnIndex>& slot = m_indexes[size_t(col)];
    if (!slot) {
        ColumnIndex& index = slot.emplace(m_rows, m_view, col, m_view.size());
        for (int pos = 0; pos < int(m_view.size()); ++pos)
            index.add(pos);
    }
    return *slot;
}

int DataSet::find(const QString& field, const QString& value) {
    requireActive();
    return indexOf(column(field)).find(value);
}

bool DataSet::locate(const QString& field, const QString& value) {
    const int pos = find(field, value);
    if (pos < 0)
        return false;
    moveTo(pos);
    return true;
}

// Leaves the mode alone. An edit does not remember its row: post takes the one under the cursor at
// that moment, so the cursor must not move between the two.
void DataSet::moveTo(int position) {
    requireActive();
    if (position < 0 || position >= recordCount())
        throw DatabaseError(QStringLiteral("Нет записи с номером %1.").arg(position));
    m_cursor = position;
    m_bof = m_eof = false;
}

// ---- Reading and writing cells ---------------------------------------------------------

void DataSet::refuseCell(int position, int col) const {
    requireActive();
    throw DatabaseError(QStringLiteral("Нет поля № %1 записи № %2.").arg(col).arg(position));
}

const QString& DataSet::fieldAt(int col) const {
    requireActive();
    if (col < 0 || col >= m_cols)
        throw DatabaseError(QStringLiteral("Поле № %1 не найдено.").arg(col));
    // Pending cells come first, so an unposted change can be read back. An unset cell of a new row
    // reads as empty before requireRow is reached, since an insert into an empty table has no
    // current row.
    if (m_mode != Mode::Browse && m_pending.isSet(col))
        return m_pending.text(col);
    if (m_mode == Mode::Insert)
        return sharedEmpty();
    requireRow();
    const int row = m_view[size_t(m_cursor)];
    // The row number alone is not enough: after a post the same row may hold other text, and after
    // a reopen the column count may differ. Either shows in m_changes.
    if (row != m_rowTextRow || m_rowTextChanges != m_changes) {
        m_rowText.assign(size_t(m_cols), QString());
        m_rowTextRead.assign(size_t(m_cols), 0);
        m_rowTextRow = row;
        m_rowTextChanges = m_changes;
    }
    if (!m_rowTextRead[size_t(col)]) {
        m_rowText[size_t(col)] = textOf(m_rows.cell(row, col));
        m_rowTextRead[size_t(col)] = 1;
    }
    return m_rowText[size_t(col)];
}

QString DataSet::fieldText(const QString& name) const {
    requireActive();
    return fieldAt(column(name));
}

qint64 DataSet::fieldInt(const QString& name) const {
    const QString text = fieldText(name).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // " 12 " was trimmed and gives 12; "1.5" or a number beyond 64 bits raises ConversionError
    // instead of reading as 0.
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("«%1» не является целым числом.").arg(text));
    return v;
}

void DataSet::setPending(const QString& name, const QVariant& value, const QString& text) {
    if (m_mode == Mode::Browse)
        throw DatabaseError(QStringLiteral("Набор данных не в режиме правки."));
    m_pending.set(column(name), value, text);
}

void DataSet::setField(const QString& name, const QString& value) {
    setPending(name, QVariant(value), value);
}

void DataSet::setField(const QString& name, qint64 value) {
    setPending(name, QVariant(value), QString::number(value));
}

void DataSet::edit() {
    requireRow();
    m_mode = Mode::Edit;
    m_pending.start(m_cols);
}

void DataSet::insert() {
    append();
} // a static cursor adds new rows at its end

// Needs no current row and leaves the cursor alone until post, so cancel has no position to
// restore.
void DataSet::append() {
    requireActive();
    m_mode = Mode::Insert;
    m_pending.start(m_cols);
}

void DataSet::cancel() {
    m_mode = Mode::Browse;
    m_pending.clear();
}

// The database is written before the rows in memory, so a write that raises leaves rows, mode and
// pending cells as they were, to be posted again or cancelled. Rolling back a Transaction around a
// finished post undoes the database side alone; the rows here then need a reopen.
void DataSet::post() {
    requireActive();
    if (m_mode == Mode::Browse)
        return;
    RowWriter writer(database(), m_table, m_columnNames);
    // The row as it will be stored: pending cells as text, the others as they are.
    std::vector<QByteArray> changed(static_cast<size_t>(m_cols));
    // Views only: set cells point into changed, which must live until the row is stored, and an
    // edit's unset cells point into m_rows, at the very row that replace is given.
    std::vector<QByteArrayView> cells(static_cast<size_t>(m_cols));
    const int editedRow = m_mode == Mode::Edit ? m_view[size_t(m_cursor)] : -1;
    for (int i = 0; i < m_cols; ++i) {
        if (m_pending.isSet(i)) {
            changed[size_t(i)] = m_pending.text(i).toUtf8();
            cells[size_t(i)] = changed[size_t(i)];
        } else if (editedRow >= 0) {
            cells[size_t(i)] = m_rows.cell(editedRow, i);
        }
    }
    if (m_mode == Mode::Edit) {
        writer.update(m_rows.rowid(editedRow), m_pending);
        m_rows.replace(editedRow, cells);
        // The row keeps its position even if its new value belongs elsewhere in the order or
        // outside the filter, so indexes of untouched columns stay valid.
        for (int i = 0; i < m_cols; ++i)
            if (m_pending.isSet(i))
                m_indexes[size_t(i)].reset();
    } else {
        m_rows.append(writer.insert(m_pending), cells);
        // The new row goes to the end of the view whatever the order or filter; rebuilding the
        // view or reopening sorts that out.
        m_view.push_back(m_rows.size() - 1);
        const int pos = int(m_view.size()) - 1;
        for (std::optional<ColumnIndex>& index : m_indexes)
            if (index)
                index->add(pos);
        m_cursor = pos;
        m_bof = m_eof = false;
    }
    ++m_changes;
    m_mode = Mode::Browse;
    m_pending.clear();
}

void DataSet::remove() {
    requireRow();
    if (m_mode != Mode::Browse)
        cancel();
    const int row = m_view[size_t(m_cursor)];
    // Deleted in the database first: if this raises, rows, view and indexes still agree.
    RowWriter(database(), m_table, m_columnNames).remove(m_rows.rowid(row));
    // An index of values held once loses the row; with repeated values another row may
    // become the first one, so that index is built again when next used.
    for (std::optional<ColumnIndex>& index : m_indexes) {
        if (index && index->duplicates())
            index.reset();
        else if (index)
            index->remove(m_cursor);
    }
    m_rows.erase(row);
    m_view.erase(m_view.begin() + m_cursor);
    // Rows behind the erased one moved down by one. With m_view {1, 3, 5} and the cursor at 1, row
    // 3 goes, leaving {1, 5}, which becomes {1, 4}; the cursor, still 1, now stands on the
    // following row.
    for (int& r : m_view)
        if (r > row)
            --r;
    ++m_changes;
    if (m_view.empty()) {
        m_cursor = -1;
        m_bof = m_eof = true;
    } else if (m_cursor >= int(m_view.size())) {
        m_cursor = int(m_view.size()) - 1; // the row before the deleted last one
    }
}

// Takes effect at once only if filtering is on and the data set is open; otherwise the bounds
// wait. On an open data set, call it before setFiltered(true), which raises DatabaseError when the
// filter column does not exist.
void DataSet::setFilter(const QString& column, const QString& lo, const QString& hi) {
    m_filterColumn = column;
    m_filterLo = lo;
    m_filterHi = hi;
    if (m_filtered && m_active)
        rebuildView();
}

void DataSet::setFiltered(bool on) {
    m_filtered = on;
    if (m_active)
        rebuildView();
}

} // namespace orv
