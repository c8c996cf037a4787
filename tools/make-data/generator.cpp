/*
 * Creates the target folder and its two menu subfolders first, then runs the writers for pictures,
 * cursors, texts and the template database, and ends with two small settings files written as raw
 * bytes.
 */
#include "make-data/generator.h"

#include "make-data/pictures.h"
#include "platform/filewriter.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "store/schema.h"

#include <QDir>
#include <QFileInfo>

namespace orv::data {

void writeBytes(const QString& path, const QByteArray& bytes) {
    // The enclosing folder comes from the path itself, so D/Autorun.dat is written with D.
    writeFileInside(QFileInfo(path).path(), path, bytes);
}

void writeDataFolder(const QString& folder) {
    QDir().mkpath(folder);
    QDir().mkpath(joinPath(folder, QStringLiteral("Menu1")));
    QDir().mkpath(joinPath(folder, QStringLiteral("Menu2")));
    writePictures(folder);
    writeCursorsAndIcon(folder);
    writeTexts(folder);
    writeTemplateDatabase(joinPath(folder, QStringLiteral("New.bas")));
    writeBytes(joinPath(folder, QStringLiteral("Autorun.dat")), QByteArrayLiteral("False\r\n"));
    // Learning mode off, both sub-options ticked, the four activation options on.
    writeBytes(joinPath(folder, QStringLiteral("Setting.dat")), QByteArray(1, char(0x7E)));
}

} // namespace orv::data
