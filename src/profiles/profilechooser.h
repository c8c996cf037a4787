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
    QLabel* m_title = nullptr;
    QCheckBox* m_autorunBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_exitButton = nullptr;      // "Выход"
    QPushButton* m_newButton = nullptr;       // "Создать"
    QPushButton* m_editButton = nullptr;      // "Редактировать"
    QPushButton* m_catalogueButton = nullptr; // "Каталог": the Save folder on the desktop
    QPushButton* m_helpButton = nullptr;      // "Справка"
    // Every entry of the Save folder, folders first, each group in name order. The list is
    // filled from the folder itself, so it is complete as soon as it is filled; the watcher
    // fills it again when the folder changes.
    QListView* m_profileList = nullptr;
    QStandardItemModel* m_listModel = nullptr;
    QFileSystemWatcher* m_saveWatcher = nullptr;

    // The list as the user sees it.
    int itemCount() const;
    int selectedIndex() const; // -1: none
    QString itemName(int index) const;
    void selectItem(int index); // -1: none

    // Fills the list from the Save folder again, keeping the selected entry when it is
    // still there.
    void refreshList();
    // The user renamed an entry in place: rename it on disk, or put the old name back.
    void renameEntry(QStandardItem* item);

    // The shell's modal run of the dialog. It hides while the new-profile or edit-profile
    // dialog is up (hiding ends a modal run, so the run ends with a request and starts
    // again afterwards, with its show preparation); returns the result of the last run.
    int run();
    static constexpr int NewProfileRequested = 2;
    static constexpr int EditProfileRequested = 3;

    void onShown() override;
    void chooseProfile(); // "OK"
    void exitProgram();   // writes the autorun choice
    void requestNewProfile();
    void requestEditProfile();
    void openSaveFolder();
    void openHelp();

private:
    void setItemText(QStandardItem* item, const QString& text);
    bool m_filling = false;
};

extern ProfileChooser* profileChooser;

} // namespace orv
