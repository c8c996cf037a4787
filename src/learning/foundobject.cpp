#include "learning/foundobject.h"

#include "session/navigator.h"
#include "widgets/desktop.h"

namespace orv {

bool CentreFoundObject(const QString& objectId) {
    Navigator& n = navigator();
    if (!n.MayLeaveCentre())
        return false;
    // The rebuild refuses an object without row or folder and then changes nothing.
    if (!n.LoadTree(objectId)) {
        messageBox(QStringLiteral("Объект не найден!"));
        return false;
    }
    return true;
}

} // namespace orv
