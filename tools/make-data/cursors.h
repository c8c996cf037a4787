#pragma once
// Writing Windows cursor and icon files: .cur/.ico images (32-bit colour with an AND mask)
// and RIFF "ACON" animated cursors built from them.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <vector>

namespace orv::data {

// An .ico file (type 1) with one image per entry, or a .cur file (type 2) whose entries
// carry the hotspot.
QByteArray encodeIconFile(const std::vector<QImage>& images);
QByteArray encodeCursorFile(const QImage& image, QPoint hotspot);

// An animated cursor: one frame per image, shown for the given number of jiffies
// (1/60 s). One value applies to every frame; otherwise one value per frame.
QByteArray encodeAniCursor(const std::vector<QImage>& frames, QPoint hotspot,
                           const std::vector<int>& jiffies);

} // namespace orv::data
