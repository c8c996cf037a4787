#include "autostart/autostartentry.h"

#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>

namespace orv {

QString autostartFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = joinPath(QDir::homePath(), QStringLiteral(".config"));
    return joinPath(config, QStringLiteral("autostart"));
}

QString autostartEntryFile(const QString& valueName) {
    return joinPath(autostartFolder(), valueName + QStringLiteral(".desktop"));
}

QString desktopStringValue(const QString& text) {
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

// Exec= quoting of the desktop-entry rules: the path in double quotes, with the double
// quote, backtick, dollar and backslash escaped by a backslash; a literal % is doubled.
// The value is then a string of the key file, so a line break cannot end the line.
QString desktopExecValue(const QString& executablePath, const QString& arguments) {
    QString q;
    for (QChar c : executablePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            q += u'\\';
        if (c == u'%')
            q += u'%';
        q += c;
    }
    QString exec = u'"' + desktopStringValue(q) + u'"';
    if (!arguments.isEmpty())
        exec += u' ' + desktopStringValue(arguments);
    return exec;
}

// An entry is UTF-8 text without control characters; line breaks and tabs have escapes of
// their own. A path with anything else (a path of the system never has a NUL) cannot be
// written so that the launcher starts exactly that file.
bool desktopEntryCanHold(const QString& text) {
    if (!text.isValidUtf16())
        return false;
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t') || c.unicode() == 0x7f)
            return false;
    return true;
}

void writeAutostartEntry(const QString& valueName, const QString& executablePath,
                         const QString& arguments) {
    const QString file = autostartEntryFile(valueName);
    if (!desktopEntryCanHold(executablePath) || !desktopEntryCanHold(arguments))
        throw FileError(QStringLiteral("Не удаётся записать значение автозапуска «%1» (%2): путь "
                                       "программы содержит знаки, которые запись автозапуска не "
                                       "может хранить.")
                            .arg(valueName, file));
    QDir().mkpath(autostartFolder());
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvanta\n"
                                        "Exec=%1\nX-GNOME-Autostart-enabled=true\n")
                             .arg(desktopExecValue(executablePath, arguments));
    // Bound: the autostart folder, the user's own; a link at the entry's name is replaced.
    writeFileInside(autostartFolder(), file, text.toUtf8());
}

bool autostartEntryExists(const QString& valueName) {
    return QFile::exists(autostartEntryFile(valueName));
}

void deleteAutostartEntry(const QString& valueName) {
    QFile::remove(autostartEntryFile(valueName));
}

} // namespace orv
