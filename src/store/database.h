#pragma once
// One SQLite connection per profile database, shared by every data set on it, so that a
// dialog's whole change can run in one transaction. sqlite3.h stays out of this header.

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

class Database {
public:
    // The shared connection of this file; opened when no data set holds it yet.
    // Raises DatabaseError when the file is missing or not a database.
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
    [[noreturn]] void fail(const QString& what) const;

private:
    Database(sqlite3* db, QString path);
    static std::shared_ptr<Database> openWith(const QString& path, int flags);
    sqlite3* m_db;
    QString m_path;
};

// A prepared statement, finalised by its destructor. Values are always bound.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value); // 1-based
    bool step();                                 // true while a row is there
    void reset();                                // ready to bind and run again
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

// Case-insensitive Russian text order, also registered with SQLite as "RUSSIAN".
int compareText(const QString& a, const QString& b);

// The sort keys of many texts in one block: two keys compare byte by byte as compareText
// compares their texts, so a long list is sorted without comparing a single text.
class TextSortKeys {
public:
    void reserve(size_t texts);
    void append(const QString& text); // the key of number size()
    size_t size() const { return m_start.size(); }
    int compare(size_t i, size_t j) const; // <0, 0, >0 as compareText(text i, text j)
    // The first eight bytes as one number: where two heads differ, so do the keys.
    quint64 head(size_t i) const;

private:
    std::vector<unsigned char> m_bytes; // every key ends with a zero byte
    std::vector<size_t> m_start;
};
// "Without regard to case": Unicode case folding (Атом = атом).
QString foldCase(const QString& text);

} // namespace orv
