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
    QWidget* m_background = nullptr;
    QLineEdit* m_folderEdit = nullptr; // the chosen folder; it may also be typed
    QTreeView* m_folderTree = nullptr;
    QFileSystemModel* m_folderModel = nullptr; // folders only, from the file system's root
    QPushButton* m_okButton = nullptr;         // "OK"
    QPushButton* m_cancelButton = nullptr;     // "Отмена"

    void showSelectedFolder(const QModelIndex& selected);
    void acceptFolder();
    void cancel();
};

extern FolderChooser* folderChooser;

} // namespace orv::setup
