#include "learning/chosenobject.h"

#include "session/navigator.h"
#include "widgets/desktop.h"

namespace orv {

bool makeChosenObjectCentre(const std::optional<QString>& objectId) {
    if (!objectId) {
        messageBox(QStringLiteral("Ничего не найдено"));
        return false;
    }
    // The rebuild refuses an object without row or folder and then changes nothing.
    if (!navigator().LoadTree(*objectId)) {
        messageBox(QStringLiteral("Объект не найден!"));
        return false;
    }
    return true;
}

} // namespace orv
