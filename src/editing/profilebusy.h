#pragma once
// The folder and name utilities of the editing and profile dialogs, and the shared steps
// that bind the navigator's queries around a busy test of the open profile.

#include "store/folders.h"
#include "store/names.h"

#include <QString>

namespace orv {

class DataSet;

// Closes and reopens the shell's table around a busy test of the profile folder; when
// free, gives the shell's two queries the profile's database. Leaves the current
// directory in the Save folder.
bool TestProfileFree();
void ReleaseQueries();
void SelectTermsOf(DataSet& query, const QString& objectId);
void SelectQuestionsOf(DataSet& query, const QString& objectId);

} // namespace orv
