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
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &MoveBranchDialog::BitBtn1Click);
}

void MoveBranchDialog::onShown() {
    const QString branch = BranchWords(State.MarkedObjectID);
    const QString target = QuotedName(State.CurrentObjectID);
    Ask(branch.isEmpty() || target.isEmpty()
            ? QStringLiteral("Переместить ветку?")
            : QStringLiteral("Переместить ветку\n%1\nк объекту %2?").arg(branch, target));
}

void MoveBranchDialog::BitBtn1Click() {
    const QString target = State.CurrentObjectID;
    const QString marked = State.MarkedObjectID;
    // Nothing marked, or the centre is the marked object or lies in its branch (the root's
    // branch is the whole tree).
    if (marked.isEmpty() || target.startsWith(marked))
        return Refuse(QStringLiteral("Перемещение ветки невозможно!"));
    DataSet& table = navigator().table();
    const int k = connectionOfDirection(Slot, FindRoot(target));
    const BranchPlan plan = PlanMoveBranch(table, profileFolder(), marked, target, k);
    if (plan.refused())
        return Refuse(refusalMessage(plan));
    if (!ProfileFree(target))
        return;
    rebuildingOnFailure([&] { ExecutePlan(table, plan); });
    State.MarkedObjectID = childObjectId(target, k); // the mark follows the moved object
    Finish(target);
}

} // namespace orv
