#include "setup/menuentry.h"

#include "autostart/autostartentry.h"
#include "installlayout/installlayout.h"
#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace orv::setup {

static const QString LinkExtension = QStringLiteral(".desktop");

QString linkFileName(const QString& linkName) {
    if (linkName.endsWith(LinkExtension, Qt::CaseInsensitive))
        return linkName;
    return linkName + LinkExtension;
}

// The program's icon lives in the Data folder beside the program.
static QString iconFor(const QString& target) {
    const QString icon =
        joinPath({QFileInfo(target).path(), DataFolderName, QStringLiteral("Favorites.ico")});
    return fileExists(icon) ? icon : QString();
}

bool CreateShortcut(const QString& location, const QString& target, const QString& arguments,
                    const QString& linkName, const QString& subfolder,
                    const QString& workingFolder) {
    QString folder = shellFolder(location);
    // The menu folders of a fresh account may not exist yet; they are the user's own.
    if (!folder.isEmpty() && QDir().mkpath(folder) && !subfolder.isEmpty()) {
        folder = joinPath(folder, subfolder);
        QDir().mkpath(folder);
    }
    // A folder given by its full path is used as it is; a relative name never is, so that
    // a folder called "Programs" in the current directory cannot take the shortcuts.
    if (QDir::isAbsolutePath(location) && folderExists(location))
        folder = location;
    if (folder.isEmpty())
        return false;
    if ((!fileExists(target) && !folderExists(target)) || linkName.isEmpty())
        return false;

    const QString name = linkFileName(linkName);
    // The autostart entry's rule holds for every entry: a value it cannot hold as it is would
    // start another file, or none.
    for (const QString& value : {target, arguments, workingFolder, name})
        if (!desktopEntryCanHold(value))
            return false;
    const QString exec = desktopExecValue(target, arguments);
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry +=
        QStringLiteral("Name=%1\n").arg(desktopStringValue(QFileInfo(name).completeBaseName()));
    entry += QStringLiteral("Exec=%1\n").arg(exec);
    entry += QStringLiteral("Path=%1\n").arg(desktopStringValue(workingFolder));
    if (const QString icon = iconFor(target); !icon.isEmpty())
        entry += QStringLiteral("Icon=%1\n").arg(desktopStringValue(icon));
    entry += QStringLiteral("Terminal=false\n");
    // Desktop menus file an entry by its categories; without one it lands under "Other".
    entry += QStringLiteral("Categories=Education;\n");

    // The write replaces a shortcut of the same name, or a link in its place, in one step.
    // Bound: the location's folder, so a link in the menu folder's place is refused.
    const QString bound = folder == location ? location : shellFolder(location);
    try {
        writeFileInside(bound, joinPath(folder, name), entry.toUtf8());
    } catch (const FileError&) {
        return false; // the caller's rule: false when the entry cannot be written
    }
    return true;
}

} // namespace orv::setup
