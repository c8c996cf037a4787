/*
 * Builds, tidies and compares paths as text, and asks the system what stands at them. QString
 * paths are turned into the file system's bytes just before a system call, while listings and the
 * comparing functions work on those bytes directly. The folder listings are layers over
 * visitEntryKindsOf, which does the reading, so its rules on failure hold for them too.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

QString joinPath(std::initializer_list<QString> parts) {
    QString out;
    for (const QString& raw : parts) {
        QString part = raw;
        while (part.size() > 1 && part.endsWith(u'/'))
            part.chop(1);
        if (part.isEmpty())
            continue;
        // The first part keeps its leading "/", which makes the result absolute; later parts lose
        // theirs. {"/home/", "/a/b/", "", "c"} gives "/home/a/b/c", and a first part of "/" is
        // kept whole, so {"/", "a"} gives "/a".
        if (out.isEmpty()) {
            out = part;
            continue;
        }
        while (part.startsWith(u'/'))
            part.remove(0, 1);
        if (!out.endsWith(u'/'))
            out += u'/';
        out += part;
    }
    return out;
}

EntryKind entryKindOfMode(unsigned mode) {
    return S_ISDIR(mode)   ? EntryKind::Folder
           : S_ISREG(mode) ? EntryKind::File
           : S_ISLNK(mode) ? EntryKind::Link
                           : EntryKind::Other;
}

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

EntryKind listedEntryKind(int folderFd, const char* name, unsigned char listedType) {
    switch (listedType) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
        return EntryKind::Link;
    case DT_UNKNOWN: {
        struct stat st;
        // An entry that can no longer be examined, for example one deleted since it was listed,
        // counts as Other and is still visited.
        return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0
                   ? entryKindOfMode(st.st_mode)
                   : EntryKind::Other;
    }
    default:
        return EntryKind::Other;
    }
}

// stat() directly: these run hundreds of times per view rebuild.
bool visitEntryKindsOf(int folderFd,
                       const std::function<void(const char* name, EntryKind kind)>& visit) {
    // A descriptor of its own: closedir closes it, the caller's stays open.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the stream owns the descriptor and Closer ends both, also when visit throws; on
    // failure the descriptor is still ours to close.
    DIR* d = own < 0 ? nullptr : ::fdopendir(own);
    if (!d) {
        if (own >= 0)
            ::close(own);
        return false;
    }
    struct Closer {
        DIR* d;
        ~Closer() { ::closedir(d); }
    } closer{d};
    for (;;) {
        // readdir tells the end and a failed read only by errno.
        errno = 0;
        // errno is cleared before each read and not once before the loop, because visit and the
        // fstatat may leave a value there that would make a normal end look like a failure.
        const dirent* e = ::readdir(d);
        if (!e)
            return errno == 0;
        if (!isDotEntry(e->d_name))
            visit(e->d_name, listedEntryKind(::dirfd(d), e->d_name, e->d_type));
    }
}

bool visitEntriesOf(int folderFd,
                    const std::function<void(const char* name, bool isFolder)>& visit) {
    return visitEntryKindsOf(folderFd, [&](const char* name, EntryKind kind) {
        visit(name, kind == EntryKind::Folder);
    });
}

bool visitEntries(const char* folder,
                  const std::function<void(const char* name, bool isFolder)>& visit) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool read = fd >= 0 && visitEntriesOf(fd, visit);
    if (fd >= 0)
        ::close(fd);
    return read;
}

bool entriesOfFolder(int folderFd, std::vector<std::string>& names) {
    // Names are added to what the vector already holds, and after a false result it may contain
    // part of the listing.
    return visitEntriesOf(folderFd, [&](const char* name, bool) { names.emplace_back(name); });
}

bool fitsOneName(const QString& name) {
    // Counted in encoded bytes, not characters: 128 Cyrillic letters take 256 bytes in UTF-8 and
    // do not fit.
    return QFile::encodeName(name).size() <= NAME_MAX;
}

bool entryExists(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool folderExists(const QString& path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder, and a broken link as nothing.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool fileExists(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

std::vector<std::string> pathParts(std::string_view path) {
    std::vector<std::string> parts;
    for (size_t from = 0; from <= path.size();) {
        // With no "/" left, find gives npos and min turns it into the end of the path. "/a//b"
        // yields "a" and "b": the empty stretches before and between the slashes have to == from
        // and are skipped.
        const size_t to = std::min(path.find('/', from), path.size());
        if (to > from)
            parts.emplace_back(path.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

std::string normalisedPath(const QString& path) {
    const QByteArray bytes =
        QFile::encodeName(path.startsWith(u'/') ? path : currentDir() + u'/' + path);
    std::vector<std::string> kept;
    for (std::string& part : pathParts(std::string_view(bytes.constData(), size_t(bytes.size())))) {
        if (part == "..") {
            // A ".." at the root has nothing to remove and is dropped: "/../a" gives "/a", as
            // "/x/./y/../a" gives "/x/a".
            if (!kept.empty())
                kept.pop_back();
        } else if (part != ".") {
            kept.push_back(std::move(part));
        }
    }
    std::string out;
    for (const std::string& part : kept)
        out.append(1, '/').append(part);
    return out.empty() ? std::string("/") : out;
}

bool pathWithin(std::string_view path, std::string_view folder) {
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // After the common beginning the path must end or go on with "/"; a folder such as "/" already
    // ends in one. The comparison is on text alone, so both sides should be normalised first.
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

QString currentDir() {
    char buf[4096];
    // Fails when the path does not fit the buffer or the folder has been removed; Qt's answer is
    // used then.
    if (::getcwd(buf, sizeof buf))
        return QFile::decodeName(buf);
    return QDir::currentPath();
}

bool setCurrentDir(const QString& path) {
    return !path.isEmpty() && ::chdir(QFile::encodeName(path).constData()) == 0;
}

QString executableFolder() {
    // Before the application object exists (the single-copy lock) the system tells it.
    QString p = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (p.isEmpty()) {
        char buf[4096];
        // readlink writes no terminating zero, so one byte is kept back for it. If this fails too,
        // the result is empty.
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            buf[n] = 0;
            p = QFileInfo(QFile::decodeName(buf)).absolutePath();
        }
    }
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace orv
