#pragma once
// "Поменять ветки местами": the current and the marked object exchange their positions in
// the tree, each with its whole branch.

#include "editing/branchquestion.h"

namespace orv {

class SwapBranchesDialog : public BranchQuestion {
public:
    explicit SwapBranchesDialog(QWidget* parent = nullptr);

    void onShown() override; // the question names both branches
    void swapBranches();     // "Поменять"
};

extern SwapBranchesDialog* swapBranchesDialog;

} // namespace orv
