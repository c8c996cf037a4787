#pragma once
// The view in memory: the centre object and what lies up to three steps from it, each
// link already carrying the screen direction where the neighbour is drawn.

#include "platform/picturecache.h"
#include "shell/knownfolders.h"
#include "shell/sphere.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace orv {

class DataSet;

// What rebuilds of the view keep from one to the next for the open profile: which of its
// object folders exist and its decoded pictograms.
struct TreeCaches {
    KnownFolders folders;
    PictureCache pictures;
};

// path := the object folder of the open profile when it exists, else empty.
bool FindPath(const QString& objectId, QString& path);

// A view built in memory and not yet shown: nothing outside it has changed.
struct BuiltView {
    std::unique_ptr<PSphere> root;
    std::array<QString, 6> neighbours; // NeighbourIDs of the centre
    QString centreFolder;
    int centreRow = -1;        // cursor position of the centre's row
    QStringList pictureFiles;  // pictograms that could not be decoded,
    QStringList pictureErrors; // and why; those spheres are drawn without them
};

// Builds the tree around objectId (level 3) from the table and the folders: every object's
// row is read once, every folder and picture checked once. Empty when the object has no
// row or no folder. A link that is not a digit string or names no row is no link. Moves
// only the table's cursor.
std::optional<BuiltView> BuildView(DataSet& table, TreeCaches& caches, const QString& profileFolder,
                                   const QString& objectId, const QString& markedId);

// The rebuild part of LoadTree, all or nothing: when the view can be built and its folder
// entered, publish it (CurrentObjectID, RootSphere, NeighbourIDs, current directory, table
// cursor) and return true; otherwise change nothing, leave the cursor on the centre's row
// and return false. An error leaves everything as it was too.
bool RebuildTree(DataSet& table, TreeCaches& caches, const QString& objectId,
                 BuiltView* problems = nullptr);

void DeleteTree(std::unique_ptr<PSphere>& sphere);

} // namespace orv
