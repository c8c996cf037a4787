#include "learning/formeditorterm.h"

#include "platform/placeholder.h"

namespace orv {

TFormEditorTerm* FormEditorTerm = nullptr;

TFormEditorTerm::TFormEditorTerm(QWidget* parent) : QDialog(parent) {
    setUpPendingDialog(this, QStringLiteral("Редактор терминов"));
}

} // namespace orv
