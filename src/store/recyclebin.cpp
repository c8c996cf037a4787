/*
 * Moves deleted branches into a bin inside the profile, lists them, puts them back and empties the
 * bin. Deleting and restoring only prepare a BranchPlan: folder renames, row changes and a
 * function, alsoInDatabase, that does the SQL part when the plan is carried out. The bin's rows
 * and the folders under ".recycle" are tied by entry number and former identifier, so a folder's
 * name can be worked out again from the rows. Tables and columns are read from the schema at each
 * use, so that tables this code does not name are carried too.
 */
#include "store/recyclebin.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/objects.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace orv {

namespace {

const QString BinTable = QStringLiteral("RecycleBin");
const QString BinRowsTable = QStringLiteral("RecycleRows");

// Lets a profile that has never had a bin be read without creating its tables.
bool tableExists(Database& db, const QString& name) {
    Statement st(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                    "name = ?1"));
    st.bind(1, name);
    return st.step();
}

// A table whose rows belong to objects, with its columns in table order.
struct OwnedTable {
    QString name;
    QStringList columns;
};

// Names go into the SQL text (quoted): a schema from elsewhere may only use plain ones.
QString checkedName(const QString& name, const QString& table) {
    // The SQL built here puts names between quotes without escaping anything inside them, so it
    // relies on this check; a name that fails it stops the whole operation.
    if (!isPlainName(name))
        throw DatabaseError(
            QStringLiteral("Таблица «%1» базы данных не может быть перенесена в корзину: "
                           "недопустимое имя «%2».")
                .arg(table, name));
    return name;
}

QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

// Main and every other table with an ObjectID column, the bin's own excepted: the results
// of a later version go with their object as its terms and questions do.
std::vector<OwnedTable> ownedTables(Database& db) {
    std::vector<OwnedTable> owned;
    Statement tables(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    Statement columns(db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    while (tables.step()) {
        const QString table = tables.text(0);
        if (table == BinTable || table == BinRowsTable)
            continue;
        columns.bind(1, table);
        QStringList names;
        while (columns.step())
            names << columns.text(0);
        // The statement is bound again for the next table, which needs it reset.
        columns.reset();
        // Skipped before the names are checked, so an odd name in a table that owns nothing does
        // not stop a delete.
        if (!names.contains(col::ObjectID))
            continue;
        checkedName(table, table);
        for (const QString& c : names)
            checkedName(c, table);
        owned.push_back({table, names});
    }
    return owned;
}

// Runs at every delete into the bin; IF NOT EXISTS leaves present tables and their rows alone. The
// index serves the lookups by BinID, which every read of RecycleRows here uses.
void createBinTables(Database& db) {
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RecycleBin (BinID INTEGER PRIMARY KEY, "
                           "FormerObjectID TEXT, ObjectName TEXT, DeletedAt TEXT, "
                           "ObjectCount INTEGER)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RecycleRows (BinID INTEGER, TableName "
                           "TEXT, FormerObjectID TEXT, RowValues TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS RecycleRowsBinID ON RecycleRows (BinID)"));
}

qint64 nextBinId(Database& db) {
    if (!tableExists(db, BinTable))
        return 1;
    // One above the highest number in the bin: entries 1 and 4 give 5. An empty table gives 1
    // through coalesce, since max over no rows is null.
    Statement st(db, QStringLiteral("SELECT coalesce(max(BinID), 0) + 1 FROM RecycleBin"));
    st.step();
    return st.integer(0);
}

// Entry 7 and object 123 give "7-123" in the bin folder. The entry number keeps apart branches
// that were deleted from the same place at different times.
QString binFolderOf(const QString& profileFolder, qint64 entry, const QString& objectId) {
    return joinPath(recycleFolder(profileFolder), QStringLiteral("%1-%2").arg(entry).arg(objectId));
}

// The objects of an entry, in the order they were binned (children before their parent).
QStringList membersOf(Database& db, qint64 entry) {
    // Only the rows taken from Main are read, because the other tables may hold several rows for
    // an object or none.
    Statement st(db, QStringLiteral("SELECT FormerObjectID FROM RecycleRows WHERE BinID = ?1 "
                                    "AND TableName = 'Main' ORDER BY rowid"));
    st.bind(1, entry);
    QStringList members;
    while (st.step())
        members << st.text(0);
    return members;
}

// Asks the database and not the open data set, so the data set's cursor stays where it is.
bool rowExists(Database& db, const QString& objectId) {
    Statement st(db, QStringLiteral("SELECT 1 FROM Main WHERE ObjectID = ?1"));
    st.bind(1, objectId);
    return st.step();
}

// The table's cursor is back where it was when this goes.
class KeptCursor {
public:
    explicit KeptCursor(DataSet& main) : m_main(main), m_position(main.recNo()) {}
    ~KeptCursor() {
        // The position is a row index, not an identifier, so it is used only if the table is still
        // open and still has that many rows.
        if (m_main.active() && m_position >= 0 && m_position < m_main.recordCount())
            m_main.moveTo(m_position);
    }
    // A copy would put the cursor back a second time, perhaps after other code had moved it.
    KeptCursor(const KeptCursor&) = delete;
    KeptCursor& operator=(const KeptCursor&) = delete;

private:
    DataSet& m_main;
    int m_position;
};

// Moves the rows of the objects into the bin as entry, those of Main excepted, which the
// delete removes.
void binRows(Database& db, const BinEntry& entry, const QStringList& objects) {
    createBinTables(db);
    Statement head(db, QStringLiteral("INSERT INTO RecycleBin (BinID, FormerObjectID, ObjectName, "
                                      "DeletedAt, ObjectCount) VALUES (?1, ?2, ?3, ?4, ?5)"));
    head.bind(1, entry.id);
    head.bind(2, entry.objectId);
    head.bind(3, entry.name);
    head.bind(4, entry.deletedAt);
    head.bind(5, entry.objects);
    head.step();
    // The objects as one JSON array: each table's rows go in one statement, in the order of
    // the objects (children first).
    QJsonArray ids;
    for (const QString& id : objects)
        ids.append(id);
    const QString idList = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
    for (const OwnedTable& t : ownedTables(db)) {
        QStringList pairs;
        // Makes the arguments of json_object: the column ObjectName gives 'ObjectName',
        // t."ObjectName". Each value is stored under its column's name, so restoreRows finds it
        // whatever the order of the columns is by then.
        for (const QString& c : t.columns)
            pairs << u'\'' + c + QStringLiteral("', t.") + quoted(c);
        // json_each gives the array's elements the keys 0, 1, 2 and so on. Inserting in key order
        // makes the rowids follow the list, and membersOf sorts by rowid.
        Statement copy(db, QStringLiteral("INSERT INTO RecycleRows (BinID, TableName, "
                                          "FormerObjectID, RowValues) SELECT ?1, ?2, t.ObjectID, "
                                          "json_object(%1) FROM json_each(?3) AS j JOIN %2 AS t "
                                          "ON t.ObjectID = j.value ORDER BY j.key")
                               .arg(pairs.join(QStringLiteral(", ")), quoted(t.name)));
        copy.bind(1, entry.id);
        copy.bind(2, t.name);
        copy.bind(3, idList);
        copy.step();
        // The rows of Main go with the delete itself; those of every other table, a later
        // version's too, go here.
        if (t.name == tables::Main)
            continue;
        // Must come after the copy, which reads these same rows.
        Statement drop(db, QStringLiteral("DELETE FROM %1 WHERE ObjectID IN (SELECT value FROM "
                                          "json_each(?1))")
                               .arg(quoted(t.name)));
        drop.bind(1, idList);
        drop.step();
    }
}

// Puts the entry's rows back into their tables under identifiers mapped to newRoot, the
// root's parent link to parent, and drops the entry.
void restoreRows(Database& db, const BinEntry& entry, const QString& newRoot,
                 const QString& parent) {
    // The tables as they are now, not as they were at the delete. A column added since then gets
    // null, because json_extract finds no such key in the stored object.
    const std::vector<OwnedTable> owned = ownedTables(db);
    QStringList known;
    for (const OwnedTable& t : owned) {
        known << t.name;
        const QString members = QStringLiteral("(SELECT FormerObjectID FROM RecycleRows WHERE "
                                               "BinID = ?1 AND TableName = 'Main')");
        QStringList values;
        for (const QString& c : t.columns) {
            const QString stored = QStringLiteral("json_extract(RowValues, '$.\"%1\"')").arg(c);
            // Swaps the old root at the front of an identifier for the new one. With root 123
            // restored as 145, ?3 is 4: 1234 leaves "4" and becomes 1454, and the root itself
            // leaves nothing and becomes 145.
            const QString mapped = QStringLiteral("?2 || substr(%1, ?3)");
            if (c == col::ObjectID) {
                // FormerObjectID holds the owner in every binned row, so terms and questions
                // follow their object by the same mapping.
                values << mapped.arg(QStringLiteral("FormerObjectID"));
            } else if (t.name == tables::Main && c.startsWith(QStringLiteral("ConnectObject"))) {
                // Links inside the branch follow it; the root's parent link names its new parent.
                const QString root = c == connectColumn(1)
                                         ? QStringLiteral("WHEN FormerObjectID = ?4 THEN ?5 ")
                                         : QString();
                // Without the first WHEN the root would keep its old parent, which is no member of
                // the branch and so falls to ELSE. Other links are mapped when they lead to a
                // member and stay as stored when they do not, as an empty connection does.
                values << QStringLiteral("CASE %1WHEN %2 IN %3 THEN %4 ELSE %2 END")
                              .arg(root, stored, members, mapped.arg(stored));
            } else {
                values << stored;
            }
        }
        QStringList names;
        for (const QString& c : t.columns)
            names << quoted(c);
        Statement put(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM RecycleRows WHERE "
                                         "BinID = ?1 AND TableName = '%4' ORDER BY rowid")
                              .arg(quoted(t.name), names.join(QStringLiteral(", ")),
                                   values.join(QStringLiteral(", ")), t.name));
        put.bind(1, entry.id);
        put.bind(2, newRoot);
        put.bind(3, entry.objectId.size() + 1);
        // Only the statement for Main contains ?4 and ?5.
        if (t.name == tables::Main) {
            put.bind(4, entry.objectId);
            put.bind(5, parent);
        }
        put.step();
    }
    // Rows of a table this profile no longer has would be lost: the restore is refused.
    Statement lost(db,
                   QStringLiteral("SELECT DISTINCT TableName FROM RecycleRows WHERE BinID = ?1"));
    // Read before the deletes below, while the table names are still there. The rows of known
    // tables are already written at this point, so the exception counts on the caller to roll
    // back.
    lost.bind(1, entry.id);
    while (lost.step())
        if (!known.contains(lost.text(0)))
            throw DatabaseError(
                QStringLiteral(
                    "Ветвь «%1» не может быть восстановлена: в профиле нет таблицы «%2».")
                    .arg(entry.name, lost.text(0)));
    Statement dropRows(db, QStringLiteral("DELETE FROM RecycleRows WHERE BinID = ?1"));
    dropRows.bind(1, entry.id);
    dropRows.step();
    // Goes last; an entry that is no longer in the bin is reported as an error instead of being
    // passed over.
    Statement dropEntry(db, QStringLiteral("DELETE FROM RecycleBin WHERE BinID = ?1"));
    dropEntry.bind(1, entry.id);
    dropEntry.stepChangingOne(QStringLiteral("Ветвь «%1» не найдена в корзине.").arg(entry.name));
}

} // namespace

QString recycleFolder(const QString& profileFolder) {
    return joinPath(profileFolder, QStringLiteral(".recycle"));
}

std::vector<BinEntry> ReadRecycleBin(Database& db) {
    std::vector<BinEntry> entries;
    if (!tableExists(db, BinTable))
        return entries;
    // The highest number is the newest entry, because nextBinId goes above all that are present.
    Statement st(db, QStringLiteral("SELECT BinID, FormerObjectID, ObjectName, DeletedAt, "
                                    "ObjectCount FROM RecycleBin ORDER BY BinID DESC"));
    while (st.step())
        entries.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.integer(4)});
    return entries;
}

BranchPlan PlanBinBranch(DataSet& main, const QString& profileFolder, const QString& objectId) {
    // Starts from the plan of a plain delete and changes where its folders go and what is done in
    // the database.
    BranchPlan plan = PlanDeleteBranch(main, profileFolder, objectId);
    Database& db = main.database();
    BinEntry entry;
    // Fixed while planning, because the folder names and the binned rows must carry the same
    // number: folder "123" of entry 7 goes to "7-123", the name that binFolderOf later works out
    // from the rows.
    entry.id = nextBinId(db);
    entry.objectId = objectId;
    {
        // The block puts the cursor back as soon as the name has been read.
        const KeptCursor kept(main);
        main.moveTo(main.find(col::ObjectID, objectId));
        entry.name = main.fieldText(col::ObjectName);
    }
    entry.deletedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    entry.objects = plan.removed.size();
    // The folders go into the bin instead of aside: nothing is left to remove afterwards.
    for (FolderRename& f : plan.folders)
        f.to = binFolderOf(profileFolder, entry.id, f.from.mid(f.from.lastIndexOf(u'/') + 1));
    plan.setAside.clear();
    if (!plan.folders.empty() && !entryExists(recycleFolder(profileFolder)))
        plan.made << recycleFolder(profileFolder);
    // The entry and the list are copied into the function, because it runs after this call has
    // returned.
    plan.alsoInDatabase = [entry, objects = plan.removed](Database& db) {
        binRows(db, entry, objects);
    };
    return plan;
}

bool OldPlaceFree(DataSet& main, const BinEntry& entry) {
    // An identifier of one character has no parent part to look for.
    if (entry.objectId.size() < 2)
        return false;
    const KeptCursor kept(main);
    // Dropping the last character gives the parent: 123 stood under 12, on connection 3.
    const int parent = main.find(col::ObjectID, entry.objectId.chopped(1));
    if (parent < 0)
        return false;
    main.moveTo(parent);
    const int k = entry.objectId.back().unicode() - u'0';
    // The range test comes first, so that a last character that is no child connection never
    // reaches connectColumn. The row test is needed besides the link test, since a row can have
    // the identifier without its parent linking to it.
    return k >= firstChildConnection(entry.objectId.chopped(1)) && k <= 6 &&
           !isLinkToObject(main, main.fieldText(connectColumn(k))) &&
           !rowExists(main.database(), entry.objectId);
}

BranchPlan PlanRestoreBranch(DataSet& main, const QString& profileFolder, const BinEntry& entry,
                             const QString& parent, int k) {
    BranchPlan plan;
    plan.profileFolder = profileFolder;
    plan.what = QStringLiteral("восстановление ветви «%1» из корзины").arg(entry.name);
    Database& db = main.database();
    {
        const KeptCursor kept(main);
        const int at = main.find(col::ObjectID, parent);
        if (at < 0 || !rowExists(db, parent))
            throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(parent));
        main.moveTo(at);
        if (isLinkToObject(main, main.fieldText(connectColumn(k)))) {
            // A refusal is returned, not thrown: the plan has no folders or rows to change yet,
            // and the cursor goes back on the way out.
            plan.refusal = Refusal::PositionTaken;
            return plan;
        }
    }
    const QString newRoot = childObjectId(parent, k);
    const QStringList members = membersOf(db, entry.id);
    // The parent's connection is going to name the root, so a branch without its root cannot be
    // attached.
    if (!members.contains(entry.objectId))
        throw DatabaseError(
            QStringLiteral("Ветвь «%1» в корзине повреждена: нет её корневого объекта.")
                .arg(entry.name));
    for (const QString& x : members) {
        // renamedObjectId is told to replace as many characters as the old root has, so an
        // identifier with another beginning would be turned into a wrong one.
        if (!x.startsWith(entry.objectId))
            throw DatabaseError(
                QStringLiteral("Ветвь «%1» в корзине повреждена: объект «%2» не из неё.")
                    .arg(entry.name, x));
        // Has to agree with the mapping in restoreRows, or an object's folder and its rows would
        // part: from root 123 to 145, 1234 is 1454 in both.
        const QString to = renamedObjectId(x, newRoot, int(entry.objectId.size()));
        if (rowExists(db, to)) {
            plan.refusal = Refusal::IdentifierTaken;
            plan.refusedId = to;
            return plan;
        }
        const QString folder = binFolderOf(profileFolder, entry.id, x);
        // An object that has no folder in the bin comes back with its rows alone.
        if (entryExists(folder))
            plan.folders.push_back({folder, objectFolderIn(profileFolder, to)});
    }
    // The parent's side of the new link; the root's side is written by restoreRows.
    plan.rows.push_back({parent, {{connectColumn(k), newRoot}}});
    plan.cursor = newRoot;
    plan.alsoInDatabase = [entry, newRoot, parent](Database& db) {
        restoreRows(db, entry, newRoot, parent);
    };
    return plan;
}

void PurgeRecycleBin(Database& db, const QString& profileFolder,
                     const std::vector<BinEntry>& entries) {
    JournaledChange change(db, profileFolder, QStringLiteral("очистка корзины"));
    // The folder names are worked out from the bin's rows, so they are collected before run
    // deletes those rows.
    for (const BinEntry& e : entries)
        for (const QString& x : membersOf(db, e.id))
            if (const QString folder = binFolderOf(profileFolder, e.id, x); entryExists(folder))
                change.remove(folder);
    change.run([&] {
        Statement rows(db, QStringLiteral("DELETE FROM RecycleRows WHERE BinID = ?1"));
        Statement entry(db, QStringLiteral("DELETE FROM RecycleBin WHERE BinID = ?1"));
        for (const BinEntry& e : entries) {
            rows.bind(1, e.id);
            rows.step();
            // Both statements serve every entry in turn and are reset before the next binding.
            rows.reset();
            entry.bind(1, e.id);
            entry.stepChangingOne(QStringLiteral("Ветвь «%1» не найдена в корзине.").arg(e.name));
            entry.reset();
        }
    });
}

} // namespace orv
