/*
 * Asks one question with an action and a cancel button, and supplies the endings that such dialogs
 * share. Refusal shows a message and rejects; success releases the queries, reloads the tree
 * around a centre and accepts. Only the cancel button is connected here, so the action button
 * needs its handler from whoever uses the dialog.
 */
#include "editing/branchdialogs.h"

#include "editing/folders.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "store/navigator.h"
#include "store/state.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

TBranchQuestion::TBranchQuestion(QWidget* parent, const QString& caption, const QString& question,
                                 const QString& action)
    : TDialogBase(parent) {
    setWindowTitle(caption);
    setFixedBorder();

    Label1 = new QLabel(question, this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(boldFont(Label1->font(), 18));
    BitBtn1 = new QPushButton(action, this);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setMinimumWidth(110);
    BitBtn1->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addWidget(Label1, 1);
    layout->addLayout(buttons);

    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TBranchQuestion::BitBtn2Click);
}

void TBranchQuestion::BitBtn2Click() {
    reject();
}

void TBranchQuestion::Refuse(const QString& message) {
    messageBox(message);
    reject();
}

// False means that the message was shown, the tree reloaded and the dialog rejected, so the caller
// must stop there.
bool TBranchQuestion::ProfileFree(const QString& centre) {
    if (TestProfileFree())
        return true;
    messageBox(profileBusyMessage());
    navigator().LoadTree(centre);
    reject();
    return false;
}

// Accepting comes last: an exception from the release or the reload leaves the dialog open.
void TBranchQuestion::Finish(const QString& centre) {
    ReleaseQueries();
    navigator().LoadTree(centre);
    accept();
}

QString profileBusyMessage() {
    return QStringLiteral("Orvanta занято другими приложениями!");
}

QString objectsBusyMessage() {
    return QStringLiteral("Объекты заняты другими приложениями!");
}

void rebuildAfterFailure() {
    // A second error here is shown too; the first one is still the one that goes on.
    guarded([] {
        // If the release throws, the reload is skipped.
        ReleaseQueries();
        navigator().LoadTree(State.CurrentObjectID);
    });
}

} // namespace orv
