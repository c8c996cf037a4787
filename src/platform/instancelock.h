#pragma once

#include <QString>

namespace orv {

// Takes the lock that lets only one copy of the program run: a locked file in
// $XDG_RUNTIME_DIR (or a folder of this user's own in the temp folder). The kernel lets
// it go when the process ends, also after a crash. False when another process holds it.
bool acquireInstanceLock(const QString& name);
QString instanceLockPath(const QString& name);

} // namespace orv
