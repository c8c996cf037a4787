#pragma once
// "Переместить ветку": hangs the marked object with its whole branch at a free position
// around the current object.

#include "editing/branchquestion.h"

namespace orv {

class MoveBranchDialog : public BranchQuestion {
public:
    explicit MoveBranchDialog(QWidget* parent = nullptr);
    quint8 m_slot = 0; // free position the marked branch moves to

    void onShown() override; // the question names the branch and where it goes
    void moveMarkedBranch(); // "Переместить"
};

extern MoveBranchDialog* moveBranchDialog;

} // namespace orv
