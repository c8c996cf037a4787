/*
 * Declares a dialog that adds only a constructor to its base.
 */
#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormChoiceStartedObject : public TDialogBase {
public:
    explicit TFormChoiceStartedObject(QWidget* parent = nullptr);
};

extern TFormChoiceStartedObject* FormChoiceStartedObject;

} // namespace orv
