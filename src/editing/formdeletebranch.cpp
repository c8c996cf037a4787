/*
 * Constructs a dialog by passing it, with its title, to the shared placeholder setup.
 */
#include "editing/formdeletebranch.h"

#include "platform/placeholder.h"

namespace orv {

TFormDeleteBranch* FormDeleteBranch = nullptr;

TFormDeleteBranch::TFormDeleteBranch(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Удаление ветви"));
}

} // namespace orv
