#pragma once
// The repair of what the check of a profile found: nothing is lost, and what has lost its
// place is gathered under one object below the root.

#include <QString>

namespace orv {

class DataSet;
struct ProfileProblems;

// The name of the object under the root that receives terms, questions and results of lost
// objects.
QString lostAndFoundName();

// The name a link or a file in an object folder's place is given by the repair.
QString notAFolderName(const QString& profileFolder, const QString& id);

// Puts links and files in object folders' places aside, makes the missing folders, clears
// links that name no row, answers one-sided links where the identifier spells the path and
// removes empty folders without rows. What has lost its place goes to the lost-and-found
// object under the root (made when needed): terms, questions and results of missing objects,
// rows with a bad identifier (with their folder, found under that identifier's name) and
// folders without rows that hold files, each of these two as a new object below it. One journaled
// change with its folders; the table is reopened afterwards, or after a failure, which is
// raised.
void RepairProfile(DataSet& main, const QString& profileFolder, const ProfileProblems& problems);

} // namespace orv
