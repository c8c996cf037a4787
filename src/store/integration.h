#pragma once
// Copying another profile's tree into the open profile as a new branch. A plan is made
// first from both databases (the new identifiers, the rows with both links, the terms and
// questions, the folder copies, in order); it is then carried out in one transaction with
// its folder copies and undone whole when anything fails.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace orv {

class DataSet;

// The three tables of one profile, each through its own data set.
struct ProfileTables {
    DataSet& main;
    DataSet& terms;
    DataSet& questions;
};

// Identifier of the copy of the other profile's object: the prefix followed by the source
// identifier without its first cut characters, so that the other root "1" becomes the prefix.
QString IntegratedObjectID(const QString& sourceId, const QString& prefix, int cut);

struct IntegratedObject {
    QString source;  // identifier in the other profile
    QStringList row; // the copy's values of Main, in the order of mainColumns()
    const QString& id() const { return row.front(); }
};

enum class Integration {
    Ready,
    NoSourceRoot,    // the other profile has no root row
    PositionTaken,   // the parent's connection already leads to an object
    DuplicateId,     // a row already has one of the new identifiers
    FolderInTheWay,  // something stands where one of the new folders goes
    SourceUnfinished // the other profile holds a change a killed process left unfinished
};

// A branch of the other profile that the copy cannot hold: the child on connection 1 of the
// other root, since connection 1 of the copy's root leads to its parent.
struct LeftOutBranch {
    QString id, name;
    int objects = 0; // the branch's objects, as the copy would have walked them
};

struct IntegrationPlan {
    Integration check = Integration::Ready;
    QString offending; // the identifier or folder a refusal names

    QString parent; // the object the new branch hangs on
    int connection = 0;
    QString root; // the copy of the other root
    QString sourceFolder, targetFolder;
    std::vector<IntegratedObject> objects;     // every child before its parent
    std::vector<std::array<QString, 2>> terms; // ObjectID, Term
    std::vector<QVariantList> questions;       // ObjectID, then the thirteen question fields
    std::vector<QVariantList> results;         // the columns of Results, ObjectID the copy's
    std::optional<LeftOutBranch> leftOut;
    // Links in the other profile's object folders that lead outside their folder: the copy
    // leaves them out.
    QStringList leftOutLinks;
};

// Adds the object s of the other profile (source: its Main, open) with its branch to the
// plan, children first. Only a link that names the child's own identifier and an existing
// row is followed, so a damaged link is no child and the walk always ends.
void IntegrationBranch(IntegrationPlan& plan, DataSet& source, const QString& s,
                       const QString& prefix, quint8 cut);

// The plan for hanging the other profile's tree on connection k of parent. target.main is
// the open table of this profile; the other data sets only need their connections: they
// are opened here on this profile's and the other profile's tables. Nothing is written.
IntegrationPlan PlanIntegration(ProfileTables target, const QString& targetFolder,
                                const QString& parent, int k, ProfileTables source,
                                const QString& sourceFolder);

// Carries out a Ready plan on the open table: the parent's link, the rows, terms,
// questions and results in one transaction, and the folder copies, journaled so that a killed
// process leaves nothing half done. When anything fails the database rolls back, the copied folders
// are removed, the table is reopened and the error goes on. Either way the current directory
// is as before and the table's cursor ends on the parent's row.
void CarryOutIntegration(DataSet& main, const IntegrationPlan& plan);

} // namespace orv
