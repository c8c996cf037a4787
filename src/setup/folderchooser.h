#pragma once
// The folder chooser: the folder in which the installation folder is made.

#include "widgets/dialogbase.h"

#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace orv::setup {

class FolderChooser : public DialogBase {
public:
    explicit FolderChooser(QWidget* parent = nullptr);
    QWidget* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr; // the chosen folder; it may also be typed
    QTreeView* ShellTreeView1 = nullptr;
    QFileSystemModel* ShellModel = nullptr; // folders only, from the file system's root
    QPushButton* BitBtn2 = nullptr;         // "OK"
    QPushButton* BitBtn3 = nullptr;         // "Отмена"

    void ShellTreeView1Change(const QModelIndex& selected);
    void BitBtn2Click();
    void BitBtn3Click();
};

extern FolderChooser* folderChooser;

} // namespace orv::setup
