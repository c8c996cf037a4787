#pragma once
// "Удаление ветки": removes the current object with everything below it; its parent
// becomes the current object.

#include "editing/branchquestion.h"

#include <QStringList>

class QTimer;

namespace orv {

class DeleteBranchDialog : public BranchQuestion {
public:
    explicit DeleteBranchDialog(QWidget* parent = nullptr);

    void onShown() override;    // the question names the branch
    void deleteCurrentBranch(); // "Удалить"
    // The object and its whole branch: rows, terms, questions, folders, the parent's link.
    void deleteBranch(const QString& objectId);

    // The folders of deleted objects are set aside at once and removed while the program
    // waits for input, a few at each tick, so that the user never waits for the file
    // system; whatever is left when the program ends is removed then.
    QTimer* m_removalTimer = nullptr;
    QStringList m_pendingRemovals;
    void onRemovalTick();
    void removePendingFolders(); // all that is left, now
};

extern DeleteBranchDialog* deleteBranchDialog;

} // namespace orv
