#pragma once
// "Удаление ветки": moves the current object with everything below it into the profile's
// recycle bin; its parent becomes the current object.

#include "editing/branchquestion.h"

namespace orv {

class DeleteBranchDialog : public BranchQuestion {
public:
    explicit DeleteBranchDialog(QWidget* parent = nullptr);

    void onShown() override;    // the question names the branch
    void deleteCurrentBranch(); // "Удалить"
    // The object and its whole branch, rows, terms, questions and folders, into the bin;
    // the parent's link cleared.
    void deleteBranch(const QString& objectId);
};

extern DeleteBranchDialog* deleteBranchDialog;

} // namespace orv
