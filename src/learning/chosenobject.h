#pragma once
// Making an object chosen in a list the centre of the navigator, as the catalogue and the
// progress window do it.

#include <QString>
#include <optional>

class QPushButton;
class QWidget;

namespace orv {

// "OK" (the default) and "Отмена" under the list, with their icons in the bold 19-pixel
// font; the dialog places them.
struct ChoiceButtons {
    QPushButton* ok;
    QPushButton* cancel;
};
ChoiceButtons choiceButtons(QWidget* dialog);

// None chosen (the list is empty): "Ничего не найдено". An object without its row or its
// folder: "Объект не найден!", and the navigator stays. True when it became the centre.
bool makeChosenObjectCentre(const std::optional<QString>& objectId);

} // namespace orv
