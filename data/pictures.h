#pragma once
// The parts of the Data folder, each written by its own file of data/.

#include <QByteArray>
#include <QString>

namespace orv::data {

void writeBytes(const QString& path, const QByteArray& bytes);
// Frames, masks, navigator shape, menus, backgrounds (pictures.cpp, menus.cpp).
void writePictures(const QString& folder);
void writeMenuPictures(const QString& folder);
// Attack.ani, Move2.ani, Favorites.ico (cursors.cpp).
void writeCursorsAndIcon(const QString& folder);
// Help.htm, g.htm, Index.doc (texts.cpp).
void writeTexts(const QString& folder);

} // namespace orv::data
