/*
 * Writes a help page, a page for objects without questions and an empty RTF document into the
 * given folder.
 */
#include "data/pictures.h"

#include "platform/paths.h"

namespace orv::data {

void writeTexts(const QString& folder) {
    // The Russian text is stored as UTF-8 because the page's meta tag declares it; another
    // encoding would show as garbage.
    writeBytes(joinPath(folder, QStringLiteral("Help.htm")),
               QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Справка</title></head>"
                              "<body><h1>Orvanta</h1></body></html>")
                   .toUtf8());
    writeBytes(joinPath(folder, QStringLiteral("g.htm")),
               QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                              "<p>У этого объекта нет контрольных вопросов.</p></body></html>")
                   .toUtf8());
    writeBytes(joinPath(folder, QStringLiteral("Index.doc")),
               QByteArrayLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 \\par}"));
}

} // namespace orv::data
