/*
 * Shows the Save folder as a list and runs the dialog in which a profile is chosen, renamed or
 * asked for. The list is refilled when the dialog is shown, after a rename and when the watcher
 * reports a change; m_filling marks the program's own changes to the model, so that they are not
 * taken for a rename by the user. run() repeats the dialog around the new-profile and edit-profile
 * dialogs, and the choice leaves through State.ProfileName.
 */
#include "profiles/profilechooser.h"

#include "editing/savefolderlist.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "profiles/editprofiledialog.h"
#include "profiles/newprofiledialog.h"
#include "session/programstate.h"
#include "settings/autorunfile.h"
#include "store/database.h"
#include "store/layout.h"
#include "store/profiles.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QStandardItemModel>
#include <QTimer>

namespace orv {

ProfileChooser* profileChooser = nullptr;

namespace {

// The list that tells whether an entry is being renamed in place.
class EditableList : public QListView {
public:
    using QListView::QListView;
    // state() is protected in QAbstractItemView, so asking for it takes a derived class.
    bool editing() const { return state() == EditingState; }
};

} // namespace

ProfileChooser::ProfileChooser(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Выбор профиля"));
    makeFixedDialog(this);
    setFixedSize(441, 426);

    const QFont title = boldFont(font(), 32);
    const QFont bold = boldFont(font());

    m_autorunBox = new QCheckBox(QStringLiteral("Автозапуск"), this);
    m_autorunBox->setFont(bold);
    const QSize box = m_autorunBox->sizeHint();
    // The box keeps its natural width at the right edge and the title gets what remains. A box 100
    // wide starts at 333, and the title, 317 wide from 8, ends 8 pixels before it.
    const int boxLeft = 441 - 8 - box.width();
    m_autorunBox->setGeometry(boxLeft, 4 + (44 - box.height()) / 2, box.width(), box.height());

    m_title = new QLabel(QStringLiteral("Выбор профиля"), this);
    m_title->setFont(title);
    m_title->setGeometry(8, 4, boxLeft - 16, 44);

    auto button = [&](const QString& caption, int x, int y) {
        auto* b = new QPushButton(caption, this);
        b->setFont(bold);
        // In a QDialog a focused button would otherwise become the default one; this keeps Enter
        // with "OK" while another button has the focus.
        b->setAutoDefault(false);
        b->setGeometry(x, y, 208, 30);
        return b;
    };
    m_catalogueButton = button(QStringLiteral("Каталог"), 8, 52);
    m_helpButton = button(QStringLiteral("Справка"), 225, 52);
    m_newButton = button(QStringLiteral("Создать"), 8, 86);
    m_editButton = button(QStringLiteral("Редактировать"), 225, 86);

    m_listModel = new QStandardItemModel(this);
    m_profileList = new EditableList(this);
    m_profileList->setGeometry(8, 122, 425, 265);
    setUpSaveList(m_profileList, m_listModel);
    // Renaming in place as in a file manager; a double click opens nothing.
    m_profileList->setEditTriggers(QAbstractItemView::SelectedClicked |
                                   QAbstractItemView::EditKeyPressed);
    // itemChanged comes for changes made by code as well as for the user's edits, hence the test
    // of m_filling.
    QObject::connect(m_listModel, &QStandardItemModel::itemChanged, this,
                     [this](QStandardItem* item) {
                         if (!m_filling)
                             guarded([&] { renameEntry(item); });
                     });

    m_saveWatcher = new QFileSystemWatcher(this);
    connectGuarded(m_saveWatcher, &QFileSystemWatcher::directoryChanged, this,
                   &ProfileChooser::refreshList);

    m_okButton = button(QStringLiteral("OK"), 8, 392);
    m_okButton->setDefault(true);
    m_exitButton = button(QStringLiteral("Выход"), 225, 392);

    connectGuarded(m_okButton, &QPushButton::clicked, this, &ProfileChooser::chooseProfile);
    connectGuarded(m_exitButton, &QPushButton::clicked, this, &ProfileChooser::exitProgram);
    connectGuarded(m_newButton, &QPushButton::clicked, this, &ProfileChooser::requestNewProfile);
    connectGuarded(m_editButton, &QPushButton::clicked, this, &ProfileChooser::requestEditProfile);
    connectGuarded(m_catalogueButton, &QPushButton::clicked, this, &ProfileChooser::openSaveFolder);
    connectGuarded(m_helpButton, &QPushButton::clicked, this, &ProfileChooser::openHelp);
}

int ProfileChooser::itemCount() const {
    return saveListCount(m_listModel);
}

int ProfileChooser::selectedIndex() const {
    return saveListSelected(m_profileList);
}

QString ProfileChooser::itemName(int index) const {
    return saveListName(m_listModel, index);
}

void ProfileChooser::selectItem(int index) {
    saveListSelect(m_profileList, index);
}

void ProfileChooser::setItemText(QStandardItem* item, const QString& text) {
    // Without the flag, putting an old name back would itself arrive at renameEntry as a new edit.
    m_filling = true;
    item->setText(text);
    m_filling = false;
}

void ProfileChooser::refreshList() {
    // While an entry is being edited the refill is put off by 300 ms, again and again until the
    // editor closes. The timer is bound to this object, so it does not fire after the chooser is
    // destroyed.
    if (static_cast<EditableList*>(m_profileList)->editing()) {
        // Filling the list now would drop the name being typed.
        QTimer::singleShot(300, this, [this] { guarded([this] { refreshList(); }); });
        return;
    }
    // The selection is remembered by name, because an entry added or removed on disk can shift the
    // indices. If the name is gone, nothing is selected again here.
    const QString keep = itemName(selectedIndex());
    m_filling = true;
    fillSaveList(m_listModel, true);
    m_filling = false;
    for (int i = 0; i < itemCount(); ++i)
        if (!keep.isEmpty() && itemName(i) == keep)
            selectItem(i);
}

void ProfileChooser::renameEntry(QStandardItem* item) {
    // EntryNameRole holds the name the entry has on disk, while the text is already what the user
    // typed. Comparing them shows whether there is anything to rename.
    const QString oldName = item->data(EntryNameRole).toString();
    const QString newName = item->text();
    if (newName == oldName)
        return;
    // A name that another entry already has, letter case not counted, is refused as a
    // new profile's would be; only a change of case of the same entry passes.
    if (!ProfileNameCorrect(newName) ||
        (ProfileExists(newName) && foldCase(newName) != foldCase(oldName))) {
        // The old text goes back before the message, so the list shows the real name while the
        // message is up. Renaming "Base" to "base" does not come here: the name exists, but both
        // fold to the same text.
        setItemText(item, oldName);
        messageBox(profileNameMessage());
        return;
    }
    if (!QDir(saveFolder()).rename(oldName, newName)) {
        // The disk still has the old name, so the list must show it again before the error leaves
        // this method.
        setItemText(item, oldName);
        throw FileError(QStringLiteral("Не удаётся переименовать «%1» в «%2».")
                            .arg(profileFolderOf(oldName), newName));
    }
    // The stored name follows only once the disk has been renamed, so the next edit starts from
    // the name really there.
    m_filling = true;
    item->setData(newName, EntryNameRole);
    m_filling = false;
    // Back into name order once the editor has closed.
    QTimer::singleShot(0, this, [this] { guarded([this] { refreshList(); }); });
}

void ProfileChooser::onShown() {
    const QString save = saveFolder();
    setCurrentDir(save);
    // The watch is moved only when the Save folder is not the one watched already. It is in place
    // before the list is filled, so a change made after the filling is still reported.
    if (m_saveWatcher->directories() != QStringList{save}) {
        if (!m_saveWatcher->directories().isEmpty())
            m_saveWatcher->removePaths(m_saveWatcher->directories());
        m_saveWatcher->addPath(save);
    }
    refreshList();
    // Both fields are emptied each time the chooser is shown, so a name typed for one profile is
    // not offered for the next.
    if (newProfileDialog) {
        newProfileDialog->m_profileNameEdit->clear();
        newProfileDialog->m_rootNameEdit->clear();
    }
    // The autorun index overrides the selection that refreshList kept. It may be out of date, so
    // it is checked: index 5 in a list of three selects entry 0, and an empty list selects
    // nothing.
    const int index = State.Autorun.ProfileIndex;
    if (index >= 0 && index < itemCount())
        selectItem(index);
    else
        selectItem(itemCount() > 0 ? 0 : -1);
    m_profileList->setFocus();
}

void ProfileChooser::chooseProfile() {
    // With an empty list the name is cleared and the dialog stays open. With entries but no
    // selection it also stays open, and ProfileName is left as it was.
    if (itemCount() == 0) {
        State.ProfileName.clear();
        return;
    }
    const int selected = selectedIndex();
    if (selected < 0)
        return;
    State.ProfileName = itemName(selected);
    accept();
}

void ProfileChooser::exitProgram() {
    State.ProfileName.clear();
    const int selected = selectedIndex();
    // Autorun is on only with the box checked and an entry selected. The file is written in either
    // case, so clearing the box also takes effect; a throw from the writing skips reject().
    const bool on = itemCount() > 0 && selected >= 0 && m_autorunBox->isChecked();
    WriteAutorunFile(dataFile(QStringLiteral("Autorun.dat")), on, itemName(selected), selected);
    reject();
}

int ProfileChooser::run() {
    for (;;) {
        // The request codes 2 and 3 differ from QDialog's Rejected (0) and Accepted (1), so those
        // two end the loop. A request shows the other dialog, whose own result is not used, and
        // then the chooser again.
        const int result = showModal(this);
        if (result == NewProfileRequested)
            showModal(newProfileDialog);
        else if (result == EditProfileRequested)
            showModal(editProfileDialog);
        else
            return result;
    }
}

void ProfileChooser::requestNewProfile() {
    done(NewProfileRequested);
}

void ProfileChooser::requestEditProfile() {
    // An empty list has nothing to edit, so the request is dropped and the dialog stays open.
    if (itemCount() == 0)
        return;
    done(EditProfileRequested);
}

void ProfileChooser::openSaveFolder() {
    shellOpen(saveFolder());
}

void ProfileChooser::openHelp() {
    shellOpen(dataFile(QStringLiteral("Help.htm")));
}

} // namespace orv
