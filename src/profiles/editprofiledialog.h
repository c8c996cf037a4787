#pragma once
// "Редактировать профиль": renames the profile selected in the profile choice and its root,
// or deletes the whole profile when nothing holds it; opens its recycle bin, writes it into an
// archive, or makes a new profile from one.

#include "editing/profilecheck.h"
#include "store/dataset.h"
#include "widgets/dialogbase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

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
    QPushButton* m_checkButton = nullptr;  // "Проверить": the profile's check and repair
    QPushButton* m_binButton = nullptr;    // "Корзина": its recycle bin
    QPushButton* m_exportButton = nullptr; // "Экспорт…": the profile into one archive
    QPushButton* m_importButton = nullptr; // "Импорт…": a new profile from one
    DataSet m_objects;                     // the profile's Main, for one read or one edit

    // Kept while the dialog is open.
    QString m_oldProfileName;
    QString m_oldRootName;
    bool m_deleteMode = false;

    void onShown() override;
    void onHidden() override;
    void carryOut(); // "OK": deletes or renames, as the mode says
    void toggleDeleteMode();
    void checkProfile();
    void showRecycleBin();
    void exportProfile();
    void importProfile();

private:
    // The check of the profile as at every open, with the repair offered; none when a change
    // left half done stays.
    std::optional<CheckResult> checkNamed(const QString& name);
    void setDeleteLook(bool on);
    void closeSoon();
    void deleteProfile();
    void renameProfile();
    int m_shows = 0;
};

extern EditProfileDialog* editProfileDialog;

} // namespace orv
