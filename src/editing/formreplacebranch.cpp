#include "editing/formreplacebranch.h"

#include "editing/folders.h"
#include "platform/ui.h"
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
    if (marked.isEmpty() || current.startsWith(marked) || marked.startsWith(current)) {
        messageBox(QStringLiteral("Обмен веток невозможен!"));
        reject();
        return;
    }
    Navigator& shell = navigator();
    const BranchPlan plan = PlanSwapBranches(shell.table(), profileFolder(), current, marked);
    if (plan.refused()) {
        messageBox(refusalMessage(plan));
        reject();
        return;
    }
    if (!TestProfileFree()) {
        messageBox(profileBusyMessage());
        shell.LoadTree(current); // the busy test left the Save folder current
        reject();
        return;
    }
    // The centre and the mark keep their identifiers, which now name the exchanged objects.
    rebuildingOnFailure([&] { ExecutePlan(shell.table(), plan); });
    ReleaseQueries();
    shell.LoadTree(current);
    accept();
}

} // namespace orv
