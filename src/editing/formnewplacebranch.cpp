/*
 * Constructs a dialog from its base and the placeholder setup, supplying just the title.
 */
#include "editing/formnewplacebranch.h"

#include "platform/placeholder.h"

namespace orv {

TFormNewPlaceBranch* FormNewPlaceBranch = nullptr;

TFormNewPlaceBranch::TFormNewPlaceBranch(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Перенос ветви"));
}

} // namespace orv
