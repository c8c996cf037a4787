/*
 * Reads a whole regular file into memory within a byte limit. Both public readers go through
 * readBounded, which checks type and size by path, opens the file, checks the opened descriptor
 * again and reads to the end or one byte past the limit. Failures leave as a FileError built by
 * readError.
 */
#include "platform/filereader.h"

#include "platform/errors.h"
#include "platform/systemerror.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw readError(path, why);
}

void needRegular(const QString& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        refuse(path, QStringLiteral("это папка, а не файл"));
    if (!S_ISREG(st.st_mode))
        refuse(path, QStringLiteral("это не обычный файл (канал, устройство или сокет)"));
}

void needSize(const QString& path, qint64 size, FileLimit limit) {
    if (size > limit.maxBytes && !limit.cutLonger)
        refuse(path, QStringLiteral("он слишком велик (%1 байт, допустимо не больше %2)")
                         .arg(size)
                         .arg(limit.maxBytes));
}

// Closes the descriptor on each way out of readBounded, including the throws from refuse.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

std::optional<QByteArray> readBounded(const QString& path, FileLimit limit, bool missingIsError) {
    const QByteArray name = QFile::encodeName(path);
    // Looked at before opening, so that opening a device has no effect of its own.
    struct stat st;
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        // An empty path skips stat and counts as missing. Only ENOENT can give nullopt; a denied
        // permission raises even for readFileIfPresent.
        const int error = path.isEmpty() ? ENOENT : errno;
        if (error == ENOENT && !missingIsError)
            return std::nullopt;
        refuse(path, error == ENOENT ? QStringLiteral("файл не найден") : systemErrorText(error));
    }
    needRegular(path, st);
    needSize(path, qint64(st.st_size), limit);

    // Without blocking: a pipe put in the file's place between the two looks never waits.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        refuse(path, systemErrorText(errno));
    const Descriptor guard{fd};
    if (::fstat(fd, &st) != 0)
        refuse(path, systemErrorText(errno));
    // The path may name another file since stat, so the descriptor's own type and size decide.
    needRegular(path, st);
    needSize(path, qint64(st.st_size), limit);

    // A file that grows while it is read still ends at the limit (one byte more tells).
    const qint64 want = std::min<qint64>(limit.maxBytes, qint64(st.st_size)) + 1;
    // With a limit of 100 and a file of 10 bytes this is 11: after 10 bytes the next read returns
    // 0, with no resize.
    QByteArray bytes(qsizetype(want), Qt::Uninitialized);
    qint64 have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > limit.maxBytes)
                break;
            // At 11 bytes read, 11 * 2 + 4096 gives 4118, which a limit of 100 caps at 101.
            bytes.resize(qsizetype(std::min<qint64>(limit.maxBytes + 1, have * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(path, systemErrorText(errno));
        if (n == 0)
            break;
        have += n;
    }
    if (have > limit.maxBytes) {
        // Raises unless cutLonger is set; past it, the extra byte is dropped.
        needSize(path, have, limit);
        have = limit.maxBytes;
    }
    bytes.truncate(qsizetype(have));
    return bytes;
}

} // namespace

FileError readError(const QString& path, const QString& why) {
    return FileError(QStringLiteral("Не удаётся прочитать файл «%1»: %2.").arg(path, why));
}

QByteArray readFile(const QString& path, FileLimit limit) {
    // Always holds a value: with missingIsError true, a missing file raises instead.
    return *readBounded(path, limit, true);
}

std::optional<QByteArray> readFileIfPresent(const QString& path, FileLimit limit) {
    return readBounded(path, limit, false);
}

} // namespace orv
