#pragma once
// The name checks: what a user may call an object, a document or a profile.

#include <QString>

namespace orv {

// True when the text is not empty and holds none of \ | / : < > * ? " §.
bool TestStrigCorrect(const QString& text);
// The message the editing dialogs show for a refused name (the section sign unlisted).
QString nameCharactersMessage();

// A name that may become a profile folder under Save: it passes TestStrigCorrect, is
// neither "." nor ".." (which would name Save itself or its parent) and holds no control
// character (the name is a line of "Autorun.dat").
bool ProfileNameCorrect(const QString& name);
// True when an entry of that name is in the Save folder, letter case not counted.
bool ProfileExists(const QString& name);
// Two profile names that name the same profile (letter case not counted).
bool sameProfileName(const QString& a, const QString& b);
// The two lines shown when a profile name or a root name is refused.
QString profileNameMessage();

} // namespace orv
