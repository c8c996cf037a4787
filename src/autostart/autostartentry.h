#pragma once
// Starting with the desktop session: the autostart entry that stands in for the Run value.
// The same three operations serve Orvanta, Setup and UnInstall.

#include <QString>

namespace orv {

// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
QString autostartFolder();
// The entry of a value name: autostartFolder()/<name>.desktop.
QString autostartEntryFile(const QString& valueName);

// Creates or overwrites the entry so that it starts the given executable, with the given
// arguments when there are any. Raises FileError when it cannot be written.
void writeAutostartEntry(const QString& valueName, const QString& executablePath,
                         const QString& arguments = QString());
// True when the entry exists, whatever it holds.
bool autostartEntryExists(const QString& valueName);
// Removes the entry if it exists; reports nothing.
void deleteAutostartEntry(const QString& valueName);

// Desktop entries (this one and the installer's menu entries) share the key-file rules:
// a string value with backslashes, line breaks and tabs escaped, and an Exec= value that
// runs the executable, followed by the arguments when there are any.
QString desktopStringValue(const QString& text);
QString desktopExecValue(const QString& executablePath, const QString& arguments = QString());
// Whether an entry can hold the text as it is: valid UTF-16 without a control character but
// the line breaks and the tab, which have escapes. Every entry refuses any other text.
bool desktopEntryCanHold(const QString& text);

inline const QString AutostartEntryName = QStringLiteral("Orvanta_1_0");

} // namespace orv
