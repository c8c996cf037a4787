#pragma once
// Folder and name utilities shared by the editing and profile dialogs. None of them shows
// a message; the callers decide what to tell the user.

#include "store/names.h"

#include <QString>

namespace orv {

class DataSet;

// True when the folder exists and nothing holds it: no process we may inspect has a file
// or its current directory inside it, and a rename of it succeeds now.
bool PossibleRename(const QString& folder);
// Removes the folder with everything in it; the current directory is restored.
void DeleteDirectory(const QString& folder);
// Copies the source folder's content into the target, never overwriting; afterwards the
// current directory is the source's parent.
void CopyDirectory(const QString& source, const QString& target);

// Closes and reopens the shell's table around a busy test of the profile folder; when
// free, gives the shell's two queries the profile's database. Leaves the current
// directory in the Save folder.
bool TestProfileFree();
void ReleaseQueries();
void SelectTermsOf(DataSet& query, const QString& objectId);
void SelectQuestionsOf(DataSet& query, const QString& objectId);

} // namespace orv
