#pragma once
// One SQLite connection per profile database, shared by every data set on it, so that a
// dialog's whole change can run in one transaction, on one thread only (the connection has no
// lock of its own). sqlite3.h stays out of this header.
// A profile may come from someone else: its database is opened with SQLite's defensive
// configuration and an untrusted schema, views are never run, a file with a view, a trigger
// or a virtual table is refused, and no step of a statement runs longer than a time limit.

#include "store/textorder.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

class Database {
public:
    // The shared connection of this file; opened when no data set holds it yet.
    // Raises DatabaseError when the file is missing, is a link or not a regular file, has a
    // companion file of SQLite's (its journal, its write-ahead log) that is one, is not a
    // database, or holds anything but tables and their indexes.
    static std::shared_ptr<Database> open(const QString& path);
    // Creates a new empty database file (the generator of "New.bas" uses this).
    static std::shared_ptr<Database> create(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    void exec(const QString& sql);
    qint64 lastInsertRowId() const;
    // A transaction (or savepoint) is open on the connection.
    bool inTransaction() const;
    // Rows changed by the last write.
    qint64 changes() const;
    // The text order of the collation "RUSSIAN" on this connection.
    const TextOrder& textOrder() const { return m_textOrder; }
    [[noreturn]] void fail(const QString& what) const;

    // The longest one step of a statement (its work up to its next row, or a whole write) may
    // run before it is stopped with DatabaseError.
    static constexpr std::chrono::milliseconds DefaultStepLimit{10000};
    void setStepTimeLimit(std::chrono::milliseconds limit) { m_stepLimit = limit; }

    // Test hook: called with every profile database just opened, so a test can give the
    // connection a temporary trigger (which no file holds) that makes chosen writes fail.
    static std::function<void(Database&)>& openHook();

private:
    friend class Statement;
    friend class Transaction;
    Database(sqlite3* db, QString path, TextOrder order);
    static std::shared_ptr<Database> openWith(const QString& path, int flags);
    // Called before SQLite runs anything on the connection: the time limit starts again.
    void startStep() { ++m_steps; }
    static int onProgress(void* database);

    sqlite3* m_db;
    QString m_path;
    TextOrder m_textOrder;
    int m_savepoints = 0; // savepoints begun, for their names
    std::chrono::milliseconds m_stepLimit = DefaultStepLimit;
    quint64 m_steps = 0;     // steps started
    quint64 m_timedStep = 0; // the step the progress handler last saw, from m_stepStart on
    std::chrono::steady_clock::time_point m_stepStart;
    mutable bool m_stopped = false; // the progress handler stopped the last step
};

// A prepared statement, finalised by its destructor. Values are always bound.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value); // 1-based
    void bind(int index, const QString& text);   // as text, also when empty
    bool step();                                 // true while a row is there
    // Runs a write that must change exactly one row; raises DatabaseError with `failure` when
    // it changed none or more (the row has gone, or something in the file swallowed it).
    void stepChangingOne(const QString& failure);
    void reset(); // ready to bind and run again
    int columnCount() const;
    QString columnName(int i) const;
    QString text(int i) const; // null reads as empty text
    // The UTF-8 text of a column, valid until the next step; null reads as empty.
    QByteArrayView utf8(int i) const;
    qint64 integer(int i) const;

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Rolls back in its destructor unless committed; nests through savepoints.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    QString m_name;
    bool m_done = false;
};

// A plain identifier: ASCII letters, digits and "_", the only names that go into SQL text.
bool isPlainName(const QString& name);
// A table or column name for the text of a statement: a plain identifier; raises
// DatabaseError for anything else. Values are bound, never pasted.
QString sqlName(const QString& name);

} // namespace orv
