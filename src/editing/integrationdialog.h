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
    QLabel* m_title = nullptr;
    QListView* m_profileList = nullptr; // the entries of the Save folder
    QStandardItemModel* m_listModel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_closeButton = nullptr; // "Закрыть"
    // Bound to the other profile only while OK reads it.
    DataSet m_sourceObjects;
    DataSet m_sourceTerms;
    DataSet m_sourceQuestions;

    quint8 m_slot = 0; // free position where the other tree is attached
    QString m_sourceProfile;
    QString m_sourceDatabasePath;

    int itemCount() const;
    int selectedIndex() const; // -1: none
    QString itemName(int index) const;
    void selectItem(int index);

    void onShown() override;
    void integrateChosenProfile(); // "OK"
};

extern IntegrationDialog* integrationDialog;

} // namespace orv
