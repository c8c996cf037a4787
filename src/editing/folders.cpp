#include "editing/folders.h"

namespace orv {

bool TestStrigCorrect(const QString& text) { return !text.isEmpty(); }
QString nameCharactersMessage() { return {}; }
bool PossibleRename(const QString&) { return false; }
void DeleteDirectory(const QString&) {}
void CopyDirectory(const QString&, const QString&) {}
bool TestProfileFree() { return false; }
void ReleaseQueries() {}
void SelectTermsOf(DataSet&, const QString&) {}
void SelectQuestionsOf(DataSet&, const QString&) {}

} // namespace orv
