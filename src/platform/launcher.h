#pragma once
// Started from the Debian package, the program runs through its launcher, which makes each
// user a program folder of their own (Data and Save) and names it and itself in the
// environment. Without the launcher the program folder is the executable's folder.

#include <QString>

namespace orv {

inline const char* const ProgramFolderVariable = "ORVANTA_PROGRAM_FOLDER";
inline const char* const LauncherVariable = "ORVANTA_LAUNCHER";
// The launcher's option that starts the program as the desktop session does at login: in
// the tray, without entering the program folder.
inline const QString LauncherAutostartOption = QStringLiteral("--autostart");

struct LauncherStart {
    QString programFolder; // the one the launcher names, else the executable's folder
    QString launcher;      // empty: the program was not started by its launcher
};

// What the launcher handed over; an entry that is not an absolute path counts as not given.
// Both entries are taken out of the environment, so a program this one starts (another
// copy from an archive, say) never takes this user's program folder for its own.
LauncherStart takeLauncherStart();

} // namespace orv
