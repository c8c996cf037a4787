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
    layOutProfileNameFields(this, Label1, Edit1, Label2, Edit2, BitBtn1, BitBtn2);
    // Only the default button takes Enter, never the button that has the focus.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    // The skull sits at the right of the first title.
    Label1->setGeometry(12, 6, 360, 40);
    BitBtn3 = new QPushButton(this);
    BitBtn3->setGeometry(450 - 12 - 57, 10, 57, 33);
    BitBtn3->setIconSize(QSize(32, 32));
    BitBtn3->setAutoDefault(false);
    BitBtn3->setToolTip(QStringLiteral("Удаление профиля"));
    const QString skull = dataFile(QStringLiteral("Skull.jpg"));
    if (fileExists(skull))
        guarded([&] { BitBtn3->setIcon(QPixmap::fromImage(readJpeg(skull))); });

    BitBtn4 = new QPushButton(QStringLiteral("Проверить"), this);
    BitBtn4->setFont(BitBtn2->font());
    BitBtn4->setGeometry(12, BitBtn2->y(), 96, BitBtn2->height());
    BitBtn4->setAutoDefault(false);
    BitBtn4->setToolTip(QStringLiteral("Проверить профиль и исправить найденное"));

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &EditProfileDialog::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &EditProfileDialog::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &EditProfileDialog::BitBtn3Click);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &EditProfileDialog::BitBtn4Click);
}

void EditProfileDialog::setDeleteLook(bool on) {
    Edit1->setEnabled(!on);
    Edit2->setEnabled(!on);
    for (QLabel* title : {Label1, Label2}) {
        QPalette pal = palette();
        if (on)
            pal.setColor(QPalette::WindowText, Qt::red);
        title->setPalette(pal);
    }
    BitBtn1->setText(on ? QStringLiteral("Удалить") : QStringLiteral("OK"));
    // As in the branch delete, Enter never deletes: in delete mode it is "Отмена", also
    // when the focus passed from the disabled fields to a button.
    BitBtn1->setDefault(!on);
    BitBtn2->setDefault(on);
    if (on && (Edit1->hasFocus() || Edit2->hasFocus() || BitBtn1->hasFocus()))
        BitBtn2->setFocus();
    DeleteMode = on;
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
    OldProfileName.clear();
    OldRootName.clear();
    Edit1->clear();
    Edit2->clear();
    const ProfileChooser* choice = profileChooser;
    const int selected = choice ? choice->selectedIndex() : -1;
    const bool any = choice && choice->itemCount() > 0 && selected >= 0;
    BitBtn1->setEnabled(any);
    BitBtn3->setEnabled(any);
    BitBtn4->setEnabled(any);
    if (!any)
        return;
    OldProfileName = choice->itemName(selected);
    Edit1->setText(OldProfileName);
    Edit1->setFocus();
    // Something in Save that is no profile cannot be edited here: the choice comes back.
    if (!IsProfile(OldProfileName)) {
        BitBtn1->setEnabled(false);
        BitBtn3->setEnabled(false);
        BitBtn4->setEnabled(false);
        messageBox(notAProfileMessage(OldProfileName));
        closeSoon();
        return;
    }
    try {
        OldRootName = ReadRootName(ADOTable1, OldProfileName);
    } catch (...) {
        BitBtn1->setEnabled(false);
        BitBtn3->setEnabled(false);
        closeSoon();
        throw;
    }
    Edit2->setText(OldRootName);
}

void EditProfileDialog::onHidden() {
    Edit1->setEnabled(true);
    Edit2->setEnabled(true);
    for (QLabel* title : {Label1, Label2})
        title->setPalette(palette());
}

void EditProfileDialog::BitBtn3Click() {
    if (!Edit1->isEnabled()) {
        setDeleteLook(false);
        return;
    }
    if (!changeProfile(OldProfileName, true, {})) {
        messageBox(QStringLiteral("Удаление невозможно!"));
        return;
    }
    Edit1->setText(OldProfileName);
    Edit2->setText(OldRootName);
    setDeleteLook(true);
}

void EditProfileDialog::BitBtn1Click() {
    if (DeleteMode)
        DeleteProfile();
    else
        EditProfile();
}

void EditProfileDialog::DeleteProfile() {
    const QString name = OldProfileName;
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

void EditProfileDialog::EditProfile() {
    const QString name = Edit1->text();
    const QString rootName = Edit2->text();
    if (name.isEmpty() || rootName.isEmpty() || !ProfileNameCorrect(name) ||
        !TestStrigCorrect(rootName) || (ProfileExists(name) && name != OldProfileName) ||
        !folderExists(profileFolderOf(OldProfileName))) {
        messageBox(refusedNameMessage());
        return;
    }
    const bool open = isOpenProfile(OldProfileName);
    const bool done = changeProfile(OldProfileName, name != OldProfileName, [&] {
        RenameProfile(ADOTable1, OldProfileName, name, rootName);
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

void EditProfileDialog::BitBtn4Click() {
    // The profile choice has no profile open while this dialog is up, so the dialog's own
    // table is the only one on the profile.
    const UnbindOnExit unbind(ADOTable1);
    const QString folder = profileFolderOf(OldProfileName);
    ADOTable1.setConnection(connectionStringOf(OldProfileName));
    ADOTable1.setTableName(QStringLiteral("Main"));
    if (!RecoverProfile(ADOTable1, folder))
        return;
    ADOTable1.openTable();
    if (CheckAndOfferRepair(ADOTable1, folder) == CheckResult::Sound)
        messageBox(QStringLiteral("Профиль «%1» в порядке.").arg(OldProfileName));
}

void EditProfileDialog::BitBtn2Click() {
    reject();
}

} // namespace orv
