#pragma once
// "Autorun.dat": open a stored profile at start without asking.

#include "session/programstate.h"

#include <QString>

namespace orv {

// Reads the file into a AutorunChoice. A missing or unreadable file, one that is not a regular
// file or is longer than a few kilobytes, or a third line that is not a number, counts as
// autorun off.
AutorunChoice ReadAutorunFile(const QString& path);
// Writes the on form ("True", name, index) when on, else the off form ("False").
// Raises FileError when the file cannot be written.
void WriteAutorunFile(const QString& path, bool on, const QString& profileName, int index);

} // namespace orv
