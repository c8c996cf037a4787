#pragma once
// The floor of every figure that reads a profile's table: SQLite itself, through its C API,
// stepping through the columns the navigator's table reads (`SELECT rowid, * FROM <table>`
// in rowid order) and touching every column's text. Nothing of the program's store is on
// this path, so the figures beside it say what the store adds.

#include "bench/common.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace orv::bench {

// The bytes of text read, so the work cannot be left out; -1 when the file cannot be read.
inline qint64 scanWithSqlite(const QString& databaseFile, const char* sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    qint64 bytes = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        bytes = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < cols; ++i) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                bytes += sqlite3_column_bytes(st, i);
            }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

// The median of five scans, in milliseconds.
inline double scanFloorMs(const QString& databaseFile,
                          const char* sql = "SELECT rowid, * FROM Main ORDER BY rowid") {
    return medianMs(5, [&] { benchmark::DoNotOptimize(scanWithSqlite(databaseFile, sql)); });
}

} // namespace orv::bench
