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

#include <QFile>
#include <QHash>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace orv {

namespace {

// Which object folders exist, kept from one rebuild to the next while the profile folder is
// seen unchanged: making, removing or renaming a folder in it changes its modification
// time. Answers are kept only when that time lies well before the look, since a change in
// the same tick of the file system's clock would leave it as it was, and never for a
// symbolic link, whose target can go without the profile folder changing.
class KnownFolders {
public:
    void begin(const QString& profileFolder) {
        m_fd = ::open(QFile::encodeName(profileFolder).constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
            end();
            forget();
            return;
        }
        const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (profileFolder != m_profile || mtime != m_mtimeNs) {
            forget();
            m_profile = profileFolder;
            m_mtimeNs = mtime;
        }
        // The real clock, as the file system's times are compared with it.
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        m_trusted = nowNs - mtime > SettledNs;
    }
    void end() {
        if (m_fd >= 0)
            ::close(m_fd); // an open folder would count as busy for a profile rename
        m_fd = -1;
    }
    void forget() {
        m_answers.clear();
        m_profile.clear();
        m_mtimeNs = -1;
        m_trusted = false;
    }

    // folder: an object folder of the profile begun with.
    bool exists(const QString& folder) {
        const qsizetype at = m_profile.size() + 1;
        if (m_fd < 0 || folder.size() <= at || !folder.startsWith(m_profile) ||
            folder[at - 1] != u'/')
            return folderExists(folder);
        const QString name = folder.mid(at);
        if (m_trusted) {
            const auto known = m_answers.constFind(name);
            if (known != m_answers.constEnd())
                return *known;
        }
        struct stat st;
        bool exists = false;
        if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                return folderExists(folder);
            exists = S_ISDIR(st.st_mode);
        } else if (errno != ENOENT) {
            return folderExists(folder);
        }
        if (m_trusted)
            m_answers.insert(name, exists);
        return exists;
    }

private:
    // Beyond the coarsest clock of the file systems a profile may lie on (two seconds).
    static constexpr qint64 SettledNs = 3000000000;
    int m_fd = -1;
    QString m_profile;
    qint64 m_mtimeNs = -1;
    bool m_trusted = false;
    QHash<QString, bool> m_answers; // by folder name
};

// UTF-8 text and a digit string hold the same characters.
bool sameText(QByteArrayView utf8, const QString& digits) {
    if (utf8.size() != digits.size())
        return false;
    for (qsizetype i = 0; i < utf8.size(); ++i)
        if (utf8[i] != char(digits[i].unicode()) || digits[i].unicode() >= 0x80)
            return false;
    return true;
}

KnownFolders& knownFolders() {
    static KnownFolders known;
    return known;
}

// One row of Main as the tree needs it, read once however often the object is reached.
struct ObjectRow {
    int position = -1; // cursor position; -1: no row
    QString id;        // as stored
    QString name;
    QString folder;
    bool hasFolder = false;
    // Pictograms by level, looked up once: the centre comes back at level 1 in each way
    // back from its neighbours.
    std::array<QImage, 4> pictograms;
    quint8 pictogramsRead = 0; // bit per level
};

class TreeBuilder {
public:
    TreeBuilder(DataSet& table, const QString& profileFolder, const QString& markedId)
        : m_table(table), m_profileFolder(profileFolder), m_marked(markedId) {
        m_idCol = column(col::ObjectID);
        m_nameCol = column(col::ObjectName);
        for (int k = 1; k <= 6; ++k)
            m_linkCols[size_t(k - 1)] = column(connectColumn(k));
        knownFolders().begin(profileFolder);
    }
    ~TreeBuilder() { knownFolders().end(); }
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
                r.hasFolder = knownFolders().exists(r.folder);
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

    // The subtree of the object at the given level (3 = centre); null without row or folder.
    std::unique_ptr<PSphere> CreateTree(const QString& objectId, int level) {
        ObjectRow* r = row(objectId);
        if (!r || !r->hasFolder)
            return nullptr;
        auto sphere = std::make_unique<PSphere>();
        sphere->Marked = objectId == m_marked;
        sphere->Name = r->name;
        sphere->Folder = r->folder;
        if (level >= 1 && level <= 3)
            sphere->Pictogram = pictogram(*r, level);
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
    QImage pictogram(ObjectRow& r, int level) {
        static constexpr QSize PictogramCover[4] = {{}, {129, 99}, {390, 300}, {1173, 897}};
        const quint8 bit = quint8(1u << level);
        if (r.pictogramsRead & bit)
            return r.pictograms[size_t(level)];
        r.pictogramsRead |= bit;
        const QString file = pictogramFile(r.folder, level);
        try {
            r.pictograms[size_t(level)] = loadPictureIfPresent(file, PictogramCover[level]);
        } catch (const Error& e) {
            pictureFiles << file;
            pictureErrors << e.message();
        }
        return r.pictograms[size_t(level)];
    }

    DataSet& m_table;
    QString m_profileFolder, m_marked;
    int m_idCol = -1, m_nameCol = -1;
    std::array<int, 6> m_linkCols{};
    std::unordered_map<QString, ObjectRow> m_rows;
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

void forgetKnownFolders() {
    knownFolders().forget();
}

void DeleteTree(std::unique_ptr<PSphere>& sphere) {
    sphere.reset();
}

} // namespace orv
