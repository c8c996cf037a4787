/*
 * Finds objects by their links and creates child objects. Creation first checks the parent, the
 * new identifier, the parent's connection and the place of the folder, all before anything is
 * written. The rows are then written inside a journaled change that also makes the folder when it
 * is missing. These functions share the table's cursor, so the order of moves and field reads
 * matters.
 */
#include "store/objects.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/journal.h"
#include "store/layout.h"

namespace orv {

bool locateObject(DataSet& main, const QString& link) {
    return isLinkText(link) && main.locate(col::ObjectID, link);
}

bool isLinkToObject(DataSet& main, const QString& link) {
    return isLinkText(link) && main.find(col::ObjectID, link) >= 0;
}

void reopenAfterRollback(DataSet& main, const QString& objectId) {
    try {
        main.cancel();
        main.reopen();
        if (!objectId.isEmpty())
            locateObject(main, objectId);
    } catch (...) {
        // The table stays closed; the next use says so. The original error matters more.
    }
}

void addChildRows(DataSet& main, const QString& parent, int k, const QString& id,
                  const QString& name) {
    if (!locateObject(main, parent))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(parent));
    // The parent is edited and posted first, while the cursor still stands on it; the append then
    // moves on to the new row.
    main.edit();
    main.setField(connectColumn(k), id);
    main.post();
    main.append();
    main.setField(col::ObjectID, id);
    main.setField(col::ObjectName, name);
    // Connection 1 of the child is its link back to the parent, so only connections 2 to 6 start
    // without a link.
    main.setField(connectColumn(1), parent);
    for (int c = 2; c <= 6; ++c)
        main.setField(connectColumn(c), NoLink);
    main.post();
}

Creation CreateChild(DataSet& main, const QString& profileFolder, const QString& parent, int k,
                     const QString& name) {
    // This also places the cursor for the connection test below, which reads the parent's row; the
    // identifier lookup in between does not move it.
    if (!locateObject(main, parent))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(parent));
    const QString id = childObjectId(parent, k);
    if (main.find(col::ObjectID, id) >= 0)
        return Creation::DuplicateId;
    if (isLinkToObject(main, main.fieldText(connectColumn(k))))
        return Creation::PositionTaken;

    const QString folder = objectFolderIn(profileFolder, id);
    const EntryKind there = entryKind(folder);
    if (there != EntryKind::None && there != EntryKind::Folder)
        throw FileError(
            QStringLiteral("Не удаётся создать папку «%1»: на её месте файл или ссылка.")
                .arg(folder));
    JournaledChange change(main.database(), profileFolder,
                           QStringLiteral("создание объекта «%1»").arg(id));
    // A folder that already stood there is not made a step of the change, so undoing the change
    // leaves it alone.
    if (there == EntryKind::None)
        change.make(folder);
    try {
        change.run([&] { addChildRows(main, parent, k, id, name); });
    } catch (...) {
        // The database has rolled back and the folder went with it; the table's rows follow.
        // The error the user sees is the one that stopped the change.
        reopenAfterRollback(main, parent);
        // This is still the error from the run, since the reopen swallows its own failures.
        throw;
    }
    // The added rows left the cursor on the child.
    locateObject(main, parent);
    return Creation::Created;
}

} // namespace orv
