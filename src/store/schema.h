#pragma once
// The tables of a profile database and the template "New.bas".

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orv {

class Database;

// The twelve text columns of Main, in table order.
const QStringList& mainColumns();
void createSchema(Database& db);
// Writes the template: the four tables and exactly the root row "1" with six "0" links.
void writeTemplateDatabase(const QString& path);
// The most a template read to start a profile from may hold: the generator's holds the three
// tables and the root row (28 KB); the limit leaves room for any later one and keeps a huge
// file from being read.
inline constexpr qint64 MaxTemplateDatabaseBytes = 16ll << 20;

} // namespace orv
