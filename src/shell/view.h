#pragma once
// What only the navigator keeps: the sphere tree around the centre, the neighbours drawn
// around it, the picture-menu and animation state and the scale of the design canvas.

#include "shell/sphere.h"

#include <QString>
#include <array>
#include <memory>

namespace orv {

// Which picture menu is open.
enum MenuShown : quint8 { NoMenu = 0, ObjectMenuShown = 1, PlaceMenuShown = 2 };

struct NavigatorView {
    std::unique_ptr<PSphere> RootSphere; // the tree around CurrentObjectID
    std::array<QString, 6> NeighbourIDs; // ObjectID drawn in direction 0..5, or "0"

    quint8 MenuState = NoMenu; // a MenuShown
    bool ShellReady = true;    // false while the shell is inside one of its own modal steps
    qint32 AnimationStep = 0;
    qint32 ReturnDirection = 0;

    // Design units to screen pixels; 0 until the first resize.
    double ScaleX = 0;
    double ScaleY = 0;
};

extern NavigatorView View;

// Back to the initial values (tests, and nothing else, need this).
void resetShellState();

inline constexpr quint8 AnimationSteps = 5;
inline constexpr qint32 DesignCentreX = 640;
inline constexpr qint32 DesignCentreY = 480;
inline constexpr double DesignWidth = 1280;
inline constexpr double DesignHeight = 960;

} // namespace orv
