/*
 * Turns the problems found by a check into one journaled change: folders are renamed, made or
 * removed, and rows are edited inside change.run. Whatever has lost its place is gathered under
 * one lost-and-found object, made when there is none. The new places are picked before any row is
 * written, because the folder changes need the new identifiers. The rows are then written in the
 * order the places were handed out, so a parent's row exists before its child's. The data set's
 * cursor is moved along the way, and the table is reopened after success and failure alike.
 */
#include "store/repair.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/branches.h"
#include "store/check.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/results.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace orv {

namespace {

// links[0] is connection 1 and links[5] is connection 6.
struct Row {
    QString id;
    std::array<QString, 6> links;
};

// Every row of the table in one pass; the cursor is put back.
std::vector<Row> readRows(DataSet& main) {
    const int keep = main.recNo();
    const int idCol = main.columnIndex(col::ObjectID);
    std::array<int, 6> linkCols;
    for (int k = 1; k <= 6; ++k)
        linkCols[size_t(k - 1)] = main.columnIndex(connectColumn(k));
    std::vector<Row> rows;
    rows.reserve(size_t(main.recordCount()));
    for (int i = 0; i < main.recordCount(); ++i) {
        main.moveTo(i);
        Row r;
        r.id = main.fieldAt(idCol);
        for (size_t k = 0; k < 6; ++k)
            r.links[k] = main.fieldAt(linkCols[k]);
        rows.push_back(std::move(r));
    }
    if (keep >= 0)
        main.moveTo(keep);
    return rows;
}

// Leaves the cursor on the changed row, so a caller must move it before working on another one.
void setLink(DataSet& main, const QString& id, int k, const QString& value) {
    if (!locateObject(main, id))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(id));
    main.edit();
    main.setField(connectColumn(k), value);
    main.post();
}

// A free connection for a new object: of the root first, else of the first object that has
// one, in identifier order; nothing may stand under the new identifier in the profile folder.
bool freePlace(const std::vector<Row>& rows, const QString& profileFolder, QString& parent,
               int& k) {
    std::vector<const Row*> order;
    for (const Row& r : rows)
        if (isLinkText(r.id))
            order.push_back(&r);
    // Each level adds one digit, so shorter identifiers stand higher in the tree: 16 comes before
    // 121, which plain text order would put first.
    std::sort(order.begin(), order.end(), [](const Row* a, const Row* b) {
        return a->id.size() != b->id.size() ? a->id.size() < b->id.size() : a->id < b->id;
    });
    QSet<QString> ids;
    for (const Row& r : rows)
        ids.insert(r.id);
    for (const Row* r : order) {
        // Connection 1 of any object but the root leads to its parent, so children start at 2.
        for (int c = r->id == RootObjectID ? 1 : 2; c <= 6; ++c) {
            const QString child = childObjectId(r->id, c);
            // An empty connection is not enough: a row that nothing links to, or a leftover
            // folder, may already have the identifier.
            if (r->links[size_t(c - 1)] == NoLink && !ids.contains(child) &&
                !entryExists(objectFolderIn(profileFolder, child))) {
                parent = r->id;
                k = c;
                return true;
            }
        }
    }
    return false;
}

} // namespace

QString lostAndFoundName() {
    return QStringLiteral("Найденное при проверке");
}

QString notAFolderName(const QString& profileFolder, const QString& id) {
    const QString base = objectFolderIn(profileFolder, id) + QStringLiteral(" (не папка)");
    QString name = base;
    // For identifier 12 the first name is "12 (не папка)" and the next "12 (не папка) 2"; counting
    // goes on until no entry has the name.
    for (int n = 2; entryExists(name); ++n)
        name = base + QStringLiteral(" %1").arg(n);
    return name;
}

namespace {

// The folder a row with a bad identifier kept under that identifier's name: a real folder of
// the profile folder whose name the program could have made, else none.
QString folderOfBadId(const QString& profileFolder, const QString& id) {
    // An empty identifier would name the profile folder itself, a slash would lead to another
    // level, and the leading dot covers ".", ".." and the recycle bin's folder.
    if (id.isEmpty() || id.startsWith(u'.') || id.contains(u'/') ||
        isSetAsideName(QFile::encodeName(id).constData()))
        return QString();
    for (QChar c : id)
        if (c.category() == QChar::Other_Control)
            return QString();
    const QString folder = joinPath(profileFolder, id);
    return entryKind(folder) == EntryKind::Folder ? folder : QString();
}

// Places for new objects below the lost-and-found object, breadth first: a connection that
// leads to no object, under an identifier that no row and no entry of the profile folder has.
class FoundPlaces {
public:
    FoundPlaces(DataSet& main, const QString& profileFolder, const QString& top, bool topIsNew)
        : m_main(main), m_folder(profileFolder), m_queue{top} {
        // A new top has no row yet, so next() must not look for one.
        if (topIsNew)
            m_new.insert(top);
    }
    // The parent and the connection of the next new object.
    std::pair<QString, int> next() {
        // The front of the queue and m_k last between calls, so each search goes on after the
        // place given before. Under a new top 16 the places are 162 to 166, then 1622 and onwards,
        // leaving out identifiers already in use.
        for (; !m_queue.empty(); m_queue.pop_front(), m_k = 2) {
            const QString parent = m_queue.front();
            while (m_k <= 6) {
                const int k = m_k++;
                const QString child = childObjectId(parent, k);
                // All children of one parent are equally long, so the remaining connections are
                // given up too.
                if (child.size() > MaxObjectIdLength)
                    break;
                // A new parent's row is written only later, so there are no links to read: what it
                // has given out is known from m_k and m_new.
                if (!m_new.contains(parent)) {
                    if (!locateObject(m_main, parent))
                        break;
                    const QString link = m_main.fieldText(connectColumn(k));
                    // A taken connection offers no place, but a child that stands under its proper
                    // identifier is queued, so that its own connections are tried later. A link to
                    // any other object is not followed.
                    if (isLinkToObject(m_main, link)) {
                        if (link == child)
                            m_queue.push_back(child);
                        continue;
                    }
                }
                if (m_new.contains(child) || m_main.find(col::ObjectID, child) >= 0 ||
                    entryExists(objectFolderIn(m_folder, child)))
                    continue;
                // Marks the identifier as given out and lets the new object take children of its
                // own.
                m_new.insert(child);
                m_queue.push_back(child);
                return {parent, k};
            }
        }
        throw DatabaseError(
            QStringLiteral("Нет свободной позиции под объектом «%1».").arg(lostAndFoundName()));
    }

private:
    DataSet& m_main;
    QString m_folder;
    std::deque<QString> m_queue;
    int m_k = 2;
    QSet<QString> m_new; // objects this repair makes
};

struct NewPlace {
    QString parent;
    int k;
    QString id;
};

} // namespace

void RepairProfile(DataSet& main, const QString& profileFolder, const ProfileProblems& p) {
    JournaledChange change(main.database(), profileFolder, QStringLiteral("исправление профиля"));
    // What stands in an object folder's place and is no folder goes aside first.
    for (const QString& id : p.linkedFolders + p.blockedFolders)
        change.rename(objectFolderIn(profileFolder, id), notAFolderName(profileFolder, id));
    for (const QString& id : p.missingFolders)
        change.make(objectFolderIn(profileFolder, id));
    for (const QString& id : p.emptyFoldersWithoutRows)
        change.remove(objectFolderIn(profileFolder, id));

    // What has lost its place goes to one object under the root, so that nothing is lost.
    QStringList stray = p.strayTermObjects + p.strayQuestionObjects + p.strayResultObjects;
    // An owner can be missing for terms and for questions at once. One mention is enough, since
    // the UPDATE below goes through all three tables for each identifier.
    stray.removeDuplicates();
    QString lost;
    // While its id stays empty, the lost-and-found object already exists and no row is added for
    // it.
    NewPlace lostPlace{{}, 0, {}};
    std::vector<NewPlace> badPlaces, folderPlaces;
    if (!stray.isEmpty() || !p.badIds.empty() || !p.foldersWithoutRows.isEmpty()) {
        // An object of this name is used again only when its identifier is well formed, because
        // the new identifiers are built from it.
        if (main.locate(col::ObjectName, lostAndFoundName()) &&
            isLinkText(main.fieldText(col::ObjectID))) {
            lost = main.fieldText(col::ObjectID);
        } else {
            if (!freePlace(readRows(main), profileFolder, lostPlace.parent, lostPlace.k))
                throw DatabaseError(QStringLiteral("Нет свободной позиции для объекта «%1».")
                                        .arg(lostAndFoundName()));
            lost = lostPlace.id = childObjectId(lostPlace.parent, lostPlace.k);
            change.make(objectFolderIn(profileFolder, lost));
        }
        FoundPlaces places(main, profileFolder, lost, !lostPlace.id.isEmpty());
        // Several rows can share one bad identifier, but there is only one folder of that name:
        // the first row takes it and the others get new empty folders.
        QSet<QString> claimed;
        for (const BadIdRow& bad : p.badIds) {
            const auto [parent, k] = places.next();
            badPlaces.push_back({parent, k, childObjectId(parent, k)});
            const QString own = folderOfBadId(profileFolder, bad.id);
            const QString folder = objectFolderIn(profileFolder, badPlaces.back().id);
            if (!own.isEmpty() && !claimed.contains(own)) {
                claimed.insert(own);
                change.rename(own, folder);
            } else {
                change.make(folder);
            }
        }
        for (const QString& name : p.foldersWithoutRows) {
            const auto [parent, k] = places.next();
            folderPlaces.push_back({parent, k, childObjectId(parent, k)});
            change.rename(objectFolderIn(profileFolder, name),
                          objectFolderIn(profileFolder, folderPlaces.back().id));
        }
    }

    try {
        change.run([&] {
            for (const LinkFault& f : p.danglingLinks)
                setLink(main, f.from, f.connection, NoLink);
            // The link from f.from to f.to is there and its answer is missing, so the answer is
            // written into the row of f.to.
            for (const LinkFault& f : p.oneSided)
                setLink(main, f.to, answeringConnection(f.from, f.connection, f.to), f.from);
            if (!lostPlace.id.isEmpty())
                addChildRows(main, lostPlace.parent, lostPlace.k, lost, lostAndFoundName());
            for (size_t i = 0; i < badPlaces.size(); ++i) {
                const BadIdRow& bad = p.badIds[i];
                const NewPlace& to = badPlaces[i];
                // The row is found by position, because a bad identifier may be empty or occur
                // twice. The comparison stops the repair when another identifier stands there now.
                main.moveTo(bad.position);
                if (main.fieldText(col::ObjectID) != bad.id)
                    throw DatabaseError(QStringLiteral("Таблица объектов изменилась после "
                                                       "проверки; профиль не исправлен."));
                main.edit();
                main.setField(col::ObjectID, to.id);
                // The row becomes a childless object under its new parent: connection 1 is the
                // parent link, and the other five are emptied.
                main.setField(connectColumn(1), to.parent);
                for (int c = 2; c <= 6; ++c)
                    main.setField(connectColumn(c), NoLink);
                main.post();
                // The parent's row is there by now, since places are handed out parents first and
                // written in that order.
                setLink(main, to.parent, to.k, to.id);
            }
            // The index pairs each place with the folder name it was picked for. These come after
            // the bad rows, because their places were picked later and may lie below them.
            for (size_t i = 0; i < folderPlaces.size(); ++i)
                addChildRows(main, folderPlaces[i].parent, folderPlaces[i].k, folderPlaces[i].id,
                             QStringLiteral("Папка «%1»").arg(p.foldersWithoutRows[qsizetype(i)]));
            // A missing owner (null) is an empty one too.
            for (const QString& table : {tables::Terms, tables::Questions, tables::Results}) {
                Statement move(main.database(),
                               QStringLiteral("UPDATE ") + table +
                                   QStringLiteral(" SET ObjectID = ?1 WHERE ObjectID = ?2 OR "
                                                  "(?2 = '' AND ObjectID IS NULL)"));
                for (const QString& id : stray) {
                    move.bind(1, lost);
                    move.bind(2, id);
                    move.step();
                    move.reset();
                }
            }
        });
    } catch (...) {
        // The database has rolled back and the journal took the folders back; the error the
        // user sees is the one that stopped the repair.
        reopenAfterRollback(main);
        throw;
    }
    main.reopen();
}

} // namespace orv
