#include "editing/formreplacebranch.h"

#include "store/branches.h"
#include "store/layout.h"
#include "store/navigator.h"
#include "store/state.h"

namespace orv {

TFormRePlaceBranch* FormRePlaceBranch = nullptr;

TFormRePlaceBranch::TFormRePlaceBranch(QWidget* parent)
    : TBranchQuestion(parent, QStringLiteral("Поменять ветки местами"),
                      QStringLiteral("Поменять ветки местами?"), QStringLiteral("Поменять")) {
    setFixedSize(380, 130);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormRePlaceBranch::BitBtn1Click);
}

void TFormRePlaceBranch::BitBtn1Click() {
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
    // The centre and the mark keep their identifiers, which now name the exchanged objects.
    rebuildingOnFailure([&] { ExecutePlan(table, plan); });
    Finish(current);
}

} // namespace orv
