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
    QLabel* m_profileTitle = nullptr;
    QPushButton* m_deleteModeButton = nullptr; // the skull: edit mode <-> delete mode
    QLineEdit* m_profileNameEdit = nullptr;
    QLabel* m_rootTitle = nullptr;
    QLineEdit* m_rootNameEdit = nullptr;
    QPushButton* m_okButton = nullptr; // "OK", in delete mode "Удалить"
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_checkButton = nullptr; // "Проверить": the profile's check and repair
    DataSet m_objects;                    // the profile's Main, for one read or one edit

    // Kept while the dialog is open.
    QString m_oldProfileName;
    QString m_oldRootName;
    bool m_deleteMode = false;

    void onShown() override;
    void onHidden() override;
    void carryOut(); // "OK": deletes or renames, as the mode says
    void toggleDeleteMode();
    void checkProfile();

private:
    void setDeleteLook(bool on);
    void closeSoon();
    void deleteProfile();
    void renameProfile();
    int m_shows = 0;
};

extern EditProfileDialog* editProfileDialog;

} // namespace orv
