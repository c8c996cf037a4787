#include "learning/formeditorterm.h"

#include "platform/placeholder.h"

namespace orv {

TFormEditorTerm* FormEditorTerm = nullptr;

TFormEditorTerm::TFormEditorTerm(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Редактор терминов"));
}

} // namespace orv
