#include "editing/deletebranchdialog.h"

#include "editing/profilebusy.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/layout.h"
#include "widgets/windowhelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace orv {

DeleteBranchDialog* deleteBranchDialog = nullptr;

DeleteBranchDialog::DeleteBranchDialog(QWidget* parent)
    : BranchQuestion(parent, QStringLiteral("Удаление ветки"),
                     QStringLiteral("Желаете удалить ветку\nлогической диаграммы?"),
                     QStringLiteral("Удалить")) {
    Label1->setFont(boldFont(Label1->font(), 22));
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, QColor(0xd0, 0x00, 0x00));
    Label1->setPalette(red);
    // Enter alone never deletes.
    BitBtn1->setDefault(false);
    BitBtn2->setDefault(true);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &DeleteBranchDialog::BitBtn1Click);

    RemovalTimer = new QTimer(this);
    RemovalTimer->setInterval(0);
    connectGuarded(RemovalTimer, &QTimer::timeout, this, &DeleteBranchDialog::RemovalTimerTimer);
    connectGuarded(qApp, &QCoreApplication::aboutToQuit, this,
                   &DeleteBranchDialog::RemoveSetAsideFolders);
}

void DeleteBranchDialog::onShown() {
    const QString branch = BranchWords(State.CurrentObjectID);
    Ask(branch.isEmpty()
            ? QStringLiteral("Желаете удалить ветку\nлогической диаграммы?")
            : QStringLiteral("Желаете удалить ветку\nлогической диаграммы\n%1?").arg(branch));
}

void DeleteBranchDialog::BitBtn1Click() {
    const QString current = State.CurrentObjectID;
    if (current == RootObjectID)
        return Refuse(QStringLiteral("Невозможно удалить корневой объект!"));
    if (!ProfileFree(current))
        return;
    rebuildingOnFailure([&] { DeleteSelBranch(current); });
    State.CurrentObjectID = current.chopped(1); // the parent
    Finish(State.CurrentObjectID);
}

void DeleteBranchDialog::DeleteSelBranch(const QString& objectId) {
    DataSet& table = navigator().table();
    const BranchPlan plan = PlanDeleteBranch(table, profileFolder(), objectId);
    ExecutePlan(table, plan);
    if (plan.removed.contains(State.MarkedObjectID))
        State.MarkedObjectID.clear();
    PendingRemovals += plan.setAside;
    RemovalTimer->start();
}

void DeleteBranchDialog::RemovalTimerTimer() {
    // About one frame's worth of the file system's time per tick keeps the navigator smooth.
    QElapsedTimer slice;
    slice.start();
    while (!PendingRemovals.isEmpty() && slice.elapsed() < 20) {
        // The deletion is stored: a file that cannot be removed is reported, the rest goes.
        const QString folder = PendingRemovals.takeFirst();
        guarded([&] { DeleteDirectory(folder); });
    }
    if (PendingRemovals.isEmpty())
        RemovalTimer->stop();
}

void DeleteBranchDialog::RemoveSetAsideFolders() {
    while (!PendingRemovals.isEmpty())
        RemovalTimerTimer();
}

} // namespace orv
