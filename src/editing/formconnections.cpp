/*
 * Handles a one-field dialog that either renames the current object or creates a child of it.
 * Showing the dialog fills the field according to RenameMode. OK checks the name, puts the shell's
 * table on the current row and edits that row or calls CreateObject. RenameMode, and Slot for a
 * new object, must therefore be set before the dialog is shown. After a successful change the tree
 * is reloaded and the dialog closes; a refusal leaves it open.
 */
#include "editing/formconnections.h"

#include "editing/folders.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "shell/formshell.h"
#include "store/database.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/state.h"

#include <QDir>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orv {

TFormConnections* FormConnections = nullptr;

namespace {

const QString ObjectIDField = QStringLiteral("ObjectID");
const QString ObjectNameField = QStringLiteral("ObjectName");

QString duplicateMessage(const QString& id) {
    return QStringLiteral("Объект с идентификатором «%1» уже существует.").arg(id);
}

QString occupiedMessage() {
    return QStringLiteral("Эта позиция уже занята другим объектом.");
}

} // namespace

TFormConnections::TFormConnections(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Имя объекта"));
    makeFixedDialog(this);

    Edit1 = new QLineEdit(this);
    Edit1->setFont(boldFont(Edit1->font(), 20));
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

    connectGuarded(Button1, &QPushButton::clicked, this, &TFormConnections::Button1Click);
    connectGuarded(Button2, &QPushButton::clicked, this, &TFormConnections::Button2Click);
}

void TFormConnections::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow reads the table and may throw; Qt does not support exceptions that leave an event
    // handler, so the call goes through guarded.
    guarded([this] { FormShow(); });
}

void TFormConnections::FormShow() {
    DataSet& table = FormShell->ADOTable1;
    const bool found = table.locate(ObjectIDField, State.CurrentObjectID);
    // A new object starts with an empty field, and so does a rename whose row was not found.
    Edit1->setText(RenameMode && found ? table.fieldText(ObjectNameField) : QString());
    centreOnScreen(this);
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFormConnections::Button1Click() {
    const QString name = Edit1->text();
    if (!TestStrigCorrect(name)) {
        messageBox(nameCharactersMessage());
        return;
    }
    DataSet& table = FormShell->ADOTable1;
    const QString current = State.CurrentObjectID;
    if (!table.locate(ObjectIDField, current))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(current));

    if (RenameMode) {
        table.edit();
        table.setField(ObjectNameField, name);
        table.post();
    } else {
        // Slot counts directions on screen, while the table stores links by connection number. The
        // root takes part in the conversion, so k must come from this call and not from Slot
        // directly.
        const int k = connectionOfDirection(Slot, FindRoot(current));
        const QString id = childObjectId(current, k);
        // The caller offers only free positions; a taken one must not lose its link.
        const bool taken = table.fieldText(connectColumn(k)) != NoLink;
        // This search can move the table to another row, which is why the link column was read
        // before it. On a duplicate the table is put back on the current row before the message.
        if (table.locate(ObjectIDField, id)) {
            table.locate(ObjectIDField, current);
            messageBox(duplicateMessage(id));
            return;
        }
        if (taken) {
            messageBox(occupiedMessage());
            return;
        }
        CreateObject(current, k, id, name);
        QDir().mkdir(objectFolder(id));
    }
    FormShell->LoadTree(current);
    accept();
}

// The table must stand on the parent's row at entry, because the first edit writes the link there
// without locating it. The child's connection 1 leads back to the parent, and connections 2 to 6
// start as NoLink.
void TFormConnections::CreateObject(const QString& parent, int k, const QString& id,
                                    const QString& name) {
    DataSet& table = FormShell->ADOTable1;
    try {
        // Declared inside the try block so that its destructor has run before the handler below
        // reads the table again.
        Transaction change(table.database());
        table.edit();
        table.setField(connectColumn(k), id);
        table.post();
        table.append();
        table.setField(ObjectIDField, id);
        table.setField(ObjectNameField, name);
        table.setField(connectColumn(1), parent);
        for (int c = 2; c <= 6; ++c)
            table.setField(connectColumn(c), NoLink);
        table.post();
        change.commit();
    } catch (...) {
        // The database has rolled back the link; the table's rows must show the same.
        table.cancel();
        // Reopening loses the position, so the parent is located again before the error goes on to
        // the caller.
        table.reopen();
        table.locate(ObjectIDField, parent);
        throw;
    }
}

void TFormConnections::Button2Click() {
    reject();
}

} // namespace orv
