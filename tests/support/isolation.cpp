/*
 * Sets environment variables that Qt reads at start, so it must run before the application object
 * is built.
 */
#include "tests/support/isolation.h"

#include <QDir>
#include <QFile>

namespace orv::test {

void pointUserFoldersInto(const QString& folder) {
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* var :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = folder + u'/' + QString::fromLatin1(var);
        QDir().mkpath(dir);
        // A runtime folder must be open to its owner alone.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
}

} // namespace orv::test
