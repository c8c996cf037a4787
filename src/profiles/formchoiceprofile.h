#pragma once
// The door to every profile: lists the Save folder and leaves the choice in ProfileName.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>

class QFileSystemModel;

namespace orv {

class TFormChoiceProfile : public QDialog {
public:
    explicit TFormChoiceProfile(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QCheckBox* AutorunCheckBox = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Выход"
    QPushButton* BitBtn3 = nullptr; // "Создать"
    QPushButton* BitBtn4 = nullptr; // "Редактировать"
    QPushButton* BitBtn5 = nullptr; // "Каталог"
    QPushButton* BitBtn6 = nullptr; // "Справка"
    QListView* ShellListView1 = nullptr;
    QFileSystemModel* Model = nullptr;

    // The list as the user sees it.
    int itemCount() const;
    int selectedIndex() const; // -1: none
    QString itemName(int index) const;

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TFormChoiceProfile* FormChoiceProfile;

} // namespace orv
