#pragma once
// The check of a profile as the user meets it: at every open and from the edit-profile
// dialog. What is wrong is told; a repair that loses nothing is offered. A profile whose
// faults lead outside it is not opened unless it is repaired.

#include <QString>

namespace orv {

class DataSet;
class FolderListing;
struct ProfileProblems;

// What is wrong, in a few lines for the user.
QString describeProblems(const ProfileProblems& problems);
// What the repair would do, for the question that offers it.
QString repairPlanOf(const ProfileProblems& problems);

// Finishes or undoes what a killed process left half done in the profile, telling the user
// which. A journal that cannot be applied is told, and the user may set it aside; false when
// it stays, and then the profile is not opened. Comes before the table of Main is opened.
bool RecoverProfile(DataSet& main, const QString& profileFolder);

enum class CheckResult {
    Sound,   // nothing is wrong, or the repair mended it
    Damaged, // faults are left that the navigator steps around: it may be opened
    Unsafe,  // faults are left that lead outside the profile: it must not be opened
};

// Checks the profile whose table of Main is open and removes the folders of deleted objects
// that were still waiting (one that cannot be removed is told once and kept under another
// name); when something is wrong, tells the user and offers the repair.
CheckResult CheckAndOfferRepair(DataSet& main, const QString& profileFolder);
// The same with the listing of the profile folder started before the table was opened.
CheckResult CheckAndOfferRepair(DataSet& main, FolderListing& listing);

} // namespace orv
