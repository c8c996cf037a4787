#include "store/branches.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace orv {

QString renamedObjectId(const QString& objectId, const QString& prefix, int cut) {
    return prefix + objectId.mid(cut);
}

namespace {

// A swap parks one branch, and an exchange of places one object, under identifiers that
// begin with this; no object's identifier does, so nothing can collide with them.
const QString Temporary = QStringLiteral("_");
// Appended to the folder of a deleted object until the deletion is stored.
const QString SetAsideMarker = QStringLiteral(".§DEL§");

// The fields that travel with the contents of an object when two change places.
const std::array<QString, 5>& contentColumns() {
    static const std::array<QString, 5> cols = {
        col::ObjectName, col::ActivatePath, col::ActivateName, col::ConnectDoc1, col::ConnectDoc2};
    return cols;
}

// One row of Main as the plan has left it so far.
struct DraftRow {
    std::array<QString, 6> links;
    bool folder = false; // something stands under the object's name in the profile folder
};

// The rows a plan touches, as they will be after the steps planned so far; rows it has not
// touched are read from the table. The table's cursor is back where it was afterwards.
class Draft {
public:
    Draft(DataSet& main, const QString& profileFolder, const QString& what)
        : m_main(main), m_folder(profileFolder), m_savedCursor(main.recNo()),
          m_folderFd(::open(QFile::encodeName(profileFolder).constData(),
                            O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        plan.profileFolder = profileFolder;
        plan.what = what;
        m_idColumn = column(col::ObjectID);
        for (int k = 1; k <= 6; ++k)
            m_linkColumns[size_t(k - 1)] = column(connectColumn(k));
    }
    ~Draft() {
        if (m_folderFd >= 0)
            ::close(m_folderFd);
        if (m_main.active() && m_savedCursor >= 0 && m_savedCursor < m_main.recordCount())
            m_main.moveTo(m_savedCursor);
    }
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    BranchPlan plan;

    // Null when no row has that identifier at this point of the plan.
    DraftRow* row(const QString& id) {
        if (const auto it = m_rows.find(id); it != m_rows.end())
            return &it->second;
        if (m_gone.contains(id))
            return nullptr;
        const int pos = m_main.find(col::ObjectID, id);
        if (pos < 0)
            return nullptr;
        m_main.moveTo(pos);
        DraftRow r;
        for (size_t c = 0; c < 6; ++c)
            r.links[c] = m_main.fieldAt(m_linkColumns[c]);
        r.folder = hasEntry(m_main.fieldAt(m_idColumn));
        return &m_rows.emplace(id, std::move(r)).first->second;
    }

    QString folderOf(const QString& id) const { return objectFolderIn(m_folder, id); }

    // The object and everything below it, children before their parent. A link is
    // followed only to an identifier below the object's own, so a damaged link can
    // neither lead out of the branch nor round in a circle.
    QStringList branchOf(const QString& root) {
        QStringList order;
        QSet<QString> seen{root};
        struct Step {
            QString id;
            const DraftRow* row; // rows stay put in the draft
            int next;            // the connection to look at next
        };
        std::vector<Step> path{{root, row(root), 2}};
        while (!path.empty()) {
            if (path.back().next > 6) {
                order << path.back().id;
                path.pop_back();
                continue;
            }
            const QString parent = path.back().id;
            const int c = path.back().next++;
            const QString child = path.back().row->links[size_t(c - 1)];
            if (child.size() <= parent.size() || !child.startsWith(parent) || seen.contains(child))
                continue;
            if (const DraftRow* r = row(child)) {
                seen.insert(child);
                path.push_back({child, r, 2});
            }
        }
        return order;
    }

    void write(const QString& id, const QString& column, const QString& value) {
        plan.rows.push_back({id, {{column, value}}});
        for (int k = 1; k <= 6; ++k)
            if (column == connectColumn(k))
                row(id)->links[size_t(k - 1)] = value;
    }

    // The row leaves the draft under its identifier; its identifier is free from now on.
    DraftRow take(const QString& id) {
        DraftRow r = *row(id);
        m_rows.erase(id);
        m_gone.insert(id);
        return r;
    }

    // The row passes from one identifier to another that no row has at this point; the first
    // one is free from now on.
    DraftRow& pass(const QString& from, const QString& to) {
        if (!row(from))
            throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(from));
        auto node = m_rows.extract(from);
        node.key() = to;
        m_gone.insert(from);
        m_gone.remove(to);
        return m_rows.insert(std::move(node)).position->second;
    }

    // Remembers where each renamed object started, for the plan's mapping.
    void renamed(const QString& from, const QString& to) {
        const bool original = !m_origins.contains(from);
        const QString origin = original ? from : m_origins.take(from);
        if (original)
            m_originOrder << origin;
        m_origins.insert(to, origin);
    }

    // The plan, complete: the mapping of every renamed object from where it started to
    // where it ends, and the row the cursor stands on afterwards.
    BranchPlan finished(const QString& cursor) {
        QHash<QString, QString> endOf;
        for (auto it = m_origins.cbegin(); it != m_origins.cend(); ++it)
            endOf.insert(it.value(), it.key());
        for (const QString& origin : m_originOrder)
            if (endOf.contains(origin) && endOf.value(origin) != origin)
                plan.mapping.emplace_back(origin, endOf.value(origin));
        plan.cursor = cursor;
        return std::move(plan);
    }

    void refuse(Refusal why, const QString& id = QString()) {
        plan.refusal = why;
        plan.refusedId = id;
    }

    // The table holds the rows as it read them: whether the database itself still has the
    // object's row (it may have been removed outside the program since).
    bool stored(const QString& id) {
        Statement st(m_main.database(), QStringLiteral("SELECT 1 FROM ") + tables::Main +
                                            QStringLiteral(" WHERE ObjectID = ?1"));
        st.bind(1, id);
        return st.step();
    }

    // The five content fields of a row as the table holds them.
    std::array<QString, 5> contentOf(const QString& id) {
        m_main.moveTo(m_main.find(col::ObjectID, id));
        std::array<QString, 5> values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = m_main.fieldText(contentColumns()[i]);
        return values;
    }

private:
    // Something stands under the object's name in the profile folder: one step from the
    // folder opened once rather than the whole path each time.
    bool hasEntry(const QString& id) const {
        const QString path = folderOf(id); // refuses an identifier that is no one name
        if (m_folderFd < 0)
            return entryExists(path);
        struct stat st;
        return ::fstatat(m_folderFd, QFile::encodeName(id).constData(), &st, AT_SYMLINK_NOFOLLOW) ==
               0;
    }

    int column(const QString& name) const {
        const int c = m_main.columnIndex(name);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(name));
        return c;
    }

    DataSet& m_main;
    QString m_folder;
    int m_savedCursor;
    int m_folderFd; // the profile folder, for looking at its entries
    int m_idColumn = -1;
    std::array<int, 6> m_linkColumns{};
    std::unordered_map<QString, DraftRow> m_rows; // nodes stay put, so pointers stay valid
    QSet<QString> m_gone;
    QHash<QString, QString> m_origins; // present identifier -> the one it started with
    QStringList m_originOrder;
};

// The branch of o renamed: every object X of it becomes p + (X without its first n
// characters), with its row, its links inside the branch, its terms, its questions, its
// results and its folder. Links that leave the branch stay; the caller sets the root's
// parent link.
void RenameBranch(Draft& d, const QString& o, const QString& p, int n) {
    const QStringList members = d.branchOf(o);
    QHash<QString, QString> newIds;
    newIds.reserve(members.size());
    for (const QString& x : members)
        newIds.insert(x, renamedObjectId(x, p, n));
    for (const QString& x : members) {
        const QString to = newIds.value(x);
        if (d.row(to)) {
            d.refuse(Refusal::IdentifierTaken, to);
            return;
        }
        DraftRow& r = d.pass(x, to);
        RowWrite w{x, {}};
        w.fields.reserve(7);
        w.fields.emplace_back(col::ObjectID, to);
        for (int k = 1; k <= 6; ++k) {
            QString& link = r.links[size_t(k - 1)];
            if (link.startsWith(o)) // every object of the branch does
                link = newIds.value(link, link);
            w.fields.emplace_back(connectColumn(k), link);
        }
        d.plan.rows.push_back(std::move(w));
        d.plan.owners.push_back({x, to});
        if (r.folder)
            d.plan.folders.push_back({d.folderOf(x), d.folderOf(to)});
        d.renamed(x, to);
    }
}

// The marked object may have gone since it was marked, also from the database alone.
bool refusedForMissing(Draft& d, const QString& marked) {
    if (d.row(marked) && d.stored(marked))
        return false;
    d.refuse(Refusal::MarkedMissing);
    return true;
}

DraftRow& requireRow(Draft& d, const QString& id) {
    DraftRow* r = d.row(id);
    if (!r)
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(id));
    return *r;
}

int lastDigit(const QString& id) {
    return id.back().unicode() - u'0';
}

// The parent's connection to the object reads "0"; a connection that holds another object
// (a damaged row) is left alone.
void unlinkFromParent(Draft& d, const QString& id) {
    const QString parent = id.chopped(1);
    const int k = lastDigit(id);
    if (k < 1 || k > 6)
        return;
    DraftRow* p = d.row(parent);
    if (p && p->links[size_t(k - 1)] == id)
        d.write(parent, connectColumn(k), NoLink);
}

// A name in the profile folder that no object can have and nothing holds yet.
QString setAsideName(Draft& d, const QString& id) {
    const QString base = d.folderOf(id) + SetAsideMarker;
    QString name = base;
    for (int n = 2; entryExists(name); ++n)
        name = base + QString::number(n);
    return name;
}

} // namespace

bool isSetAsideName(const char* name) {
    static const QByteArray marker = SetAsideMarker.toUtf8();
    return std::strstr(name, marker.constData()) != nullptr;
}

QStringList RemoveSetAsideFolders(const QStringList& folders) {
    QStringList left;
    for (const QString& folder : folders) {
        DeleteDirectory(folder);
        if (!entryExists(folder))
            continue;
        const QString base =
            folder.left(folder.lastIndexOf(SetAsideMarker)) + QStringLiteral(" (не удалено)");
        QString kept = base;
        for (int n = 2; entryExists(kept); ++n)
            kept = base + QStringLiteral(" %1").arg(n);
        left << (RenameIfFree(folder, kept) ? kept : folder);
    }
    return left;
}

namespace {

// Writes shorter than this go row by row; a longer run goes through a temporary table.
constexpr size_t RunAtOnce = 64;

// Where the run of writes that begins at `begin` ends: writes of one kind, none of which
// reads a row that another of the run writes or takes an identifier another reads, so that
// their order inside the run does not matter and they can go as one statement. `ends` gives
// a write's row as it finds it and as it leaves it.
template <class Item, class Ends, class Same>
size_t runEnd(const std::vector<Item>& items, size_t begin, Ends ends, Same same) {
    QSet<QString> found, left;
    size_t i = begin;
    for (; i < items.size(); ++i) {
        const auto [from, to] = ends(items[i]);
        if (i > begin && (!same(items[begin], items[i]) || found.contains(from) ||
                          left.contains(from) || found.contains(to) || left.contains(to)))
            break;
        found.insert(from);
        left.insert(to);
    }
    return i;
}

// Goes through the writes in their order: a short run write by write, a long one at once.
template <class Item, class Ends, class Same, class One, class AtOnce>
void inRuns(const std::vector<Item>& items, Ends ends, Same same, One one, AtOnce atOnce) {
    for (size_t begin = 0; begin < items.size();) {
        const size_t end = runEnd(items, begin, ends, same);
        if (end - begin < RunAtOnce)
            for (size_t i = begin; i < end; ++i)
                one(items[i]);
        else
            atOnce(items.data() + begin, items.data() + end);
        begin = end;
    }
}

// The statements of one execution, each prepared once.
class Writer {
public:
    explicit Writer(Database& db) : m_db(db) {}

    // Runs one statement with its values; with `one` set, exactly one row changes.
    void run(const QString& sql, const QStringList& values, bool one = false) {
        std::unique_ptr<Statement>& st = m_statements[sql];
        if (!st)
            st = std::make_unique<Statement>(m_db, sql);
        run(*st, values, one);
    }

    void remove(const QString& id) {
        run(QStringLiteral("DELETE FROM Main WHERE ObjectID = ?1"), {id}, true);
        run(QStringLiteral("DELETE FROM AlphabeticalaIndex WHERE ObjectID = ?1"), {id});
        run(QStringLiteral("DELETE FROM Questions WHERE ObjectID = ?1"), {id});
        run(QStringLiteral("DELETE FROM Results WHERE ObjectID = ?1"), {id});
    }

    // The writes in their order; a long run of writes that do not depend on each other (a
    // renamed branch) goes as one statement, which is many times faster than row by row.
    void write(const std::vector<RowWrite>& rows) {
        const auto ends = [](const RowWrite& w) {
            for (const auto& [column, value] : w.fields)
                if (column == col::ObjectID)
                    return std::pair<const QString&, const QString&>(w.objectId, value);
            return std::pair<const QString&, const QString&>(w.objectId, w.objectId);
        };
        const auto same = [](const RowWrite& a, const RowWrite& b) {
            return std::equal(a.fields.begin(), a.fields.end(), b.fields.begin(), b.fields.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first; });
        };
        inRuns(
            rows, ends, same, [this](const RowWrite& w) { write(w); },
            [this](const RowWrite* first, const RowWrite* last) { writeAtOnce(first, last); });
    }

    // The terms, questions and results pass on in order, long independent runs at once.
    void pass(const std::vector<OwnerChange>& owners) {
        const auto ends = [](const OwnerChange& c) {
            return std::pair<const QString&, const QString&>(c.from, c.to);
        };
        const auto same = [](const OwnerChange&, const OwnerChange&) { return true; };
        inRuns(
            owners, ends, same, [this](const OwnerChange& c) { pass(c); },
            [this](const OwnerChange* first, const OwnerChange* last) { passAtOnce(first, last); });
    }

private:
    void write(const RowWrite& w) {
        // A branch writes row after row of the same columns: their statement is kept at hand.
        const bool sameColumns =
            m_lastWrite && std::size_t(m_lastColumns.size()) == w.fields.size() &&
            std::equal(w.fields.begin(), w.fields.end(), m_lastColumns.begin(),
                       [](const auto& field, const QString& c) { return field.first == c; });
        QStringList values;
        for (const auto& field : w.fields)
            values << field.second;
        values << w.objectId;
        if (!sameColumns) {
            QStringList sets;
            m_lastColumns.clear();
            for (const auto& field : w.fields) {
                requireColumn(field.first);
                sets << field.first + QStringLiteral(" = ?%1").arg(sets.size() + 1);
                m_lastColumns << field.first;
            }
            const QString sql = QStringLiteral("UPDATE Main SET ") +
                                sets.join(QStringLiteral(", ")) +
                                QStringLiteral(" WHERE ObjectID = ?%1").arg(values.size());
            std::unique_ptr<Statement>& st = m_statements[sql];
            if (!st)
                st = std::make_unique<Statement>(m_db, sql);
            m_lastWrite = st.get();
        }
        run(*m_lastWrite, values, true);
    }

    // The rows of the run, keyed by the identifier they are found by, in a temporary table
    // that one UPDATE joins to Main; every one of them must change.
    void writeAtOnce(const RowWrite* first, const RowWrite* last) {
        QStringList values, inserted, sets;
        QString idColumn = QStringLiteral("old");
        for (size_t c = 0; c < first->fields.size(); ++c) {
            const QString& column = first->fields[c].first;
            requireColumn(column);
            const QString value = QStringLiteral("v%1").arg(c);
            values << value + QStringLiteral(" TEXT");
            inserted << QStringLiteral("?%1").arg(c + 2);
            sets << column + QStringLiteral(" = r.") + value;
            if (column == col::ObjectID)
                idColumn = value;
        }
        m_db.exec(QStringLiteral("CREATE TEMP TABLE PlannedRows (old TEXT, ") +
                  values.join(QStringLiteral(", ")) + u')');
        {
            Statement insert(m_db, QStringLiteral("INSERT INTO temp.PlannedRows VALUES (?1, ") +
                                       inserted.join(QStringLiteral(", ")) + u')');
            for (const RowWrite* w = first; w != last; ++w) {
                insert.bind(1, w->objectId);
                for (size_t c = 0; c < w->fields.size(); ++c)
                    insert.bind(int(c) + 2, w->fields[c].second);
                insert.step();
                insert.reset();
            }
            Statement(m_db, QStringLiteral("UPDATE Main SET ") + sets.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM temp.PlannedRows AS r WHERE Main.ObjectID "
                                               "= r.old"))
                .step();
        }
        if (m_db.changes() != last - first) {
            // The first row that is not where the run left it names the failure.
            Statement missing(m_db, QStringLiteral("SELECT old FROM temp.PlannedRows AS r WHERE "
                                                   "NOT EXISTS (SELECT 1 FROM Main WHERE "
                                                   "Main.ObjectID = r.") +
                                        idColumn + QStringLiteral(") LIMIT 1"));
            throw DatabaseError(notFound(missing.step() ? missing.text(0) : first->objectId));
        }
        m_db.exec(QStringLiteral("DROP TABLE temp.PlannedRows"));
    }

    void pass(const OwnerChange& c) {
        run(QStringLiteral("UPDATE AlphabeticalaIndex SET ObjectID = ?1 WHERE ObjectID = ?2"),
            {c.to, c.from});
        run(QStringLiteral("UPDATE Questions SET ObjectID = ?1 WHERE ObjectID = ?2"),
            {c.to, c.from});
        run(QStringLiteral("UPDATE Results SET ObjectID = ?1 WHERE ObjectID = ?2"), {c.to, c.from});
    }

    void passAtOnce(const OwnerChange* first, const OwnerChange* last) {
        m_db.exec(QStringLiteral("CREATE TEMP TABLE PlannedOwners (old TEXT, new TEXT)"));
        {
            Statement insert(m_db,
                             QStringLiteral("INSERT INTO temp.PlannedOwners VALUES (?1, ?2)"));
            for (const OwnerChange* c = first; c != last; ++c) {
                insert.bind(1, c->from);
                insert.bind(2, c->to);
                insert.step();
                insert.reset();
            }
        }
        for (const QString& table : {QStringLiteral("AlphabeticalaIndex"),
                                     QStringLiteral("Questions"), QStringLiteral("Results")})
            m_db.exec(QStringLiteral("UPDATE ") + table +
                      QStringLiteral(" SET ObjectID = o.new FROM temp.PlannedOwners AS o WHERE ") +
                      table + QStringLiteral(".ObjectID = o.old"));
        m_db.exec(QStringLiteral("DROP TABLE temp.PlannedOwners"));
    }

    static void requireColumn(const QString& column) {
        if (!mainColumns().contains(column))
            throw DatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(column));
    }

    QString notFound(const QString& id) const {
        return QStringLiteral("Объект «%1» не найден в базе данных «%2».").arg(id, m_db.path());
    }

    void run(Statement& st, const QStringList& values, bool one) {
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values[i]);
        if (one)
            st.stepChangingOne(notFound(values.last()));
        else
            st.step();
        st.reset();
    }

    Database& m_db;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
    QStringList m_lastColumns;
    Statement* m_lastWrite = nullptr;
};

// Renames the folders done back, last first, and reopens the table on the row it stood on:
// its cursor holds what was posted inside the transaction. Returns what could not be put back.
} // namespace

QString refusalMessage(const BranchPlan& plan) {
    switch (plan.refusal) {
    case Refusal::MarkedMissing:
        return QStringLiteral("Отмеченный объект не найден.");
    case Refusal::PositionTaken:
        return QStringLiteral("Эта позиция уже занята другим объектом.");
    case Refusal::IdentifierTaken:
        return QStringLiteral("Объект с идентификатором «%1» уже существует.").arg(plan.refusedId);
    case Refusal::None:
        break;
    }
    return QString();
}

qsizetype BranchSize(DataSet& main, const QString& profileFolder, const QString& root) {
    Draft d(main, profileFolder, QString());
    return d.row(root) ? d.branchOf(root).size() : 0;
}

BranchPlan PlanMoveBranch(DataSet& main, const QString& profileFolder, const QString& marked,
                          const QString& target, int k) {
    Draft d(main, profileFolder, QStringLiteral("перемещение ветви «%1»").arg(marked));
    if (refusedForMissing(d, marked))
        return d.plan;
    if (isLinkToObject(main, requireRow(d, target).links[size_t(k - 1)])) {
        d.refuse(Refusal::PositionTaken);
        return d.plan;
    }
    const QString moved = childObjectId(target, k);
    d.write(target, connectColumn(k), moved);
    RenameBranch(d, marked, moved, int(marked.size()));
    if (d.plan.refused())
        return d.plan;
    unlinkFromParent(d, marked);
    d.write(moved, connectColumn(1), target);
    return d.finished(target);
}

BranchPlan PlanSwapBranches(DataSet& main, const QString& profileFolder, const QString& current,
                            const QString& marked) {
    Draft d(main, profileFolder, QStringLiteral("обмен ветвей «%1» и «%2»").arg(current, marked));
    if (refusedForMissing(d, marked))
        return d.plan;
    requireRow(d, current);
    // The smaller branch waits under "_" while the larger one takes its place, so every
    // object of the larger one is renamed once; either way round gives the same tree.
    const bool currentSmaller = d.branchOf(current).size() <= d.branchOf(marked).size();
    const QString& parked = currentSmaller ? current : marked;
    const QString& other = currentSmaller ? marked : current;
    RenameBranch(d, parked, Temporary, int(parked.size()));
    if (!d.plan.refused())
        RenameBranch(d, other, parked, int(other.size()));
    if (!d.plan.refused())
        RenameBranch(d, Temporary, other, int(Temporary.size()));
    if (d.plan.refused())
        return d.plan;
    // Each branch root takes the parent of the place it now stands in; the parents' own
    // connections still name current and marked, which now are the exchanged branches.
    d.write(current, connectColumn(1), current.chopped(1));
    d.write(marked, connectColumn(1), marked.chopped(1));
    return d.finished(current);
}

BranchPlan PlanChangePlaces(DataSet& main, const QString& profileFolder, const QString& current,
                            const QString& marked) {
    Draft d(main, profileFolder,
            QStringLiteral("обмен содержимого «%1» и «%2»").arg(current, marked));
    if (refusedForMissing(d, marked))
        return d.plan;
    const bool currentFolder = requireRow(d, current).folder;
    const bool markedFolder = d.row(marked)->folder;
    const std::array<QString, 5> ofCurrent = d.contentOf(current);
    const std::array<QString, 5> ofMarked = d.contentOf(marked);
    RowWrite toCurrent{current, {}};
    RowWrite toMarked{marked, {}};
    for (size_t i = 0; i < ofCurrent.size(); ++i) {
        toCurrent.fields.emplace_back(contentColumns()[i], ofMarked[i]);
        toMarked.fields.emplace_back(contentColumns()[i], ofCurrent[i]);
    }
    d.plan.rows = {toCurrent, toMarked};
    // The current object's terms, questions, results and folder wait under "_" + its identifier.
    const QString parked = Temporary + current;
    d.plan.owners = {{current, parked}, {marked, current}, {parked, marked}};
    if (currentFolder)
        d.plan.folders.push_back({d.folderOf(current), d.folderOf(parked)});
    if (markedFolder)
        d.plan.folders.push_back({d.folderOf(marked), d.folderOf(current)});
    if (currentFolder)
        d.plan.folders.push_back({d.folderOf(parked), d.folderOf(marked)});
    return d.finished(current);
}

BranchPlan PlanDeleteBranch(DataSet& main, const QString& profileFolder, const QString& objectId) {
    Draft d(main, profileFolder, QStringLiteral("удаление ветви «%1»").arg(objectId));
    requireRow(d, objectId);
    for (const QString& x : d.branchOf(objectId)) {
        const DraftRow r = d.take(x);
        d.plan.removed << x;
        if (r.folder) {
            const QString aside = setAsideName(d, x);
            d.plan.folders.push_back({d.folderOf(x), aside});
            d.plan.setAside << aside;
        }
    }
    unlinkFromParent(d, objectId);
    return d.finished(objectId.chopped(1));
}

void ExecutePlan(DataSet& main, const BranchPlan& plan) {
    if (plan.refused())
        throw DatabaseError(refusalMessage(plan));
    const QString before = main.recNo() >= 0 ? main.fieldText(col::ObjectID) : QString();
    Database& db = main.database();
    JournaledChange change(db, plan.profileFolder, plan.what);
    for (const QString& folder : plan.made)
        change.make(folder);
    for (const FolderRename& f : plan.folders)
        change.rename(f.from, f.to);
    try {
        change.run(
            [&] {
                if (plan.alsoInDatabase)
                    plan.alsoInDatabase(db);
                Writer writer(db);
                for (const QString& id : plan.removed)
                    writer.remove(id);
                writer.write(plan.rows);
                writer.pass(plan.owners);
            },
            JournaledChange::Order::Beside);
    } catch (...) {
        // The database has rolled back and the folders followed it (or the journal holds
        // what is left for the next open); the error that stopped the change goes on.
        reopenAfterRollback(main, before);
        throw;
    }
    main.reopen();
    locateObject(main, plan.cursor);
}

} // namespace orv
