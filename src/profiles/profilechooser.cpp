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
// The entry's name on disk, kept beside the text the user may be editing.

class ShellList : public QListView {
public:
    using QListView::QListView;
    bool editing() const { return state() == EditingState; }
};
} // namespace

ProfileChooser::ProfileChooser(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Выбор профиля"));
    makeFixedDialog(this);
    setFixedSize(441, 426);

    const QFont title = boldFont(font(), 32);
    const QFont bold = boldFont(font());

    AutorunCheckBox = new QCheckBox(QStringLiteral("Автозапуск"), this);
    AutorunCheckBox->setFont(bold);
    const QSize box = AutorunCheckBox->sizeHint();
    const int boxLeft = 441 - 8 - box.width();
    AutorunCheckBox->setGeometry(boxLeft, 4 + (44 - box.height()) / 2, box.width(), box.height());

    Label1 = new QLabel(QStringLiteral("Выбор профиля"), this);
    Label1->setFont(title);
    Label1->setGeometry(8, 4, boxLeft - 16, 44);

    auto button = [&](const QString& caption, int x, int y) {
        auto* b = new QPushButton(caption, this);
        b->setFont(bold);
        b->setAutoDefault(false);
        b->setGeometry(x, y, 208, 30);
        return b;
    };
    BitBtn5 = button(QStringLiteral("Каталог"), 8, 52);
    BitBtn6 = button(QStringLiteral("Справка"), 225, 52);
    BitBtn3 = button(QStringLiteral("Создать"), 8, 86);
    BitBtn4 = button(QStringLiteral("Редактировать"), 225, 86);

    Model = new QStandardItemModel(this);
    ShellListView1 = new ShellList(this);
    ShellListView1->setGeometry(8, 122, 425, 265);
    setUpSaveList(ShellListView1, Model);
    // Renaming in place as in a file manager; a double click opens nothing.
    ShellListView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                                    QAbstractItemView::EditKeyPressed);
    QObject::connect(Model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_filling)
            guarded([&] { RenameItem(item); });
    });

    Watcher = new QFileSystemWatcher(this);
    connectGuarded(Watcher, &QFileSystemWatcher::directoryChanged, this,
                   &ProfileChooser::RefreshList);

    BitBtn1 = button(QStringLiteral("OK"), 8, 392);
    BitBtn1->setDefault(true);
    BitBtn2 = button(QStringLiteral("Выход"), 225, 392);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &ProfileChooser::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &ProfileChooser::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &ProfileChooser::BitBtn3Click);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &ProfileChooser::BitBtn4Click);
    connectGuarded(BitBtn5, &QPushButton::clicked, this, &ProfileChooser::BitBtn5Click);
    connectGuarded(BitBtn6, &QPushButton::clicked, this, &ProfileChooser::BitBtn6Click);
}

int ProfileChooser::itemCount() const {
    return saveListCount(Model);
}

int ProfileChooser::selectedIndex() const {
    return saveListSelected(ShellListView1);
}

QString ProfileChooser::itemName(int index) const {
    return saveListName(Model, index);
}

void ProfileChooser::selectItem(int index) {
    saveListSelect(ShellListView1, index);
}

void ProfileChooser::setItemText(QStandardItem* item, const QString& text) {
    m_filling = true;
    item->setText(text);
    m_filling = false;
}

void ProfileChooser::RefreshList() {
    if (static_cast<ShellList*>(ShellListView1)->editing()) {
        // Filling the list now would drop the name being typed.
        QTimer::singleShot(300, this, [this] { guarded([this] { RefreshList(); }); });
        return;
    }
    const QString keep = itemName(selectedIndex());
    m_filling = true;
    fillSaveList(Model, true);
    m_filling = false;
    for (int i = 0; i < itemCount(); ++i)
        if (!keep.isEmpty() && itemName(i) == keep)
            selectItem(i);
}

void ProfileChooser::RenameItem(QStandardItem* item) {
    const QString oldName = item->data(EntryNameRole).toString();
    const QString newName = item->text();
    if (newName == oldName)
        return;
    // A name that another entry already has, letter case not counted, is refused as a
    // new profile's would be; only a change of case of the same entry passes.
    if (!ProfileNameCorrect(newName) ||
        (ProfileExists(newName) && foldCase(newName) != foldCase(oldName))) {
        setItemText(item, oldName);
        messageBox(profileNameMessage());
        return;
    }
    if (!QDir(saveFolder()).rename(oldName, newName)) {
        setItemText(item, oldName);
        throw FileError(QStringLiteral("Не удаётся переименовать «%1» в «%2».")
                            .arg(profileFolderOf(oldName), newName));
    }
    m_filling = true;
    item->setData(newName, EntryNameRole);
    m_filling = false;
    // Back into name order once the editor has closed.
    QTimer::singleShot(0, this, [this] { guarded([this] { RefreshList(); }); });
}

void ProfileChooser::onShown() {
    const QString save = saveFolder();
    setCurrentDir(save);
    if (Watcher->directories() != QStringList{save}) {
        if (!Watcher->directories().isEmpty())
            Watcher->removePaths(Watcher->directories());
        Watcher->addPath(save);
    }
    RefreshList();
    if (newProfileDialog) {
        newProfileDialog->Edit1->clear();
        newProfileDialog->Edit2->clear();
    }
    const int index = State.Autorun.ProfileIndex;
    if (index >= 0 && index < itemCount())
        selectItem(index);
    else
        selectItem(itemCount() > 0 ? 0 : -1);
    ShellListView1->setFocus();
}

void ProfileChooser::BitBtn1Click() {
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

void ProfileChooser::BitBtn2Click() {
    State.ProfileName.clear();
    const int selected = selectedIndex();
    const bool on = itemCount() > 0 && selected >= 0 && AutorunCheckBox->isChecked();
    WriteAutorunFile(dataFile(QStringLiteral("Autorun.dat")), on, itemName(selected), selected);
    reject();
}

int ProfileChooser::Run() {
    for (;;) {
        const int result = showModal(this);
        if (result == NewProfileRequested)
            showModal(newProfileDialog);
        else if (result == EditProfileRequested)
            showModal(editProfileDialog);
        else
            return result;
    }
}

void ProfileChooser::BitBtn3Click() {
    done(NewProfileRequested);
}

void ProfileChooser::BitBtn4Click() {
    if (itemCount() == 0)
        return;
    done(EditProfileRequested);
}

void ProfileChooser::BitBtn5Click() {
    shellOpen(saveFolder());
}

void ProfileChooser::BitBtn6Click() {
    shellOpen(dataFile(QStringLiteral("Help.htm")));
}

} // namespace orv
