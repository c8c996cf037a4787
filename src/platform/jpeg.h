#pragma once
// Our JPEG codec over libjpeg. Decoding gives a QImage in Format_RGB32 (what the raster
// operations of the navigator work on); encoding writes 24-bit colour. A damaged or
// truncated file raises JpegError, never crashes or ends the process. A picture whose
// width x height exceeds the pixel budget is refused before any buffer is made for it.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace orv {

// The largest file read as a picture, and the most pixels one decoded picture may have
// (8192 x 4096 at 4 bytes a pixel: 128 MB).
inline constexpr qint64 MaxJpegFileBytes = 64ll << 20;
inline constexpr qint64 MaxPicturePixels = 32ll << 20;

// cover: the size the picture must still cover when decoded. libjpeg then decodes it at
// the smallest of its scales 1/8 ... 8/8 that gives at least that width and height; an
// empty size decodes at full size. A picture is never enlarged.
QImage decodeJpeg(const QByteArray& data, const QString& nameForErrors, QSize cover = {});
QImage readJpeg(const QString& path, QSize cover = {});

QByteArray encodeJpeg(const QImage& image, int quality = 80);
// Written by the one file writer, whose bound is the folder no link may lie in below.
void writeJpeg(const QImage& image, const QString& bound, const QString& path, int quality = 80);

} // namespace orv
