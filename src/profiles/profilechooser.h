#pragma once
// The door to every profile: lists the Save folder and leaves the choice in ProfileName.

#include "widgets/dialogbase.h"
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>

class QFileSystemWatcher;
class QStandardItem;
class QStandardItemModel;

namespace orv {

class ProfileChooser : public DialogBase {
public:
    explicit ProfileChooser(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QCheckBox* AutorunCheckBox = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Выход"
    QPushButton* BitBtn3 = nullptr; // "Создать"
    QPushButton* BitBtn4 = nullptr; // "Редактировать"
    QPushButton* BitBtn5 = nullptr; // "Каталог"
    QPushButton* BitBtn6 = nullptr; // "Справка"
    // Every entry of the Save folder, folders first, each group in name order. The list is
    // filled from the folder itself, so it is complete as soon as it is filled; the watcher
    // fills it again when the folder changes.
    QListView* ShellListView1 = nullptr;
    QStandardItemModel* Model = nullptr;
    QFileSystemWatcher* Watcher = nullptr;

    // The list as the user sees it.
    int itemCount() const;
    int selectedIndex() const; // -1: none
    QString itemName(int index) const;
    void selectItem(int index); // -1: none

    // Fills the list from the Save folder again, keeping the selected entry when it is
    // still there.
    void RefreshList();
    // The user renamed an entry in place: rename it on disk, or put the old name back.
    void RenameItem(QStandardItem* item);

    // The shell's modal run of the dialog. It hides while the new-profile or edit-profile
    // dialog is up (hiding ends a modal run, so the run ends with a request and starts
    // again afterwards, with its show preparation); returns the result of the last run.
    int Run();
    static constexpr int NewProfileRequested = 2;
    static constexpr int EditProfileRequested = 3;

    void onShown() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();

private:
    void setItemText(QStandardItem* item, const QString& text);
    bool m_filling = false;
};

extern ProfileChooser* profileChooser;

} // namespace orv
