#pragma once
// Making an object chosen in a list the centre of the navigator, as the catalogue and the
// progress window do it.

#include <QString>
#include <optional>

namespace orv {

// None chosen (the list is empty): "Ничего не найдено". An object without its row or its
// folder: "Объект не найден!", and the navigator stays. True when it became the centre.
bool makeChosenObjectCentre(const std::optional<QString>& objectId);

} // namespace orv
