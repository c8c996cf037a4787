#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormNewPlaceBranch : public TDialogBase {
public:
    explicit TFormNewPlaceBranch(QWidget* parent = nullptr);
    quint8 Slot = 0; // free position the marked branch moves to
};

extern TFormNewPlaceBranch* FormNewPlaceBranch;

} // namespace orv
