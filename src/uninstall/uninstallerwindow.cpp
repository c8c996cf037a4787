#include "uninstall/uninstallerwindow.h"

#include "autostart/autostartentry.h"
#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>

namespace orv::uninstall {

UninstallerWindow* uninstallerWindow = nullptr;

UninstallHooks& uninstallHooks() {
    static UninstallHooks hooks;
    return hooks;
}

namespace {

QString ownFolder() {
    return uninstallHooks().programFolder ? uninstallHooks().programFolder() : executableFolder();
}

// Run by /bin/sh itself, so a folder mounted without exec rights does not stop it; the
// folder's path never passes through a command line.
void startRemovalScript(const QString& folder) {
    if (uninstallHooks().startRemovalScript)
        return uninstallHooks().startRemovalScript(folder);
    QProcess::startDetached(QStringLiteral("/bin/sh"), {RemovalScriptName}, folder);
}

bool removeEntry(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// What marks an installation: the uninstaller beside the profiles' folder Save, as Setup
// leaves them. Both outlast every removal (Save is never removed, the uninstaller goes last),
// so an interrupted removal can be finished; the archive's own Data folder, or any other
// folder the uninstaller was copied into, has no Save. The missing part, empty for none.
QString missingInstallationPart(const QString& folder) {
    if (!fileExists(joinPath(folder, UninstallFileName)))
        return UninstallFileName;
    if (!folderExists(joinPath(folder, SaveFolderName)))
        return SaveFolderName;
    return QString();
}

} // namespace

QByteArray removalScript() {
    // Here a running program's file can be removed, so one try normally does; the tries
    // are bounded, so a file that can never go does not keep the script spinning.
    return QByteArrayLiteral("#!/bin/sh\n"
                             "for try in 1 2 3 4 5 6 7 8 9 10; do\n"
                             "  rm -f UnInstall; [ -e UnInstall ] || break; sleep 1\n"
                             "done\n"
                             "rm -f del_prg.sh\n");
}

UninstallerWindow::UninstallerWindow(QWidget* parent) : DialogBase(parent) {
    const ProgressWindowParts parts = setUpProgressWindow(this, QStringLiteral("Удаление"));
    m_background = parts.image;
    m_progressBar = parts.bar;
    m_progress = std::make_unique<FileProgress>(this, m_progressBar);
    const QFont button = boldFont(font(), 13);
    m_removeButton = new QPushButton(QStringLiteral("Удалить"), this);
    m_removeButton->setFont(button);
    m_removeButton->setGeometry(506 / 2 - 8 - 105, 50, 105, 30);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setFont(button);
    m_cancelButton->setGeometry(506 / 2 + 8, 50, 105, 30);
    m_cancelButton->setDefault(true);

    connectGuarded(m_removeButton, &QPushButton::clicked, this, &UninstallerWindow::removeProgram);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &UninstallerWindow::cancel);
}

void UninstallerWindow::removeProgram() {
    m_keepDeleting = true;
    m_programFolder = ownFolder();
    // Outside an installation nothing is removed: not these files, and not the menu and
    // autostart entries of the real installation.
    if (const QString missing = missingInstallationPart(m_programFolder); !missing.isEmpty()) {
        messageBox(QStringLiteral("Удаление невозможно: папка «%1» не является папкой "
                                  "установленной программы Orvanta (в ней нет «%2»).\n"
                                  "Запустите UnInstall из папки, в которую программа "
                                  "установлена.")
                       .arg(m_programFolder, missing));
        done(QDialog::Rejected);
        return;
    }
    { // the removal
        m_progress->setTotal(folderSize(m_programFolder, SaveFolderName));
        setCurrentDir(m_programFolder);

        const QString program = joinPath(m_programFolder, ProgramFileName);
        const qint64 size = fileSizeOf(program);
        m_progress->working(QStringLiteral("Удаляю ") + ProgramFileName + QStringLiteral("..."));
        removeEntry(program);
        m_progress->fileDone(size);

        if (m_keepDeleting)
            deleteTree(joinPath(m_programFolder, DataFolderName));
        if (m_keepDeleting) {
            const QString programs = shellFolder(QStringLiteral("Programs"));
            const QString menu = joinPath(programs, MenuFolderName);
            if (folderExists(programs) && isRealFolder(menu))
                deleteTree(menu);
            if (autostartEntryExists(AutostartEntryName))
                deleteAutostartEntry(AutostartEntryName);

            setCurrentDir(m_programFolder);
            m_progress->finish();
            setWindowTitle(QStringLiteral("Удаляю ") + UninstallFileName + QStringLiteral("..."));
            // Bound: the program folder; a link at the script's name is replaced.
            writeFileInside(m_programFolder, joinPath(m_programFolder, RemovalScriptName),
                            removalScript());
            startRemovalScript(m_programFolder);
        }
    }
    done(QDialog::Accepted);
}

void UninstallerWindow::cancel() {
    m_keepDeleting = false;
    DialogBase::reject();
}

void UninstallerWindow::reject() {
    cancel();
}

void UninstallerWindow::deleteTree(const QString& folder) {
    // Only a folder of our own is walked: a link to a folder elsewhere is not.
    if (!isRealFolder(folder))
        return;
    for (const QString& name : folderEntries(folder)) {
        if (name == SaveFolderName)
            continue; // profiles are never touched, nor what holds them
        const QString path = joinPath(folder, name);
        if (!isRealFolder(path)) {
            if (!m_keepDeleting)
                continue;
            m_progress->working(QStringLiteral("Удаляю ") + name + QStringLiteral("..."));
            const qint64 size = fileSizeOf(path);
            removeEntry(path);
            m_progress->fileDone(size);
        } else {
            deleteTree(path);
        }
    }
    QDir().rmdir(folder); // only an emptied folder goes
}

} // namespace orv::uninstall
