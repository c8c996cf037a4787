/*
 * Renames the current object or creates a child at a free position, using the navigator's table.
 * The fields m_renameMode and m_slot decide which, so they must be set before the dialog is shown.
 * A rename edits the row here, while creation is left to CreateChild, whose result decides between
 * a message and success. Success reloads the tree and closes the dialog; a refused name or
 * position keeps it open with the text intact.
 */
#include "editing/objectnamedialog.h"

#include "editing/profilebusy.h"
#include "platform/errors.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objects.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orv {

ObjectNameDialog* objectNameDialog = nullptr;

namespace {

QString duplicateMessage(const QString& id) {
    return QStringLiteral("Объект с идентификатором «%1» уже существует.").arg(id);
}

QString occupiedMessage() {
    return QStringLiteral("Эта позиция уже занята другим объектом.");
}

} // namespace

ObjectNameDialog::ObjectNameDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Имя объекта"));
    setFixedBorder();

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setFont(boldFont(m_nameEdit->font(), 20));
    // Limits typing and pasting at the field itself, so applyName checks only what
    // TestStrigCorrect covers.
    m_nameEdit->setMaxLength(int(ObjectNameLimit));
    QPalette text = m_nameEdit->palette();
    text.setColor(QPalette::Text, QColor(0xff, 0x00, 0xff));
    m_nameEdit->setPalette(text);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_okButton->setDefault(true);
    for (QPushButton* b : {m_okButton, m_cancelButton})
        b->setMinimumWidth(96);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(m_nameEdit);
    layout->addLayout(buttons);
    setFixedSize(420, 130);

    connectGuarded(m_okButton, &QPushButton::clicked, this, &ObjectNameDialog::applyName);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ObjectNameDialog::onShown() {
    DataSet& table = navigator().table();
    const bool found = locateObject(table, State.CurrentObjectID);
    // Only a rename whose row was found shows an old name; otherwise the field is cleared, which
    // also removes text from an earlier showing.
    m_nameEdit->setText(m_renameMode && found ? table.fieldText(col::ObjectName) : QString());
    m_nameEdit->setFocus();
    // With everything selected, the first key typed replaces the old name.
    m_nameEdit->selectAll();
}

void ObjectNameDialog::applyName() {
    const QString name = m_nameEdit->text();
    // Comes before any access to the table, so a rejected name leaves no row in edit mode.
    if (!TestStrigCorrect(name)) {
        messageBox(nameCharactersMessage());
        return;
    }
    Navigator& shell = navigator();
    DataSet& table = shell.table();
    const QString current = State.CurrentObjectID;
    // Besides checking that the object still exists, this puts the table on the row that the
    // rename edits.
    if (!locateObject(table, current))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(current));

    if (m_renameMode) {
        table.edit();
        table.setField(col::ObjectName, name);
        table.post();
    } else {
        // The slot is a screen direction; FindRoot supplies what is needed to turn it into the
        // connection number that CreateChild expects.
        const int k = connectionOfDirection(m_slot, FindRoot(current));
        switch (CreateChild(table, profileFolder(), current, k, name)) {
        case Creation::DuplicateId:
            // The result carries no identifier, so it is worked out again from the same parent and
            // connection.
            messageBox(duplicateMessage(childObjectId(current, k)));
            return;
        case Creation::PositionTaken:
            messageBox(occupiedMessage());
            return;
        case Creation::Created:
            break;
        }
    }
    shell.LoadTree(current);
    accept();
}

} // namespace orv
