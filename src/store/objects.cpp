#include "store/objects.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"

#include <QDir>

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

Creation CreateChild(DataSet& main, const QString& profileFolder, const QString& parent, int k,
                     const QString& name) {
    if (!locateObject(main, parent))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(parent));
    const QString id = childObjectId(parent, k);
    if (main.find(col::ObjectID, id) >= 0)
        return Creation::DuplicateId;
    if (isLinkToObject(main, main.fieldText(connectColumn(k))))
        return Creation::PositionTaken;

    // The folder first: a row without its folder would be an object nobody can see.
    const QString folder = objectFolderIn(profileFolder, id);
    const bool made = !folderExists(folder) && QDir().mkdir(folder);
    if (!folderExists(folder))
        throw FileError(QStringLiteral("Не удаётся создать папку «%1».").arg(folder));
    try {
        Transaction change(main.database());
        main.edit();
        main.setField(connectColumn(k), id);
        main.post();
        main.append();
        main.setField(col::ObjectID, id);
        main.setField(col::ObjectName, name);
        main.setField(connectColumn(1), parent);
        for (int c = 2; c <= 6; ++c)
            main.setField(connectColumn(c), NoLink);
        main.post();
        change.commit();
    } catch (...) {
        // The database has rolled back; the folder and the table's rows follow it. The
        // error the user sees is the one that stopped the change, not a later one.
        const std::exception_ptr original = std::current_exception();
        if (made)
            QDir().rmdir(folder);
        reopenAfterRollback(main, parent);
        std::rethrow_exception(original);
    }
    locateObject(main, parent);
    return Creation::Created;
}

} // namespace orv
