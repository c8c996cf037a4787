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
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &SwapBranchesDialog::BitBtn1Click);
}

void SwapBranchesDialog::onShown() {
    const QString current = BranchWords(State.CurrentObjectID);
    const QString marked = BranchWords(State.MarkedObjectID);
    Ask(current.isEmpty() || marked.isEmpty()
            ? QStringLiteral("Поменять ветки местами?")
            : QStringLiteral("Поменять местами ветки\n%1\nи %2?").arg(current, marked));
}

void SwapBranchesDialog::BitBtn1Click() {
    const QString current = State.CurrentObjectID;
    const QString marked = State.MarkedObjectID;
    // Neither may lie in the other's branch: that also refuses an object with itself and
    // the root, whose branch is the whole tree.
    if (marked.isEmpty() || current.startsWith(marked) || marked.startsWith(current))
        return Refuse(QStringLiteral("Обмен веток невозможен!"));
    DataSet& table = navigator().table();
    const BranchPlan plan = PlanSwapBranches(table, profileFolder(), current, marked);
    if (plan.refused())
        return Refuse(refusalMessage(plan));
    if (!ProfileFree(current))
        return;
    rebuildingOnFailure([&] { ExecutePlan(table, plan); });
    // The marked branch now stands where the centre was: the mark stays on what the user
    // marked, which the centre now shows.
    State.MarkedObjectID = current;
    Finish(current);
}

} // namespace orv
