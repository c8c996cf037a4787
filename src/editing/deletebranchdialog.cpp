/*
 * Asks before deleting the current branch, then splits the work in two. The table and the
 * set-aside folders are dealt with at once through a plan, while the folders themselves wait in
 * m_pendingRemovals. A timer empties that list in short slices between user events, and
 * aboutToQuit empties the rest.
 */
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
    m_question->setFont(boldFont(m_question->font(), 22));
    QPalette red = m_question->palette();
    red.setColor(QPalette::WindowText, QColor(0xd0, 0x00, 0x00));
    m_question->setPalette(red);
    // Enter alone never deletes.
    m_actionButton->setDefault(false);
    m_cancelButton->setDefault(true);
    connectGuarded(m_actionButton, &QPushButton::clicked, this,
                   &DeleteBranchDialog::deleteCurrentBranch);

    m_removalTimer = new QTimer(this);
    // An interval of zero fires whenever the event loop has handled its waiting events; the timer
    // runs only while folders are pending.
    m_removalTimer->setInterval(0);
    connectGuarded(m_removalTimer, &QTimer::timeout, this, &DeleteBranchDialog::onRemovalTick);
    connectGuarded(qApp, &QCoreApplication::aboutToQuit, this,
                   &DeleteBranchDialog::removePendingFolders);
}

void DeleteBranchDialog::onShown() {
    const QString branch = branchWords(State.CurrentObjectID);
    ask(branch.isEmpty()
            ? QStringLiteral("Желаете удалить ветку\nлогической диаграммы?")
            : QStringLiteral("Желаете удалить ветку\nлогической диаграммы\n%1?").arg(branch));
}

void DeleteBranchDialog::deleteCurrentBranch() {
    const QString current = State.CurrentObjectID;
    if (current == RootObjectID)
        return refuse(QStringLiteral("Невозможно удалить корневой объект!"));
    if (!profileIsFree(current))
        return;
    rebuildingOnFailure([&] { deleteBranch(current); });
    // An object's ID is its parent's ID plus one character, so "135" gives "13". The root was
    // refused above, and the move waits until the deletion has succeeded, because the failure path
    // rebuilds around the old ID.
    State.CurrentObjectID = current.chopped(1); // the parent
    finish(State.CurrentObjectID);
}

void DeleteBranchDialog::deleteBranch(const QString& objectId) {
    DataSet& table = navigator().table();
    const BranchPlan plan = PlanDeleteBranch(table, profileFolder(), objectId);
    ExecutePlan(table, plan);
    // The marked object may lie anywhere in the branch, so it is looked up among all removed IDs;
    // a mark left behind would name an object without a row.
    if (plan.removed.contains(State.MarkedObjectID))
        State.MarkedObjectID.clear();
    // Folders are queued only after ExecutePlan has returned. If it throws, nothing is queued for
    // removal.
    m_pendingRemovals += plan.setAside;
    m_removalTimer->start();
}

void DeleteBranchDialog::onRemovalTick() {
    // About one frame's worth of the file system's time per tick keeps the navigator smooth.
    QElapsedTimer slice;
    slice.start();
    // The clock is read only between folders, so one large folder can take longer than the 20 ms.
    while (!m_pendingRemovals.isEmpty() && slice.elapsed() < 20) {
        // The deletion is stored: a file that cannot be removed is reported, the rest goes.
        const QString folder = m_pendingRemovals.takeFirst();
        // The folder has already left the list, so an error here cannot bring it back and keep
        // removePendingFolders looping.
        guarded([&] { DeleteDirectory(folder); });
    }
    if (m_pendingRemovals.isEmpty())
        m_removalTimer->stop();
}

// Ticks no longer arrive once the event loop has ended, so the slices are run directly, one after
// another, until the list is empty.
void DeleteBranchDialog::removePendingFolders() {
    while (!m_pendingRemovals.isEmpty())
        onRemovalTick();
}

} // namespace orv
