#include "store/dataset.h"

#include "platform/errors.h"

namespace orv {

namespace {
bool isPlainName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_')
            return false;
    return true;
}
// The commonest cell values share one string each, which keeps a large table small.
const QString& interned(const QString& value) {
    static const QString zero = QStringLiteral("0");
    static const QString empty;
    if (value.isEmpty())
        return empty;
    if (value.size() == 1 && value.at(0) == u'0')
        return zero;
    return value;
}
} // namespace

DataSet::~DataSet() = default;

void DataSet::setConnection(const QString& databaseFile) {
    if (databaseFile == m_connection && (m_db || databaseFile.isEmpty()))
        return;
    close();
    m_db.reset();
    m_connection = databaseFile;
}

Database& DataSet::database() {
    if (!m_db) {
        if (m_connection.isEmpty())
            throw DatabaseError(QStringLiteral("Набор данных не связан с базой данных."));
        m_db = Database::open(m_connection);
    }
    return *m_db;
}

QString DataSet::sqlName(const QString& name) const {
    if (!isPlainName(name))
        throw DatabaseError(QStringLiteral("Недопустимое имя «%1».").arg(name));
    return name;
}

void DataSet::openTable() {
    close();
    Statement st(database(), QStringLiteral("SELECT rowid, * FROM ") + sqlName(m_tableName) +
                                 QStringLiteral(" ORDER BY rowid"));
    m_query.reset();
    m_table = m_tableName;
    load(st);
}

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
    if (!q.whereColumn.isEmpty())
        st.bind(1, q.whereValue);
    m_query = q;
    m_table = q.table;
    load(st);
}

void DataSet::reopen() {
    if (m_query)
        openQuery(Query(*m_query));
    else
        openTable();
}

void DataSet::load(Statement& st) {
    m_cols = st.columnCount() - 1;
    m_columnNames.clear();
    m_columnIndex.clear();
    for (int i = 0; i < m_cols; ++i) {
        m_columnNames << st.columnName(i + 1);
        m_columnIndex.insert(m_columnNames.last(), i);
    }
    m_rowids.clear();
    m_cells.clear();
    while (st.step()) {
        m_rowids.push_back(st.integer(0));
        for (int i = 0; i < m_cols; ++i)
            m_cells.push_back(interned(st.text(i + 1)));
    }
    m_active = true;
    m_mode = Mode::Browse;
    rebuildView();
}

void DataSet::close() {
    m_active = false;
    m_mode = Mode::Browse;
    m_rowids.clear();
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_view.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    dropIndexes();
}

void DataSet::rebuildView() {
    m_view.clear();
    const int rows = int(m_rowids.size());
    m_view.reserve(size_t(rows));
    const int col = m_filtered ? column(m_filterColumn) : -1;
    for (int r = 0; r < rows; ++r) {
        if (col >= 0) {
            const QString& v = cell(r, col);
            if (compareText(v, m_filterLo) < 0 || compareText(v, m_filterHi) > 0)
                continue;
        }
        m_view.push_back(r);
    }
    dropIndexes();
    first();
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

int DataSet::column(const QString& name) const {
    const int i = columnIndex(name);
    if (i >= 0)
        return i;
    throw DatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(name));
}

bool DataSet::hasField(const QString& name) const {
    return columnIndex(name) >= 0;
}

int DataSet::find(const QString& field, const QString& value) {
    requireActive();
    const int col = column(field);
    auto idx = m_indexes.find(col);
    if (idx == m_indexes.end()) {
        QHash<QString, int> index;
        index.reserve(qsizetype(m_view.size()));
        // insert() keeps the last value given; walk backwards so the first row wins.
        for (int pos = int(m_view.size()) - 1; pos >= 0; --pos)
            index.insert(foldCase(cell(m_view[size_t(pos)], col)), pos);
        idx = m_indexes.insert(col, std::move(index));
    }
    auto hit = idx->constFind(foldCase(value));
    return hit == idx->constEnd() ? -1 : *hit;
}

bool DataSet::locate(const QString& field, const QString& value) {
    const int pos = find(field, value);
    if (pos < 0)
        return false;
    moveTo(pos);
    return true;
}

void DataSet::moveTo(int position) {
    requireActive();
    if (position < 0 || position >= recordCount())
        throw DatabaseError(QStringLiteral("Нет записи с номером %1.").arg(position));
    m_cursor = position;
    m_bof = m_eof = false;
}

int DataSet::columnIndex(const QString& name) const {
    const auto it = m_columnIndex.constFind(name);
    if (it != m_columnIndex.constEnd())
        return *it;
    for (int i = 0; i < m_columnNames.size(); ++i)
        if (m_columnNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QString& DataSet::fieldAt(int col) const {
    requireActive();
    requireRow();
    return cell(m_view[size_t(m_cursor)], col);
}

QString DataSet::fieldText(const QString& name) const {
    requireActive();
    const int col = column(name);
    if (m_mode != Mode::Browse && m_buffer[size_t(col)])
        return m_buffer[size_t(col)]->toString();
    if (m_mode == Mode::Insert)
        return QString();
    requireRow();
    return cell(m_view[size_t(m_cursor)], col);
}

qint64 DataSet::fieldInt(const QString& name) const {
    const QString text = fieldText(name).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("«%1» не является целым числом.").arg(text));
    return v;
}

void DataSet::setField(const QString& name, const QString& value) {
    if (m_mode == Mode::Browse)
        throw DatabaseError(QStringLiteral("Набор данных не в режиме правки."));
    m_buffer[size_t(column(name))] = QVariant(value);
}

void DataSet::setField(const QString& name, qint64 value) {
    if (m_mode == Mode::Browse)
        throw DatabaseError(QStringLiteral("Набор данных не в режиме правки."));
    m_buffer[size_t(column(name))] = QVariant(value);
}

void DataSet::edit() {
    requireRow();
    m_mode = Mode::Edit;
    m_buffer.assign(size_t(m_cols), std::nullopt);
}

void DataSet::insert() {
    append();
} // a static cursor adds new rows at its end

void DataSet::append() {
    requireActive();
    m_mode = Mode::Insert;
    m_buffer.assign(size_t(m_cols), std::nullopt);
}

void DataSet::cancel() {
    m_mode = Mode::Browse;
    m_buffer.clear();
}

void DataSet::post() {
    requireActive();
    if (m_mode == Mode::Browse)
        return;
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_cols; ++i)
        if (m_buffer[size_t(i)]) {
            names << sqlName(m_columnNames[i]);
            values << *m_buffer[size_t(i)];
        }
    Database& db = database();
    if (m_mode == Mode::Edit) {
        const int row = m_view[size_t(m_cursor)];
        if (!names.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < names.size(); ++i)
                sets << names[i] + QStringLiteral(" = ?%1").arg(i + 1);
            Statement st(db, QStringLiteral("UPDATE ") + sqlName(m_table) +
                                 QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                 QStringLiteral(" WHERE rowid = ?%1").arg(names.size() + 1));
            for (int i = 0; i < values.size(); ++i)
                st.bind(i + 1, values[i]);
            st.bind(int(values.size()) + 1, QVariant(m_rowids[size_t(row)]));
            st.step();
        }
        for (int i = 0; i < m_cols; ++i)
            if (m_buffer[size_t(i)]) {
                m_cells[size_t(row) * m_cols + i] = interned(m_buffer[size_t(i)]->toString());
                m_indexes.remove(i);
            }
    } else {
        QString sql = QStringLiteral("INSERT INTO ") + sqlName(m_table);
        if (names.isEmpty())
            sql += QStringLiteral(" DEFAULT VALUES");
        else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?%1").arg(i + 1);
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
        }
        Statement st(db, sql);
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values[i]);
        st.step();
        m_rowids.push_back(db.lastInsertRowId());
        for (int i = 0; i < m_cols; ++i)
            m_cells.push_back(m_buffer[size_t(i)] ? interned(m_buffer[size_t(i)]->toString())
                                                  : QString());
        const int row = int(m_rowids.size()) - 1;
        m_view.push_back(row);
        const int pos = int(m_view.size()) - 1;
        for (auto it = m_indexes.begin(); it != m_indexes.end(); ++it) {
            const QString key = foldCase(cell(row, it.key()));
            if (!it->contains(key))
                it->insert(key, pos);
        }
        m_cursor = pos;
        m_bof = m_eof = false;
    }
    m_mode = Mode::Browse;
    m_buffer.clear();
}

void DataSet::remove() {
    requireRow();
    if (m_mode != Mode::Browse)
        cancel();
    const int row = m_view[size_t(m_cursor)];
    Statement st(database(), QStringLiteral("DELETE FROM ") + sqlName(m_table) +
                                 QStringLiteral(" WHERE rowid = ?1"));
    st.bind(1, QVariant(m_rowids[size_t(row)]));
    st.step();
    m_rowids.erase(m_rowids.begin() + row);
    m_cells.erase(m_cells.begin() + qsizetype(row) * m_cols,
                  m_cells.begin() + qsizetype(row + 1) * m_cols);
    m_view.erase(m_view.begin() + m_cursor);
    for (int& r : m_view)
        if (r > row)
            --r;
    dropIndexes();
    if (m_view.empty()) {
        m_cursor = -1;
        m_bof = m_eof = true;
    } else if (m_cursor >= int(m_view.size())) {
        m_cursor = int(m_view.size()) - 1; // the row before the deleted last one
    }
}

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
