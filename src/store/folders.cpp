#include "store/folders.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/systemerror.h"
#include "store/layout.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The folder operations work on the bytes of a path, so that a name the user's locale
// cannot decode is still handled as the file system spells it.
std::string bytesOf(const QString& path) {
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

// An open folder or file, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    bool open() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A folder below another, never through a link: a link in its place is not opened.
int openFolderIn(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isLinkIn(int parent, const char* name) {
    struct stat st;
    return ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> entriesOf(int folder) {
    std::vector<std::string> names;
    entriesOfFolder(folder, names);
    return names;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// --- busy test ---------------------------------------------------------------------------

bool linkWithin(int dirFd, const char* name, std::string_view folder) {
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(dirFd, name, target, sizeof target);
    return n > 0 && pathWithin(std::string_view(target, size_t(n)), folder);
}

bool openFileWithin(int processFd, std::string_view folder) {
    const int fdDir = ::openat(processFd, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0)
        return false; // another user's process: nothing we may inspect
    DIR* d = ::fdopendir(fdDir);
    if (!d) {
        ::close(fdDir);
        return false;
    }
    bool found = false;
    while (!found) {
        const dirent* e = ::readdir(d);
        if (!e)
            break;
        if (e->d_name[0] != '.')
            found = linkWithin(fdDir, e->d_name, folder);
    }
    ::closedir(d);
    return found;
}

// True while any process we may inspect, this one included, has its current directory,
// its program file or an open file inside the folder. A rename would not stop it here.
bool folderInUse(const std::string& folder) {
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool busy = false;
    while (!busy) {
        const dirent* e = ::readdir(proc);
        if (!e)
            break;
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])))
            continue;
        const int p = ::openat(::dirfd(proc), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (p < 0)
            continue; // the process has gone
        busy = linkWithin(p, "cwd", folder) || linkWithin(p, "exe", folder) ||
               openFileWithin(p, folder);
        ::close(p);
    }
    ::closedir(proc);
    return busy;
}

std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// --- where delete and copy may work ------------------------------------------------------

QString shown(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// A folder that delete or copy works on, as the names from the Save folder down to it.
struct Place {
    std::string save; // the Save folder: the program's own, taken as it is
    std::string path; // the whole normalised path, for messages
    std::vector<std::string> below;
};

// Refuses an empty path and one not strictly inside bound (the Save folder or a profile
// folder in it); nothing has been touched yet.
Place placeOf(const QString& folder, const QString& bound) {
    if (folder.isEmpty() || folder.contains(QChar(0)))
        throw FileError(QStringLiteral("Путь к папке «%1» пуст или недопустим.").arg(folder));
    Place p{normalisedPath(saveFolder()), normalisedPath(folder), {}};
    const std::string limit = normalisedPath(bound);
    if (p.path == limit || !pathWithin(p.path, limit) || !pathWithin(limit, p.save))
        throw FileError(QStringLiteral("Папка «%1» лежит не внутри папки «%2»; ничего не изменено.")
                            .arg(shown(p.path), shown(limit)));
    p.below = pathParts(std::string_view(p.path).substr(p.save.size()));
    return p;
}

// Refuses the place: its part linkPart is a link (the last part is the folder itself).
[[noreturn]] void refuseLink(const Place& p, size_t linkPart) {
    std::string link = p.save;
    for (size_t i = 0; i <= linkPart; ++i)
        link.append(link.back() == '/' ? "" : "/").append(p.below[i]);
    if (linkPart + 1 == p.below.size())
        throw FileError(
            QStringLiteral("«%1» — символическая ссылка, а не папка; ничего не изменено.")
                .arg(shown(p.path)));
    throw FileError(QStringLiteral("Путь «%1» проходит через символическую ссылку «%2»; ничего "
                                   "не изменено.")
                        .arg(shown(p.path), shown(link)));
}

// The parent of the place, opened from the Save folder down without following a link: a
// link on the way is refused. Not open when a folder on the way is missing.
int openParent(const Place& p) {
    int fd = ::open(p.save.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; i + 1 < p.below.size() && fd >= 0; ++i) {
        const int next = openFolderIn(fd, p.below[i].c_str());
        const bool link = next < 0 && isLinkIn(fd, p.below[i].c_str());
        ::close(fd);
        if (link)
            refuseLink(p, i);
        fd = next;
    }
    return fd;
}

// --- delete and copy ---------------------------------------------------------------------

void removeContent(int folder) {
    for (const std::string& name : entriesOf(folder)) {
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const Descriptor sub(openFolderIn(folder, name.c_str()));
            if (sub.open())
                removeContent(sub.fd());
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0); // a link goes itself; what it points to stays
        }
    }
}

// A new file with the source's content, mode and times; an existing target entry is kept.
void copyFile(int fromFolder, int toFolder, const char* name) {
    // Not blocking and checked again once open: a pipe put in its place is never read.
    const Descriptor in(::openat(fromFolder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in.open() || ::fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const int out = ::openat(toFolder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             st.st_mode & 07777);
    if (out < 0)
        return;
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ok = ::close(out) == 0 && ok;
    if (!ok)
        ::unlinkat(toFolder, name, 0); // no half copy stays behind
}

// The link itself, never the folder or file it points to; an existing entry stays.
void copyLink(int fromFolder, int toFolder, const char* name) {
    char link[PATH_MAX];
    const ssize_t n = ::readlinkat(fromFolder, name, link, sizeof link - 1);
    if (n <= 0)
        return;
    link[n] = 0;
    ::symlinkat(link, toFolder, name);
}

// Copies into an existing target. The top target folder (stopDev, stopIno) is never
// copied into itself when it lies inside the source; a link in the target is not entered.
void copyContent(int source, int target, dev_t stopDev, ino_t stopIno) {
    for (const std::string& entry : entriesOf(source)) {
        const char* name = entry.c_str();
        struct stat st;
        if (::fstatat(source, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == stopDev && st.st_ino == stopIno)
                continue;
            ::mkdirat(target, name, 0777);
            const Descriptor from(openFolderIn(source, name));
            const Descriptor to(openFolderIn(target, name));
            if (from.open() && to.open())
                copyContent(from.fd(), to.fd(), stopDev, stopIno);
        } else if (S_ISREG(st.st_mode)) {
            copyFile(source, target, name);
        } else if (S_ISLNK(st.st_mode)) {
            copyLink(source, target, name);
        }
        // Pipes, sockets and devices are not copied: reading one could block for ever.
    }
}

// A folder that cannot be entered leaves the current directory as it was.
bool enter(const std::string& folder) {
    return ::chdir(folder.c_str()) == 0;
}

} // namespace

EntryKind entryKind(const QString& path) {
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return EntryKind::None;
    return S_ISDIR(st.st_mode)   ? EntryKind::Folder
           : S_ISREG(st.st_mode) ? EntryKind::File
           : S_ISLNK(st.st_mode) ? EntryKind::Link
                                 : EntryKind::Other;
}

bool PossibleRename(const QString& folder) {
    if (!folderExists(folder))
        return false;
    const std::string path = bytesOf(folder);
    if (folderInUse(resolved(path)))
        return false;
    const std::string marked = bytesOf(folder + QStringLiteral(".§WUN§"));
    if (exists(marked) || ::rename(path.c_str(), marked.c_str()) != 0)
        return false;
    return ::rename(marked.c_str(), path.c_str()) == 0;
}

void DeleteDirectory(const QString& folder) {
    const Place place = placeOf(folder, saveFolder());
    const Descriptor parent(openParent(place));
    const char* name = place.below.back().c_str();
    struct stat st;
    if (!parent.open() || ::fstatat(parent.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return; // nothing there: the current directory stays as it was
    if (S_ISLNK(st.st_mode)) {
        if (::fstatat(parent.fd(), name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            ::unlinkat(parent.fd(), name, 0); // the link goes, never what it points to
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return;
    const std::string before = QFile::encodeName(currentDir()).toStdString();
    {
        const Descriptor self(openFolderIn(parent.fd(), name));
        if (self.open())
            removeContent(self.fd());
    }
    ::unlinkat(parent.fd(), name, AT_REMOVEDIR);
    // A current directory inside the folder has gone with it: then the parent is current.
    if (!enter(before))
        ::fchdir(parent.fd());
}

void CopyDirectory(const QString& source, const QString& target) {
    const Place from = placeOf(source, saveFolder());
    const Place to = placeOf(target, profileFolder());
    const Descriptor fromParent(openParent(from));
    const Descriptor toParent(openParent(to));
    const char* fromName = from.below.back().c_str();
    const char* toName = to.below.back().c_str();
    if (toParent.open() && isLinkIn(toParent.fd(), toName))
        refuseLink(to, to.below.size() - 1);
    if (!fromParent.open())
        return;
    if (isLinkIn(fromParent.fd(), fromName))
        refuseLink(from, from.below.size() - 1);
    const Descriptor in(openFolderIn(fromParent.fd(), fromName));
    if (!in.open())
        return; // no source folder: nothing happens
    if (toParent.open()) {
        ::mkdirat(toParent.fd(), toName, 0777);
        const Descriptor out(openFolderIn(toParent.fd(), toName));
        struct stat st;
        if (out.open() && ::fstat(out.fd(), &st) == 0)
            copyContent(in.fd(), out.fd(), st.st_dev, st.st_ino);
    }
    ::fchdir(fromParent.fd()); // afterwards the source's parent is current
}

namespace {

// The rename of RenameFolder: 0, or the reason the file system gives.
int renameEntry(const QString& from, const QString& to, std::string& fromPath,
                std::string& toPath) {
    const Place source = placeOf(from, saveFolder());
    const Place target = placeOf(to, saveFolder());
    fromPath = source.path;
    toPath = target.path;
    // Both parents are reached without following a link, as for delete and copy; the entry
    // itself may be a link, which is renamed as a link.
    const Descriptor sourceParent(openParent(source));
    const Descriptor targetParent(openParent(target));
    const char* sourceName = source.below.back().c_str();
    const char* targetName = target.below.back().c_str();
    if (!sourceParent.open() || !targetParent.open())
        return errno ? errno : ENOENT;
    // Never onto an existing entry: Linux would silently replace an empty folder there.
    if (::renameat2(sourceParent.fd(), sourceName, targetParent.fd(), targetName,
                    RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    if (::fstatat(targetParent.fd(), targetName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(sourceParent.fd(), sourceName, targetParent.fd(), targetName) == 0 ? 0
                                                                                         : errno;
}

} // namespace

void RenameFolder(const QString& from, const QString& to) {
    std::string fromPath, toPath;
    if (const int error = renameEntry(from, to, fromPath, toPath))
        throw FileError(QStringLiteral("Не удаётся переименовать папку «%1» в «%2»: %3.")
                            .arg(shown(fromPath), shown(toPath), systemErrorText(error)));
}

bool RenameIfFree(const QString& from, const QString& to) {
    std::string fromPath, toPath;
    return renameEntry(from, to, fromPath, toPath) == 0;
}

} // namespace orv
