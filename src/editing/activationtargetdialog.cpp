/*
 * Lets the user pick or type what the current object starts, and stores it as a folder and a name.
 * Showing the dialog fixes the object's folder, fills the list of mount points and roots the tree;
 * from then on a tree selection writes its path into the text field, and OK stores what that field
 * holds, not the selection. Tree items pass through two models: the view holds indexes of the
 * filter, which must be mapped to the file model before a path can be read, and back before an
 * item can be selected.
 */
#include "editing/activationtargetdialog.h"

#include "platform/paths.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/objectfields.h"
#include "store/objects.h"
#include "widgets/dialogbuttons.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

namespace orv {

ActivationTargetDialog* activationTargetDialog = nullptr;

// Shows one folder as the tree's only top item: of the entries beside it, only it passes.
class TreeRootFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The parent is kept as a persistent index because the file model adds rows while it reads
    // folders, which would leave a plain index stale.
    void setRoot(const QString& root, const QModelIndex& sourceParent) {
        m_root = root;
        m_parent = sourceParent;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // Only the siblings of the root are tested. With the root /home/ann, the children of /home
        // are reduced to "ann", while everything below /home/ann has another parent and passes.
        if (parent != QModelIndex(m_parent))
            return true;
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        return files->filePath(files->index(row, 0, parent)) == m_root;
    }

private:
    QString m_root;
    QPersistentModelIndex m_parent;
};

namespace {

// The desktop's icons where its theme has them, else the style's folder and file icons,
// so that folders and files can be told apart on any desktop. Asked from the model's
// reader thread: the fallbacks are made once, here.
class FileIcons : public QFileIconProvider {
public:
    FileIcons()
        : m_folder(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
          m_file(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {}
    QIcon icon(const QFileInfo& info) const override {
        const QIcon themed = QFileIconProvider::icon(info);
        if (!themed.isNull())
            return themed;
        return info.isDir() ? m_folder : m_file;
    }
    using QFileIconProvider::icon;

private:
    QIcon m_folder, m_file;
};

// The slash keeps whole names apart: /data/70 is not inside /data/7, though the text begins alike.
// A folder that already ends in a slash, such as "/", gets no second one.
bool isInside(const QString& path, const QString& folder) {
    return path == folder ||
           path.startsWith(folder.endsWith(u'/') ? folder : folder + QLatin1Char('/'));
}

// The object's present choice as one text, the way the user would type it.
QString storedChoice(DataSet& main) {
    if (!locateObject(main, State.CurrentObjectID))
        return QString();
    const QString path = main.fieldText(col::ActivatePath);
    const QString name = main.fieldText(col::ActivateName);
    // A relative folder stays relative: "bin" and "run" give "bin/run". An absolute name is
    // returned unchanged by filePath.
    return path.isEmpty() ? name : QDir(path).filePath(name);
}

} // namespace

// Examples, if the file exists: "bin/run" gives ("bin", "run"), "run" gives ("", "run") and "/run"
// gives ("/", "run"), where the slash itself must stay as the folder.
std::pair<QString, QString> splitStartedObject(const QString& objectFolder, const QString& text) {
    if (text.isEmpty() || !QFileInfo(QDir(objectFolder), text).isFile())
        return {QString(), text};
    const qsizetype slash = text.lastIndexOf(u'/');
    // A file directly in the object's folder has no folder of its own: an earlier one goes.
    if (slash < 0)
        return {QString(), text};
    return {slash == 0 ? QStringLiteral("/") : text.left(slash), text.mid(slash + 1)};
}

ActivationTargetDialog::ActivationTargetDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Выбор запускаемого объекта"));
    setFixedBorder();

    m_title = new QLabel(QStringLiteral("Выбор объекта"), this);
    m_title->setFont(boldFont(font(), 24));

    m_pathPanel = new QFrame(this);
    m_pathPanel->setFrameShape(QFrame::StyledPanel);
    m_pathEdit = new QLineEdit(m_pathPanel);
    m_globalPathBox = new QCheckBox(QStringLiteral("Глобальный путь"), m_pathPanel);
    m_globalPathBox->setFont(boldFont(font()));
    m_driveBox = new QComboBox(m_pathPanel);
    m_driveBox->setEnabled(false);
    m_driveBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* panel = new QGridLayout(m_pathPanel);
    panel->addWidget(m_pathEdit, 0, 0, 1, 2);
    panel->addWidget(m_globalPathBox, 1, 0);
    panel->addWidget(m_driveBox, 1, 1);
    panel->setColumnStretch(1, 1);

    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);
    // A link keeps its own path in the tree, so choosing it stores the link and not the file it
    // points to.
    m_files->setResolveSymlinks(false);
    m_icons = std::make_unique<FileIcons>();
    // The model does not own the provider; m_icons keeps it alive.
    m_files->setIconProvider(m_icons.get());
    m_filter = new TreeRootFilter(this);
    m_filter->setSourceModel(m_files);
    m_files->sort(0); // folders first, then files, by name

    m_fileTree = new QTreeView(this);
    m_fileTree->setModel(m_filter);
    m_fileTree->setHeaderHidden(true);
    // Column 0 holds the name; size, type and date are hidden.
    for (int c = 1; c < m_files->columnCount(); ++c)
        m_fileTree->hideColumn(c);
    m_fileTree->setRootIsDecorated(false);
    m_fileTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fileTree->setContextMenuPolicy(Qt::NoContextMenu);
    m_fileTree->installEventFilter(this);

    const DialogButtons buttons = okCancelButtons(this);
    m_okButton = buttons.ok;
    m_cancelButton = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addWidget(m_title);
    layout->addWidget(m_pathPanel);
    layout->addWidget(m_fileTree, 1);
    layout->addLayout(buttons.row);
    setFixedSize(520, 600);

    connectGuarded(m_globalPathBox, &QCheckBox::clicked, this,
                   &ActivationTargetDialog::onGlobalPathToggled);
    connectGuarded(m_driveBox, &QComboBox::currentIndexChanged, this,
                   &ActivationTargetDialog::onDriveChanged);
    connectGuarded(m_fileTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &ActivationTargetDialog::onTreeSelectionChanged);
    connectGuarded(m_okButton, &QPushButton::clicked, this, &ActivationTargetDialog::storeChoice);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The model's reader thread asks the icons until the model is gone, so it goes first.
ActivationTargetDialog::~ActivationTargetDialog() {
    // View, filter and file model go in the reverse order of their dependence. The icons are a
    // member, destroyed after this body has run, so they outlive the model.
    delete m_fileTree;
    delete m_filter;
    delete m_files;
}

// The object's folder must be known before the tree is rooted, and the drives filled before
// chosenDrive() is asked. The stored text is set after the tree has been reset.
void ActivationTargetDialog::onShown() {
    m_objectFolder = objectFolder(State.CurrentObjectID);
    fillDrives();
    setTreeRoot(m_globalPathBox->isChecked() ? chosenDrive() : m_objectFolder);
    m_pathEdit->setText(storedChoice(navigator().table()));
    m_pathEdit->setFocus();
}

// The folder is empty until the dialog has been shown once; then there is nothing to restore.
void ActivationTargetDialog::restoreObjectFolder() {
    if (!m_objectFolder.isEmpty())
        setCurrentDir(m_objectFolder);
}

void ActivationTargetDialog::onGlobalPathToggled() {
    m_driveBox->setEnabled(m_globalPathBox->isChecked());
    setTreeRoot(m_globalPathBox->isChecked() ? chosenDrive() : m_objectFolder);
}

void ActivationTargetDialog::onDriveChanged() {
    if (m_globalPathBox->isChecked())
        setTreeRoot(chosenDrive());
    else if (folderExists(m_objectFolder))
        setTreeRoot(m_objectFolder);
}

void ActivationTargetDialog::onTreeSelectionChanged() {
    const QString path = selectedPath();
    if (path.isEmpty())
        return; // nothing chosen: the text stays as it is
    // With the object's folder /data/7, the item /data/7/bin/run becomes "bin/run", and the top
    // item itself gives an empty text. With the global path ticked, or outside that folder, the
    // full path is written.
    if (m_globalPathBox->isChecked() || !isInside(path, m_objectFolder))
        m_pathEdit->setText(path);
    else
        m_pathEdit->setText(path.mid(m_objectFolder.size() + 1));
}

// Returning to the tree without changing the selection emits no selection signal, so this puts the
// selected path back over text typed meanwhile.
void ActivationTargetDialog::onTreeEntered() {
    onTreeSelectionChanged();
}

void ActivationTargetDialog::storeChoice() {
    const auto [path, name] = splitStartedObject(m_objectFolder, m_pathEdit->text());
    SetObjectFields(navigator().table(), State.CurrentObjectID,
                    {{col::ActivatePath, path}, {col::ActivateName, name}});
    // Reached only once the fields are stored; an exception on the way leaves the dialog open.
    accept();
}

bool ActivationTargetDialog::selectPath(const QString& path) {
    // Cleaning drops a trailing slash and resolves "..", so the path compares properly with the
    // equally cleaned root.
    const QString clean = QDir::cleanPath(path);
    if (!isInside(clean, m_root))
        return false;
    const QModelIndex item = m_filter->mapFromSource(m_files->index(clean));
    if (!item.isValid())
        return false;
    m_fileTree->scrollTo(item);
    // Whole rows are selected because selectedPath() asks for selectedRows(), which reports no
    // partly selected row.
    m_fileTree->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    return true;
}

bool ActivationTargetDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_fileTree && event->type() == QEvent::FocusIn)
        guarded([this] { onTreeEntered(); });
    // The event is passed on, so the tree still takes the focus normally.
    return DialogBase::eventFilter(watched, event);
}

// The view is rooted at the parent of the folder, so that the folder itself appears as an item;
// the filter hides its siblings. The filter gets its new root before any index is mapped, since an
// index it rejects maps to an invalid one. For "/" the parent is already invalid, which stands for
// the top level.
void ActivationTargetDialog::setTreeRoot(const QString& folder) {
    m_root = QDir::cleanPath(folder);
    m_fileTree->selectionModel()->clear();
    const QModelIndex root = m_files->setRootPath(m_root);
    m_filter->setRoot(m_root, root.parent());
    m_fileTree->setRootIndex(m_filter->mapFromSource(root.parent()));
    m_fileTree->expand(m_filter->mapFromSource(root));
}

// The mount points, as the drives of this system; the choice stays between openings.
void ActivationTargetDialog::fillDrives() {
    const QString chosen = m_driveBox->currentData().toString();
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    roots.removeDuplicates();
    roots.sort();
    // Clearing and refilling would otherwise emit index changes, and onDriveChanged() would
    // re-root the tree for each of them.
    const QSignalBlocker quiet(m_driveBox);
    m_driveBox->clear();
    for (const QString& r : roots)
        m_driveBox->addItem(r, r);
    // findData() gives -1 for a mount point that has gone, and the first entry is taken instead.
    m_driveBox->setCurrentIndex(qMax(0, m_driveBox->findData(chosen)));
}

QString ActivationTargetDialog::chosenDrive() const {
    const QString drive = m_driveBox->currentData().toString();
    // An empty list still yields a usable root.
    return drive.isEmpty() ? QStringLiteral("/") : drive;
}

QString ActivationTargetDialog::selectedPath() const {
    const QModelIndexList rows = m_fileTree->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return QString();
    return m_files->filePath(m_filter->mapToSource(rows.first()));
}

} // namespace orv
