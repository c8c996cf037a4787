#pragma once
// The name checks: what a user may call an object, a document or a profile, and how long
// the texts of a profile may be where they are typed and where they are shown.

#include <QString>
#include <QStringList>

namespace orv {

// An object name and an index term are typed as one line of at most 255 characters, the
// width of a text column in the profile's first format. A text read from a profile is never
// laid out longer than that (nor a question or an answer on the test page longer than
// PageTextLimit): a profile from elsewhere may hold a name of megabytes.
constexpr qsizetype ObjectNameLimit = 255;
constexpr qsizetype TermLimit = 255;
constexpr qsizetype PageTextLimit = 2000;

// The text as shown where at most limit characters are laid out: a longer one keeps its
// first limit - 1 characters (never half of a pair) and ends with "…".
QString boundedText(const QString& text, qsizetype limit);

// A path of names from the root, as the finders show it: "Корень › Физика › Механика".
QString joinedNamePath(const QStringList& names);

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
