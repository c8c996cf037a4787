/*
 * Declares a dialog that adds only its constructor to TDialogBase.
 */
#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TForm2 : public TDialogBase {
public:
    explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;

} // namespace orv
