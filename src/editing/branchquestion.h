#pragma once
// What the branch dialogs (move, swap, delete) and the exchange of two objects share: the
// look of a question above two buttons, the busy messages, and the rebuild after a failure.

#include "widgets/dialogbase.h"
#include "widgets/guard.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace orv {

// A question above the action button and "Отмена", which closes without a change. Fixed
// border, centred on every show.
class BranchQuestion : public DialogBase {
public:
    QLabel* m_question = nullptr;
    QPushButton* m_actionButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    BranchQuestion(QWidget* parent, const QString& caption, const QString& question,
                   const QString& action);
    // Shows the question as the dialog's text; names that were cut to fit stand whole in
    // its tooltip. The dialog takes the size of its text.
    void ask(const QString& question);
    // The object's name in quotes as the table holds it, cut in the middle when long;
    // empty when the object has no row.
    QString quotedName(const QString& objectId);
    // The same with the number of objects of its branch: «Механика» (3 объекта).
    QString branchWords(const QString& objectId);
    // Says why nothing is done and closes the dialog.
    void refuse(const QString& message);
    // The busy test of the profile; when something holds it, says so, gives the view around
    // the centre back (the test left the Save folder current) and closes the dialog.
    bool profileIsFree(const QString& centre);
    // After the change: the shell's queries let go, the view built around the centre, the
    // dialog closed.
    void finish(const QString& centre);

private:
    QStringList m_cutNames; // whole names that quotedName had to cut since the last ask
};

// "1 объект", "3 объекта", "12 объектов".
QString objectCountText(qsizetype n);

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
