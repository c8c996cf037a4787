#pragma once
// The working state that every window of the main program shares. It stays program-wide:
// a form reads a value, or assigns it and asks the shell to rebuild its view.

#include "store/sphere.h"

#include <QString>
#include <array>
#include <memory>

namespace orv {

struct TAutorun {
    bool Active = false;     // the first line of "Autorun.dat" was "True"
    QString ProfileName;     // profile to open when Active
    qint32 ProfileIndex = 0; // list position the profile choice preselects
};

struct ProgramState {
    // Profile and start-up.
    QString ProgramFolder; // folder of the running executable, no trailing separator
    QString ProfileName;   // folder name under Save; empty = no profile
    QString DatabasePath;  // ProfileName + "/index.mdb", relative to the Save folder
    TAutorun Autorun;

    // Navigation.
    QString CurrentObjectID;
    QString MarkedObjectID; // may name an object that no longer exists
    std::unique_ptr<PSphere> RootSphere;
    std::array<QString, 6> NeighbourIDs; // ObjectID drawn in direction 0..5, or "0"

    // Shell interaction.
    quint8 MenuState = 0; // 0 none, 1 first picture menu, 2 second picture menu
    bool ShellReady = true;
    bool RecentreCursor = false;
    qint32 AnimationStep = 0;
    qint32 ReturnDirection = 0;

    // Design units to screen pixels; 0 until the first resize.
    double ScaleX = 0;
    double ScaleY = 0;
};

inline constexpr quint8 AnimationSteps = 5;
inline constexpr qint32 DesignCentreX = 640;
inline constexpr qint32 DesignCentreY = 480;
inline constexpr double DesignWidth = 1280;
inline constexpr double DesignHeight = 960;

extern ProgramState State;

// Back to the initial values (tests, and nothing else, need this).
void resetProgramState();

} // namespace orv
