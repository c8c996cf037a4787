#include "shell/spheretree.h"

#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "shell/view.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/state.h"

#include <QHash>

namespace orv {

namespace {

// One row of Main as the tree needs it, read once however often the object is reached.
struct ObjectRow {
    int position = -1; // cursor position; -1: no row
    QString id;        // as stored
    QString name;
    std::array<QString, 6> links; // ConnectObject1..6
    QString folder;
    bool hasFolder = false;
};

class TreeBuilder {
public:
    TreeBuilder(DataSet& table, const QString& profileFolder, const QString& markedId)
        : m_table(table), m_profileFolder(profileFolder), m_marked(markedId) {
        m_idCol = column(col::ObjectID);
        m_nameCol = column(col::ObjectName);
        for (int k = 1; k <= 6; ++k)
            m_linkCols[size_t(k - 1)] = column(connectColumn(k));
    }

    // The row a link leads to, or null for no link.
    const ObjectRow* row(const QString& link) {
        auto it = m_rows.constFind(link);
        if (it != m_rows.constEnd())
            return it->position >= 0 ? &*it : nullptr;
        ObjectRow r;
        if (isLinkText(link))
            r.position = m_table.find(col::ObjectID, link);
        if (r.position >= 0) {
            m_table.moveTo(r.position);
            r.id = m_table.fieldAt(m_idCol);
            r.name = m_table.fieldAt(m_nameCol);
            for (size_t k = 0; k < 6; ++k)
                r.links[k] = m_table.fieldAt(m_linkCols[k]);
            r.folder = objectFolderIn(m_profileFolder, r.id);
            r.hasFolder = folderExists(r.folder);
        }
        it = m_rows.insert(link, r);
        return it->position >= 0 ? &*it : nullptr;
    }

    // The subtree of the object at the given level (3 = centre); null without row or folder.
    std::unique_ptr<PSphere> CreateTree(const QString& objectId, int level) {
        const ObjectRow* r = row(objectId);
        if (!r || !r->hasFolder)
            return nullptr;
        auto sphere = std::make_unique<PSphere>();
        sphere->Marked = objectId == m_marked;
        sphere->Name = r->name;
        sphere->Folder = r->folder;
        if (level >= 1 && level <= 3)
            sphere->Pictogram = pictogram(r->folder, level);
        const int rotation = FindRoot(objectId);
        const std::array<QString, 6> links = r->links; // the hash may grow below
        for (int k = 1; k <= 6; ++k) {
            const QString& value = links[size_t(k - 1)];
            if (value != NoLink && level > 0)
                sphere->Neighbours[size_t(directionOfConnection(k, rotation))] =
                    CreateTree(value, level - 1);
        }
        return sphere;
    }

    // The neighbour drawn in each direction around the object, or "0". A non-root object's
    // parent is reported even when its folder is missing.
    std::array<QString, 6> CreateRelationship(const QString& objectId) {
        std::array<QString, 6> n;
        n.fill(NoLink);
        const ObjectRow* r = row(objectId);
        if (!r)
            return n;
        const int rotation = FindRoot(objectId);
        const std::array<QString, 6> links = r->links;
        for (int k = 1; k <= 6; ++k) {
            const QString& value = links[size_t(k - 1)];
            const ObjectRow* target = value == NoLink ? nullptr : row(value);
            if (target && (target->hasFolder || (k == 1 && objectId != RootObjectID)))
                n[size_t(directionOfConnection(k, rotation))] = value;
        }
        return n;
    }

    QStringList pictureFiles, pictureErrors;

private:
    int column(const QString& name) const {
        const int c = m_table.columnIndex(name);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(name));
        return c;
    }

    // A pictogram that cannot be decoded is a drawing problem, not a reason to refuse the
    // view: the sphere is drawn without it and the caller tells the user. A pictogram is
    // drawn at its own size, as its frame is, so it is decoded no smaller than three times
    // the size the program writes for its level: that covers the frame at every scale,
    // while a huge picture costs a small part of its full size.
    QImage pictogram(const QString& folder, int level) {
        static constexpr QSize PictogramCover[4] = {{}, {129, 99}, {390, 300}, {1173, 897}};
        const QString file = pictogramFile(folder, level);
        try {
            return loadPictureIfPresent(file, PictogramCover[level]);
        } catch (const Error& e) {
            if (!pictureFiles.contains(file)) {
                pictureFiles << file;
                pictureErrors << e.message();
            }
            return QImage();
        }
    }

    DataSet& m_table;
    QString m_profileFolder, m_marked;
    int m_idCol = -1, m_nameCol = -1;
    std::array<int, 6> m_linkCols{};
    QHash<QString, ObjectRow> m_rows;
};

// Puts the cursor back on the centre's row when a rebuild does not publish.
struct CursorOnCentre {
    DataSet& table;
    bool published = false;
    ~CursorOnCentre() {
        if (!published && table.active() && !State.CurrentObjectID.isEmpty())
            locateObject(table, State.CurrentObjectID);
    }
};

} // namespace

bool FindPath(const QString& objectId, QString& path) {
    path = objectFolder(objectId);
    if (!folderExists(path))
        path.clear();
    return !path.isEmpty();
}

std::optional<BuiltView> BuildView(DataSet& table, const QString& profileFolder,
                                   const QString& objectId, const QString& markedId) {
    TreeBuilder builder(table, profileFolder, markedId);
    const ObjectRow* centre = builder.row(objectId);
    if (!centre || !centre->hasFolder)
        return std::nullopt;
    BuiltView view;
    view.centreRow = centre->position;
    view.centreFolder = centre->folder;
    view.root = builder.CreateTree(objectId, 3);
    view.neighbours = builder.CreateRelationship(objectId);
    view.pictureFiles = builder.pictureFiles;
    view.pictureErrors = builder.pictureErrors;
    return view;
}

bool RebuildTree(DataSet& table, const QString& objectId, BuiltView* problems) {
    CursorOnCentre cursor{table};
    std::optional<BuiltView> view =
        BuildView(table, profileFolder(), objectId, State.MarkedObjectID);
    if (!view || !setCurrentDir(view->centreFolder))
        return false;
    // Nothing below can fail: the new view replaces the old one as a whole.
    table.moveTo(view->centreRow);
    cursor.published = true;
    State.CurrentObjectID = objectId;
    DeleteTree(View.RootSphere);
    View.RootSphere = std::move(view->root);
    View.NeighbourIDs = view->neighbours;
    if (problems) {
        problems->pictureFiles = view->pictureFiles;
        problems->pictureErrors = view->pictureErrors;
    }
    return true;
}

void DeleteTree(std::unique_ptr<PSphere>& sphere) {
    sphere.reset();
}

} // namespace orv
