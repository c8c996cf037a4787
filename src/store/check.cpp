#include "store/check.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/branches.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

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

// A folder that cannot be read is not taken for empty.
bool isEmptyFolder(const QString& folder) {
    bool empty = true;
    return visitEntries(QFile::encodeName(folder).constData(),
                        [&](const char*, bool) { empty = false; }) &&
           empty;
}

bool allDigits(std::string_view v) {
    return !v.empty() &&
           std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The object folders are the profile folder's folders whose names do not start with a dot,
// by name as the file system spells it; the set-aside entries are gathered apart, and so
// are the entries under an identifier's name that are no folder.
void foldersIn(const QString& profileFolder, std::vector<std::string>& names,
               std::vector<std::string>& others, QStringList& setAside) {
    const bool read = visitEntries(
        QFile::encodeName(profileFolder).constData(), [&](const char* name, bool isFolder) {
            if (isSetAsideName(name))
                setAside << joinPath(profileFolder, QFile::decodeName(name));
            else if (isFolder && name[0] != '.')
                names.emplace_back(name);
            else if (!isFolder && allDigits(name))
                others.emplace_back(name);
        });
    if (!read)
        throw FileError(QStringLiteral("Не удаётся прочитать папку «%1».").arg(profileFolder));
}

// The owners of a table's rows; a missing one (null) reads as empty.
QStringList objectsOf(Database& db, const QString& table) {
    Statement st(db, QStringLiteral("SELECT DISTINCT coalesce(ObjectID, '') FROM ") + table);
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
// one, in identifier order; nothing may stand under the new identifier in the profile folder.
bool freePlace(const std::vector<Row>& rows, const QString& profileFolder, QString& parent,
               int& k) {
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
            const QString child = childObjectId(r->id, c);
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

// Object identifiers found at once: a short digit string is one number (its value and its
// length), kept in an open-addressing table; anything longer goes to a plain hash.
// How far ahead a loop over a table asks for the slot it will look at.
constexpr size_t Ahead = 16;

class IdIndex {
public:
    explicit IdIndex(size_t count) {
        size_t size = 16;
        while (size < count * 2)
            size *= 2;
        m_slots.assign(size, Slot{});
    }
    // A short digit string as one number: its value and its length; 0 for anything else.
    static quint64 keyOf(std::string_view id) {
        if (id.empty() || id.size() > 17)
            return 0;
        quint64 n = 0;
        for (char c : id) {
            if (c < '0' || c > '9')
                return 0;
            n = n * 10 + quint64(c - '0');
        }
        return (n << 5) | id.size();
    }
    void add(std::string_view id, size_t row) { add(id, keyOf(id), row); }
    void add(std::string_view id, quint64 key, size_t row) {
        if (!key) {
            m_long.emplace(id, row);
            return;
        }
        size_t s = slotOf(key);
        while (m_slots[s].key && m_slots[s].key != key)
            s = (s + 1) & (m_slots.size() - 1);
        if (!m_slots[s].key) // the first row of an identifier is the one found, as by locate
            m_slots[s] = Slot{key, row};
    }
    // The row of the identifier, or -1.
    qint64 find(std::string_view id) const { return find(id, keyOf(id)); }
    qint64 find(std::string_view id, quint64 key) const {
        if (!key) {
            const auto it = m_long.find(id);
            return it == m_long.end() ? -1 : qint64(it->second);
        }
        for (size_t s = slotOf(key); m_slots[s].key; s = (s + 1) & (m_slots.size() - 1))
            if (m_slots[s].key == key)
                return qint64(m_slots[s].row);
        return -1;
    }
    bool contains(std::string_view id) const { return find(id) >= 0; }
    // The table does not fit the caches: a lookup asked for early has its slot there in time.
    void prefetch(quint64 key) const {
        if (key)
            __builtin_prefetch(&m_slots[slotOf(key)]);
    }

private:
    struct Slot {
        quint64 key = 0; // 0: free
        size_t row = 0;
    };
    size_t slotOf(quint64 key) const {
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
    }
    std::vector<Slot> m_slots;
    std::unordered_map<std::string_view, size_t> m_long;
};

} // namespace

bool ProfileProblems::empty() const {
    return danglingLinks.empty() && oneSided.empty() && unanswerable.empty() &&
           missingFolders.isEmpty() && linkedFolders.isEmpty() && blockedFolders.isEmpty() &&
           badIds.empty() && foldersWithoutRows.isEmpty() && emptyFoldersWithoutRows.isEmpty() &&
           strayTermObjects.isEmpty() && strayQuestionObjects.isEmpty();
}

bool ProfileProblems::repairable() const {
    return !danglingLinks.empty() || !oneSided.empty() || !missingFolders.isEmpty() ||
           !linkedFolders.isEmpty() || !blockedFolders.isEmpty() || !badIds.empty() ||
           !foldersWithoutRows.isEmpty() || !emptyFoldersWithoutRows.isEmpty() ||
           !strayTermObjects.isEmpty() || !strayQuestionObjects.isEmpty();
}

bool ProfileProblems::leadsOutside() const {
    return !linkedFolders.isEmpty();
}

namespace {

// A few of many, for a line of a message.
QString some(const QStringList& items) {
    constexpr int Shown = 5;
    QString text = items.mid(0, Shown).join(QStringLiteral(", "));
    if (items.size() > Shown)
        text += QStringLiteral(" и ещё %1").arg(items.size() - Shown);
    return text;
}

QString shownId(const QString& id) {
    if (id.isEmpty())
        return QStringLiteral("без идентификатора");
    constexpr int Longest = 24;
    return QStringLiteral("«%1»").arg(id.size() > Longest ? id.left(Longest) + u'…' : id);
}

QString ownerList(const QStringList& ids) {
    QStringList shown;
    for (const QString& id : ids)
        shown << (id.isEmpty() ? QStringLiteral("без объекта") : id);
    return some(shown);
}

} // namespace

QString ProfileProblems::describe() const {
    QStringList lines;
    const auto linkIds = [](const std::vector<LinkFault>& faults) {
        QStringList ids;
        for (const LinkFault& f : faults)
            ids << QStringLiteral("%1 → %2").arg(f.from, f.to);
        return ids;
    };
    if (!linkedFolders.isEmpty())
        lines << QStringLiteral("Символические ссылки на месте папок объектов (могут вести за "
                                "пределы профиля): %1.")
                     .arg(some(linkedFolders));
    if (!blockedFolders.isEmpty())
        lines << QStringLiteral("Файлы на месте папок объектов: %1.").arg(some(blockedFolders));
    if (!missingFolders.isEmpty())
        lines << QStringLiteral("Объекты без папки: %1.").arg(some(missingFolders));
    if (!badIds.empty()) {
        QStringList rows;
        for (const BadIdRow& b : badIds)
            rows << QStringLiteral("%1 («%2»)").arg(shownId(b.id), b.name);
        lines << QStringLiteral("Объекты с неверным идентификатором: %1.").arg(some(rows));
    }
    if (!danglingLinks.empty())
        lines << QStringLiteral("Связи с несуществующими объектами: %1.")
                     .arg(some(linkIds(danglingLinks)));
    if (!oneSided.empty() || !unanswerable.empty()) {
        std::vector<LinkFault> all = oneSided;
        all.insert(all.end(), unanswerable.begin(), unanswerable.end());
        lines << QStringLiteral("Односторонние связи: %1.").arg(some(linkIds(all)));
    }
    if (!strayTermObjects.isEmpty())
        lines << QStringLiteral("Термины несуществующих объектов: %1.")
                     .arg(ownerList(strayTermObjects));
    if (!strayQuestionObjects.isEmpty())
        lines << QStringLiteral("Вопросы несуществующих объектов: %1.")
                     .arg(ownerList(strayQuestionObjects));
    if (!foldersWithoutRows.isEmpty())
        lines << QStringLiteral("Папки без объектов: %1.").arg(some(foldersWithoutRows));
    if (!emptyFoldersWithoutRows.isEmpty())
        lines
            << QStringLiteral("Пустые папки без объектов: %1.").arg(some(emptyFoldersWithoutRows));
    return lines.join(u'\n');
}

QString ProfileProblems::repairPlan() const {
    QStringList steps;
    if (!linkedFolders.isEmpty() || !blockedFolders.isEmpty())
        steps << QStringLiteral("ссылки и файлы на месте папок объектов получат имена "
                                "«… (не папка)»");
    if (!missingFolders.isEmpty())
        steps << QStringLiteral("недостающие папки будут созданы");
    if (!danglingLinks.empty() || !oneSided.empty())
        steps << QStringLiteral("неверные связи исправлены");
    if (!emptyFoldersWithoutRows.isEmpty())
        steps << QStringLiteral("пустые папки без объектов удалены");
    if (!badIds.empty() || !foldersWithoutRows.isEmpty() || !strayTermObjects.isEmpty() ||
        !strayQuestionObjects.isEmpty())
        steps << QStringLiteral("объекты с неверным идентификатором, папки без объектов, термины и "
                                "вопросы без объектов перенесены в объект «%1»")
                     .arg(lostAndFoundName());
    QString plan = steps.join(QStringLiteral(", "));
    if (!plan.isEmpty())
        plan[0] = plan[0].toUpper();
    return plan + QStringLiteral(". Ничего не будет потеряно.");
}

// What the listing thread leaves, read only after it is joined.
struct FolderListing::Result {
    std::vector<std::string> folders;
    std::vector<std::string> others; // no folder, under an identifier's name
    std::vector<quint64> keys;
    std::optional<IdIndex> set;
    QStringList setAside;
    std::exception_ptr error;
};

FolderListing::FolderListing(const QString& profileFolder)
    : m_profileFolder(profileFolder), m_result(std::make_unique<Result>()) {
    m_thread = std::thread([folder = profileFolder, &r = *m_result] {
        try {
            foldersIn(folder, r.folders, r.others, r.setAside);
            r.keys.resize(r.folders.size());
            for (size_t i = 0; i < r.folders.size(); ++i)
                r.keys[i] = IdIndex::keyOf(r.folders[i]);
            r.set.emplace(r.folders.size());
            for (size_t i = 0; i < r.folders.size(); ++i) {
                if (i + Ahead < r.folders.size())
                    r.set->prefetch(r.keys[i + Ahead]);
                r.set->add(r.folders[i], r.keys[i], i);
            }
        } catch (...) {
            r.error = std::current_exception();
        }
    });
}

FolderListing::~FolderListing() {
    if (m_thread.joinable())
        m_thread.join();
}

FolderListing::Result& FolderListing::wait() {
    if (m_thread.joinable())
        m_thread.join();
    if (m_result->error)
        std::rethrow_exception(m_result->error);
    return *m_result;
}

ProfileProblems CheckProfile(DataSet& main, const QString& profileFolder) {
    FolderListing listing(profileFolder);
    return CheckProfile(main, listing);
}

ProfileProblems CheckProfile(DataSet& main, FolderListing& listing) {
    // The whole table is read as the stored bytes, without a string per cell: the check runs
    // at every open, also of a profile of a hundred thousand objects.
    const int count = main.recordCount();
    const int idCol = main.columnIndex(col::ObjectID);
    const int nameCol = main.columnIndex(col::ObjectName);
    std::array<int, 6> linkCols;
    for (int k = 1; k <= 6; ++k)
        linkCols[size_t(k - 1)] = main.columnIndex(connectColumn(k));
    // Identifiers and links as numbers where they are short digit strings (all of a sound
    // profile), so the links are followed with integer compares; 0 marks anything else.
    struct KeyRow {
        quint64 id;
        std::array<quint64, 6> links;
    };
    const auto view = [](QByteArrayView b) { return std::string_view(b.data(), size_t(b.size())); };
    const quint64 none = IdIndex::keyOf("0");
    std::vector<KeyRow> rows(static_cast<size_t>(count));
    IdIndex byId(static_cast<size_t>(count));
    const auto text = [](std::string_view v) {
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    };
    for (int i = 0; i < count; ++i) {
        KeyRow& r = rows[size_t(i)];
        const std::string_view id = view(main.cellAt(i, idCol));
        r.id = IdIndex::keyOf(id);
        for (size_t k = 0; k < 6; ++k)
            r.links[k] = IdIndex::keyOf(view(main.cellAt(i, linkCols[k])));
    }
    const auto idOf = [&](size_t row) { return view(main.cellAt(int(row), idCol)); };
    // A short digit string is an identifier; anything else is tested by its text.
    const auto sound = [&](size_t row) { return rows[row].id || isLinkText(text(idOf(row))); };
    ProfileProblems p;
    // A row without an identifier is no object: nothing can lead to it, and it is left out.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + Ahead < rows.size())
            byId.prefetch(rows[i + Ahead].id);
        if (sound(i)) {
            byId.add(idOf(i), rows[i].id, i);
        } else {
            p.badIds.push_back({int(i), text(idOf(i)), text(view(main.cellAt(int(i), nameCol)))});
        }
    }
    const auto linkOf = [&](size_t row, int k) {
        return view(main.cellAt(int(row), linkCols[size_t(k - 1)]));
    };

    for (size_t row = 0; row < rows.size(); ++row) {
        const KeyRow& r = rows[row];
        if (!sound(row))
            continue; // moved as a whole by the repair
        if (row + 4 < rows.size())
            for (quint64 ahead : rows[row + 4].links)
                if (ahead != none)
                    byId.prefetch(ahead);
        for (int k = 1; k <= 6; ++k) {
            const quint64 toKey = r.links[size_t(k - 1)];
            if (toKey == none)
                continue;
            // A long or odd value takes the slow way through its text.
            const std::string_view to = toKey ? std::string_view() : linkOf(row, k);
            if (!toKey && to == "0")
                continue;
            const qint64 target = toKey                  ? byId.find({}, toKey)
                                  : isLinkText(text(to)) ? byId.find(to)
                                                         : -1;
            if (target < 0) {
                p.danglingLinks.push_back({text(idOf(row)), k, text(linkOf(row, k))});
                continue;
            }
            const KeyRow& other = rows[size_t(target)];
            bool answered = false;
            if (r.id) {
                for (quint64 back : other.links)
                    answered = answered || back == r.id;
            } else {
                for (int c = 1; c <= 6; ++c)
                    answered = answered || linkOf(size_t(target), c) == idOf(row);
            }
            if (answered)
                continue;
            const QString from = text(idOf(row)), toId = text(linkOf(row, k));
            const int c = answeringConnection(from, k, toId);
            const std::string_view there = c ? linkOf(size_t(target), c) : std::string_view("0");
            if (c && (there == "0" || !byId.contains(there)))
                p.oneSided.push_back({from, k, toId});
            else
                p.unanswerable.push_back({from, k, toId});
        }
    }

    for (const QString& id : objectsOf(main.database(), tables::Terms))
        if (!byId.contains(view(id.toUtf8())))
            p.strayTermObjects << id;
    for (const QString& id : objectsOf(main.database(), tables::Questions))
        if (!byId.contains(view(id.toUtf8())))
            p.strayQuestionObjects << id;

    FolderListing::Result& listed = listing.wait();
    const std::vector<std::string>& folders = listed.folders;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (row + Ahead < rows.size())
            listed.set->prefetch(rows[row + Ahead].id);
        if (listed.set->find(idOf(row), rows[row].id) < 0 && sound(row))
            p.missingFolders << text(idOf(row));
    }
    const QString& profileFolder = listing.profileFolder();
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i + Ahead < folders.size())
            byId.prefetch(listed.keys[i + Ahead]);
        const std::string& name = folders[i];
        if (allDigits(name) && byId.find(name, listed.keys[i]) < 0) {
            const QString id = QFile::decodeName(QByteArray::fromStdString(name));
            (isEmptyFolder(joinPath(profileFolder, id)) ? p.emptyFoldersWithoutRows
                                                        : p.foldersWithoutRows)
                << id;
        }
    }
    // A link may lead anywhere, whether a row needs the folder or not; anything else is in
    // the way only of a row's folder.
    for (const std::string& name : listed.others) {
        const QString id = QFile::decodeName(QByteArray::fromStdString(name));
        if (entryKind(joinPath(profileFolder, id)) == EntryKind::Link)
            p.linkedFolders << id;
        else if (byId.contains(name))
            p.blockedFolders << id;
    }
    for (QStringList* list :
         {&p.foldersWithoutRows, &p.emptyFoldersWithoutRows, &p.linkedFolders, &p.blockedFolders})
        list->sort();
    p.setAside = listed.setAside;
    return p;
}

QString lostAndFoundName() {
    return QStringLiteral("Найденное при проверке");
}

QString notAFolderName(const QString& profileFolder, const QString& id) {
    const QString base = objectFolderIn(profileFolder, id) + QStringLiteral(" (не папка)");
    QString name = base;
    for (int n = 2; entryExists(name); ++n)
        name = base + QStringLiteral(" %1").arg(n);
    return name;
}

namespace {

// The folder a row with a bad identifier kept under that identifier's name: a real folder of
// the profile folder whose name the program could have made, else none.
QString folderOfBadId(const QString& profileFolder, const QString& id) {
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
        if (topIsNew)
            m_new.insert(top);
    }
    // The parent and the connection of the next new object.
    std::pair<QString, int> next() {
        for (; !m_queue.empty(); m_queue.pop_front(), m_k = 2) {
            const QString parent = m_queue.front();
            while (m_k <= 6) {
                const int k = m_k++;
                const QString child = childObjectId(parent, k);
                if (child.size() > MaxObjectIdLength)
                    break;
                if (!m_new.contains(parent)) {
                    if (!locateObject(m_main, parent))
                        break;
                    const QString link = m_main.fieldText(connectColumn(k));
                    if (isLinkToObject(m_main, link)) {
                        if (link == child)
                            m_queue.push_back(child);
                        continue;
                    }
                }
                if (m_new.contains(child) || m_main.find(col::ObjectID, child) >= 0 ||
                    entryExists(objectFolderIn(m_folder, child)))
                    continue;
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
    QStringList stray = p.strayTermObjects + p.strayQuestionObjects;
    stray.removeDuplicates();
    QString lost;
    NewPlace lostPlace{{}, 0, {}};
    std::vector<NewPlace> badPlaces, folderPlaces;
    if (!stray.isEmpty() || !p.badIds.empty() || !p.foldersWithoutRows.isEmpty()) {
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
            for (const LinkFault& f : p.oneSided)
                setLink(main, f.to, answeringConnection(f.from, f.connection, f.to), f.from);
            if (!lostPlace.id.isEmpty())
                addChildRows(main, lostPlace.parent, lostPlace.k, lost, lostAndFoundName());
            for (size_t i = 0; i < badPlaces.size(); ++i) {
                const BadIdRow& bad = p.badIds[i];
                const NewPlace& to = badPlaces[i];
                main.moveTo(bad.position);
                if (main.fieldText(col::ObjectID) != bad.id)
                    throw DatabaseError(QStringLiteral("Таблица объектов изменилась после "
                                                       "проверки; профиль не исправлен."));
                main.edit();
                main.setField(col::ObjectID, to.id);
                main.setField(connectColumn(1), to.parent);
                for (int c = 2; c <= 6; ++c)
                    main.setField(connectColumn(c), NoLink);
                main.post();
                setLink(main, to.parent, to.k, to.id);
            }
            for (size_t i = 0; i < folderPlaces.size(); ++i)
                addChildRows(main, folderPlaces[i].parent, folderPlaces[i].k, folderPlaces[i].id,
                             QStringLiteral("Папка «%1»").arg(p.foldersWithoutRows[qsizetype(i)]));
            // A missing owner (null) is an empty one too.
            for (const QString& table : {tables::Terms, tables::Questions}) {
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
