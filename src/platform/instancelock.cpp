#include "platform/instancelock.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

QString instanceLockPath(const QString& name) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !folderExists(folder)) {
        folder = joinPath(QDir::tempPath(), QStringLiteral("orvanta-%1").arg(::getuid()));
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    return joinPath(folder, name + QStringLiteral(".lock"));
}

bool acquireInstanceLock(const QString& name) {
    const QByteArray path = QFile::encodeName(instanceLockPath(name));
    // Close-on-exec: programs we start must not inherit the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no place for a lock: better one copy too many than none at all
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true; // the descriptor stays open until the process ends
}

} // namespace orv
