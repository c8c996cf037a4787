/*
 * Builds a dialog titled «Редактировать профиль», leaving the rest of its set-up to
 * setUpPendingDialog.
 */
#include "profiles/formeditprofile.h"

#include "platform/placeholder.h"

namespace orv {

TFormEditProfile* FormEditProfile = nullptr;

TFormEditProfile::TFormEditProfile(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Редактировать профиль"));
}

} // namespace orv
