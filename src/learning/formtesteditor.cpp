/*
 * Titles the dialog through setUpPendingDialog and defines its global pointer, null at first.
 */
#include "learning/formtesteditor.h"

#include "platform/placeholder.h"

namespace orv {

TFormTestEditor* FormTestEditor = nullptr;

TFormTestEditor::TFormTestEditor(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Редактор тестов"));
}

} // namespace orv
