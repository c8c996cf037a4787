/*
 * Builds a dialog through the shared placeholder setup, which receives the window and its title.
 */
#include "editing/formchoicestartedobject.h"

#include "platform/placeholder.h"

namespace orv {

TFormChoiceStartedObject* FormChoiceStartedObject = nullptr;

TFormChoiceStartedObject::TFormChoiceStartedObject(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Выбор запускаемого объекта"));
}

} // namespace orv
