#pragma once
// Our JPEG codec over libjpeg. Decoding gives a QImage in Format_RGB32 (what the raster
// operations of the navigator work on); encoding writes 24-bit colour. A damaged or
// truncated file raises JpegError, never crashes or ends the process.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orv {

QImage decodeJpeg(const QByteArray& data, const QString& nameForErrors);
QImage readJpeg(const QString& path);

QByteArray encodeJpeg(const QImage& image, int quality = 80);
void writeJpeg(const QImage& image, const QString& path, int quality = 80);

// Decoded pictures, keyed by path, size and modification time, so a picture changed on
// disk is read again while an unchanged one is decoded only once.
QImage loadPictureCached(const QString& path);
// The same for a picture that may be missing: null when no file is there. A file that
// cannot be decoded raises its JpegError again on every call until it changes on disk.
QImage loadPictureIfPresent(const QString& path);
void clearPictureCache();

} // namespace orv
