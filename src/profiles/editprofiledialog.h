#pragma once
// "Редактировать профиль": renames the profile selected in the profile choice and its root,
// or deletes the whole profile when nothing holds it.

#include "store/dataset.h"
#include "widgets/dialogbase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

class EditProfileDialog : public DialogBase {
public:
    explicit EditProfileDialog(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn3 = nullptr; // the skull: edit mode <-> delete mode
    QLineEdit* Edit1 = nullptr;     // profile name
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;     // root object name
    QPushButton* BitBtn1 = nullptr; // "OK", in delete mode "Удалить"
    QPushButton* BitBtn2 = nullptr; // "Отмена"
    QPushButton* BitBtn4 = nullptr; // "Проверить": the profile's check and repair
    DataSet ADOTable1;              // the profile's Main, for one read or one edit

    // Kept while the dialog is open.
    QString OldProfileName;
    QString OldRootName;
    bool DeleteMode = false;

    void onShown() override;
    void onHidden() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

private:
    void setDeleteLook(bool on);
    void closeSoon();
    void DeleteProfile();
    void EditProfile();
    int m_shows = 0;
};

extern EditProfileDialog* editProfileDialog;

} // namespace orv
