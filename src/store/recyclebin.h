#pragma once
// The recycle bin of a profile: a deleted branch keeps its rows and folders until the bin is
// emptied, and can be put back. Its rows live in two tables of their own, RecycleBin (one row
// per deleted branch) and RecycleRows (every row the branch took from any table with an
// ObjectID column, its values as a JSON object), and its folders under ".recycle" in the
// profile folder as "<entry>-<identifier>". Both are only additions: a reader that knows
// neither table nor looks at entries whose names begin with a dot sees a profile without the
// branch, and nothing of it as a stray term, question or folder to repair.

#include "store/branches.h"

#include <QString>
#include <vector>

namespace orv {

class Database;
class DataSet;

QString recycleFolder(const QString& profileFolder);

struct BinEntry {
    qint64 id = 0;
    QString objectId;  // the root of the branch where it stood
    QString name;      // the root's name
    QString deletedAt; // ISO date and time
    qint64 objects = 0;
};

// Newest first; empty when the profile has no bin yet.
std::vector<BinEntry> ReadRecycleBin(Database& db);

// The delete of a branch, into the bin: rows, terms, questions, whatever else an object
// owns, and folders. Executed with ExecutePlan like every branch operation.
BranchPlan PlanBinBranch(DataSet& main, const QString& profileFolder, const QString& objectId);

// Whether the branch's old place takes it: its parent is there and the parent's connection
// leads to no object.
bool OldPlaceFree(DataSet& main, const BinEntry& entry);

// The branch back as the child of parent on connection k, its identifiers mapped as a move
// maps them (the root becomes parent + k); the entry leaves the bin.
BranchPlan PlanRestoreBranch(DataSet& main, const QString& profileFolder, const BinEntry& entry,
                             const QString& parent, int k);

// Removes the entries for good, rows and folders, in one journaled change.
void PurgeRecycleBin(Database& db, const QString& profileFolder,
                     const std::vector<BinEntry>& entries);

} // namespace orv
