#include "editing/deletebranchdialog.h"

#include "editing/profilebusy.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/layout.h"
#include "store/recyclebin.h"
#include "widgets/windowhelpers.h"

namespace orv {

DeleteBranchDialog* deleteBranchDialog = nullptr;

namespace {

QString deleteQuestion(const QString& branch) {
    const QString restorable = QStringLiteral("\nЕё можно будет восстановить\nиз корзины.");
    return branch.isEmpty()
               ? QStringLiteral("Желаете удалить ветку\nлогической диаграммы?") + restorable
               : QStringLiteral("Желаете удалить ветку\nлогической диаграммы\n%1?").arg(branch) +
                     restorable;
}

} // namespace

DeleteBranchDialog::DeleteBranchDialog(QWidget* parent)
    : BranchQuestion(parent, QStringLiteral("Удаление ветки"), deleteQuestion(QString()),
                     QStringLiteral("Удалить")) {
    m_question->setFont(boldFont(m_question->font(), 22));
    QPalette red = m_question->palette();
    red.setColor(QPalette::WindowText, QColor(0xd0, 0x00, 0x00));
    m_question->setPalette(red);
    // Enter alone never deletes.
    m_actionButton->setDefault(false);
    m_cancelButton->setDefault(true);
    connectGuarded(m_actionButton, &QPushButton::clicked, this,
                   &DeleteBranchDialog::deleteCurrentBranch);
}

void DeleteBranchDialog::onShown() {
    ask(deleteQuestion(branchWords(State.CurrentObjectID)));
}

void DeleteBranchDialog::deleteCurrentBranch() {
    const QString current = State.CurrentObjectID;
    if (current == RootObjectID)
        return refuse(QStringLiteral("Невозможно удалить корневой объект!"));
    if (!profileIsFree(current))
        return;
    rebuildingOnFailure([&] { deleteBranch(current); });
    State.CurrentObjectID = current.chopped(1); // the parent
    finish(State.CurrentObjectID);
}

void DeleteBranchDialog::deleteBranch(const QString& objectId) {
    DataSet& table = navigator().table();
    const BranchPlan plan = PlanBinBranch(table, profileFolder(), objectId);
    ExecutePlan(table, plan);
    if (plan.removed.contains(State.MarkedObjectID))
        State.MarkedObjectID.clear();
}

} // namespace orv
