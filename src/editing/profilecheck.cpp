#include "editing/profilecheck.h"

#include "platform/errors.h"
#include "store/branches.h"
#include "store/check.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/journal.h"
#include "widgets/desktop.h"

namespace orv {

bool RecoverProfile(DataSet& main, const QString& profileFolder) {
    QString done;
    try {
        done = RecoverInterruptedChange(main.database(), profileFolder);
    } catch (const FileError& e) {
        // Neither finished nor undone, the change may have left rows and folders apart; the
        // check that follows finds what it left.
        if (!confirmBox(e.message() +
                        QStringLiteral("\n\nПрерванную операцию нельзя ни завершить, ни отменить. "
                                       "Отложить её журнал и проверить профиль? Без этого "
                                       "профиль не будет открыт.")))
            return false;
        done = QStringLiteral("Журнал отложен: «%1».").arg(SetAsideJournal(profileFolder));
    }
    if (!done.isEmpty())
        messageBox(done);
    return true;
}

CheckResult CheckAndOfferRepair(DataSet& main, const QString& profileFolder) {
    FolderListing listing(profileFolder);
    return CheckAndOfferRepair(main, listing);
}

namespace {

CheckResult resultOf(const ProfileProblems& problems) {
    return problems.empty()          ? CheckResult::Sound
           : problems.leadsOutside() ? CheckResult::Unsafe
                                     : CheckResult::Damaged;
}

} // namespace

CheckResult CheckAndOfferRepair(DataSet& main, FolderListing& listing) {
    const QString& profileFolder = listing.profileFolder();
    const ProfileProblems problems = CheckProfile(main, listing);
    if (const QStringList kept = RemoveSetAsideFolders(problems.setAside); !kept.isEmpty())
        messageBox(QStringLiteral("Папки удалённых объектов не удалось удалить: в них есть то, что "
                                  "удалить нельзя. Они оставлены, удалите их сами:\n") +
                   kept.join(u'\n'));
    if (problems.empty())
        return CheckResult::Sound;
    const QString what = QStringLiteral("Профиль повреждён.\n") + problems.describe();
    if (!problems.repairable()) {
        messageBox(what);
        return resultOf(problems);
    }
    QString question = what + QStringLiteral("\n\nИсправить профиль? ") + problems.repairPlan();
    if (problems.leadsOutside())
        question += QStringLiteral("\nБез исправления профиль не будет открыт.");
    if (!confirmBox(question))
        return resultOf(problems);
    RepairProfile(main, profileFolder, problems);
    const ProfileProblems left = CheckProfile(main, profileFolder);
    if (!left.empty())
        messageBox(QStringLiteral("Исправлено не всё.\n") + left.describe());
    return resultOf(left);
}

} // namespace orv
