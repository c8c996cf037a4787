#pragma once
// "Удаление ветки": removes the current object with everything below it; its parent
// becomes the current object.

#include "editing/branchdialogs.h"

namespace orv {

class TFormDeleteBranch : public TBranchQuestion {
public:
    explicit TFormDeleteBranch(QWidget* parent = nullptr);

    void BitBtn1Click(); // "Удалить"
    // The object and its whole branch: rows, terms, questions, folders, the parent's link.
    void DeleteSelBranch(const QString& objectId);
};

extern TFormDeleteBranch* FormDeleteBranch;

} // namespace orv
