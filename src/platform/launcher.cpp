/*
 * Reads the launcher's two environment entries and removes them, falling back to the executable's
 * folder when no program folder is given; a second call would find neither.
 */
#include "platform/launcher.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>

namespace orv {

static QString takeAbsolutePath(const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    // Removed before the check, so a relative value does not stay behind either.
    qunsetenv(variable);
    if (!QDir::isAbsolutePath(value))
        return QString();
    // Compared with the current directory at start: no trailing or doubled "/".
    return QFile::decodeName(normalisedPath(value).c_str());
}

LauncherStart takeLauncherStart() {
    LauncherStart start;
    start.programFolder = takeAbsolutePath(ProgramFolderVariable);
    if (start.programFolder.isEmpty())
        start.programFolder = executableFolder();
    start.launcher = takeAbsolutePath(LauncherVariable);
    return start;
}

} // namespace orv
