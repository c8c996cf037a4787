/*
 * Constructs a dialog and leaves its setup, apart from the title, to the shared placeholder
 * helper.
 */
#include "editing/formintegrationprofile.h"

#include "platform/placeholder.h"

namespace orv {

TFormIntegrationProfile* FormIntegrationProfile = nullptr;

TFormIntegrationProfile::TFormIntegrationProfile(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Интеграция профиля"));
}

} // namespace orv
