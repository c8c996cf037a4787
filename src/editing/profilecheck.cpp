/*
 * Brings a profile into a usable state: it settles an interrupted change, checks rows against
 * folders, and offers a repair. RecoverProfile deals with the journal and should come first,
 * because the check then sees what recovery left. CheckAndOfferRepair turns the problems found
 * into a message and a question, repairs only after consent, and checks again. Its result
 * describes the state after the last check made, not whether the user agreed.
 */
#include "editing/profilecheck.h"

#include "platform/errors.h"
#include "store/branches.h"
#include "store/check.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/journal.h"
#include "store/repair.h"
#include "widgets/desktop.h"

namespace orv {

// Returns false only when the user declines to set the journal aside; the caller must then not go
// on to open the profile. Only a FileError leads to that question, and other exceptions go through
// to the caller.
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
    // An empty text means there is nothing to tell, and the user sees no message.
    if (!done.isEmpty())
        messageBox(done);
    return true;
}

// For callers that have no listing of their own; it lives just for this call.
CheckResult CheckAndOfferRepair(DataSet& main, const QString& profileFolder) {
    FolderListing listing(profileFolder);
    return CheckAndOfferRepair(main, listing);
}

namespace {

// A few of many, for a line of a message.
QString some(const QStringList& items) {
    // With 7 items the text holds the first five, separated by commas, and then says that there
    // are 2 more.
    constexpr int Shown = 5;
    QString text = items.mid(0, Shown).join(QStringLiteral(", "));
    if (items.size() > Shown)
        text += QStringLiteral(" и ещё %1").arg(items.size() - Shown);
    return text;
}

// Bad identifiers can be empty or very long, and either would make the line unreadable. One of 30
// characters is cut to its first 24 plus an ellipsis; one of exactly 24 is shown whole.
QString shownId(const QString& id) {
    if (id.isEmpty())
        return QStringLiteral("без идентификатора");
    constexpr int Longest = 24;
    return QStringLiteral("«%1»").arg(id.size() > Longest ? id.left(Longest) + u'…' : id);
}

// Rows may name no owner at all; the words put in place of an empty identifier keep such an entry
// visible in the list.
QString ownerList(const QStringList& ids) {
    QStringList shown;
    for (const QString& id : ids)
        shown << (id.isEmpty() ? QStringLiteral("без объекта") : id);
    return some(shown);
}

} // namespace

// Gives one line for each kind of problem present, and an empty string when there is none. It
// serves both the first report and the report of what a repair left.
QString describeProblems(const ProfileProblems& p) {
    QStringList lines;
    const auto linkIds = [](const std::vector<LinkFault>& faults) {
        QStringList ids;
        for (const LinkFault& f : faults)
            ids << QStringLiteral("%1 → %2").arg(f.from, f.to);
        return ids;
    };
    if (!p.linkedFolders.isEmpty())
        lines << QStringLiteral("Символические ссылки на месте папок объектов (могут вести за "
                                "пределы профиля): %1.")
                     .arg(some(p.linkedFolders));
    if (!p.blockedFolders.isEmpty())
        lines << QStringLiteral("Файлы на месте папок объектов: %1.").arg(some(p.blockedFolders));
    if (!p.missingFolders.isEmpty())
        lines << QStringLiteral("Объекты без папки: %1.").arg(some(p.missingFolders));
    if (!p.badIds.empty()) {
        QStringList rows;
        for (const BadIdRow& b : p.badIds)
            rows << QStringLiteral("%1 («%2»)").arg(shownId(b.id), b.name);
        lines << QStringLiteral("Объекты с неверным идентификатором: %1.").arg(some(rows));
    }
    if (!p.danglingLinks.empty())
        lines << QStringLiteral("Связи с несуществующими объектами: %1.")
                     .arg(some(linkIds(p.danglingLinks)));
    // Both kinds look the same to the user, so they share one line. They are joined in a copy
    // because the problems are passed as const.
    if (!p.oneSided.empty() || !p.unanswerable.empty()) {
        std::vector<LinkFault> all = p.oneSided;
        all.insert(all.end(), p.unanswerable.begin(), p.unanswerable.end());
        lines << QStringLiteral("Односторонние связи: %1.").arg(some(linkIds(all)));
    }
    if (!p.strayTermObjects.isEmpty())
        lines << QStringLiteral("Термины несуществующих объектов: %1.")
                     .arg(ownerList(p.strayTermObjects));
    if (!p.strayQuestionObjects.isEmpty())
        lines << QStringLiteral("Вопросы несуществующих объектов: %1.")
                     .arg(ownerList(p.strayQuestionObjects));
    if (!p.strayResultObjects.isEmpty())
        lines << QStringLiteral("Результаты тестов несуществующих объектов: %1.")
                     .arg(ownerList(p.strayResultObjects));
    if (!p.foldersWithoutRows.isEmpty())
        lines << QStringLiteral("Папки без объектов: %1.").arg(some(p.foldersWithoutRows));
    if (!p.emptyFoldersWithoutRows.isEmpty())
        lines << QStringLiteral("Пустые папки без объектов: %1.")
                     .arg(some(p.emptyFoldersWithoutRows));
    return lines.join(u'\n');
}

// Names only steps that the problems call for, grouped by remedy rather than by problem.
// Unanswerable links add no step here, although describeProblems lists them. This text must be
// kept in step with what RepairProfile does.
QString repairPlanOf(const ProfileProblems& p) {
    QStringList steps;
    if (!p.linkedFolders.isEmpty() || !p.blockedFolders.isEmpty())
        steps << QStringLiteral("ссылки и файлы на месте папок объектов получат имена "
                                "«… (не папка)»");
    if (!p.missingFolders.isEmpty())
        steps << QStringLiteral("недостающие папки будут созданы");
    if (!p.danglingLinks.empty() || !p.oneSided.empty())
        steps << QStringLiteral("неверные связи исправлены");
    if (!p.emptyFoldersWithoutRows.isEmpty())
        steps << QStringLiteral("пустые папки без объектов удалены");
    // Five kinds of problem share this step, because whatever has no valid object is gathered
    // under one lost-and-found object.
    if (!p.badIds.empty() || !p.foldersWithoutRows.isEmpty() || !p.strayTermObjects.isEmpty() ||
        !p.strayQuestionObjects.isEmpty() || !p.strayResultObjects.isEmpty())
        steps << QStringLiteral("объекты с неверным идентификатором, папки без объектов, термины, "
                                "вопросы и результаты тестов без объектов перенесены в объект «%1»")
                     .arg(lostAndFoundName());
    QString plan = steps.join(QStringLiteral(", "));
    // The steps are written in lower case to be joined by commas, so the first letter is raised
    // afterwards; indexing an empty string would be invalid.
    if (!plan.isEmpty())
        plan[0] = plan[0].toUpper();
    return plan + QStringLiteral(". Ничего не будет потеряно.");
}

namespace {

// Soundness is tested first; among damaged profiles, those that lead outside their folder rank as
// Unsafe, whatever else is wrong with them.
CheckResult resultOf(const ProfileProblems& problems) {
    return problems.empty()          ? CheckResult::Sound
           : problems.leadsOutside() ? CheckResult::Unsafe
                                     : CheckResult::Damaged;
}

} // namespace

CheckResult CheckAndOfferRepair(DataSet& main, FolderListing& listing) {
    const QString& profileFolder = listing.profileFolder();
    const ProfileProblems problems = CheckProfile(main, listing);
    // Done even when the profile proves sound, since folders set aside by earlier deletions are
    // leftovers and not damage. The returned list holds those that could not be removed, and they
    // do not affect the result.
    if (const QStringList kept = RemoveSetAsideFolders(problems.setAside); !kept.isEmpty())
        messageBox(QStringLiteral("Папки удалённых объектов не удалось удалить: в них есть то, что "
                                  "удалить нельзя. Они оставлены, удалите их сами:\n") +
                   kept.join(u'\n'));
    if (problems.empty())
        return CheckResult::Sound;
    const QString what = QStringLiteral("Профиль повреждён.\n") + describeProblems(problems);
    // With no repair to offer, the user gets a plain message instead of a question, and the result
    // still separates Damaged from Unsafe.
    if (!problems.repairable()) {
        messageBox(what);
        return resultOf(problems);
    }
    QString question = what + QStringLiteral("\n\nИсправить профиль? ") + repairPlanOf(problems);
    if (problems.leadsOutside())
        question += QStringLiteral("\nБез исправления профиль не будет открыт.");
    // Declining changes nothing, so the problems already found decide the result.
    if (!confirmBox(question))
        return resultOf(problems);
    RepairProfile(main, profileFolder, problems);
    // Checks by path and not through the listing, which was created before the repair changed the
    // folders.
    const ProfileProblems left = CheckProfile(main, profileFolder);
    if (!left.empty())
        messageBox(QStringLiteral("Исправлено не всё.\n") + describeProblems(left));
    // A partial repair can still end as Damaged or Unsafe; Sound requires that the second check
    // found nothing.
    return resultOf(left);
}

} // namespace orv
