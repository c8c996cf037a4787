/*
 * Lays out the two name fields and turns what is typed there into a new profile. The layout is a
 * free function working on any QDialog, so another dialog can have the same fields. "OK" runs
 * createProfile, which refuses bad names with a message and passes good ones to CreateProfile
 * together with m_objects; the dialog closes as accepted only after that call returns.
 */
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

// The pointers are taken by reference and overwritten with new widgets. The dialog is the parent
// of each widget and deletes it, so callers must not.
void layOutProfileNameFields(QDialog* dialog, QLabel*& profileTitle, QLineEdit*& profileNameEdit,
                             QLabel*& rootTitle, QLineEdit*& rootNameEdit, QPushButton*& ok,
                             QPushButton*& cancel) {
    makeFixedDialog(dialog);
    dialog->setFixedSize(450, 231);

    const QFont title = boldFont(dialog->font(), 32);
    QFont field = dialog->font();
    field.setPixelSize(16);
    const QFont button = boldFont(dialog->font());

    profileTitle = new QLabel(QStringLiteral("ИМЯ ПРОФИЛЯ"), dialog);
    profileTitle->setFont(title);
    profileTitle->setGeometry(12, 6, 426, 40);
    profileNameEdit = new QLineEdit(dialog);
    profileNameEdit->setFont(field);
    profileNameEdit->setGeometry(12, 48, 426, 30);
    rootTitle = new QLabel(QStringLiteral("Имя Orvanta"), dialog);
    rootTitle->setFont(title);
    rootTitle->setGeometry(12, 86, 426, 40);
    rootNameEdit = new QLineEdit(dialog);
    rootNameEdit->setFont(field);
    // The limit is set on the field itself, so createProfile has no length check for the root
    // name.
    rootNameEdit->setMaxLength(int(ObjectNameLimit)); // the root's name
    rootNameEdit->setGeometry(12, 128, 426, 30);
    profileTitle->setBuddy(profileNameEdit);
    rootTitle->setBuddy(rootNameEdit);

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
    // This must come before the connections below, which use the buttons it creates.
    layOutProfileNameFields(this, m_profileTitle, m_profileNameEdit, m_rootTitle, m_rootNameEdit,
                            m_okButton, m_cancelButton);

    connectGuarded(m_okButton, &QPushButton::clicked, this, &NewProfileDialog::createProfile);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void NewProfileDialog::onShown() {
    m_profileNameEdit->setFocus();
}

void NewProfileDialog::createProfile() {
    const QString name = m_profileNameEdit->text();
    const QString rootName = m_rootNameEdit->text();
    // The tests for empty text come first, and ProfileExists is asked only about a name that
    // passed the others.
    if (name.isEmpty() || rootName.isEmpty() || !ProfileNameCorrect(name) ||
        !TestStrigCorrect(rootName) || ProfileExists(name)) {
        messageBox(profileNameMessage());
        return;
    }
    // The name becomes a folder's name, which the file system limits.
    if (!fitsOneName(name)) {
        // The limit counts bytes, and a Russian letter takes two in UTF-8: 127 letters make 254
        // bytes and fit, 128 make 256 and do not.
        messageBox(QStringLiteral("Имя профиля слишком длинное: имя папки может занимать не "
                                  "больше 255 байт (около 127 русских букв)."));
        return;
    }
    // An Error is thrown again with the profile's name in front of its text; accept() is then
    // skipped and the dialog stays open.
    try {
        CreateProfile(m_objects, name, rootName);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Профиль «%1» не создан.\n").arg(name) + e.message());
    }
    accept();
}

} // namespace orv
