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
    QWidget* m_background = nullptr;
    QLabel* m_headingShadow = nullptr;        // the heading's shadow
    QLabel* m_heading = nullptr;              // the heading
    QLineEdit* m_installFolderEdit = nullptr; // the installation folder, read-only
    QPushButton* m_browseButton = nullptr;    // "Обзор..."
    QPushButton* m_autorunButton = nullptr;   // autorun on or off
    QPushButton* m_installButton = nullptr;   // "Установить"
    QPushButton* m_cancelButton = nullptr;    // "Отмена"

    void startFromDefaults();
    void chooseFolder();
    void toggleAutorun();
    void install();
    void cancel();
};

extern InstallerWindow* installerWindow;

} // namespace orv::setup
