#pragma once
// The settings dialog. Its check boxes are the program's settings in memory: every part
// that acts on a setting reads the box at the moment it needs it.

#include "widgets/dialogbase.h"

#include <QCheckBox>
#include <QPushButton>
#include <array>

namespace orv {

class SettingsDialog : public DialogBase {
public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    QCheckBox* m_learningModeBox = nullptr; // learning mode
    QCheckBox* m_activateOnMoveBox =
        nullptr;                          // in learning mode, activate the object reached by a move
    QCheckBox* m_testOnMoveBox = nullptr; // in learning mode, test before leaving
    QCheckBox* m_startProgramBox = nullptr;  // activation may start the object's program or file
    QCheckBox* m_openDocument1Box = nullptr; // activation may open document 1
    QCheckBox* m_openDocument2Box = nullptr; // activation may open document 2
    QCheckBox* m_openFolderBox = nullptr;    // activation may open the object's folder
    QCheckBox* m_namesOverPictogramsBox = nullptr; // names drawn over pictograms too
    QCheckBox* m_onlyWhenDueBox = nullptr;         // in learning mode, no test before it is due
    QPushButton* m_okButton = nullptr;             // "OK"

    // The settings as the rest of the program asks for them.
    bool learningMode() const { return m_learningModeBox->isChecked(); }
    bool activateOnMove() const { return m_activateOnMoveBox->isChecked(); }
    bool testOnMove() const { return m_testOnMoveBox->isChecked(); }
    bool mayStartProgram() const { return m_startProgramBox->isChecked(); }
    bool mayOpenDocument1() const { return m_openDocument1Box->isChecked(); }
    bool mayOpenDocument2() const { return m_openDocument2Box->isChecked(); }
    bool mayOpenFolder() const { return m_openFolderBox->isChecked(); }
    bool namesOverPictograms() const { return m_namesOverPictogramsBox->isChecked(); }
    bool onlyWhenDue() const { return m_onlyWhenDueBox->isChecked(); }

    void enableLearningOptions(bool enabled);
    void loadSettings(); // from "Setting.dat", at creation
    void onLearningModeClicked();
    void saveAndClose();

private:
    // The boxes in the order of their bits in "Setting.dat", learning mode first.
    std::array<QCheckBox*, 7> boxes() const;
    // The second byte of "Setting.dat" holds the options added later; the first keeps its
    // meaning, so a reader of the first byte alone is unaffected. A file of one byte has
    // them off.
    void loadSecondByte(const QByteArray& bytes);
    char secondByte() const;
};

extern SettingsDialog* settingsDialog;

// The names setting in the first byte of "Setting.dat": bit 0, which older versions write
// as 0, is set when the names are hidden, so their files read as names shown.
bool namesOverPictogramsIn(quint8 bits);
quint8 namesOverPictogramsBit(bool shown);

} // namespace orv
