#pragma once
// "Интеграция профиля": copies another profile's tree in as a new branch at a free position
// around the current object.

#include "store/dataset.h"
#include "widgets/dialogbase.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

class QStandardItemModel;

namespace orv {

class IntegrationDialog : public DialogBase {
public:
    explicit IntegrationDialog(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QListView* ShellListView1 = nullptr; // the entries of the Save folder
    QStandardItemModel* Model = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Закрыть"
    // Bound to the other profile only while OK reads it.
    DataSet ADOTable1;
    DataSet ADOQuery1;
    DataSet ADOQuery2;

    quint8 Slot = 0; // free position where the other tree is attached
    QString SourceProfile;
    QString SourceDatabasePath;

    int itemCount() const;
    int selectedIndex() const; // -1: none
    QString itemName(int index) const;
    void selectItem(int index);

    void onShown() override;
    void BitBtn1Click();
    void BitBtn2Click();
};

extern IntegrationDialog* integrationDialog;

} // namespace orv
