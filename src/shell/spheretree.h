#pragma once
// The view in memory: the centre object and what lies up to three steps from it, each
// link already carrying the screen direction where the neighbour is drawn.

#include "store/sphere.h"

#include <QString>
#include <array>
#include <memory>

namespace orv {

class DataSet;

// path := the object folder of the open profile when it exists, else empty.
bool FindPath(const QString& objectId, QString& path);

// Builds the subtree of objectId at the given level (3 = centre) from the table and the
// folders, and makes the object's folder the current directory. Null when the object
// has no row or no folder. A link that is not a digit string or names no row is no link.
std::unique_ptr<PSphere> CreateTree(DataSet& table, const QString& profileFolder,
                                    const QString& objectId, int level);

// The neighbour drawn in each direction around objectId, or "0". A non-root object's
// parent is reported even when its folder is missing.
std::array<QString, 6> CreateRelationship(DataSet& table, const QString& objectId);

void DeleteTree(std::unique_ptr<PSphere>& sphere);

// The rebuild part of LoadTree: when the object's folder exists, make it the centre
// (CurrentObjectID, RootSphere, NeighbourIDs, current directory, table cursor) and return
// true; otherwise change nothing and return false.
bool RebuildTree(DataSet& table, const QString& objectId);

} // namespace orv
