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
    m_background = addBackground(this);

    m_folderEdit = new QLineEdit(joinPath(defaultTargetParent(), QStringLiteral("Orvanta")), this);
    m_folderEdit->setGeometry(10, 10, 422, 26);

    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setOption(QFileSystemModel::DontWatchForChanges);
    // Hidden folders too: the usual place, ~/.local/share, lies in one.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_folderModel->setRootPath(QStringLiteral("/"));
    m_folderTree = new QTreeView(this);
    m_folderTree->setModel(m_folderModel);
    for (int c = 1; c < m_folderModel->columnCount(); ++c)
        m_folderTree->hideColumn(c);
    m_folderTree->header()->hide();
    m_folderTree->setIndentation(19);
    m_folderTree->setRootIsDecorated(false);
    m_folderTree->setGeometry(10, 44, 422, 302);
    // The file system's root stands open, and the tree opens at the usual place.
    QString usual = defaultTargetParent();
    while (!folderExists(usual) && usual != QStringLiteral("/"))
        usual = QFileInfo(usual).path(); // a fresh account may not have it yet
    m_folderTree->expand(m_folderModel->index(QStringLiteral("/")));
    for (QModelIndex i = m_folderModel->index(usual); i.isValid(); i = i.parent())
        m_folderTree->expand(i);
    // Each folder read on the way there moves it down, so the tree is scrolled once the
    // rows have settled, as long as the user has picked nothing.
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(100);
    connect(settle, &QTimer::timeout, this, [this, usual] {
        if (!m_folderTree->currentIndex().isValid())
            m_folderTree->scrollTo(m_folderModel->index(usual),
                                   QAbstractItemView::PositionAtCenter);
    });
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, settle,
            [settle, usual](const QString& dir) {
                if (dir == QStringLiteral("/") || usual == dir || usual.startsWith(dir + u'/'))
                    settle->start();
            });

    const QFont button = boldFont(font());
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setFont(button);
    m_okButton->setGeometry(442 / 2 - 8 - 105, 356, 105, 30);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setFont(button);
    m_cancelButton->setGeometry(442 / 2 + 8, 356, 105, 30);

    connect(m_folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { guarded([&] { showSelectedFolder(current); }); });
    connectGuarded(m_okButton, &QPushButton::clicked, this, &FolderChooser::acceptFolder);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &FolderChooser::cancel);
}

void FolderChooser::showSelectedFolder(const QModelIndex& selected) {
    const QString path = m_folderModel->filePath(selected);
    if (!path.isEmpty())
        m_folderEdit->setText(path);
}

void FolderChooser::acceptFolder() {
    const QString typed = m_folderEdit->text();
    if (typed.isEmpty() || !folderExists(typed))
        return; // no message: the chooser stays open
    // A typed relative path would leave the shortcuts pointing nowhere.
    const QString folder = QDir::isAbsolutePath(typed)
                               ? typed
                               : QDir::cleanPath(QDir(currentDir()).absoluteFilePath(typed));
    installerWindow->m_installFolderEdit->setText(installFolderOf(folder));
    installerState.TargetParent = folder;
    accept();
}

void FolderChooser::cancel() {
    reject();
}

} // namespace orv::setup
