#pragma once
// Fields of one row of Main, as a data set shows them or as the database file holds them.

#include "store/dataset.h"
#include "store/layout.h"
#include "store/objects.h"

#include <QStringList>

namespace orv::test {

// Empty when the row is not there.
inline QStringList rowFields(DataSet& main, const QString& id, const QStringList& columns) {
    if (!locateObject(main, id))
        return {};
    QStringList out;
    for (const QString& c : columns)
        out << main.fieldText(c);
    return out;
}

inline QStringList storedFields(const QString& id, const QStringList& columns) {
    DataSet t;
    t.setConnection(connectionString());
    t.openTable();
    return rowFields(t, id, columns);
}

} // namespace orv::test
