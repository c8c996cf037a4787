#pragma once
// Every window of the main program exists once for the whole run, created at start in a
// fixed order with the navigator first.

#include <QString>

namespace orv {

// programFolder: where Data and Save are; empty means the executable's folder.
void createWindows(const QString& programFolder = QString());
void destroyWindows();

} // namespace orv
