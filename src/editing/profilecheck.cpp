#include "editing/profilecheck.h"

#include "platform/ui.h"
#include "store/check.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/journal.h"

namespace orv {

void RecoverProfile(DataSet& main, const QString& profileFolder) {
    const QString done = RecoverInterruptedChange(main.database(), profileFolder);
    if (!done.isEmpty())
        messageBox(done);
}

bool CheckAndOfferRepair(DataSet& main, const QString& profileFolder) {
    FolderListing listing(profileFolder);
    return CheckAndOfferRepair(main, listing);
}

bool CheckAndOfferRepair(DataSet& main, FolderListing& listing) {
    const QString& profileFolder = listing.profileFolder();
    const ProfileProblems problems = CheckProfile(main, listing);
    for (const QString& folder : problems.setAside)
        DeleteDirectory(folder);
    if (problems.empty())
        return true;
    const QString what = QStringLiteral("Профиль повреждён.\n") + problems.describe();
    if (!problems.repairable()) {
        messageBox(what);
        return false;
    }
    if (!confirmBox(what + QStringLiteral("\n\nИсправить профиль? Недостающие папки будут "
                                          "созданы, неверные связи исправлены; ничего не будет "
                                          "удалено.")))
        return false;
    RepairProfile(main, profileFolder, problems);
    const ProfileProblems left = CheckProfile(main, profileFolder);
    if (!left.empty())
        messageBox(QStringLiteral("Исправлено не всё.\n") + left.describe());
    return left.empty();
}

} // namespace orv
