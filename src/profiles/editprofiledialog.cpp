#include "profiles/editprofiledialog.h"

#include "editing/branchquestion.h"
#include "editing/profilebusy.h"
#include "editing/profilecheck.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "profiles/newprofiledialog.h"
#include "profiles/profilechooser.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objects.h"
#include "store/profiles.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QPixmap>
#include <QTimer>
#include <functional>

namespace orv {

EditProfileDialog* editProfileDialog = nullptr;

namespace {

QString refusedNameMessage() {
    return QStringLiteral("Наименование профиля не может\nсовпадать с другими.\n") +
           profileNameMessage();
}

bool isOpenProfile(const QString& name) {
    return !State.ProfileName.isEmpty() && sameProfileName(name, State.ProfileName);
}

// The navigator's table lets go of the open profile's database while its folder is tested,
// renamed or deleted, and opens it again afterwards under the profile's name then; after
// the profile was deleted it stays closed.
class OpenTableRelease {
public:
    explicit OpenTableRelease(const QString& profileName) {
        if (!isOpenProfile(profileName))
            return;
        DataSet& table = navigator().table();
        if (!table.active())
            return;
        m_table = &table;
        table.close();
        table.setConnection(QString());
    }
    ~OpenTableRelease() {
        if (!m_table || State.ProfileName.isEmpty())
            return;
        guarded([this] {
            m_table->setConnection(connectionString());
            m_table->openTable();
            locateObject(*m_table, State.CurrentObjectID);
        });
    }
    OpenTableRelease(const OpenTableRelease&) = delete;
    OpenTableRelease& operator=(const OpenTableRelease&) = delete;

private:
    DataSet* m_table = nullptr;
};

// Runs the change with the open profile's table released, after the busy test of the
// profile folder when one is asked for; false, with nothing run, when the folder is busy.
bool changeProfile(const QString& name, bool busyTest, const std::function<void()>& change) {
    const OpenTableRelease release(name);
    if (busyTest) {
        setCurrentDir(saveFolder()); // our own current directory must not hold the profile
        if (!PossibleRename(profileFolderOf(name)))
            return false;
    }
    if (change)
        change();
    return true;
}

} // namespace

EditProfileDialog::EditProfileDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Редактировать профиль"));
    layOutProfileNameFields(this, m_profileTitle, m_profileNameEdit, m_rootTitle, m_rootNameEdit,
                            m_okButton, m_cancelButton);
    // Only the default button takes Enter, never the button that has the focus.
    m_okButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    // The skull sits at the right of the first title.
    m_profileTitle->setGeometry(12, 6, 360, 40);
    m_deleteModeButton = new QPushButton(this);
    m_deleteModeButton->setGeometry(450 - 12 - 57, 10, 57, 33);
    m_deleteModeButton->setIconSize(QSize(32, 32));
    m_deleteModeButton->setAutoDefault(false);
    m_deleteModeButton->setToolTip(QStringLiteral("Удаление профиля"));
    const QString skull = dataFile(QStringLiteral("Skull.jpg"));
    if (fileExists(skull))
        guarded([&] { m_deleteModeButton->setIcon(QPixmap::fromImage(readJpeg(skull))); });

    m_checkButton = new QPushButton(QStringLiteral("Проверить"), this);
    m_checkButton->setFont(m_cancelButton->font());
    m_checkButton->setGeometry(12, m_cancelButton->y(), 96, m_cancelButton->height());
    m_checkButton->setAutoDefault(false);
    m_checkButton->setToolTip(QStringLiteral("Проверить профиль и исправить найденное"));

    connectGuarded(m_okButton, &QPushButton::clicked, this, &EditProfileDialog::carryOut);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(m_deleteModeButton, &QPushButton::clicked, this,
                   &EditProfileDialog::toggleDeleteMode);
    connectGuarded(m_checkButton, &QPushButton::clicked, this, &EditProfileDialog::checkProfile);
}

void EditProfileDialog::setDeleteLook(bool on) {
    m_profileNameEdit->setEnabled(!on);
    m_rootNameEdit->setEnabled(!on);
    for (QLabel* title : {m_profileTitle, m_rootTitle}) {
        QPalette pal = palette();
        if (on)
            pal.setColor(QPalette::WindowText, Qt::red);
        title->setPalette(pal);
    }
    m_okButton->setText(on ? QStringLiteral("Удалить") : QStringLiteral("OK"));
    // As in the branch delete, Enter never deletes: in delete mode it is "Отмена", also
    // when the focus passed from the disabled fields to a button.
    m_okButton->setDefault(!on);
    m_cancelButton->setDefault(on);
    if (on &&
        (m_profileNameEdit->hasFocus() || m_rootNameEdit->hasFocus() || m_okButton->hasFocus()))
        m_cancelButton->setFocus();
    m_deleteMode = on;
}

// A dialog cannot end its modal run before the run has begun, so a show that finds nothing
// to edit ends it from the event loop; a later show is not ended by it.
void EditProfileDialog::closeSoon() {
    const int show = m_shows;
    QTimer::singleShot(0, this, [this, show] {
        if (show == m_shows && isVisible())
            reject();
    });
}

void EditProfileDialog::onShown() {
    ++m_shows;
    setDeleteLook(false);
    m_oldProfileName.clear();
    m_oldRootName.clear();
    m_profileNameEdit->clear();
    m_rootNameEdit->clear();
    const ProfileChooser* choice = profileChooser;
    const int selected = choice ? choice->selectedIndex() : -1;
    const bool any = choice && choice->itemCount() > 0 && selected >= 0;
    m_okButton->setEnabled(any);
    m_deleteModeButton->setEnabled(any);
    m_checkButton->setEnabled(any);
    if (!any)
        return;
    m_oldProfileName = choice->itemName(selected);
    m_profileNameEdit->setText(m_oldProfileName);
    m_profileNameEdit->setFocus();
    // Something in Save that is no profile cannot be edited here: the choice comes back.
    if (!IsProfile(m_oldProfileName)) {
        m_okButton->setEnabled(false);
        m_deleteModeButton->setEnabled(false);
        m_checkButton->setEnabled(false);
        messageBox(notAProfileMessage(m_oldProfileName));
        closeSoon();
        return;
    }
    try {
        m_oldRootName = ReadRootName(m_objects, m_oldProfileName);
    } catch (...) {
        m_okButton->setEnabled(false);
        m_deleteModeButton->setEnabled(false);
        closeSoon();
        throw;
    }
    m_rootNameEdit->setText(m_oldRootName);
}

void EditProfileDialog::onHidden() {
    m_profileNameEdit->setEnabled(true);
    m_rootNameEdit->setEnabled(true);
    for (QLabel* title : {m_profileTitle, m_rootTitle})
        title->setPalette(palette());
}

void EditProfileDialog::toggleDeleteMode() {
    if (!m_profileNameEdit->isEnabled()) {
        setDeleteLook(false);
        return;
    }
    if (!changeProfile(m_oldProfileName, true, {})) {
        messageBox(QStringLiteral("Удаление невозможно!"));
        return;
    }
    m_profileNameEdit->setText(m_oldProfileName);
    m_rootNameEdit->setText(m_oldRootName);
    setDeleteLook(true);
}

void EditProfileDialog::carryOut() {
    if (m_deleteMode)
        deleteProfile();
    else
        renameProfile();
}

void EditProfileDialog::deleteProfile() {
    const QString name = m_oldProfileName;
    const QString folder = profileFolderOf(name);
    const bool open = isOpenProfile(name);
    const bool done = changeProfile(name, true, [&] {
        DeleteDirectory(folder);
        if (entryExists(folder))
            throw FileError(
                QStringLiteral("Профиль «%1» удалён не полностью: в папке «%2» что-то осталось.")
                    .arg(name, folder));
        if (open) {
            // No profile is open any more: the choice must be made again.
            State.ProfileName.clear();
            State.DatabasePath.clear();
            State.CurrentObjectID.clear();
            State.MarkedObjectID.clear();
        }
    });
    // Held since the switch: nothing is deleted, and the user is told so.
    if (!done)
        messageBox(QStringLiteral("Удаление невозможно!"));
    accept();
}

void EditProfileDialog::renameProfile() {
    const QString name = m_profileNameEdit->text();
    const QString rootName = m_rootNameEdit->text();
    if (name.isEmpty() || rootName.isEmpty() || !ProfileNameCorrect(name) ||
        !TestStrigCorrect(rootName) || (ProfileExists(name) && name != m_oldProfileName) ||
        !folderExists(profileFolderOf(m_oldProfileName))) {
        messageBox(refusedNameMessage());
        return;
    }
    const bool open = isOpenProfile(m_oldProfileName);
    const bool done = changeProfile(m_oldProfileName, name != m_oldProfileName, [&] {
        RenameProfile(m_objects, m_oldProfileName, name, rootName);
        if (open) {
            State.ProfileName = name;
            State.DatabasePath = databasePathOf(name);
        }
    });
    if (!done) {
        messageBox(profileBusyMessage());
        return;
    }
    accept();
}

void EditProfileDialog::checkProfile() {
    // The profile choice has no profile open while this dialog is up, so the dialog's own
    // table is the only one on the profile.
    const UnbindOnExit unbind(m_objects);
    const QString folder = profileFolderOf(m_oldProfileName);
    m_objects.setConnection(connectionStringOf(m_oldProfileName));
    m_objects.setTableName(QStringLiteral("Main"));
    if (!RecoverProfile(m_objects, folder))
        return;
    m_objects.openTable();
    if (CheckAndOfferRepair(m_objects, folder) == CheckResult::Sound)
        messageBox(QStringLiteral("Профиль «%1» в порядке.").arg(m_oldProfileName));
}

} // namespace orv
