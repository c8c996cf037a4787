#include "settings/autorunfile.h"

#include "platform/errors.h"

#include <QFile>
#include <QSaveFile>

namespace orv {

TAutorun ReadAutorunFile(const QString& path) {
    TAutorun autorun;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return autorun; // a missing file is autorun off; start-up goes on
    const QList<QByteArray> lines = file.readAll().split('\n');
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
    const QString text = on ? QStringLiteral("True\r\n%1\r\n%2\r\n").arg(profileName).arg(index)
                            : QStringLiteral("False\r\n");
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        if (file.commit())
            return;
    }
    throw InOutError(
        QStringLiteral("Не удаётся записать файл «%1»: %2.").arg(path, file.errorString()));
}

} // namespace orv
