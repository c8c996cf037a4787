#include "store/check.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace orv {

namespace {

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

// The entries of the profile folder that are folders, by name.
QSet<QString> foldersIn(const QString& profileFolder) {
    QSet<QString> names;
    const QByteArray path = QFile::encodeName(profileFolder);
    DIR* d = ::opendir(path.constData());
    if (!d)
        throw FileError(QStringLiteral("Не удаётся прочитать папку «%1».").arg(profileFolder));
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            folder = ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISDIR(st.st_mode);
        }
        if (folder)
            names.insert(QFile::decodeName(e->d_name));
    }
    ::closedir(d);
    return names;
}

QStringList objectsOf(Database& db, const QString& table) {
    Statement st(db, QStringLiteral("SELECT DISTINCT ObjectID FROM ") + table);
    QStringList ids;
    while (st.step())
        ids << st.text(0);
    return ids;
}

// The connection at which `to` must answer a link of `from` on connection k, when the
// identifiers spell the path between them; 0 when they do not.
int answeringConnection(const QString& from, int k, const QString& to) {
    if (to == childObjectId(from, k))
        return 1; // a child answers with its parent link
    if (k == 1 && from.size() == to.size() + 1 && from.startsWith(to)) {
        const int digit = from.back().unicode() - u'0';
        if (digit >= 1 && digit <= 6)
            return digit; // the parent holds the child on the connection its last digit names
    }
    return 0;
}

void setLink(DataSet& main, const QString& id, int k, const QString& value) {
    if (!locateObject(main, id))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(id));
    main.edit();
    main.setField(connectColumn(k), value);
    main.post();
}

// A free connection for a new object: of the root first, else of the first object that has
// one, in identifier order.
bool freePlace(const std::vector<Row>& rows, QString& parent, int& k) {
    std::vector<const Row*> order;
    for (const Row& r : rows)
        if (isLinkText(r.id))
            order.push_back(&r);
    std::sort(order.begin(), order.end(), [](const Row* a, const Row* b) {
        return a->id.size() != b->id.size() ? a->id.size() < b->id.size() : a->id < b->id;
    });
    QSet<QString> ids;
    for (const Row& r : rows)
        ids.insert(r.id);
    for (const Row* r : order) {
        for (int c = r->id == RootObjectID ? 1 : 2; c <= 6; ++c) {
            if (r->links[size_t(c - 1)] == NoLink && !ids.contains(childObjectId(r->id, c))) {
                parent = r->id;
                k = c;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool ProfileProblems::empty() const {
    return danglingLinks.empty() && oneSided.empty() && unanswerable.empty() &&
           missingFolders.isEmpty() && foldersWithoutRows.isEmpty() && strayTermObjects.isEmpty() &&
           strayQuestionObjects.isEmpty();
}

bool ProfileProblems::repairable() const {
    return !danglingLinks.empty() || !oneSided.empty() || !missingFolders.isEmpty() ||
           !strayTermObjects.isEmpty() || !strayQuestionObjects.isEmpty();
}

QString ProfileProblems::describe() const {
    QStringList lines;
    const auto some = [](const QStringList& ids) {
        constexpr int Shown = 5;
        QString text = ids.mid(0, Shown).join(QStringLiteral(", "));
        if (ids.size() > Shown)
            text += QStringLiteral(" и ещё %1").arg(ids.size() - Shown);
        return text;
    };
    const auto linkIds = [](const std::vector<LinkFault>& faults) {
        QStringList ids;
        for (const LinkFault& f : faults)
            ids << QStringLiteral("%1 → %2").arg(f.from, f.to);
        return ids;
    };
    if (!missingFolders.isEmpty())
        lines << QStringLiteral("Объекты без папки: %1.").arg(some(missingFolders));
    if (!danglingLinks.empty())
        lines << QStringLiteral("Связи с несуществующими объектами: %1.")
                     .arg(some(linkIds(danglingLinks)));
    if (!oneSided.empty() || !unanswerable.empty()) {
        std::vector<LinkFault> all = oneSided;
        all.insert(all.end(), unanswerable.begin(), unanswerable.end());
        lines << QStringLiteral("Односторонние связи: %1.").arg(some(linkIds(all)));
    }
    if (!strayTermObjects.isEmpty())
        lines << QStringLiteral("Термины несуществующих объектов: %1.").arg(some(strayTermObjects));
    if (!strayQuestionObjects.isEmpty())
        lines << QStringLiteral("Вопросы несуществующих объектов: %1.")
                     .arg(some(strayQuestionObjects));
    if (!foldersWithoutRows.isEmpty())
        lines << QStringLiteral("Папки без объектов (не изменяются): %1.")
                     .arg(some(foldersWithoutRows));
    return lines.join(u'\n');
}

ProfileProblems CheckProfile(DataSet& main, const QString& profileFolder) {
    const std::vector<Row> rows = readRows(main);
    QHash<QString, size_t> byId;
    byId.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        byId.insert(rows[i].id, i);

    ProfileProblems p;
    for (const Row& r : rows) {
        for (int k = 1; k <= 6; ++k) {
            const QString& to = r.links[size_t(k - 1)];
            if (to == NoLink)
                continue;
            const auto target = isLinkText(to) ? byId.constFind(to) : byId.constEnd();
            if (target == byId.constEnd()) {
                p.danglingLinks.push_back({r.id, k, to});
                continue;
            }
            const Row& other = rows[*target];
            bool answered = false;
            for (const QString& back : other.links)
                answered = answered || back == r.id;
            if (answered)
                continue;
            const int c = answeringConnection(r.id, k, to);
            const QString& there = c ? other.links[size_t(c - 1)] : NoLink;
            if (c && (there == NoLink || !byId.contains(there)))
                p.oneSided.push_back({r.id, k, to});
            else
                p.unanswerable.push_back({r.id, k, to});
        }
    }

    const QSet<QString> folders = foldersIn(profileFolder);
    for (const Row& r : rows)
        if (!folders.contains(r.id))
            p.missingFolders << r.id;
    for (const QString& name : folders)
        if (isLinkText(name) && !byId.contains(name))
            p.foldersWithoutRows << name;
    p.foldersWithoutRows.sort();

    for (const QString& id : objectsOf(main.database(), tables::Terms))
        if (!byId.contains(id))
            p.strayTermObjects << id;
    for (const QString& id : objectsOf(main.database(), tables::Questions))
        if (!byId.contains(id))
            p.strayQuestionObjects << id;
    return p;
}

QString lostAndFoundName() {
    return QStringLiteral("Найденное при проверке");
}

void RepairProfile(DataSet& main, const QString& profileFolder, const ProfileProblems& p) {
    QStringList made; // folders this repair made, removed again when it fails
    try {
        Transaction change(main.database());
        for (const QString& id : p.missingFolders) {
            const QString folder = objectFolderIn(profileFolder, id);
            if (!QDir().mkdir(folder))
                throw FileError(QStringLiteral("Не удаётся создать папку «%1».").arg(folder));
            made << folder;
        }
        for (const LinkFault& f : p.danglingLinks)
            setLink(main, f.from, f.connection, NoLink);
        for (const LinkFault& f : p.oneSided)
            setLink(main, f.to, answeringConnection(f.from, f.connection, f.to), f.from);

        QStringList stray = p.strayTermObjects + p.strayQuestionObjects;
        stray.removeDuplicates();
        if (!stray.isEmpty()) {
            // One object under the root keeps them, so that no term or question is lost.
            QString lost;
            if (main.locate(col::ObjectName, lostAndFoundName()) &&
                isLinkText(main.fieldText(col::ObjectID))) {
                lost = main.fieldText(col::ObjectID);
            } else {
                QString parent;
                int k = 0;
                if (!freePlace(readRows(main), parent, k))
                    throw DatabaseError(QStringLiteral("Нет свободной позиции для объекта «%1».")
                                            .arg(lostAndFoundName()));
                lost = childObjectId(parent, k);
                const bool hadFolder = folderExists(objectFolderIn(profileFolder, lost));
                CreateChild(main, profileFolder, parent, k, lostAndFoundName());
                if (!hadFolder)
                    made << objectFolderIn(profileFolder, lost);
            }
            for (const QString& table : {tables::Terms, tables::Questions}) {
                Statement move(main.database(), QStringLiteral("UPDATE ") + table +
                                                    QStringLiteral(" SET ObjectID = ?1 "
                                                                   "WHERE ObjectID = ?2"));
                for (const QString& id : stray) {
                    move.bind(1, lost);
                    move.bind(2, id);
                    move.step();
                    move.reset();
                }
            }
        }
        change.commit();
    } catch (...) {
        const std::exception_ptr original = std::current_exception();
        for (auto f = made.crbegin(); f != made.crend(); ++f)
            QDir().rmdir(*f);
        reopenAfterRollback(main);
        std::rethrow_exception(original);
    }
    main.reopen();
}

} // namespace orv
