#pragma once
// "Выбор запускаемого объекта": the program or file that activating the current object
// starts, chosen in a tree of the object's folder or of a mount point, or typed.

#include "widgets/dialogbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <memory>
#include <utility>

class QAbstractFileIconProvider;
class QFileSystemModel;

namespace orv {

class TreeRootFilter;

class ActivationTargetDialog : public DialogBase {
public:
    explicit ActivationTargetDialog(QWidget* parent = nullptr);
    ~ActivationTargetDialog() override;
    QLabel* m_title = nullptr; // "Выбор объекта"
    QFrame* m_pathPanel = nullptr;
    QLineEdit* m_pathEdit = nullptr;      // the program or file, as typed or chosen
    QCheckBox* m_globalPathBox = nullptr; // "Глобальный путь"
    QComboBox* m_driveBox = nullptr;      // mount points
    QTreeView* m_fileTree = nullptr;      // folders and files below the root
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    void onShown() override;
    void onHidden() override { restoreObjectFolder(); }
    void onGlobalPathToggled();
    void onDriveChanged();
    void onTreeSelectionChanged();
    void onTreeEntered();
    void storeChoice(); // "OK"

    // The folder the tree shows as its one top item.
    QString treeRoot() const { return m_root; }
    // Selects the item of a path below the tree's root, as a click would; false when the
    // tree does not show it.
    bool selectPath(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTreeRoot(const QString& folder);
    void fillDrives();
    QString chosenDrive() const;
    QString selectedPath() const;
    void restoreObjectFolder();

    // The object's folder when the dialog was shown; relative paths are taken against it.
    QString m_objectFolder;
    std::unique_ptr<QAbstractFileIconProvider> m_icons;
    QFileSystemModel* m_files = nullptr;
    TreeRootFilter* m_filter = nullptr;
    QString m_root;
};

extern ActivationTargetDialog* activationTargetDialog;

// How OK stores a chosen text (ActivatePath, ActivateName): an existing file is split into
// its folder and its name, relative names taken against the object's folder; anything else
// (a folder, a web address, a program on the search path, nothing) is stored whole as the
// name, without a folder.
std::pair<QString, QString> splitStartedObject(const QString& objectFolder, const QString& text);

} // namespace orv
