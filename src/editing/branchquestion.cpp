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

    Label1 = new QLabel(question, this);
    Label1->setTextFormat(Qt::PlainText); // it names objects
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumWidth(320);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(BitBtn2, &QPushButton::clicked, this, &BranchQuestion::BitBtn2Click);
}

void BranchQuestion::Ask(const QString& question) {
    Label1->setText(question);
    Label1->setToolTip(plainToolTip(m_cutNames.join(u'\n'))); // the names whole, as typed
    m_cutNames.clear();
    layout()->activate(); // the new size before the dialog is centred
}

QString BranchQuestion::QuotedName(const QString& objectId) {
    DataSet& table = navigator().table();
    const int row = table.find(col::ObjectID, objectId);
    const int nameColumn = table.columnIndex(col::ObjectName);
    if (row < 0 || nameColumn < 0)
        return QString();
    // A name of megabytes from elsewhere is cut before it is measured.
    const QString name =
        boundedText(QString::fromUtf8(table.cellAt(row, nameColumn)), ObjectNameLimit);
    // About the width of two buttons: a long name does not make the dialog wider.
    const QString shown = QFontMetrics(Label1->font()).elidedText(name, Qt::ElideMiddle, 320);
    if (shown != name)
        m_cutNames << name;
    return QStringLiteral("«%1»").arg(shown);
}

QString BranchQuestion::BranchWords(const QString& objectId) {
    const QString name = QuotedName(objectId);
    if (name.isEmpty())
        return QString();
    return QStringLiteral("%1 (%2)").arg(
        name, objectCountText(BranchSize(navigator().table(), profileFolder(), objectId)));
}

QString objectCountText(qsizetype n) {
    const qsizetype ones = n % 10, tens = n % 100;
    const char* word = "объектов";
    if (ones == 1 && tens != 11)
        word = "объект";
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = "объекта";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

void BranchQuestion::BitBtn2Click() {
    reject();
}

void BranchQuestion::Refuse(const QString& message) {
    messageBox(message);
    reject();
}

bool BranchQuestion::ProfileFree(const QString& centre) {
    if (TestProfileFree())
        return true;
    messageBox(profileBusyMessage());
    navigator().LoadTree(centre);
    reject();
    return false;
}

void BranchQuestion::Finish(const QString& centre) {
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
        navigator().LoadTree(State.CurrentObjectID);
    });
}

} // namespace orv
