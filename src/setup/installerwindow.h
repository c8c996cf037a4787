#pragma once
// The installer's main window: where the program goes, autorun, and the start.

#include "widgets/dialogbase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv::setup {

class InstallerWindow : public DialogBase {
public:
    explicit InstallerWindow(QWidget* parent = nullptr);
    QWidget* Image1 = nullptr;
    QLabel* Label2 = nullptr;       // the heading's shadow
    QLabel* Label1 = nullptr;       // the heading
    QLineEdit* Edit1 = nullptr;     // the installation folder, read-only
    QPushButton* BitBtn1 = nullptr; // "Обзор..."
    QPushButton* BitBtn4 = nullptr; // autorun on or off
    QPushButton* BitBtn2 = nullptr; // "Установить"
    QPushButton* BitBtn3 = nullptr; // "Отмена"

    void FormCreate();
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn2Click();
    void BitBtn3Click();
};

extern InstallerWindow* installerWindow;

} // namespace orv::setup
