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

    Edit1 = new QLineEdit(this);
    Edit1->setFont(boldFont(Edit1->font(), 20));
    Edit1->setMaxLength(int(ObjectNameLimit));
    QPalette text = Edit1->palette();
    text.setColor(QPalette::Text, QColor(0xff, 0x00, 0xff));
    Edit1->setPalette(text);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setDefault(true);
    for (QPushButton* b : {Button1, Button2})
        b->setMinimumWidth(96);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    setFixedSize(420, 130);

    connectGuarded(Button1, &QPushButton::clicked, this, &ObjectNameDialog::Button1Click);
    connectGuarded(Button2, &QPushButton::clicked, this, &ObjectNameDialog::Button2Click);
}

void ObjectNameDialog::onShown() {
    DataSet& table = navigator().table();
    const bool found = locateObject(table, State.CurrentObjectID);
    Edit1->setText(RenameMode && found ? table.fieldText(col::ObjectName) : QString());
    Edit1->setFocus();
    Edit1->selectAll();
}

void ObjectNameDialog::Button1Click() {
    const QString name = Edit1->text();
    if (!TestStrigCorrect(name)) {
        messageBox(nameCharactersMessage());
        return;
    }
    Navigator& shell = navigator();
    DataSet& table = shell.table();
    const QString current = State.CurrentObjectID;
    if (!locateObject(table, current))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(current));

    if (RenameMode) {
        table.edit();
        table.setField(col::ObjectName, name);
        table.post();
    } else {
        const int k = connectionOfDirection(Slot, FindRoot(current));
        switch (CreateChild(table, profileFolder(), current, k, name)) {
        case Creation::DuplicateId:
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

void ObjectNameDialog::Button2Click() {
    reject();
}

} // namespace orv
