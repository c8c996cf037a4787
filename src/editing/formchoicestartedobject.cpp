#include "editing/formchoicestartedobject.h"

#include "platform/placeholder.h"

namespace orv {

TFormChoiceStartedObject* FormChoiceStartedObject = nullptr;

TFormChoiceStartedObject::TFormChoiceStartedObject(QWidget* parent) : QDialog(parent) {
    setUpPendingDialog(this, QStringLiteral("Выбор запускаемого объекта"));
}

} // namespace orv
