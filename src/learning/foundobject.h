#pragma once
// What the finders (the catalogue, the search, the progress window) share: the way from the
// object found to the centre, the keys of their text field that move through the list, their
// buttons, and their hold on the open profile.

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QEvent;
class QPushButton;
class QWidget;

namespace orv {

class DataSet;

// Makes the object the centre of the navigator: first the learning test of the centre, as
// every way of leaving it asks; then the rebuild, and "Объект не найден!" when the object
// has no row or no folder. Without an object (the list is empty) "Ничего не найдено". True
// when the object is the centre now.
bool CentreFoundObject(const std::optional<QString>& objectId);

// The arrow and page keys typed in a finder's text field move through its list: true when
// the event was such a key and went to the list.
bool passListKey(QEvent* event, QWidget* list);

// "OK" (the default button) and "Отмена" side by side, bold, 177 x 33, their left edges at
// okLeft and cancelLeft and their top at top.
struct FinderButtons {
    QPushButton* ok;
    QPushButton* cancel;
};
FinderButtons finderButtons(QDialog* dialog, int okLeft, int cancelLeft, int top);

// A finder's data set holds the open profile's database while the finder is shown: the bind
// and the release handed to whileShown.
std::function<void()> holdOpenProfile(DataSet& data);
std::function<void()> releaseProfile(DataSet& data);

} // namespace orv
