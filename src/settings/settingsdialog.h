#pragma once
// The settings dialog. Its check boxes are the program's settings in memory: every part
// that acts on a setting reads the box at the moment it needs it.

#include "widgets/dialogbase.h"
#include <QCheckBox>

#include <QPushButton>

namespace orv {

class SettingsDialog : public DialogBase {
public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    QCheckBox* CheckBox1 = nullptr; // learning mode
    QCheckBox* CheckBox2 = nullptr; // in learning mode, activate the object reached by a move
    QCheckBox* CheckBox3 = nullptr; // in learning mode, test before leaving
    QCheckBox* CheckBox4 = nullptr; // activation may start the object's program or file
    QCheckBox* CheckBox5 = nullptr; // activation may open document 1
    QCheckBox* CheckBox6 = nullptr; // activation may open document 2
    QCheckBox* CheckBox7 = nullptr; // activation may open the object's folder
    QPushButton* Button1 = nullptr; // "OK"

    // The settings as the rest of the program asks for them.
    bool learningMode() const { return CheckBox1->isChecked(); }
    bool activateOnMove() const { return CheckBox2->isChecked(); }
    bool testOnMove() const { return CheckBox3->isChecked(); }
    bool mayStartProgram() const { return CheckBox4->isChecked(); }
    bool mayOpenDocument1() const { return CheckBox5->isChecked(); }
    bool mayOpenDocument2() const { return CheckBox6->isChecked(); }
    bool mayOpenFolder() const { return CheckBox7->isChecked(); }

    void SetSubMenu(bool enabled);
    void LoadSettings(); // from "Setting.dat", at creation
    void CheckBox1Click();
    void Button1Click();
};

extern SettingsDialog* settingsDialog;

} // namespace orv
