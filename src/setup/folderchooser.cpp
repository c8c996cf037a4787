#include "setup/folderchooser.h"

#include "installlayout/installlayout.h"
#include "platform/paths.h"
#include "setup/installerstate.h"
#include "setup/installerwindow.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>

namespace orv::setup {

FolderChooser* folderChooser = nullptr;

FolderChooser::FolderChooser(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Выбор каталога"));
    setFixedBorder();
    setFixedSize(442, 397);
    Image1 = addBackground(this);

    Edit1 = new QLineEdit(joinPath(defaultTargetParent(), QStringLiteral("Orvanta")), this);
    Edit1->setGeometry(10, 10, 422, 26);

    ShellModel = new QFileSystemModel(this);
    ShellModel->setOption(QFileSystemModel::DontWatchForChanges);
    // Hidden folders too: the usual place, ~/.local/share, lies in one.
    ShellModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    ShellModel->setRootPath(QStringLiteral("/"));
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setModel(ShellModel);
    for (int c = 1; c < ShellModel->columnCount(); ++c)
        ShellTreeView1->hideColumn(c);
    ShellTreeView1->header()->hide();
    ShellTreeView1->setIndentation(19);
    ShellTreeView1->setRootIsDecorated(false);
    ShellTreeView1->setGeometry(10, 44, 422, 302);
    // The file system's root stands open, and the tree opens at the usual place.
    QString usual = defaultTargetParent();
    while (!folderExists(usual) && usual != QStringLiteral("/"))
        usual = QFileInfo(usual).path(); // a fresh account may not have it yet
    ShellTreeView1->expand(ShellModel->index(QStringLiteral("/")));
    for (QModelIndex i = ShellModel->index(usual); i.isValid(); i = i.parent())
        ShellTreeView1->expand(i);
    // Each folder read on the way there moves it down, so the tree is scrolled once the
    // rows have settled, as long as the user has picked nothing.
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(100);
    connect(settle, &QTimer::timeout, this, [this, usual] {
        if (!ShellTreeView1->currentIndex().isValid())
            ShellTreeView1->scrollTo(ShellModel->index(usual), QAbstractItemView::PositionAtCenter);
    });
    connect(ShellModel, &QFileSystemModel::directoryLoaded, settle,
            [settle, usual](const QString& dir) {
                if (dir == QStringLiteral("/") || usual == dir || usual.startsWith(dir + u'/'))
                    settle->start();
            });

    const QFont button = boldFont(font());
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setFont(button);
    BitBtn2->setGeometry(442 / 2 - 8 - 105, 356, 105, 30);
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn3->setFont(button);
    BitBtn3->setGeometry(442 / 2 + 8, 356, 105, 30);

    connect(
        ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { guarded([&] { ShellTreeView1Change(current); }); });
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &FolderChooser::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &FolderChooser::BitBtn3Click);
}

void FolderChooser::ShellTreeView1Change(const QModelIndex& selected) {
    const QString path = ShellModel->filePath(selected);
    if (!path.isEmpty())
        Edit1->setText(path);
}

void FolderChooser::BitBtn2Click() {
    const QString typed = Edit1->text();
    if (typed.isEmpty() || !folderExists(typed))
        return; // no message: the chooser stays open
    // A typed relative path would leave the shortcuts pointing nowhere.
    const QString folder = QDir::isAbsolutePath(typed)
                               ? typed
                               : QDir::cleanPath(QDir(currentDir()).absoluteFilePath(typed));
    installerWindow->Edit1->setText(installFolderOf(folder));
    installerState.TargetParent = folder;
    accept();
}

void FolderChooser::BitBtn3Click() {
    reject();
}

} // namespace orv::setup
