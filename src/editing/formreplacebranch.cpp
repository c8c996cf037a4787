#include "editing/formreplacebranch.h"

#include "platform/placeholder.h"

namespace orv {

TFormRePlaceBranch* FormRePlaceBranch = nullptr;

TFormRePlaceBranch::TFormRePlaceBranch(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Обмен ветвей"));
}

} // namespace orv
