/*
 * Asks for confirmation and moves the marked branch to a connection of the current object. Both
 * identifiers come from the shared State, and m_slot must be set before the action. The move is
 * planned first, and refusals and the busy test come before the plan is executed.
 */
#include "editing/movebranchdialog.h"

#include "session/navigator.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/identifiers.h"
#include "store/layout.h"

namespace orv {

MoveBranchDialog* moveBranchDialog = nullptr;

MoveBranchDialog::MoveBranchDialog(QWidget* parent)
    : BranchQuestion(parent, QStringLiteral("Переместить ветку"),
                     QStringLiteral("Переместить ветку?"), QStringLiteral("Переместить")) {
    connectGuarded(m_actionButton, &QPushButton::clicked, this,
                   &MoveBranchDialog::moveMarkedBranch);
}

void MoveBranchDialog::onShown() {
    // If either text comes back empty, the question falls back to its general form without names.
    const QString branch = branchWords(State.MarkedObjectID);
    const QString target = quotedName(State.CurrentObjectID);
    ask(branch.isEmpty() || target.isEmpty()
            ? QStringLiteral("Переместить ветку?")
            : QStringLiteral("Переместить ветку\n%1\nк объекту %2?").arg(branch, target));
}

void MoveBranchDialog::moveMarkedBranch() {
    const QString target = State.CurrentObjectID;
    const QString marked = State.MarkedObjectID;
    // Nothing marked, or the centre is the marked object or lies in its branch (the root's
    // branch is the whole tree).
    if (marked.isEmpty() || target.startsWith(marked))
        return refuse(QStringLiteral("Перемещение ветки невозможно!"));
    DataSet& table = navigator().table();
    // Used twice: for the plan and for the mark after the move. Both must use the same number.
    const int k = connectionOfDirection(m_slot, FindRoot(target));
    const BranchPlan plan = PlanMoveBranch(table, profileFolder(), marked, target, k);
    if (plan.refused())
        return refuse(refusalMessage(plan));
    if (!profileIsFree(target))
        return;
    rebuildingOnFailure([&] { ExecutePlan(table, plan); });
    // Must follow the execution, since the moved object carries its new identifier only from then
    // on.
    State.MarkedObjectID = childObjectId(target, k); // the mark follows the moved object
    finish(target);
}

} // namespace orv
