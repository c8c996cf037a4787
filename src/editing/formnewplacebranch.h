#pragma once
// "Переместить ветку": hangs the marked object with its whole branch at a free position
// around the current object.

#include "editing/branchdialogs.h"

namespace orv {

class TFormNewPlaceBranch : public TBranchQuestion {
public:
    explicit TFormNewPlaceBranch(QWidget* parent = nullptr);
    quint8 Slot = 0; // free position the marked branch moves to

    void FormShow() override; // the question names the branch and where it goes
    void BitBtn1Click();      // "Переместить"
};

extern TFormNewPlaceBranch* FormNewPlaceBranch;

} // namespace orv
