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
    QLabel* m_profileTitle = nullptr;
    QLineEdit* m_profileNameEdit = nullptr;
    QLabel* m_rootTitle = nullptr;
    QLineEdit* m_rootNameEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    DataSet m_objects; // the new profile's Main while it is made

    void onShown() override;
    void createProfile(); // "OK"
};

extern NewProfileDialog* newProfileDialog;

// The titled fields for the profile name and the root name with "OK" and "Отмена" below, on
// a fixed dialog of 450 x 231: the layout the new-profile and the edit-profile dialogs share.
void layOutProfileNameFields(QDialog* dialog, QLabel*& profileTitle, QLineEdit*& profileNameEdit,
                             QLabel*& rootTitle, QLineEdit*& rootNameEdit, QPushButton*& ok,
                             QPushButton*& cancel);

} // namespace orv
