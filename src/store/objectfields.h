#pragma once
// Writing plain fields of one object's row (its program to start, its documents).

#include <QString>
#include <initializer_list>
#include <utility>

namespace orv {

class DataSet;

using FieldValue = std::pair<QString, QString>; // column, value

// Sets the fields of the object's row in one transaction and leaves the cursor on it.
// False, writing nothing, when the object has no row. When the database refuses, the
// table is reopened (its cursor held what was posted) and the error goes on.
bool SetObjectFields(DataSet& main, const QString& objectId,
                     std::initializer_list<FieldValue> fields);

} // namespace orv
