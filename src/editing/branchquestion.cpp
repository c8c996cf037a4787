/*
 * Builds the dialog that asks about a branch and carries the steps around the change. A derived
 * dialog composes its text with quotedName or branchWords, which collect shortened names in
 * m_cutNames, and then calls ask, which shows the text and moves those names to the tooltip. Once
 * the user agrees, profileIsFree comes first, then the change inside rebuildingOnFailure, then
 * finish, which accepts. A refusal or a busy profile rejects instead.
 */
#include "editing/branchquestion.h"

#include "editing/profilebusy.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objects.h"
#include "widgets/desktop.h"
#include "widgets/windowhelpers.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

BranchQuestion::BranchQuestion(QWidget* parent, const QString& caption, const QString& question,
                               const QString& action)
    : DialogBase(parent) {
    setWindowTitle(caption);
    setFixedBorder();

    m_question = new QLabel(question, this);
    m_question->setTextFormat(Qt::PlainText); // it names objects
    m_question->setAlignment(Qt::AlignCenter);
    m_question->setMinimumWidth(320);
    m_question->setFont(boldFont(m_question->font(), 18));
    m_actionButton = new QPushButton(action, this);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton* b : {m_actionButton, m_cancelButton})
        b->setMinimumWidth(110);
    m_actionButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_actionButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addWidget(m_question, 1);
    layout->addLayout(buttons);
    // The layout holds the dialog at its size hint, so a longer question resizes it without a
    // resize call.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void BranchQuestion::ask(const QString& question) {
    m_question->setText(question);
    m_question->setToolTip(plainToolTip(m_cutNames.join(u'\n'))); // the names whole, as typed
    // The list covers one question only: names must be quoted before ask is called, and the next
    // question starts with an empty tooltip.
    m_cutNames.clear();
    layout()->activate(); // the new size before the dialog is centred
}

QString BranchQuestion::quotedName(const QString& objectId) {
    DataSet& table = navigator().table();
    const int row = table.find(col::ObjectID, objectId);
    const int nameColumn = table.columnIndex(col::ObjectName);
    if (row < 0 || nameColumn < 0)
        return QString();
    // A name of megabytes from elsewhere is cut before it is measured.
    const QString name =
        boundedText(QString::fromUtf8(table.cellAt(row, nameColumn)), ObjectNameLimit);
    // About the width of two buttons: a long name does not make the dialog wider.
    const QString shown = QFontMetrics(m_question->font()).elidedText(name, Qt::ElideMiddle, 320);
    // elidedText returns a name that fits unchanged, so a difference means it was cut. The width
    // is measured in the label's current font, so a derived dialog must set its font before
    // quoting.
    if (shown != name)
        m_cutNames << name;
    return QStringLiteral("«%1»").arg(shown);
}

QString BranchQuestion::branchWords(const QString& objectId) {
    const QString name = quotedName(objectId);
    // A row with an empty name still gives «», so an empty text here means that the row or the
    // name column is missing.
    if (name.isEmpty())
        return QString();
    // Both values go into one arg call, so a "%2" inside an object's name is not taken for a
    // placeholder.
    return QStringLiteral("%1 (%2)").arg(
        name, objectCountText(BranchSize(navigator().table(), profileFolder(), objectId)));
}

QString objectCountText(qsizetype n) {
    // tens holds the last two digits, to catch the teens: 21 gives "объект" and 22 "объекта", but
    // 11 and 112 keep "объектов".
    const qsizetype ones = n % 10, tens = n % 100;
    const char* word = "объектов";
    if (ones == 1 && tens != 11)
        word = "объект";
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = "объекта";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

void BranchQuestion::refuse(const QString& message) {
    messageBox(message);
    reject();
}

bool BranchQuestion::profileIsFree(const QString& centre) {
    // The view is not rebuilt on success, although the test has reopened the table and changed the
    // current folder. The caller must therefore go on to finish or rebuildAfterFailure.
    if (TestProfileFree())
        return true;
    messageBox(profileBusyMessage());
    navigator().LoadTree(centre);
    reject();
    return false;
}

void BranchQuestion::finish(const QString& centre) {
    // A successful busy test has connected both queries again, so they are released here before
    // the tree is loaded.
    ReleaseQueries();
    navigator().LoadTree(centre);
    accept();
}

QString profileBusyMessage() {
    return QStringLiteral("Orvanta занята другими приложениями!");
}

QString objectsBusyMessage() {
    return QStringLiteral("Объекты заняты другими приложениями!");
}

void rebuildAfterFailure() {
    // A second error here is shown too; the first one is still the one that goes on.
    guarded([] {
        ReleaseQueries();
        // The delete dialog moves CurrentObjectID only after its operation has succeeded, so after
        // a failure this is still the object the user started from.
        navigator().LoadTree(State.CurrentObjectID);
    });
}

} // namespace orv
