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
    QLabel* Label2 = nullptr; // "Выбор объекта"
    QFrame* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;      // "Глобальный путь"
    QComboBox* DriveComboBox1 = nullptr; // mount points
    QTreeView* ShellTreeView1 = nullptr; // folders and files below the root
    QPushButton* BitBtn1 = nullptr;      // "OK"
    QPushButton* BitBtn2 = nullptr;      // "Отмена"
    // The object's folder when the dialog was shown; relative paths are taken against it.
    QString ChoiceBaseFolder;

    void onShown() override;
    void onHidden() override { FormClose(); }
    void FormClose();
    void CheckBox1Click();
    void DriveComboBox1Change();
    void ShellTreeView1Change();
    void ShellTreeView1Enter();
    void BitBtn1Click();
    void BitBtn2Click();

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
