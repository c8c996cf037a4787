#pragma once
// The way from an object found in the catalogue or the search to the centre.

#include <QString>

namespace orv {

// Makes the object the centre of the navigator: first the learning test of the centre, as
// every way of leaving it asks; then the rebuild, and "Объект не найден!" when the object
// has no row or no folder. True when the object is the centre now.
bool CentreFoundObject(const QString& objectId);

} // namespace orv
