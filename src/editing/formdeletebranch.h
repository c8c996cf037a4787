#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormDeleteBranch : public TDialogBase {
public:
    explicit TFormDeleteBranch(QWidget* parent = nullptr);
};

extern TFormDeleteBranch* FormDeleteBranch;

} // namespace orv
