#pragma once
// "Корзина": the branches deleted from a profile, by name, date and number of objects.
// "Восстановить" puts the chosen one back at its old place when that is free, or at the free
// position chosen below it: a free connection of the centre object (opened from the picture
// menu) or of the root (opened from the profile editor). "Очистить" removes them for good.

#include "store/dataset.h"
#include "store/recyclebin.h"
#include "widgets/dialogbase.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

namespace orv {

class RecycleBinDialog : public DialogBase {
public:
    explicit RecycleBinDialog(QWidget* parent = nullptr);

    // What the next show works on: the profile open in the navigator, with the centre as the
    // object that offers its free positions; or a profile of the Save folder that no window
    // has open, with its root.
    void forOpenProfile();
    void forProfile(const QString& profileName);

    QTreeWidget* m_entries = nullptr; // name, date, number of objects
    QLabel* m_emptyNote = nullptr;    // "Корзина пуста."
    QLabel* m_placeTitle = nullptr;
    QComboBox* m_placeBox = nullptr; // the old place when free, then the free connections
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_emptyButton = nullptr;
    QPushButton* m_closeButton = nullptr;

    void onShown() override;
    void onHidden() override;
    void restoreSelected(); // "Восстановить"
    void emptyBin();        // "Очистить", after a question

private:
    DataSet& table();
    QString folder() const;
    void fillEntries();
    void fillPlaces();
    const BinEntry* selectedEntry() const;

    bool m_openProfile = true;
    QString m_profileName; // forProfile's
    DataSet m_ownTable;    // Main of forProfile's profile while shown
    std::vector<BinEntry> m_bin;
};

extern RecycleBinDialog* recycleBinDialog;

} // namespace orv
