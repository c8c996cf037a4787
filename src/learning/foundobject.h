#pragma once
// What the two finders, the catalogue and the search, share: the way from the object found
// to the centre, and the keys of their text field that move through the list.

#include <QString>
#include <optional>

class QEvent;
class QWidget;

namespace orv {

// Makes the object the centre of the navigator: first the learning test of the centre, as
// every way of leaving it asks; then the rebuild, and "Объект не найден!" when the object
// has no row or no folder. Without an object (the list is empty) "Ничего не найдено". True
// when the object is the centre now.
bool CentreFoundObject(const std::optional<QString>& objectId);

// The arrow and page keys typed in a finder's text field move through its list: true when
// the event was such a key and went to the list.
bool passListKey(QEvent* event, QWidget* list);

} // namespace orv
