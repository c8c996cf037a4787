#pragma once
// Creates a profile: its folder, the root folder "1" and a copy of the template database.

#include "store/dataset.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

// A name that may become a profile folder under Save: it passes TestStrigCorrect, is
// neither "." nor ".." (which would name Save itself or its parent) and holds no control
// character (the name is a line of "Autorun.dat").
bool ProfileNameCorrect(const QString& name);
// True when an entry of that name is in the Save folder, letter case not counted.
bool ProfileExists(const QString& name);
// The two lines shown when a profile name or a root name is refused.
QString profileNameMessage();

class TFormNewProfile : public QDialog {
public:
    explicit TFormNewProfile(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // profile name
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;     // root object name
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Отмена"
    DataSet ADOTable1;

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TFormNewProfile* FormNewProfile;

} // namespace orv
