#include "settings/runvalue.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace orv {

QString autostartFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = joinPath(QDir::homePath(), QStringLiteral(".config"));
    return joinPath(config, QStringLiteral("autostart"));
}

QString runValueFile(const QString& valueName) {
    return joinPath(autostartFolder(), valueName + QStringLiteral(".desktop"));
}

// Exec= quoting of the desktop-entry rules: the path in double quotes, with ", `, $ and \
// escaped by a backslash; a literal % is doubled.
static QString quotedExec(const QString& path) {
    QString q;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            q += u'\\';
        if (c == u'%')
            q += u'%';
        q += c;
    }
    QString escaped;
    // The value itself is a string of the key file: its backslashes are doubled once more.
    for (QChar c : q) {
        if (c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

void WriteRunValue(const QString& valueName, const QString& executablePath) {
    QDir().mkpath(autostartFolder());
    const QString file = runValueFile(valueName);
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvanta\n"
                                            "Exec=%1\nX-GNOME-Autostart-enabled=true\n")
                                 .arg(quotedExec(executablePath));
        out.write(text.toUtf8());
        if (out.commit())
            return;
    }
    throw FileError(QStringLiteral("Не удаётся записать значение автозапуска «%1» (%2): %3.")
                        .arg(valueName, file, out.errorString()));
}

bool RunValueExists(const QString& valueName) {
    return QFile::exists(runValueFile(valueName));
}

void DeleteRunValue(const QString& valueName) {
    QFile::remove(runValueFile(valueName));
}

} // namespace orv
