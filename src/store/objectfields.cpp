/*
 * Writes several columns of one object's row as a single edit inside a transaction, through the
 * caller's table cursor.
 */
#include "store/objectfields.h"

#include "store/database.h"
#include "store/dataset.h"
#include "store/objects.h"

namespace orv {

bool SetObjectFields(DataSet& main, const QString& objectId,
                     std::initializer_list<FieldValue> fields) {
    if (!locateObject(main, objectId))
        return false;
    try {
        Transaction change(main.database());
        main.edit();
        for (const FieldValue& f : fields)
            main.setField(f.first, f.second);
        main.post();
        change.commit();
    } catch (...) {
        // The transaction left scope before this handler began, so the reopen comes after its end;
        // the error is held to be rethrown afterwards.
        const std::exception_ptr original = std::current_exception();
        reopenAfterRollback(main, objectId);
        std::rethrow_exception(original);
    }
    return true;
}

} // namespace orv
