#include "profiles/newprofiledialog.h"

#include "editing/profilebusy.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "store/profiles.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

namespace orv {

NewProfileDialog* newProfileDialog = nullptr;

void layOutProfileNameFields(QDialog* dialog, QLabel*& label1, QLineEdit*& edit1, QLabel*& label2,
                             QLineEdit*& edit2, QPushButton*& ok, QPushButton*& cancel) {
    makeFixedDialog(dialog);
    dialog->setFixedSize(450, 231);

    const QFont title = boldFont(dialog->font(), 32);
    QFont field = dialog->font();
    field.setPixelSize(16);
    const QFont button = boldFont(dialog->font());

    label1 = new QLabel(QStringLiteral("ИМЯ ПРОФИЛЯ"), dialog);
    label1->setFont(title);
    label1->setGeometry(12, 6, 426, 40);
    edit1 = new QLineEdit(dialog);
    edit1->setFont(field);
    edit1->setGeometry(12, 48, 426, 30);
    label2 = new QLabel(QStringLiteral("Имя Orvanta"), dialog);
    label2->setFont(title);
    label2->setGeometry(12, 86, 426, 40);
    edit2 = new QLineEdit(dialog);
    edit2->setFont(field);
    edit2->setMaxLength(int(ObjectNameLimit)); // the root's name
    edit2->setGeometry(12, 128, 426, 30);
    label1->setBuddy(edit1);
    label2->setBuddy(edit2);

    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setFont(button);
    ok->setGeometry(225 - 8 - 105, 185, 105, 32);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setFont(button);
    cancel->setGeometry(225 + 8, 185, 105, 32);
}

NewProfileDialog::NewProfileDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Новый профиль"));
    layOutProfileNameFields(this, Label1, Edit1, Label2, Edit2, BitBtn1, BitBtn2);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &NewProfileDialog::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &NewProfileDialog::BitBtn2Click);
}

void NewProfileDialog::onShown() {
    Edit1->setFocus();
}

void NewProfileDialog::BitBtn1Click() {
    const QString name = Edit1->text();
    const QString rootName = Edit2->text();
    if (name.isEmpty() || rootName.isEmpty() || !ProfileNameCorrect(name) ||
        !TestStrigCorrect(rootName) || ProfileExists(name)) {
        messageBox(profileNameMessage());
        return;
    }
    // The name becomes a folder's name, which the file system limits.
    if (!fitsOneName(name)) {
        messageBox(QStringLiteral("Имя профиля слишком длинное: имя папки может занимать не "
                                  "больше 255 байт (около 127 русских букв)."));
        return;
    }
    try {
        CreateProfile(ADOTable1, name, rootName);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Профиль «%1» не создан.\n").arg(name) + e.message());
    }
    accept();
}

void NewProfileDialog::BitBtn2Click() {
    reject();
}

} // namespace orv
