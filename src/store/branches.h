#pragma once
// The branch operations: moving a branch to a free position, swapping two branches,
// exchanging the contents of two objects, deleting a branch. Each is planned first (the
// folder renames in order, the row changes, the identifier mapping), then executed as one
// transaction with its folder renames: when anything fails, the database rolls back, the
// folders already renamed are renamed back and the table is reopened.

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace orv {

class DataSet;
class Database;

// The identifier an object of a branch takes when the branch is hung elsewhere: the prefix,
// then the identifier without its first `cut` characters. With cut = the length of the
// branch root, the root becomes the prefix and root + tail becomes prefix + tail.
QString renamedObjectId(const QString& objectId, const QString& prefix, int cut);

// One rename of an entry of the profile folder (an object folder, or a link in its place).
struct FolderRename {
    QString from; // full paths
    QString to;
};

// New values for some columns of one row of Main, found by its identifier at that moment.
struct RowWrite {
    QString objectId;
    std::vector<std::pair<QString, QString>> fields; // column, value
};

// The terms and questions of one object pass to another identifier.
struct OwnerChange {
    QString from;
    QString to;
};

enum class Refusal {
    None,
    MarkedMissing,   // the marked object has no row any more
    PositionTaken,   // the chosen connection already leads to an object
    IdentifierTaken, // a new identifier already names a row (refusedId)
};

struct BranchPlan {
    Refusal refusal = Refusal::None;
    QString refusedId;

    // Executed in this order: rows removed, rows written, terms and questions passed on,
    // folders renamed; the folders are renamed back in reverse order on failure.
    QStringList removed; // objects whose rows, terms and questions go
    std::vector<RowWrite> rows;
    std::vector<OwnerChange> owners;
    std::vector<FolderRename> folders;
    QStringList made; // new empty folders, made before the renames
    // Old identifier and the one it ends with, for every object that is renamed.
    std::vector<std::pair<QString, QString>> mapping;
    // Folders of removed objects, set aside under names no object can have; the caller
    // deletes them once the plan is executed.
    QStringList setAside;
    QString cursor; // the row the table cursor stands on afterwards
    QString profileFolder;
    QString what; // the change in the user's words, for the journal
    // Rows of other tables written first in the same transaction (the recycle bin's).
    std::function<void(Database&)> alsoInDatabase;

    bool refused() const { return refusal != Refusal::None; }
};

// An entry of the profile folder that holds a deleted object's folder still waiting to be
// removed: the deletion is stored, so whatever a quit or a kill left of them goes at the next
// open. Takes the name in the file system's bytes.
bool isSetAsideName(const char* name);
// Removes set-aside folders (whole paths). One that cannot be removed (something in it may not
// be deleted) is renamed "<identifier> (не удалено)", a name no open tries again, so that it
// is told once; returns what is left: those names, or the set-aside name where even the
// rename failed.
QStringList RemoveSetAsideFolders(const QStringList& folders);

// The message a refused plan shows.
QString refusalMessage(const BranchPlan& plan);

// The number of objects a branch operation takes with root: root and everything below it;
// 0 when root has no row. The table's cursor stays where it was.
qsizetype BranchSize(DataSet& main, const QString& profileFolder, const QString& root);

// The marked branch as a new child of target on connection k; its root becomes target + k.
BranchPlan PlanMoveBranch(DataSet& main, const QString& profileFolder, const QString& marked,
                          const QString& target, int k);
// The two branches exchange their positions; the caller has made sure that neither lies in
// the other. The smaller one passes through identifiers that begin with "_".
BranchPlan PlanSwapBranches(DataSet& main, const QString& profileFolder, const QString& current,
                            const QString& marked);
// The two objects exchange their folders, names, programs, documents, terms and questions;
// identifiers and links stay.
BranchPlan PlanChangePlaces(DataSet& main, const QString& profileFolder, const QString& current,
                            const QString& marked);
// The object with its whole branch, children first, and the parent's link to it.
BranchPlan PlanDeleteBranch(DataSet& main, const QString& profileFolder, const QString& objectId);

// One transaction with the folder renames, journaled so that a killed process leaves nothing
// half done; on failure everything is as before and the original error goes on. Afterwards
// the table is reopened with its cursor on plan.cursor.
void ExecutePlan(DataSet& main, const BranchPlan& plan);

} // namespace orv
