/*
 * Gives the dialog its title and content through setUpPendingDialog and defines the global
 * pointer, null at start.
 */
#include "learning/formalphabeticalcatalogue.h"

#include "platform/placeholder.h"

namespace orv {

TFormAlphabeticalCatalogue* FormAlphabeticalCatalogue = nullptr;

TFormAlphabeticalCatalogue::TFormAlphabeticalCatalogue(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Алфавитный каталог"));
}

} // namespace orv
