#pragma once
// Creates a profile: its folder, the root folder "1" and a copy of the template database.

#include "store/dataset.h"
#include "store/names.h"

#include "widgets/dialogbase.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

class NewProfileDialog : public DialogBase {
public:
    explicit NewProfileDialog(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // profile name
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;     // root object name
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Отмена"
    DataSet ADOTable1;

    void BitBtn1Click();
    void BitBtn2Click();

    void onShown() override;
};

extern NewProfileDialog* newProfileDialog;

// The titled fields for the profile name and the root name with "OK" and "Отмена" below, on
// a fixed dialog of 450 x 231: the layout the new-profile and the edit-profile dialogs share.
void layOutProfileNameFields(QDialog* dialog, QLabel*& label1, QLineEdit*& edit1, QLabel*& label2,
                             QLineEdit*& edit2, QPushButton*& ok, QPushButton*& cancel);

} // namespace orv
