#include "editing/swapbranchesdialog.h"

#include "session/navigator.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/layout.h"

namespace orv {

SwapBranchesDialog* swapBranchesDialog = nullptr;

SwapBranchesDialog::SwapBranchesDialog(QWidget* parent)
    : BranchQuestion(parent, QStringLiteral("Поменять ветки местами"),
                     QStringLiteral("Поменять ветки местами?"), QStringLiteral("Поменять")) {
    connectGuarded(m_actionButton, &QPushButton::clicked, this, &SwapBranchesDialog::swapBranches);
}

void SwapBranchesDialog::onShown() {
    const QString current = branchWords(State.CurrentObjectID);
    const QString marked = branchWords(State.MarkedObjectID);
    ask(current.isEmpty() || marked.isEmpty()
            ? QStringLiteral("Поменять ветки местами?")
            : QStringLiteral("Поменять местами ветки\n%1\nи %2?").arg(current, marked));
}

void SwapBranchesDialog::swapBranches() {
    const QString current = State.CurrentObjectID;
    const QString marked = State.MarkedObjectID;
    // Neither may lie in the other's branch: that also refuses an object with itself and
    // the root, whose branch is the whole tree.
    if (marked.isEmpty() || current.startsWith(marked) || marked.startsWith(current))
        return refuse(QStringLiteral("Обмен веток невозможен!"));
    DataSet& table = navigator().table();
    const BranchPlan plan = PlanSwapBranches(table, profileFolder(), current, marked);
    if (plan.refused())
        return refuse(refusalMessage(plan));
    if (!profileIsFree(current))
        return;
    rebuildingOnFailure([&] { ExecutePlan(table, plan); });
    // The marked branch now stands where the centre was: the mark stays on what the user
    // marked, which the centre now shows.
    State.MarkedObjectID = current;
    finish(current);
}

} // namespace orv
