#include "settings/autorunfile.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"

#include <QFileInfo>

namespace orv {

// "True", a folder name of at most 255 bytes and a number, with room to spare.
constexpr qint64 MaxAutorunFileBytes = 4096;

AutorunChoice ReadAutorunFile(const QString& path) {
    AutorunChoice autorun;
    QByteArray bytes;
    try {
        bytes = readFile(path, {MaxAutorunFileBytes});
    } catch (const FileError&) {
        // Missing, unreadable, too long, or a pipe or device in its place: autorun off, and
        // start-up goes on; the profile choice's "Выход" writes the file anew.
        return autorun;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    auto line = [&](int i) {
        QByteArray l = i < lines.size() ? lines[i] : QByteArray();
        if (l.endsWith('\r'))
            l.chop(1);
        return QString::fromUtf8(l);
    };
    if (line(0) != QStringLiteral("True"))
        return autorun;
    bool ok = false;
    const int index = line(2).trimmed().toInt(&ok);
    if (!ok)
        return autorun; // a broken third line is off too, not a stop of start-up
    autorun.Active = true;
    autorun.ProfileName = line(1);
    autorun.ProfileIndex = index;
    return autorun;
}

void WriteAutorunFile(const QString& path, bool on, const QString& profileName, int index) {
    // Both at once: a "%2" in the name is the name's own, not a place for the index.
    const QString text =
        on ? QStringLiteral("True\r\n%1\r\n%2\r\n").arg(profileName, QString::number(index))
           : QStringLiteral("False\r\n");
    // Bound: the Data folder that holds it; a link at its name is replaced.
    writeFileInside(QFileInfo(path).path(), path, text.toUtf8());
}

} // namespace orv
