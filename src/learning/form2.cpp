/*
 * Builds a titled dialog through setUpPendingDialog and defines its global pointer, initially
 * null.
 */
#include "learning/form2.h"

#include "platform/placeholder.h"

namespace orv {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Пиктограмма"));
}

} // namespace orv
