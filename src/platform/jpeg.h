#pragma once
// Our JPEG codec over libjpeg. Decoding gives a QImage in Format_RGB32 (what the raster
// operations of the navigator work on); encoding writes 24-bit colour. A damaged or
// truncated file raises JpegError, never crashes or ends the process. A picture whose
// width x height exceeds the pixel budget is refused before any buffer is made for it.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <exception>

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

// Decoded pictures, keyed by path, size and modification time (and the size to cover), so
// a picture changed on disk is read again while an unchanged one is decoded only once; a file
// that cannot be decoded gives its error again until it changes on disk. The cache may be used
// from several threads.
//
// A picture is loaded in two steps, so that only the decoding needs to run side by side (a
// view's pictograms are decoded on several threads at once): lookUpPicture looks at the file
// and into the cache and says whether that answered (no regular file there, or the picture as
// decoded before); otherwise decodePicture decodes it and keeps it. A picture that cannot be
// decoded leaves its error here instead of raising it.
struct PictureLoad {
    QString path;
    QSize cover;
    QImage image;             // null: no regular file there, or it could not be decoded
    std::exception_ptr error; // why it could not be decoded
    qint64 fileSize = -1;     // the file as lookUpPicture saw it
    qint64 mtimeNs = 0;
    quint64 inode = 0;
};
bool lookUpPicture(PictureLoad& load);
void decodePicture(PictureLoad& load); // may run on several threads at once
// Both steps in turn.
void loadPictureIfPresent(PictureLoad& load);

void clearPictureCache();

} // namespace orv
