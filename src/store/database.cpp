#include "store/database.h"

#include "platform/errors.h"
#include "store/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstring>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <utility>

namespace orv {

namespace {

QHash<QString, std::weak_ptr<Database>>& openDatabases() {
    static QHash<QString, std::weak_ptr<Database>> dbs;
    return dbs;
}

// The one text order of the program: Russian, letter case not counted, accents counted,
// text normalised, digits compared as text and punctuation as characters.
UCollator* russianCollator() {
    static UCollator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("ru_RU", &status);
        if (U_FAILURE(status))
            return static_cast<UCollator*>(nullptr);
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return c;
    }();
    if (!collator)
        throw DatabaseError(QStringLiteral("Не удаётся загрузить правила русского алфавита."));
    return collator;
}

const UChar* utf16(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

int collate(void*, int la, const void* a, int lb, const void* b) {
    return compareText(QString::fromUtf8(static_cast<const char*>(a), la),
                       QString::fromUtf8(static_cast<const char*>(b), lb));
}

// The database and the files SQLite keeps beside it are read and written by SQLite itself,
// which follows links: each must be a regular file, or (the companions) absent.
void requireRegularFiles(const QString& path) {
    const EntryKind kind = entryKind(path);
    if (kind == EntryKind::Link)
        throw DatabaseError(
            QStringLiteral("База данных «%1» не открыта: это символическая ссылка.").arg(path));
    if (kind != EntryKind::File)
        throw DatabaseError(QStringLiteral("Не найден файл базы данных «%1».").arg(path));
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (const EntryKind k = entryKind(companion); k != EntryKind::None && k != EntryKind::File)
            throw DatabaseError(QStringLiteral("База данных «%1» не открыта: рядом с ней лежит "
                                               "«%2», и это не обычный файл.")
                                    .arg(path, companion));
    }
}

// A profile's database holds tables and their indexes, nothing that runs by itself.
void refuseForeignSchema(Database& db) {
    Statement st(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN "
                                    "('view', 'trigger') OR (type = 'table' AND rootpage = 0)"));
    if (!st.step())
        return;
    const QString type = st.text(0);
    const QString kind = type == u"trigger" ? QStringLiteral("триггер")
                         : type == u"view"  ? QStringLiteral("представление")
                                           : QStringLiteral("виртуальная таблица");
    throw DatabaseError(QStringLiteral("База данных «%1» не открыта: в ней есть %2 «%3», а в "
                                       "базе данных профиля бывают только таблицы и их индексы.")
                            .arg(db.path(), kind, st.text(1)));
}

QString keyOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

QString foldCase(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return text.toCaseFolded();
    return text; // plain digits and lower-case ASCII need no copy
}

int compareText(const QString& a, const QString& b) {
    return ucol_strcoll(russianCollator(), utf16(a), int32_t(a.size()), utf16(b),
                        int32_t(b.size()));
}

void TextSortKeys::reserve(size_t texts) {
    m_start.reserve(texts);
    m_bytes.reserve(texts * 24);
}

void TextSortKeys::append(const QString& text) {
    const size_t at = m_bytes.size();
    m_start.push_back(at);
    // Russian keys take about two bytes a letter; a longer one is asked for again.
    size_t room = 16 + size_t(text.size()) * 3;
    for (;;) {
        m_bytes.resize(at + room);
        const int32_t size = ucol_getSortKey(russianCollator(), utf16(text), int32_t(text.size()),
                                             m_bytes.data() + at, int32_t(room));
        if (size_t(size) <= room) {
            m_bytes.resize(at + size_t(size));
            return;
        }
        room = size_t(size);
    }
}

int TextSortKeys::compare(size_t i, size_t j) const {
    return std::strcmp(reinterpret_cast<const char*>(m_bytes.data() + m_start[i]),
                       reinterpret_cast<const char*>(m_bytes.data() + m_start[j]));
}

quint64 TextSortKeys::head(size_t i) const {
    const size_t end = i + 1 < m_start.size() ? m_start[i + 1] : m_bytes.size();
    quint64 head = 0;
    for (size_t b = m_start[i]; b < m_start[i] + 8; ++b)
        head = (head << 8) | (b < end ? m_bytes[b] : 0);
    return head;
}

std::shared_ptr<Database> Database::openWith(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close(db);
        throw DatabaseError(
            QStringLiteral("Не удаётся открыть базу данных «%1»: %2.").arg(path, why));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 3000);
    // The file may come from someone else: nothing in it may change the schema behind
    // SQLite's back, call a function that is not harmless, or run a view.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_create_collation(db, "RUSSIAN", SQLITE_UTF8, nullptr, collate);
    return std::shared_ptr<Database>(new Database(db, path));
}

Database::Database(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {
    sqlite3_progress_handler(m_db, 10000, &Database::onProgress, this);
}

// Called every 10,000 instructions of a statement: the clock is read here, not at every step.
int Database::onProgress(void* database) {
    Database& db = *static_cast<Database*>(database);
    const auto now = std::chrono::steady_clock::now();
    if (db.m_timedStep != db.m_steps) {
        db.m_timedStep = db.m_steps;
        db.m_stepStart = now;
        return 0;
    }
    if (now - db.m_stepStart <= db.m_stepLimit)
        return 0;
    db.m_stopped = true;
    return 1;
}

Database::~Database() {
    sqlite3_close_v2(m_db);
}

std::shared_ptr<Database> Database::open(const QString& path) {
    const QString key = keyOf(path);
    if (auto existing = openDatabases().value(key).lock())
        return existing;
    requireRegularFiles(path);
    auto db = openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    // A damaged or foreign file shows here, before anything is read or written.
    refuseForeignSchema(*db);
    if (const auto& hook = openHook())
        hook(*db);
    openDatabases().insert(key, db);
    return db;
}

std::function<void(Database&)>& Database::openHook() {
    static std::function<void(Database&)> hook;
    return hook;
}

std::shared_ptr<Database> Database::create(const QString& path) {
    auto db = openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    openDatabases().insert(keyOf(path), db);
    return db;
}

void Database::exec(const QString& sql) {
    startStep();
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString why = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        if (m_stopped)
            fail(sql);
        throw DatabaseError(QStringLiteral("Ошибка базы данных «%1»: %2.").arg(m_path, why));
    }
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

bool Database::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

qint64 Database::changes() const {
    return sqlite3_changes64(m_db);
}

void Database::fail(const QString& what) const {
    if (std::exchange(m_stopped, false))
        throw DatabaseError(QStringLiteral("Ошибка базы данных «%1»: действие длилось дольше %2 с "
                                           "и было прервано (%3).")
                                .arg(m_path)
                                .arg(double(m_stepLimit.count()) / 1000)
                                .arg(what));
    throw DatabaseError(QStringLiteral("Ошибка базы данных «%1»: %2 (%3).")
                            .arg(m_path, QString::fromUtf8(sqlite3_errmsg(m_db)), what));
}

Statement::Statement(Database& db, const QString& sql) : m_db(db) {
    db.startStep(); // preparing may read the schema
    if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &m_stmt, nullptr) !=
        SQLITE_OK)
        db.fail(sql);
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant& value) {
    int rc;
    if (value.isNull())
        rc = sqlite3_bind_null(m_stmt, index);
    else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
             value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Bool)
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
    else {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        m_db.fail(QStringLiteral("bind"));
}

bool Statement::step() {
    m_db.startStep();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.fail(QString::fromUtf8(sqlite3_sql(m_stmt)));
}

void Statement::stepChangingOne(const QString& failure) {
    step();
    if (m_db.changes() != 1)
        throw DatabaseError(failure);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::text(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    if (!p)
        return QString();
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i));
}

QByteArrayView Statement::utf8(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, i)) : QByteArrayView();
}

qint64 Statement::integer(int i) const {
    return sqlite3_column_int64(m_stmt, i);
}

Transaction::Transaction(Database& db) : m_db(db) {
    static int counter = 0;
    m_name = QStringLiteral("change%1").arg(++counter);
    m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // Never throw from here: the change is undone and the savepoint let go.
    const QByteArray undo = ("ROLLBACK TO " + m_name + "; RELEASE " + m_name).toUtf8();
    m_db.startStep();
    sqlite3_exec(m_db.handle(), undo.constData(), nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    m_db.exec(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
}

} // namespace orv
