#pragma once
// The uninstaller's window: it removes the program, its Data folder, the menu shortcuts
// and the autostart entry, keeps every "Save", and leaves itself to a removal script.

#include "installlayout/installlayout.h"
#include "widgets/dialogbase.h"

#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <memory>

namespace orv::uninstall {

class UninstallerWindow : public DialogBase {
public:
    explicit UninstallerWindow(QWidget* parent = nullptr);
    QWidget* m_background = nullptr;
    QProgressBar* m_progressBar = nullptr; // bytes deleted out of the total
    QPushButton* m_removeButton = nullptr; // "Удалить"
    QPushButton* m_cancelButton = nullptr; // "Отмена"

    QString m_programFolder; // the uninstaller's own folder, the installation folder
    bool m_keepDeleting = false;

    // The removal; outside an installation (no UnInstall beside a folder Save) it only says
    // so and closes.
    void removeProgram();
    void cancel();
    // Deletes the files below the folder while m_keepDeleting, never entering an entry named
    // "Save", then removes every folder that has become empty. A symbolic link is removed
    // itself, never followed.
    void deleteTree(const QString& folder);

    // Closing through the title bar or Esc is "Отмена".
    void reject() override;

private:
    std::unique_ptr<FileProgress> m_progress;
};

extern UninstallerWindow* uninstallerWindow;

// The script that removes the uninstaller once its process has gone, then itself.
inline const QString RemovalScriptName = QStringLiteral("del_prg.sh");
QByteArray removalScript();

// The uninstaller's own folder and the detached start of the removal script, replaceable
// by tests; an empty function is the real behaviour.
struct UninstallHooks {
    std::function<QString()> programFolder;
    std::function<void(const QString& folder)> startRemovalScript;
};
UninstallHooks& uninstallHooks();

} // namespace orv::uninstall
