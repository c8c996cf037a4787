#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormRePlaceBranch : public TDialogBase {
public:
    explicit TFormRePlaceBranch(QWidget* parent = nullptr);
};

extern TFormRePlaceBranch* FormRePlaceBranch;

} // namespace orv
