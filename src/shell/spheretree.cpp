#include "shell/spheretree.h"

#include "platform/jpeg.h"
#include "platform/paths.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/state.h"

namespace orv {

namespace {

const QString ObjectIDField = QStringLiteral("ObjectID");

// The row of a link, or false for a dangling or malformed link.
bool locateObject(DataSet& table, const QString& objectId) {
    return isLinkText(objectId) && table.locate(ObjectIDField, objectId);
}

std::unique_ptr<PSphere> buildSphere(DataSet& table, const QString& profileFolder,
                                     const QString& objectId, int level) {
    if (!locateObject(table, objectId))
        return nullptr;
    const QString path = objectFolderIn(profileFolder, table.fieldText(ObjectIDField));
    if (!folderExists(path))
        return nullptr;
    auto sphere = std::make_unique<PSphere>();
    sphere->Marked = objectId == State.MarkedObjectID;
    sphere->Name = table.fieldText(QStringLiteral("ObjectName"));
    sphere->Folder = path;
    if (level >= 1 && level <= 3) {
        const QString file = pictogramFile(path, level);
        if (fileExists(file))
            sphere->Pictogram = loadPictureCached(file);
    }
    const int r = FindRoot(objectId);
    for (int k = 1; k <= 6; ++k) {
        const QString value = table.fieldText(connectColumn(k));
        const int d = directionOfConnection(k, r);
        if (value != NoLink && level > 0)
            sphere->Neighbours[d] = buildSphere(table, profileFolder, value, level - 1);
        // the recursion moved the cursor
        locateObject(table, objectId);
    }
    return sphere;
}

} // namespace

bool FindPath(const QString& objectId, QString& path) {
    path = objectFolder(objectId);
    if (!folderExists(path))
        path.clear();
    return !path.isEmpty();
}

std::unique_ptr<PSphere> CreateTree(DataSet& table, const QString& profileFolder,
                                    const QString& objectId, int level) {
    auto sphere = buildSphere(table, profileFolder, objectId, level);
    // Only the outermost call's directory survives, so only it changes directory.
    setCurrentDir(objectFolderIn(profileFolder, objectId));
    return sphere;
}

std::array<QString, 6> CreateRelationship(DataSet& table, const QString& objectId) {
    std::array<QString, 6> n;
    n.fill(NoLink);
    if (!locateObject(table, objectId))
        return n;
    const int r = FindRoot(objectId);
    for (int k = 1; k <= 6; ++k) {
        const QString value = table.fieldText(connectColumn(k));
        const int d = directionOfConnection(k, r);
        if (value != NoLink && locateObject(table, value)) {
            if (folderExists(objectFolder(table.fieldText(ObjectIDField))))
                n[d] = value;
            else if (k == 1 && objectId != RootObjectID)
                n[d] = value; // the parent stays reachable even without its folder
        }
        locateObject(table, objectId);
    }
    return n;
}

void DeleteTree(std::unique_ptr<PSphere>& sphere) {
    sphere.reset();
}

bool RebuildTree(DataSet& table, const QString& objectId) {
    if (!locateObject(table, objectId) ||
        !folderExists(objectFolder(table.fieldText(ObjectIDField))))
        return false;
    State.CurrentObjectID = objectId;
    DeleteTree(State.RootSphere);
    State.RootSphere = CreateTree(table, profileFolder(), objectId, 3);
    State.NeighbourIDs = CreateRelationship(table, State.CurrentObjectID);
    return true;
}

} // namespace orv
