#include "store/dataset.h"

#include "platform/errors.h"

#include <QVarLengthArray>
#include <cstring>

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

// The commonest cell values share one string each, so reading them costs nothing.
const QString& sharedEmpty() {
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

// Text that case folding leaves as it is: digits, lower-case ASCII and the like.
bool foldsToItself(QByteArrayView utf8) {
    for (char c : utf8)
        if ((c & 0x80) || (c >= 'A' && c <= 'Z'))
            return false;
    return true;
}

// The folded UTF-8 of a cell: the cell itself, or its folded form in scratch.
QByteArrayView foldedKey(QByteArrayView cell, QByteArray& scratch) {
    if (foldsToItself(cell))
        return cell;
    scratch = foldCase(QString::fromUtf8(cell)).toUtf8();
    return scratch;
}

quint32 hashOf(QByteArrayView key) {
    return quint32(qHash(key, 0));
}

// Enough slots for a table of `rows` rows at no more than half full.
size_t slotsFor(size_t rows) {
    size_t n = 16;
    while (n < rows * 2)
        n *= 2;
    return n;
}

// The row count and text size of a table are known before it is read, so its storage is
// reserved once; what is reserved but never written costs no memory.
constexpr qint64 MostRowsReserved = qint64(1) << 26;
constexpr qint64 MostBytesReserved = qint64(1) << 30;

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
    Database& db = database();
    const QString table = sqlName(m_tableName);
    qint64 rows = 0, bytes = 0;
    {
        // Counted, never taken from the largest rowid: a file may give one row a rowid of
        // 9·10¹⁸.
        Statement st(db, QStringLiteral("SELECT count(*) FROM ") + table);
        if (st.step())
            rows = st.integer(0);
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

// The ends take two bytes each unless the row's text is longer than two bytes can count.
QByteArrayView DataSet::cell(int row, int col) const {
    const char* block = m_text.data() + m_rowBlocks[size_t(row)];
    const int width = block[0];
    const char* ends = block + 1;
    quint32 begin = 0, end = 0;
    if (width == 2) {
        quint16 b = 0, e = 0;
        if (col > 0)
            std::memcpy(&b, ends + 2 * (col - 1), 2);
        std::memcpy(&e, ends + 2 * col, 2);
        begin = b;
        end = e;
    } else {
        if (col > 0)
            std::memcpy(&begin, ends + 4 * (col - 1), 4);
        std::memcpy(&end, ends + 4 * col, 4);
    }
    return QByteArrayView(ends + width * m_cols + begin, qsizetype(end - begin));
}

void DataSet::appendRow(qint64 rowid, const std::vector<QByteArrayView>& cells) {
    size_t text = 0;
    for (QByteArrayView c : cells)
        text += size_t(c.size());
    const int width = text > 0xffff ? 4 : 2;
    const size_t block = m_text.size();
    m_text.resize(block + 1 + size_t(width * m_cols) + text);
    char* out = m_text.data() + block;
    out[0] = char(width);
    char* ends = out + 1;
    char* chars = ends + width * m_cols;
    quint32 end = 0;
    for (int i = 0; i < m_cols; ++i) {
        const QByteArrayView c = cells[size_t(i)];
        if (!c.isEmpty())
            std::memcpy(chars + end, c.data(), size_t(c.size()));
        end += quint32(c.size());
        if (width == 2) {
            const quint16 e = quint16(end);
            std::memcpy(ends + 2 * i, &e, 2);
        } else {
            std::memcpy(ends + 4 * i, &end, 4);
        }
    }
    m_rowids.push_back(rowid);
    m_rowBlocks.push_back(block);
}

void DataSet::load(Statement& st, qint64 expectedRows, qint64 expectedBytes) {
    m_cols = st.columnCount() - 1;
    m_columnNames.clear();
    m_columnIndex.clear();
    for (int i = 0; i < m_cols; ++i) {
        m_columnNames << st.columnName(i + 1);
        m_columnIndex.insert(m_columnNames.last(), i);
    }
    const size_t rows = size_t(std::clamp<qint64>(expectedRows, 0, MostRowsReserved));
    m_rowids.clear();
    m_rowBlocks.clear();
    m_text.clear();
    m_rowids.reserve(rows);
    m_rowBlocks.reserve(rows);
    m_text.reserve(size_t(
        std::clamp<qint64>(expectedBytes + qint64(rows) * 4 * m_cols, 0, MostBytesReserved)));
    m_indexes.assign(size_t(m_cols), std::nullopt);
    m_view.clear();
    m_view.reserve(rows);
    // The identifier index is built as the rows come in, unless a filter orders the view.
    const int id = m_filtered ? -1 : columnIndex(QStringLiteral("ObjectID"));
    if (id >= 0) {
        ColumnIndex& index = m_indexes[size_t(id)].emplace();
        index.hashes.assign(slotsFor(rows), 0);
        index.positions.assign(index.hashes.size(), 0);
    }
    std::vector<QByteArrayView> cells(static_cast<size_t>(m_cols));
    while (st.step()) {
        for (int i = 0; i < m_cols; ++i)
            cells[size_t(i)] = st.utf8(i + 1);
        appendRow(st.integer(0), cells);
        if (!m_filtered) {
            m_view.push_back(int(m_view.size()));
            if (id >= 0)
                indexAdd(*m_indexes[size_t(id)], id, int(m_view.size()) - 1);
        }
    }
    m_active = true;
    m_mode = Mode::Browse;
    ++m_changes;
    if (m_filtered)
        rebuildView();
    else
        first();
}

void DataSet::close() {
    m_active = false;
    m_mode = Mode::Browse;
    m_rowids = {};
    m_rowBlocks = {};
    m_text = {};
    m_view = {};
    m_cursor = -1;
    m_eof = m_bof = true;
    m_indexes.clear();
    m_rowText.clear();
    m_rowTextRead.clear();
    ++m_changes;
}

void DataSet::rebuildView() {
    m_view.clear();
    const int rows = int(m_rowids.size());
    m_view.reserve(size_t(rows));
    const int col = m_filtered ? column(m_filterColumn) : -1;
    for (int r = 0; r < rows; ++r) {
        if (col >= 0) {
            const QString v = textOf(cell(r, col));
            if (compareText(v, m_filterLo) < 0 || compareText(v, m_filterHi) > 0)
                continue;
        }
        m_view.push_back(r);
    }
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

bool DataSet::indexAdd(ColumnIndex& index, int col, int pos) {
    QByteArray scratch;
    const QByteArrayView key = foldedKey(cell(m_view[size_t(pos)], col), scratch);
    const quint32 hash = hashOf(key);
    if (indexFind(index, col, key, hash) >= 0) {
        index.duplicates = true; // an earlier row holds the value and stays the one found
        return false;
    }
    if ((index.used + 1) * 2 > index.hashes.size()) {
        ColumnIndex grown;
        grown.hashes.assign(slotsFor(index.used + 1), 0);
        grown.positions.assign(grown.hashes.size(), 0);
        const size_t mask = grown.hashes.size() - 1;
        for (size_t i = 0; i < index.hashes.size(); ++i)
            if (index.positions[i]) {
                size_t s = index.hashes[i] & mask;
                while (grown.positions[s])
                    s = (s + 1) & mask;
                grown.hashes[s] = index.hashes[i];
                grown.positions[s] = index.positions[i];
            }
        grown.used = index.used;
        grown.duplicates = index.duplicates;
        index = std::move(grown);
    }
    const size_t mask = index.hashes.size() - 1;
    size_t s = hash & mask;
    while (index.positions[s])
        s = (s + 1) & mask;
    index.hashes[s] = hash;
    index.positions[s] = quint32(pos) + 1;
    ++index.used;
    return true;
}

int DataSet::indexFind(const ColumnIndex& index, int col, QByteArrayView key, quint32 hash) const {
    if (index.hashes.empty())
        return -1;
    const size_t mask = index.hashes.size() - 1;
    QByteArray scratch;
    for (size_t s = hash & mask; index.positions[s]; s = (s + 1) & mask) {
        if (index.hashes[s] != hash)
            continue;
        const int pos = int(index.positions[s]) - 1;
        if (foldedKey(cell(m_view[size_t(pos)], col), scratch) == key)
            return pos;
    }
    return -1;
}

// Takes the row at view position pos out of the index before it leaves the view: its slot
// is freed by moving later slots of its run back, and the positions behind it move up.
void DataSet::indexRemove(ColumnIndex& index, int col, int pos) {
    QByteArray scratch;
    const QByteArrayView key = foldedKey(cell(m_view[size_t(pos)], col), scratch);
    const quint32 hash = hashOf(key);
    const size_t mask = index.hashes.size() - 1;
    size_t s = hash & mask;
    while (index.positions[s] && index.positions[s] != quint32(pos) + 1)
        s = (s + 1) & mask;
    if (index.positions[s]) {
        index.positions[s] = 0;
        --index.used;
        for (size_t next = (s + 1) & mask; index.positions[next]; next = (next + 1) & mask) {
            const size_t home = index.hashes[next] & mask;
            // The slot at next may fill the hole at s unless its home lies between them.
            if (((next - home) & mask) >= ((next - s) & mask)) {
                index.hashes[s] = index.hashes[next];
                index.positions[s] = index.positions[next];
                index.positions[next] = 0;
                s = next;
            }
        }
    }
    for (quint32& p : index.positions)
        if (p > quint32(pos) + 1)
            --p;
}

DataSet::ColumnIndex& DataSet::indexOf(int col) {
    std::optional<ColumnIndex>& slot = m_indexes[size_t(col)];
    if (!slot) {
        ColumnIndex& index = slot.emplace();
        index.hashes.assign(slotsFor(m_view.size()), 0);
        index.positions.assign(index.hashes.size(), 0);
        for (int pos = 0; pos < int(m_view.size()); ++pos)
            indexAdd(index, col, pos);
    }
    return *slot;
}

int DataSet::find(const QString& field, const QString& value) {
    requireActive();
    const int col = column(field);
    const ColumnIndex& index = indexOf(col);
    // Identifiers are short digit strings: their key needs no allocation.
    QVarLengthArray<char, 64> plain;
    QByteArray folded;
    QByteArrayView key;
    bool simple = value.size() <= 64;
    for (QChar c : value) {
        if (!simple || c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z')) {
            simple = false;
            break;
        }
        plain.append(char(c.unicode()));
    }
    if (simple)
        key = QByteArrayView(plain.constData(), plain.size());
    else {
        folded = foldCase(value).toUtf8();
        key = folded;
    }
    return indexFind(index, col, key, hashOf(key));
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

// ---- Reading and writing cells ---------------------------------------------------------

QByteArrayView DataSet::cellAt(int position, int col) const {
    requireActive();
    if (position < 0 || position >= recordCount() || col < 0 || col >= m_cols)
        throw DatabaseError(QStringLiteral("Нет поля № %1 записи № %2.").arg(col).arg(position));
    return cell(m_view[size_t(position)], col);
}

const QString& DataSet::fieldAt(int col) const {
    requireActive();
    if (col < 0 || col >= m_cols)
        throw DatabaseError(QStringLiteral("Поле № %1 не найдено.").arg(col));
    if (m_mode != Mode::Browse && m_buffer[size_t(col)])
        return m_bufferText[size_t(col)];
    if (m_mode == Mode::Insert)
        return sharedEmpty();
    requireRow();
    const int row = m_view[size_t(m_cursor)];
    if (row != m_rowTextRow || m_rowTextChanges != m_changes) {
        m_rowText.assign(size_t(m_cols), QString());
        m_rowTextRead.assign(size_t(m_cols), 0);
        m_rowTextRow = row;
        m_rowTextChanges = m_changes;
    }
    if (!m_rowTextRead[size_t(col)]) {
        m_rowText[size_t(col)] = textOf(cell(row, col));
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
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("«%1» не является целым числом.").arg(text));
    return v;
}

void DataSet::setField(const QString& name, const QString& value) {
    if (m_mode == Mode::Browse)
        throw DatabaseError(QStringLiteral("Набор данных не в режиме правки."));
    const size_t col = size_t(column(name));
    m_buffer[col] = QVariant(value);
    m_bufferText[col] = value;
}

void DataSet::setField(const QString& name, qint64 value) {
    if (m_mode == Mode::Browse)
        throw DatabaseError(QStringLiteral("Набор данных не в режиме правки."));
    const size_t col = size_t(column(name));
    m_buffer[col] = QVariant(value);
    m_bufferText[col] = QString::number(value);
}

void DataSet::edit() {
    requireRow();
    m_mode = Mode::Edit;
    m_buffer.assign(size_t(m_cols), std::nullopt);
    m_bufferText.assign(size_t(m_cols), QString());
}

void DataSet::insert() {
    append();
} // a static cursor adds new rows at its end

void DataSet::append() {
    requireActive();
    m_mode = Mode::Insert;
    m_buffer.assign(size_t(m_cols), std::nullopt);
    m_bufferText.assign(size_t(m_cols), QString());
}

void DataSet::cancel() {
    m_mode = Mode::Browse;
    m_buffer.clear();
    m_bufferText.clear();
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
    // The row as it will be stored: buffered cells as text, the others as they are.
    std::vector<QByteArray> changed(static_cast<size_t>(m_cols));
    std::vector<QByteArrayView> cells(static_cast<size_t>(m_cols));
    const int editedRow = m_mode == Mode::Edit ? m_view[size_t(m_cursor)] : -1;
    for (int i = 0; i < m_cols; ++i) {
        if (m_buffer[size_t(i)]) {
            changed[size_t(i)] = m_bufferText[size_t(i)].toUtf8();
            cells[size_t(i)] = changed[size_t(i)];
        } else if (editedRow >= 0) {
            cells[size_t(i)] = cell(editedRow, i);
        }
    }
    if (m_mode == Mode::Edit) {
        if (!names.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < names.size(); ++i)
                sets << names[i] + QStringLiteral(" = ?%1").arg(i + 1);
            Statement st(db, QStringLiteral("UPDATE ") + sqlName(m_table) +
                                 QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                 QStringLiteral(" WHERE rowid = ?%1").arg(names.size() + 1));
            for (int i = 0; i < values.size(); ++i)
                st.bind(i + 1, values[i]);
            st.bind(int(values.size()) + 1, QVariant(m_rowids[size_t(editedRow)]));
            st.stepChangingOne(QStringLiteral("Запись таблицы «%1» не найдена в базе данных "
                                              "«%2»; изменение не сохранено.")
                                   .arg(m_table, db.path()));
        }
        // The new block is written behind the old one, which the cells still point into.
        std::vector<QByteArray> kept(static_cast<size_t>(m_cols));
        for (int i = 0; i < m_cols; ++i)
            if (!m_buffer[size_t(i)]) {
                kept[size_t(i)] = cells[size_t(i)].toByteArray();
                cells[size_t(i)] = kept[size_t(i)];
            }
        const qint64 rowid = m_rowids[size_t(editedRow)];
        appendRow(rowid, cells);
        m_rowids.pop_back();
        m_rowBlocks[size_t(editedRow)] = m_rowBlocks.back();
        m_rowBlocks.pop_back();
        for (int i = 0; i < m_cols; ++i)
            if (m_buffer[size_t(i)])
                m_indexes[size_t(i)].reset();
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
        st.stepChangingOne(QStringLiteral("Запись не добавлена в таблицу «%1» базы данных «%2».")
                               .arg(m_table, db.path()));
        appendRow(db.lastInsertRowId(), cells);
        m_view.push_back(int(m_rowids.size()) - 1);
        const int pos = int(m_view.size()) - 1;
        for (int i = 0; i < m_cols; ++i)
            if (m_indexes[size_t(i)])
                indexAdd(*m_indexes[size_t(i)], i, pos);
        m_cursor = pos;
        m_bof = m_eof = false;
    }
    ++m_changes;
    m_mode = Mode::Browse;
    m_buffer.clear();
    m_bufferText.clear();
}

void DataSet::remove() {
    requireRow();
    if (m_mode != Mode::Browse)
        cancel();
    const int row = m_view[size_t(m_cursor)];
    Statement st(database(), QStringLiteral("DELETE FROM ") + sqlName(m_table) +
                                 QStringLiteral(" WHERE rowid = ?1"));
    st.bind(1, QVariant(m_rowids[size_t(row)]));
    st.stepChangingOne(QStringLiteral("Запись таблицы «%1» не найдена в базе данных «%2»; она "
                                      "не удалена.")
                           .arg(m_table, database().path()));
    // An index of values held once loses the row; with repeated values another row may
    // become the first one, so that index is built again when next used.
    for (int i = 0; i < m_cols; ++i) {
        std::optional<ColumnIndex>& index = m_indexes[size_t(i)];
        if (index && index->duplicates)
            index.reset();
        else if (index)
            indexRemove(*index, i, m_cursor);
    }
    m_rowids.erase(m_rowids.begin() + row);
    m_rowBlocks.erase(m_rowBlocks.begin() + row);
    m_view.erase(m_view.begin() + m_cursor);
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
