#pragma once
// The check of a profile as the user meets it: at every open and from the edit-profile
// dialog. What is wrong is told; a repair that loses nothing is offered.

#include <QString>

namespace orv {

class DataSet;
class FolderListing;

// Finishes or undoes what a killed process left half done in the profile, telling the user
// which. Comes before the table of Main is opened.
void RecoverProfile(DataSet& main, const QString& profileFolder);

// Checks the profile whose table of Main is open and removes the folders of deleted objects
// that were still waiting; when something is wrong, tells the user and offers the repair.
// True when the profile was found sound or was repaired.
bool CheckAndOfferRepair(DataSet& main, const QString& profileFolder);
// The same with the listing of the profile folder started before the table was opened.
bool CheckAndOfferRepair(DataSet& main, FolderListing& listing);

} // namespace orv
