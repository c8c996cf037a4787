#include "store/check.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/branches.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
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

// The object folders are the profile folder's folders whose names do not start with a dot,
// by name as the file system spells it; the set-aside entries are gathered apart.
void foldersIn(const QString& profileFolder, std::vector<std::string>& names,
               QStringList& setAside) {
    const bool read = visitEntries(
        QFile::encodeName(profileFolder).constData(), [&](const char* name, bool isFolder) {
            if (isSetAsideName(name))
                setAside << joinPath(profileFolder, QFile::decodeName(name));
            else if (isFolder && name[0] != '.')
                names.emplace_back(name);
        });
    if (!read)
        throw FileError(QStringLiteral("Не удаётся прочитать папку «%1».").arg(profileFolder));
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

// What the listing thread leaves, read only after it is joined.
struct FolderListing::Result {
    std::vector<std::string> folders;
    std::vector<quint64> keys;
    std::optional<IdIndex> set;
    QStringList setAside;
    std::exception_ptr error;
};

FolderListing::FolderListing(const QString& profileFolder)
    : m_profileFolder(profileFolder), m_result(std::make_unique<Result>()) {
    m_thread = std::thread([folder = profileFolder, &r = *m_result] {
        try {
            foldersIn(folder, r.folders, r.setAside);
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
    for (int i = 0; i < count; ++i) {
        KeyRow& r = rows[size_t(i)];
        r.id = IdIndex::keyOf(view(main.cellAt(i, idCol)));
        for (size_t k = 0; k < 6; ++k)
            r.links[k] = IdIndex::keyOf(view(main.cellAt(i, linkCols[k])));
    }
    const auto idOf = [&](size_t row) { return view(main.cellAt(int(row), idCol)); };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + Ahead < rows.size())
            byId.prefetch(rows[i + Ahead].id);
        byId.add(idOf(i), rows[i].id, i);
    }
    const auto linkOf = [&](size_t row, int k) {
        return view(main.cellAt(int(row), linkCols[size_t(k - 1)]));
    };
    const auto text = [](std::string_view v) {
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    };
    const auto digits = [](std::string_view v) {
        return !v.empty() &&
               std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
    };

    ProfileProblems p;
    for (size_t row = 0; row < rows.size(); ++row) {
        const KeyRow& r = rows[row];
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
            const qint64 target = toKey ? byId.find({}, toKey) : digits(to) ? byId.find(to) : -1;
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
        if (listed.set->find(idOf(row), rows[row].id) < 0)
            p.missingFolders << text(idOf(row));
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i + Ahead < folders.size())
            byId.prefetch(listed.keys[i + Ahead]);
        const std::string& name = folders[i];
        if (digits(name) && byId.find(name, listed.keys[i]) < 0)
            p.foldersWithoutRows << QFile::decodeName(QByteArray::fromStdString(name));
    }
    p.foldersWithoutRows.sort();
    p.setAside = listed.setAside;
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
