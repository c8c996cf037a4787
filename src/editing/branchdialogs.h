#pragma once
// What the branch dialogs (move, swap, delete) and the exchange of two objects share: the
// look of a question above two buttons, the busy messages, and the rebuild after a failure.

#include "platform/dialogbase.h"
#include "platform/guard.h"

#include <QLabel>
#include <QPushButton>

namespace orv {

// A question (Label1) above the action (BitBtn1) and "Отмена" (BitBtn2), which closes
// without a change. Fixed border, centred on every show.
class TBranchQuestion : public TDialogBase {
public:
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr; // "Отмена"
    void BitBtn2Click();

protected:
    TBranchQuestion(QWidget* parent, const QString& caption, const QString& question,
                    const QString& action);
    // Says why nothing is done and closes the dialog.
    void Refuse(const QString& message);
    // The busy test of the profile; when something holds it, says so, gives the view around
    // the centre back (the test left the Save folder current) and closes the dialog.
    bool ProfileFree(const QString& centre);
    // After the change: the shell's queries let go, the view built around the centre, the
    // dialog closed.
    void Finish(const QString& centre);
};

// The profile folder is held by another program (or a document of it is open).
QString profileBusyMessage();
// One of two object folders is held.
QString objectsBusyMessage();

// Gives the view back after an operation that an error abandoned: the operation has
// reopened the table, so the shell's queries are let go and the tree is built again around
// the centre, which makes its folder current again. The error goes on to the guard.
void rebuildAfterFailure();
template <class F> void rebuildingOnFailure(F&& operation) {
    try {
        operation();
    } catch (...) {
        rebuildAfterFailure();
        throw;
    }
}

} // namespace orv
