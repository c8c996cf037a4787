#pragma once
// Decoded pictures kept by the program that draws them (the navigator window keeps one for
// the pictograms of its views), so an unchanged file is decoded only once.

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <exception>
#include <mutex>

namespace orv {

// A picture loaded in two steps, so that only the decoding needs to run side by side (a
// view's pictograms are decoded on several threads at once): lookUp looks at the file and
// into the cache and says whether that answered (no regular file there, or the picture as
// decoded before); otherwise decode decodes it and keeps it. A picture that cannot be
// decoded leaves its error here instead of raising it.
struct PictureLoad {
    QString path;
    QSize cover;
    QImage image;             // null: no regular file there, or it could not be decoded
    std::exception_ptr error; // why it could not be decoded
    qint64 fileSize = -1;     // the file as lookUp saw it
    qint64 mtimeNs = 0;
    quint64 inode = 0;
};

// Decoded pictures, keyed by path, size and modification time (and the size to cover), so
// a picture changed on disk is read again while an unchanged one is decoded only once; a file
// that cannot be decoded gives its error again until it changes on disk. The cache may be used
// from several threads.
class PictureCache {
public:
    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    bool lookUp(PictureLoad& load);
    void decode(PictureLoad& load); // may run on several threads at once
    // Both steps in turn.
    void load(PictureLoad& load);
    void clear();

private:
    struct Cached {
        qint64 size = 0;
        qint64 mtimeNs = 0;
        quint64 inode = 0;
        QSize cover;
        QImage image;
        std::exception_ptr error; // a file that could not be read stays refused until it changes
    };
    void clearLocked();
    // The outcome of decoding the file as lookUp saw it.
    void remember(const PictureLoad& load);

    // Shared by the threads that load a view's pictograms side by side; pictures are decoded
    // outside it.
    std::mutex m_lock;
    QHash<QString, Cached> m_pictures;
    qint64 m_bytes = 0;
};

} // namespace orv
