#include "shell/spheretree.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/picturecache.h"
#include "platform/workers.h"
#include "session/programstate.h"
#include "shell/knownfolders.h"
#include "shell/view.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"

#include <QHash>
#include <unordered_map>

namespace orv {

namespace {

// UTF-8 text and a digit string hold the same characters.
bool sameText(QByteArrayView utf8, const QString& digits) {
    if (utf8.size() != digits.size())
        return false;
    for (qsizetype i = 0; i < utf8.size(); ++i)
        if (utf8[i] != char(digits[i].unicode()) || digits[i].unicode() >= 0x80)
            return false;
    return true;
}

// One row of Main as the tree needs it, read once however often the object is reached.
struct ObjectRow {
    int position = -1; // cursor position; -1: no row
    QString id;        // as stored
    QString name;
    QString folder;
    bool hasFolder = false;
    quint8 reached = 0;  // bit per level the row was reached at
    quint8 reported = 0; // bit per level whose pictogram's error was told
    // Pictograms by level, and why one could not be decoded: the centre comes back at level
    // 1 in each way back from its neighbours.
    std::array<QImage, 4> pictograms;
    std::array<QString, 4> pictogramErrors;
};

// The view is built in steps, so that what waits for the disk is done side by side: every
// row the view can reach is read from the table, their folders are looked at and their
// pictograms loaded all at once, and the spheres are made from what was read.
class TreeBuilder {
public:
    TreeBuilder(DataSet& table, TreeCaches& caches, const QString& profileFolder,
                const QString& markedId)
        : m_table(table), m_folders(caches.folders), m_pictures(caches.pictures),
          m_profileFolder(profileFolder), m_marked(markedId) {
        m_idCol = column(col::ObjectID);
        m_nameCol = column(col::ObjectName);
        for (int k = 1; k <= 6; ++k)
            m_linkCols[size_t(k - 1)] = column(connectColumn(k));
        m_folders.begin(profileFolder);
    }
    ~TreeBuilder() { m_folders.end(); }
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // The row a link leads to, or null for no link. The rows stay where they are while
    // more are added.
    ObjectRow* row(const QString& link) {
        auto it = m_rows.find(link);
        if (it == m_rows.end()) {
            ObjectRow r;
            if (isLinkText(link))
                r.position = m_table.find(col::ObjectID, link);
            if (r.position >= 0) {
                // A digit string is found only as itself; the stored text is used all the same.
                const QByteArrayView stored = m_table.cellAt(r.position, m_idCol);
                r.id = sameText(stored, link) ? link : QString::fromUtf8(stored);
                m_table.moveTo(r.position);
                r.name = m_table.fieldAt(m_nameCol);
                r.folder = objectFolderIn(m_profileFolder, r.id);
            }
            it = m_rows.emplace(link, std::move(r)).first;
        }
        return it->second.position >= 0 ? &it->second : nullptr;
    }

    // ConnectObject k of a row: "0", a link, or anything else a damaged row holds.
    QString link(const ObjectRow& r, int k) const {
        const QByteArrayView v = m_table.cellAt(r.position, m_linkCols[size_t(k - 1)]);
        return v == QByteArrayView("0") ? NoLink : QString::fromUtf8(v);
    }

    // Reads every row CreateTree may reach from the object at the level, whether or not its
    // folder exists, and notes the pictogram of each level it is reached at.
    void reach(const QString& objectId, int level) {
        ObjectRow* r = row(objectId);
        const quint8 bit = quint8(1u << level);
        if (!r || (r->reached & bit))
            return;
        r->reached |= bit;
        if (level == 0)
            return;
        m_loads.push_back({pictogramFile(r->folder, level), PictogramCover[level], {}, {}});
        m_loadRows.emplace_back(r, level);
        for (int k = 1; k <= 6; ++k)
            if (const QString value = link(*r, k); value != NoLink)
                reach(value, level - 1);
    }

    // Looks at the pictograms here (the cache answers for those decoded before), then at the
    // folders not known yet and decodes the other pictograms side by side: the larger
    // pictograms first, so that no thread is left with one at the end. Only a pictogram of a
    // sphere that is drawn is used and its error told (CreateTree); in a healthy profile
    // every one reached is drawn.
    void readFromDisk() {
        std::vector<ObjectRow*> unknown;
        for (auto& [link, r] : m_rows) {
            if (r.position < 0)
                continue;
            if (const std::optional<bool> known = m_folders.known(r.folder))
                r.hasFolder = *known;
            else
                unknown.push_back(&r);
        }
        std::vector<size_t> decode;
        for (size_t i = 0; i < m_loads.size(); ++i)
            if (!m_pictures.lookUp(m_loads[i]))
                decode.push_back(i);
        std::stable_sort(decode.begin(), decode.end(), [&](size_t a, size_t b) {
            return m_loadRows[a].second > m_loadRows[b].second;
        });
        std::vector<char> keep(unknown.size());
        const int count = int(decode.size() + unknown.size());
        const bool share = decode.size() * DecodingCost + unknown.size() >= WakingCost;
        RunPiecesIf(share, count, [&](int i) {
            if (size_t(i) < decode.size()) {
                m_pictures.decode(m_loads[decode[size_t(i)]]);
                return;
            }
            const size_t f = size_t(i) - decode.size();
            bool k = false;
            unknown[f]->hasFolder = m_folders.look(unknown[f]->folder, k);
            keep[f] = k;
        });
        for (size_t i = 0; i < unknown.size(); ++i)
            if (keep[i])
                m_folders.remember(unknown[i]->folder, unknown[i]->hasFolder);
        for (size_t i = 0; i < m_loads.size(); ++i) {
            const auto [r, level] = m_loadRows[i];
            r->pictograms[size_t(level)] = m_loads[i].image;
            if (m_loads[i].error) {
                try {
                    std::rethrow_exception(m_loads[i].error);
                } catch (const Error& e) {
                    r->pictogramErrors[size_t(level)] = e.message();
                }
            }
        }
    }

    // The subtree of the object at the given level (3 = centre); null without row or folder.
    std::unique_ptr<PSphere> CreateTree(const QString& objectId, int level) {
        ObjectRow* r = row(objectId);
        if (!r || !r->hasFolder)
            return nullptr;
        auto sphere = std::make_unique<PSphere>();
        sphere->Marked = objectId == m_marked;
        sphere->Name = r->name;
        sphere->Folder = r->folder;
        if (level >= 1 && level <= 3) {
            sphere->Pictogram = r->pictograms[size_t(level)];
            // A pictogram that cannot be decoded is a drawing problem, not a reason to refuse
            // the view: the sphere is drawn without it and the caller tells the user, once.
            const quint8 bit = quint8(1u << level);
            if (!r->pictogramErrors[size_t(level)].isEmpty() && !(r->reported & bit)) {
                r->reported |= bit;
                pictureFiles << pictogramFile(r->folder, level);
                pictureErrors << r->pictogramErrors[size_t(level)];
            }
        }
        if (level == 0)
            return sphere;
        const int rotation = FindRoot(objectId);
        for (int k = 1; k <= 6; ++k) {
            const QString value = link(*r, k);
            if (value != NoLink)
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
        for (int k = 1; k <= 6; ++k) {
            const QString value = link(*r, k);
            const ObjectRow* target = value == NoLink ? nullptr : row(value);
            if (target && (target->hasFolder || (k == 1 && objectId != RootObjectID)))
                n[size_t(directionOfConnection(k, rotation))] = value;
        }
        return n;
    }

    QStringList pictureFiles, pictureErrors;

private:
    // Waking the helper threads costs about as much as this many folder looks; a pictogram's
    // decoding about as much as a few.
    static constexpr size_t WakingCost = 16;
    static constexpr size_t DecodingCost = 4;
    // A pictogram is drawn at its own size, as its frame is, so it is decoded no smaller than
    // three times the size the program writes for its level: that covers the frame at every
    // scale, while a huge picture costs a small part of its full size.
    static constexpr QSize PictogramCover[4] = {{}, {129, 99}, {390, 300}, {1173, 897}};

    int column(const QString& name) const {
        const int c = m_table.columnIndex(name);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(name));
        return c;
    }

    DataSet& m_table;
    KnownFolders& m_folders;
    PictureCache& m_pictures;
    QString m_profileFolder, m_marked;
    int m_idCol = -1, m_nameCol = -1;
    std::array<int, 6> m_linkCols{};
    std::unordered_map<QString, ObjectRow> m_rows;
    std::vector<PictureLoad> m_loads;
    std::vector<std::pair<ObjectRow*, int>> m_loadRows;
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

std::optional<BuiltView> BuildView(DataSet& table, TreeCaches& caches, const QString& profileFolder,
                                   const QString& objectId, const QString& markedId) {
    TreeBuilder builder(table, caches, profileFolder, markedId);
    builder.reach(objectId, 3);
    builder.readFromDisk();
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

bool RebuildTree(DataSet& table, TreeCaches& caches, const QString& objectId, BuiltView* problems) {
    CursorOnCentre cursor{table};
    std::optional<BuiltView> view =
        BuildView(table, caches, profileFolder(), objectId, State.MarkedObjectID);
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
