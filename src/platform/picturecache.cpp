#include "platform/picturecache.h"

#include "platform/errors.h"
#include "platform/jpeg.h"

#include <QFile>
#include <sys/stat.h>

namespace orv {

namespace {

constexpr qint64 CacheLimit = 96ll << 20;

qint64 mtimeNsOf(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool regularFile(const QString& path, struct stat& st) {
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// One stat serves the existence test and the cache's freshness test. A file is replaced
// whole (written beside and renamed over), so a new version is a new inode, told apart even
// when it has the old size and was written within the same tick of the file system's clock.
bool PictureCache::lookUp(PictureLoad& load) {
    load.image = QImage();
    load.error = nullptr;
    load.fileSize = -1;
    struct stat st;
    if (!regularFile(load.path, st))
        return true;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_pictures.constFind(load.path);
        if (it != m_pictures.constEnd() && it->size == qint64(st.st_size) &&
            it->mtimeNs == mtimeNsOf(st) && it->inode == quint64(st.st_ino) &&
            it->cover == load.cover) {
            load.image = it->image;
            load.error = it->error;
            return true;
        }
    }
    load.fileSize = qint64(st.st_size);
    load.mtimeNs = mtimeNsOf(st);
    load.inode = quint64(st.st_ino);
    return false;
}

// Refused as it is on disk now (a pipe, a file too large, a damaged picture): the error is
// kept until the file changes.
void PictureCache::decode(PictureLoad& load) {
    try {
        load.image = readJpeg(load.path, load.cover);
        load.error = nullptr;
    } catch (const Error&) {
        load.image = QImage();
        load.error = std::current_exception();
    }
    remember(load);
}

void PictureCache::load(PictureLoad& load) {
    if (!lookUp(load))
        decode(load);
}

void PictureCache::clear() {
    std::lock_guard lock(m_lock);
    clearLocked();
}

void PictureCache::clearLocked() {
    m_pictures.clear();
    m_bytes = 0;
}

void PictureCache::remember(const PictureLoad& load) {
    std::lock_guard lock(m_lock);
    if (m_bytes > CacheLimit)
        clearLocked();
    m_bytes += load.image.sizeInBytes();
    m_pictures.insert(load.path, Cached{load.fileSize, load.mtimeNs, load.inode, load.cover,
                                        load.image, load.error});
}

} // namespace orv
