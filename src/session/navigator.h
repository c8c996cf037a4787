#pragma once
// What the dialogs may ask of the navigator: the one table of Main of the open profile,
// its two spare queries, and the one rebuild. The shell implements it; the dialogs never
// include a shell header.

#include <QString>

namespace orv {

class DataSet;

class Navigator {
public:
    virtual DataSet& table() = 0;  // Main of the open profile, shared by every dialog
    virtual DataSet& query1() = 0; // spare queries of the branch dialogs
    virtual DataSet& query2() = 0;
    // New centre, new tree, drawn at rest. False, with nothing changed, when the object has
    // no row or no folder; an error leaves the previous view as it was.
    virtual bool LoadTree(const QString& objectId) = 0;
    // Asked before any jump away from the centre: in learning mode with test questions on,
    // the centre's test runs first, as when the user points at a neighbour. False when the
    // test was left unfinished and the user stays where they are.
    virtual bool mayLeaveCentre() = 0;

protected:
    ~Navigator() = default;
};

// The navigator of this run; raises an error when none exists.
Navigator& navigator();
void setNavigator(Navigator* navigator);

} // namespace orv
