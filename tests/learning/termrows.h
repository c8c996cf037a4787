#pragma once
// Index terms written straight into a profile's database, and read back as stored.

#include "store/database.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orv::test {

// Rows (object, term) added to AlphabeticalaIndex in this order.
inline void insertTerms(const QString& databaseFile,
                        const std::vector<std::pair<QString, QString>>& rows) {
    auto db = Database::open(databaseFile);
    Statement insert(
        *db, QStringLiteral("INSERT INTO AlphabeticalaIndex (ObjectID, Term) VALUES (?1, ?2)"));
    for (const auto& [id, term] : rows) {
        insert.bind(1, id);
        insert.bind(2, term);
        insert.step();
        insert.reset();
    }
}

// Every stored row as "object:term", in table order.
inline QStringList storedTerms(const QString& databaseFile) {
    auto db = Database::open(databaseFile);
    Statement rows(*db,
                   QStringLiteral("SELECT ObjectID, Term FROM AlphabeticalaIndex ORDER BY rowid"));
    QStringList out;
    while (rows.step())
        out << rows.text(0) + u':' + rows.text(1);
    return out;
}

} // namespace orv::test
