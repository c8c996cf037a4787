#pragma once
// The working state that every window of the main program shares. It stays program-wide:
// a form reads a value, or assigns it and asks the navigator to rebuild its view. What
// only the navigator needs (scale, animation, menus, the sphere tree) lives in the shell.

#include <QString>

namespace orv {

struct AutorunChoice {
    bool Active = false;     // the first line of "Autorun.dat" was "True"
    QString ProfileName;     // profile to open when Active
    qint32 ProfileIndex = 0; // list position the profile choice preselects
};

struct ProgramState {
    // Profile and start-up.
    QString ProgramFolder; // the executable's folder or the one the launcher names; no final /
    QString ProfileName;   // folder name under Save; empty = no profile
    QString DatabasePath;  // ProfileName + "/index.mdb", relative to the Save folder
    AutorunChoice Autorun;
    // The package's launcher that started this copy; the autostart entry starts it (empty:
    // the entry starts the executable itself).
    QString Launcher;

    // Navigation.
    QString CurrentObjectID;
    QString MarkedObjectID; // may name an object that no longer exists

    // Set after activation opened something: the next paint brings the cursor to the middle.
    bool RecentreCursor = false;
};

extern ProgramState State;

// Back to the initial values (tests, and nothing else, need this).
void resetProgramState();

} // namespace orv
