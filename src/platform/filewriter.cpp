/*
 * Writes files and makes folders strictly below a bound, raising FileError on failure.
 * openFolderOf walks down from the bound and returns a descriptor of the parent folder; later
 * calls use the last name relative to that descriptor, so renaming a folder on the path meanwhile
 * does not redirect them. A FileWriter is constructed, written to any number of times, then
 * committed once; without a successful commit its destructor removes the file it made.
 */
#include "platform/filewriter.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/paths.h"
#include "platform/systemerror.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv {

namespace {

// What is made at the path: a file (the writer) or a folder; the messages name it.
enum class Making { File, Folder };

[[noreturn]] void refuse(const QString& path, const QString& why, Making making = Making::File) {
    throw FileError((making == Making::File ? QStringLiteral("Не удаётся записать файл «%1»: %2.")
                                            : QStringLiteral("Не удаётся создать папку «%1»: %2."))
                        .arg(path, why));
}

QString shown(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The folder of the file and the file's name, the folder opened from bound down through
// descriptors that never follow a link.
int openFolderOf(const QString& bound, const QString& path, std::string& name,
                 Making making = Making::File) {
    const bool file = making == Making::File;
    const std::string top = normalisedPath(bound);
    const std::string whole = normalisedPath(path);
    // The bound itself is refused too, since no name would be left below it for below.back().
    if (path.isEmpty() || path.contains(QChar(0)) || bound.isEmpty() || whole == top ||
        !pathWithin(whole, top))
        refuse(path,
               (file ? QStringLiteral("он лежит не внутри папки «%1»")
                     : QStringLiteral("она лежит не внутри папки «%1»"))
                   .arg(shown(top)),
               making);
    // For bound /p and path /p/a/f.txt the parts are a and f.txt: f.txt becomes the name, and only
    // a is walked.
    std::vector<std::string> below = pathParts(std::string_view(whole).substr(top.size()));
    name = below.back();
    below.pop_back();
    // A link at the bound itself is followed; O_NOFOLLOW applies to the folders below it.
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        refuse(path, systemErrorText(errno), making);
    std::string walked = top;
    for (const std::string& part : below) {
        walked.append(walked.back() == '/' ? "" : "/").append(part);
        const int next =
            ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved at once, because fstatat and close may overwrite errno before the message is made.
        const int error = errno;
        struct stat st;
        // With O_DIRECTORY the failed open does not tell a link from a plain file, so the entry is
        // looked at again, just to choose the message.
        const bool link = next < 0 && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(st.st_mode);
        ::close(fd);
        if (link)
            refuse(path,
                   (file ? QStringLiteral("папка «%1» на пути к нему — символическая ссылка")
                         : QStringLiteral("папка «%1» на пути к ней — символическая ссылка"))
                       .arg(shown(walked)),
                   making);
        if (next < 0)
            refuse(path,
                   QStringLiteral("папка «%1»: %2").arg(shown(walked), systemErrorText(error)),
                   making);
        // The parent is already closed, so the walk holds one descriptor between steps and the
        // caller gets the last one to close.
        fd = next;
    }
    return fd;
}

// Names of hidden files are unique within the process; the pid keeps two processes apart.
std::atomic<unsigned> writerCount{0};

} // namespace

FileWriter::FileWriter(const QString& bound, const QString& path, mode_t mode, Naming naming)
    : m_path(path) {
    std::string name;
    m_folder = openFolderOf(bound, path, name);
    m_name = QByteArray::fromStdString(name);
    create(mode, naming);
}

FileWriter::FileWriter(int folder, const QByteArray& name, const QString& shownPath, mode_t mode,
                       Naming naming)
    : m_path(shownPath), m_name(name) {
    // The name must be a single component: a slash or \"..\" would let openat leave the caller's
    // folder. This is checked before the descriptor is stored.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0'))
        refuse(shownPath, QStringLiteral("недопустимое имя файла"));
    m_folder = folder;
    m_ownsFolder = false;
    create(mode, naming);
}

void FileWriter::releaseFolder() {
    if (m_ownsFolder)
        ::close(m_folder);
}

// Runs inside the constructors, where a throw means the destructor never runs; each failure here
// must therefore release the folder itself, after saving errno.
void FileWriter::create(mode_t mode, Naming naming) {
    if (naming == Naming::New) {
        // Equal names tell commit to skip the rename, and make the destructor remove the target
        // name itself if there is no commit.
        m_tempName = m_name;
        m_fd = ::openat(m_folder, m_name.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0) {
            const int error = errno;
            releaseFolder();
            refuse(m_path, systemErrorText(error));
        }
        return;
    }
    struct stat st;
    // A file cannot be renamed over a folder, so this is found before any bytes are written rather
    // than at commit.
    if (::fstatat(m_folder, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
        releaseFolder();
        refuse(m_path, QStringLiteral("на его месте папка"));
    }
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        // Setting.dat in process 4321 gives .Setting.dat.part-4321-0 on the first count. Only the
        // first 100 bytes of the name are kept, leaving room for the suffix within the file name
        // limit. A name already taken moves on to the next count; other errors end the loop.
        m_tempName = QByteArray(".") + m_name.left(100) + ".part-" +
                     QByteArray::number(qint64(::getpid())) + '-' +
                     QByteArray::number(writerCount.fetch_add(1));
        m_fd = ::openat(m_folder, m_tempName.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        releaseFolder();
        refuse(m_path, systemErrorText(error));
    }
}

FileWriter::~FileWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Needs m_folder still open, so the folder is released last. This also covers a commit that
    // failed after closing the file.
    if (!m_committed)
        ::unlinkat(m_folder, m_tempName.constData(), 0);
    releaseFolder();
}

void FileWriter::fail(const QString& why) const {
    refuse(m_path, why);
}

void FileWriter::write(const char* data, qint64 size) {
    if (m_fd < 0)
        fail(QStringLiteral("файл уже закрыт"));
    // The system may take fewer bytes than offered: if 6 of 10 are written, the next call offers
    // the remaining 4. A result of 0 is reported as a full disk, since retrying might never end.
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(systemErrorText(n < 0 ? errno : ENOSPC));
        done += n;
    }
}

void FileWriter::writeFrom(int fd, const QString& source) {
    if (m_fd < 0)
        fail(QStringLiteral("файл уже закрыт"));
    // Any failure in the kernel's copy is met again by the plain reads and writes below, which
    // tell the read's from the write's. Both continue where the file offsets stand.
    for (;;) {
        // Null offsets make the call use and advance both descriptors' own positions, so the
        // fallback loop resumes after the bytes already copied. A result of 0 means the source has
        // ended.
        const ssize_t n = ::copy_file_range(fd, nullptr, m_fd, nullptr, 1 << 30, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return;
        if (n < 0)
            break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Read failures name the source, while write() below names the target.
        if (n < 0)
            throw readError(source, systemErrorText(errno));
        if (n == 0)
            return;
        write(buffer, n);
    }
}

void FileWriter::commit(Flush flush) {
    if (m_fd < 0)
        fail(QStringLiteral("файл уже закрыт"));
    const int fd = m_fd;
    // Cleared before anything can fail, so the destructor does not close the same descriptor
    // twice; further writes are refused from here on.
    m_fd = -1;
    const bool synced = flush == Flush::Later || ::fsync(fd) == 0;
    const int syncError = errno;
    // close comes first in the condition so that it runs even when the sync failed. The sync's
    // error, saved earlier, takes precedence in the message.
    if (::close(fd) != 0 || !synced)
        fail(systemErrorText(synced ? errno : syncError));
    // rename() replaces a link at the name with the new file; it never writes through it.
    if (m_tempName != m_name &&
        ::renameat(m_folder, m_tempName.constData(), m_folder, m_name.constData()) != 0)
        fail(systemErrorText(errno));
    // Set only after the rename; until then the destructor still removes the hidden file.
    m_committed = true;
}

void writeFileInside(const QString& bound, const QString& path, const QByteArray& bytes,
                     mode_t mode) {
    // If the write or the commit throws, the destructor of out removes the partial file.
    FileWriter out(bound, path, mode);
    out.write(bytes);
    out.commit();
}

bool makeFolderInside(const QString& bound, const QString& path) {
    std::string name;
    const int folder = openFolderOf(bound, path, name, Making::Folder);
    // Creation is tried first and the name examined only on failure, so there is no gap between a
    // check and the mkdirat.
    const bool made = ::mkdirat(folder, name.c_str(), 0777) == 0;
    const int error = errno;
    struct stat st;
    // Links are not followed here, so a link to a folder is refused rather than counted as an
    // existing folder.
    const bool there = !made && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(folder);
    if (made || (there && S_ISDIR(st.st_mode)))
        return made;
    refuse(path,
           !there                ? systemErrorText(error)
           : S_ISLNK(st.st_mode) ? QStringLiteral("на её месте символическая ссылка")
                                 : QStringLiteral("на её месте файл"),
           Making::Folder);
}

int openParentInside(const QString& bound, const QString& path) {
    std::string name;
    // The name is dropped: the last part of path need not exist, but the folders above it must.
    return openFolderOf(bound, path, name);
}

int openForAppendInside(const QString& bound, const QString& path) {
    std::string name;
    const int folder = openFolderOf(bound, path, name);
    // With O_NONBLOCK, opening a pipe that has no reader fails instead of waiting; a pipe or
    // device that does open is turned away by the fstat check below.
    const int fd =
        ::openat(folder, name.c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    const int error = errno;
    ::close(folder);
    if (fd < 0)
        refuse(path, error == ELOOP ? QStringLiteral("это символическая ссылка")
                                    : systemErrorText(error));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(path, QStringLiteral("это не обычный файл"));
    }
    return fd;
}

} // namespace orv
