#include "store/database.h"

#include "platform/errors.h"
#include "store/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>
#include <utility>

namespace orv {

namespace {

// The live connection of each file, held weakly: every data set on one file meets the same
// connection, so that one transaction covers all their writes. It keeps nothing open.
QHash<QString, std::weak_ptr<Database>>& openDatabases() {
    static QHash<QString, std::weak_ptr<Database>> dbs;
    return dbs;
}

// The collation "RUSSIAN": the connection's text order over SQLite's UTF-8 texts.
int collate(void* order, int la, const void* a, int lb, const void* b) {
    return static_cast<const TextOrder*>(order)->compareUtf8(static_cast<const char*>(a), la,
                                                             static_cast<const char*>(b), lb);
}

} // namespace

bool isPlainName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_')
            return false;
    return true;
}

namespace {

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

QString sqlName(const QString& name) {
    if (!isPlainName(name))
        throw DatabaseError(QStringLiteral("Недопустимое имя «%1».").arg(name));
    return name;
}

std::shared_ptr<Database> Database::openWith(const QString& path, int flags) {
    TextOrder order; // first: it may fail, and nothing is open yet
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
    return std::shared_ptr<Database>(new Database(db, path, std::move(order)));
}

Database::Database(sqlite3* db, QString path, TextOrder order)
    : m_db(db), m_path(std::move(path)), m_textOrder(std::move(order)) {
    sqlite3_create_collation(m_db, "RUSSIAN", SQLITE_UTF8, &m_textOrder, collate);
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
    // Without SQLite's lock around every call: a connection is used by one thread only (the
    // helper threads of a read work on what was read, never on the connection).
    auto db = openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX);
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

void Statement::bind(int index, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* data = bytes.isNull() ? "" : bytes.constData(); // null data would bind NULL
    if (sqlite3_bind_text(m_stmt, index, data, int(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db.fail(QStringLiteral("bind"));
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
    m_name = QStringLiteral("change%1").arg(++m_db.m_savepoints);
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
