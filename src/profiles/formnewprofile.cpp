/*
 * Asks for a profile name and a root name and builds the profile on disk from them. The
 * constructor places the controls by hand and connects the buttons. "OK" checks both names, makes
 * the folders, copies the template database and writes the root name into the copy through
 * ADOTable1; these steps build on one another, so their order matters.
 */
#include "profiles/formnewprofile.h"

#include "editing/folders.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "store/database.h"
#include "store/layout.h"

#include <QDir>
#include <QFile>

namespace orv {

TFormNewProfile* FormNewProfile = nullptr;

TFormNewProfile::TFormNewProfile(QWidget* parent) : TDialogBase(parent) {
    setWindowTitle(QStringLiteral("Новый профиль"));
    makeFixedDialog(this);
    setFixedSize(450, 231);

    const QFont title = boldFont(font(), 32);
    QFont field = font();
    field.setPixelSize(16);
    const QFont button = boldFont(font());

    Label1 = new QLabel(QStringLiteral("ИМЯ ПРОФИЛЯ"), this);
    Label1->setFont(title);
    Label1->setGeometry(12, 6, 426, 40);
    Edit1 = new QLineEdit(this);
    Edit1->setFont(field);
    Edit1->setGeometry(12, 48, 426, 30);
    Label2 = new QLabel(QStringLiteral("Имя Orvanta"), this);
    Label2->setFont(title);
    Label2->setGeometry(12, 86, 426, 40);
    Edit2 = new QLineEdit(this);
    Edit2->setFont(field);
    Edit2->setGeometry(12, 128, 426, 30);
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setFont(button);
    // The buttons stand 8 pixels either side of the middle, 225: "OK" covers 112 to 216, «Отмена»
    // starts at 233.
    BitBtn1->setGeometry(225 - 8 - 105, 185, 105, 32);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn2->setFont(button);
    BitBtn2->setGeometry(225 + 8, 185, 105, 32);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &TFormNewProfile::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &TFormNewProfile::BitBtn2Click);
}

void TFormNewProfile::FormShow() {
    Edit1->setFocus();
}

void TFormNewProfile::BitBtn1Click() {
    const QString name = Edit1->text();
    const QString rootName = Edit2->text();
    // Both names are judged before the disk is touched, so a refusal leaves nothing behind and the
    // dialog stays open with the typed text.
    if (name.isEmpty() || rootName.isEmpty() || !ProfileNameCorrect(name) ||
        !TestStrigCorrect(rootName) || ProfileExists(name)) {
        messageBox(profileNameMessage());
        return;
    }

    const QString folder = profileFolderOf(name);
    // mkdir makes one level at a time, so the profile's folder has to come before the root
    // object's folder.
    QDir().mkdir(folder);
    QDir().mkdir(objectFolderIn(folder, RootObjectID));
    QFile::copy(dataFile(QStringLiteral("New.bas")), connectionStringOf(name));

    {
        // However this ends, the new database is not left held.
        struct Unbind {
            DataSet& table;
            ~Unbind() {
                table.close();
                table.setConnection(QString());
            }
        } unbind{ADOTable1};
        ADOTable1.setConnection(connectionStringOf(name));
        ADOTable1.setTableName(QStringLiteral("Main"));
        ADOTable1.openTable();
        // The root's row must be current before edit(), since the name is written into that row.
        // When it is missing, the throw skips accept() and still runs ~Unbind.
        if (!ADOTable1.locate(QStringLiteral("ObjectID"), RootObjectID))
            throw DatabaseError(QStringLiteral("В базе данных «%1» нет корневого объекта.")
                                    .arg(connectionStringOf(name)));
        ADOTable1.edit();
        ADOTable1.setField(QStringLiteral("ObjectName"), rootName);
        ADOTable1.post();
    }
    // Reached after the inner block has ended, so the table is already closed when the dialog
    // finishes.
    accept();
}

void TFormNewProfile::BitBtn2Click() {
    reject();
}

} // namespace orv
