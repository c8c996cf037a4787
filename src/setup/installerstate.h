#pragma once
// The installer's state, one instance for the whole run: the main window sets where from
// and where to, the progress window keeps the outcome.

#include <QString>

namespace orv::setup {

struct InstallerState {
    QString SourceFolder;       // its Data folder is installed
    QString TargetParent;       // the installation folder is made inside it
    bool AutorunWanted = false; // the installed program is to start with the session
    bool InstallDone = false;   // the installer ends once the progress window closes
    bool InstallOK = false;     // the outcome of the last run
};

extern InstallerState installerState;

// Back to the initial values (tests, and nothing else, need this).
void resetSetupState();

// Where a user's programs go when no other folder is chosen: $XDG_DATA_HOME.
QString defaultTargetParent();
// The installation folder "Orvanta 1.0" inside a parent folder.
QString installFolderOf(const QString& targetParent);

} // namespace orv::setup
