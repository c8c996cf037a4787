/*
 * Declares a dialog that adds only a constructor to TDialogBase, and its shared pointer.
 */
#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormEditProfile : public TDialogBase {
public:
    explicit TFormEditProfile(QWidget* parent = nullptr);
};

extern TFormEditProfile* FormEditProfile;

} // namespace orv
