#pragma once
// "Поменять ветки местами": the current and the marked object exchange their positions in
// the tree, each with its whole branch.

#include "editing/branchdialogs.h"

namespace orv {

class TFormRePlaceBranch : public TBranchQuestion {
public:
    explicit TFormRePlaceBranch(QWidget* parent = nullptr);

    void FormShow() override; // the question names both branches
    void BitBtn1Click();      // "Поменять"
};

extern TFormRePlaceBranch* FormRePlaceBranch;

} // namespace orv
