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
    void setRoot(const QString& root, const QModelIndex& sourceParent) {
        m_root = root;
        m_parent = sourceParent;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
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
    return path.isEmpty() ? name : QDir(path).filePath(name);
}

} // namespace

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

    Label2 = new QLabel(QStringLiteral("Выбор объекта"), this);
    Label2->setFont(boldFont(font(), 24));

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Edit1 = new QLineEdit(Panel1);
    CheckBox1 = new QCheckBox(QStringLiteral("Глобальный путь"), Panel1);
    CheckBox1->setFont(boldFont(font()));
    DriveComboBox1 = new QComboBox(Panel1);
    DriveComboBox1->setEnabled(false);
    DriveComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* panel = new QGridLayout(Panel1);
    panel->addWidget(Edit1, 0, 0, 1, 2);
    panel->addWidget(CheckBox1, 1, 0);
    panel->addWidget(DriveComboBox1, 1, 1);
    panel->setColumnStretch(1, 1);

    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);
    m_files->setResolveSymlinks(false);
    m_icons = std::make_unique<FileIcons>();
    m_files->setIconProvider(m_icons.get());
    m_filter = new TreeRootFilter(this);
    m_filter->setSourceModel(m_files);
    m_files->sort(0); // folders first, then files, by name

    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setModel(m_filter);
    ShellTreeView1->setHeaderHidden(true);
    for (int c = 1; c < m_files->columnCount(); ++c)
        ShellTreeView1->hideColumn(c);
    ShellTreeView1->setRootIsDecorated(false);
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellTreeView1->setContextMenuPolicy(Qt::NoContextMenu);
    ShellTreeView1->installEventFilter(this);

    const DialogButtons buttons = okCancelButtons(this);
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addWidget(Label2);
    layout->addWidget(Panel1);
    layout->addWidget(ShellTreeView1, 1);
    layout->addLayout(buttons.row);
    setFixedSize(520, 600);

    connectGuarded(CheckBox1, &QCheckBox::clicked, this, &ActivationTargetDialog::CheckBox1Click);
    connectGuarded(DriveComboBox1, &QComboBox::currentIndexChanged, this,
                   &ActivationTargetDialog::DriveComboBox1Change);
    connectGuarded(ShellTreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &ActivationTargetDialog::ShellTreeView1Change);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &ActivationTargetDialog::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &ActivationTargetDialog::BitBtn2Click);
}

// The model's reader thread asks the icons until the model is gone, so it goes first.
ActivationTargetDialog::~ActivationTargetDialog() {
    delete ShellTreeView1;
    delete m_filter;
    delete m_files;
}

void ActivationTargetDialog::onShown() {
    ChoiceBaseFolder = objectFolder(State.CurrentObjectID);
    fillDrives();
    setTreeRoot(CheckBox1->isChecked() ? chosenDrive() : ChoiceBaseFolder);
    Edit1->setText(storedChoice(navigator().table()));
    Edit1->setFocus();
}

void ActivationTargetDialog::FormClose() {
    if (!ChoiceBaseFolder.isEmpty())
        setCurrentDir(ChoiceBaseFolder);
}

void ActivationTargetDialog::CheckBox1Click() {
    DriveComboBox1->setEnabled(CheckBox1->isChecked());
    setTreeRoot(CheckBox1->isChecked() ? chosenDrive() : ChoiceBaseFolder);
}

void ActivationTargetDialog::DriveComboBox1Change() {
    if (CheckBox1->isChecked())
        setTreeRoot(chosenDrive());
    else if (folderExists(ChoiceBaseFolder))
        setTreeRoot(ChoiceBaseFolder);
}

void ActivationTargetDialog::ShellTreeView1Change() {
    const QString path = selectedPath();
    if (path.isEmpty())
        return; // nothing chosen: the text stays as it is
    if (CheckBox1->isChecked() || !isInside(path, ChoiceBaseFolder))
        Edit1->setText(path);
    else
        Edit1->setText(path.mid(ChoiceBaseFolder.size() + 1));
}

void ActivationTargetDialog::ShellTreeView1Enter() {
    ShellTreeView1Change();
}

void ActivationTargetDialog::BitBtn1Click() {
    const auto [path, name] = splitStartedObject(ChoiceBaseFolder, Edit1->text());
    SetObjectFields(navigator().table(), State.CurrentObjectID,
                    {{col::ActivatePath, path}, {col::ActivateName, name}});
    accept();
}

void ActivationTargetDialog::BitBtn2Click() {
    reject();
}

bool ActivationTargetDialog::selectPath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (!isInside(clean, m_root))
        return false;
    const QModelIndex item = m_filter->mapFromSource(m_files->index(clean));
    if (!item.isValid())
        return false;
    ShellTreeView1->scrollTo(item);
    ShellTreeView1->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    return true;
}

bool ActivationTargetDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ShellTreeView1 && event->type() == QEvent::FocusIn)
        guarded([this] { ShellTreeView1Enter(); });
    return DialogBase::eventFilter(watched, event);
}

void ActivationTargetDialog::setTreeRoot(const QString& folder) {
    m_root = QDir::cleanPath(folder);
    ShellTreeView1->selectionModel()->clear();
    const QModelIndex root = m_files->setRootPath(m_root);
    m_filter->setRoot(m_root, root.parent());
    ShellTreeView1->setRootIndex(m_filter->mapFromSource(root.parent()));
    ShellTreeView1->expand(m_filter->mapFromSource(root));
}

// The mount points, as the drives of this system; the choice stays between openings.
void ActivationTargetDialog::fillDrives() {
    const QString chosen = DriveComboBox1->currentData().toString();
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    roots.removeDuplicates();
    roots.sort();
    const QSignalBlocker quiet(DriveComboBox1);
    DriveComboBox1->clear();
    for (const QString& r : roots)
        DriveComboBox1->addItem(r, r);
    DriveComboBox1->setCurrentIndex(qMax(0, DriveComboBox1->findData(chosen)));
}

QString ActivationTargetDialog::chosenDrive() const {
    const QString drive = DriveComboBox1->currentData().toString();
    return drive.isEmpty() ? QStringLiteral("/") : drive;
}

QString ActivationTargetDialog::selectedPath() const {
    const QModelIndexList rows = ShellTreeView1->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return QString();
    return m_files->filePath(m_filter->mapToSource(rows.first()));
}

} // namespace orv
