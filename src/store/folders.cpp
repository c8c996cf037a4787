#include "store/folders.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"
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
#include <optional>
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

// --- copy: every file that cannot be read or written stops it with a FileError ----------

// Raises FileError: the text with the path for %1 and the system's reason for %2.
[[noreturn]] void failOn(const QString& text, const std::string& path, int error) {
    throw FileError(text.arg(shown(path), systemErrorText(error)));
}

[[noreturn]] void cannotRead(const std::string& path, int error) {
    throw readError(shown(path), systemErrorText(error));
}

[[noreturn]] void cannotReadFolder(const std::string& path, int error) {
    failOn(QStringLiteral("Не удаётся прочитать папку «%1»: %2."), path, error);
}

[[noreturn]] void cannotMakeFolder(const std::string& path, int error) {
    failOn(QStringLiteral("Не удаётся создать папку «%1»: %2."), path, error);
}

std::vector<std::string> listedEntries(int folder, const std::string& path) {
    std::vector<std::string> names;
    if (!entriesOfFolder(folder, names))
        cannotReadFolder(path, errno);
    return names;
}

// Whether a link copied as it stands still leads into the copied tree: a relative target that
// climbs ("..") only at its start, and no higher than the top of the tree (depth: how far below
// the top the link's folder lies). Each climb then starts in a real folder of the copy and every
// other step goes down, so no chain of kept links can lead out either.
bool linkStaysInside(std::string_view target, size_t depth) {
    if (target.empty() || target.front() == '/')
        return false;
    bool descended = false;
    size_t climbs = 0;
    for (const std::string& part : pathParts(target)) {
        if (part == "..") {
            if (descended || ++climbs > depth)
                return false;
        } else if (part != ".") {
            descended = true;
        }
    }
    return true;
}

// The link's target, or nothing when the copy leaves the link out.
std::optional<std::string> keptLinkTarget(int folder, const char* name, size_t depth,
                                          const std::string& path) {
    char link[PATH_MAX];
    const ssize_t n = ::readlinkat(folder, name, link, sizeof link);
    if (n < 0)
        failOn(QStringLiteral("Не удаётся прочитать ссылку «%1»: %2."), path, errno);
    const std::string_view target(link, size_t(n));
    if (size_t(n) == sizeof link || !linkStaysInside(target, depth))
        return std::nullopt;
    return std::string(target);
}

// A new file with the source's content, mode and times; an existing target entry is kept.
void copyFile(int fromFolder, int toFolder, const char* name, const std::string& from,
              const std::string& to) {
    struct stat st;
    if (::fstatat(toFolder, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return;
    // Not blocking and checked again once open: a pipe put in its place is never read.
    const Descriptor in(::openat(fromFolder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.open() || ::fstat(in.fd(), &st) != 0)
        cannotRead(from, errno);
    if (!S_ISREG(st.st_mode))
        return; // a pipe or device is not copied
    FileWriter out(toFolder, QByteArray::fromStdString(name), shown(to), st.st_mode & 07777,
                   FileWriter::Naming::New);
    out.writeFrom(in.fd(), shown(from));
    // The copy is a whole once its caller puts the folder in place, not file by file.
    out.commit(FileWriter::Flush::Later);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(toFolder, name, times, AT_SYMLINK_NOFOLLOW); // kept where the system keeps them
}

// A link that stays inside the copied tree, as the link; an existing target entry is kept.
void copyLink(int fromFolder, int toFolder, const char* name, size_t depth, const std::string& from,
              const std::string& to) {
    const std::optional<std::string> target = keptLinkTarget(fromFolder, name, depth, from);
    if (target && ::symlinkat(target->c_str(), toFolder, name) != 0 && errno != EEXIST)
        failOn(QStringLiteral("Не удаётся создать ссылку «%1»: %2."), to, errno);
}

struct CopyTop {
    dev_t dev; // the top target folder, never copied into itself when it lies in the source
    ino_t ino;
};

// Copies into an existing target, depth levels below the top; a link or a file in the target
// where a folder goes stays, and is not entered.
void copyContent(int source, int target, const CopyTop& top, size_t depth, const std::string& from,
                 const std::string& to) {
    for (const std::string& entry : listedEntries(source, from)) {
        const char* name = entry.c_str();
        const std::string fromPath = from + '/' + entry;
        const std::string toPath = to + '/' + entry;
        struct stat st;
        if (::fstatat(source, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone since the listing
            cannotRead(fromPath, errno);
        }
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == top.dev && st.st_ino == top.ino)
                continue;
            if (::mkdirat(target, name, 0777) != 0 && errno != EEXIST)
                cannotMakeFolder(toPath, errno);
            const Descriptor in(openFolderIn(source, name));
            if (!in.open())
                cannotReadFolder(fromPath, errno);
            const Descriptor out(openFolderIn(target, name));
            if (out.open())
                copyContent(in.fd(), out.fd(), top, depth + 1, fromPath, toPath);
        } else if (S_ISREG(st.st_mode)) {
            copyFile(source, target, name, fromPath, toPath);
        } else if (S_ISLNK(st.st_mode)) {
            copyLink(source, target, name, depth, fromPath, toPath);
        }
        // Pipes, sockets and devices are not copied: reading one could block for ever.
    }
}

// What the copy of an open folder would leave out, told by the listing's entry kinds so that
// only links are looked at.
void collectLeftOutLinks(int folder, size_t depth, const std::string& path, QStringList& out) {
    const bool listed = visitEntryKindsOf(folder, [&](const char* name, EntryKind kind) {
        const std::string entryPath = path + '/' + name;
        if (kind == EntryKind::Folder) {
            const Descriptor sub(openFolderIn(folder, name));
            if (!sub.open())
                cannotReadFolder(entryPath, errno);
            collectLeftOutLinks(sub.fd(), depth + 1, entryPath, out);
        } else if (kind == EntryKind::Link && !keptLinkTarget(folder, name, depth, entryPath)) {
            out << shown(entryPath);
        }
    });
    if (!listed)
        cannotReadFolder(path, errno);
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
    return entryKindOfMode(st.st_mode);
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
    if (!in.open()) {
        if (errno == ENOENT)
            return; // no source folder: nothing happens
        cannotReadFolder(from.path, errno);
    }
    if (!toParent.open())
        cannotMakeFolder(to.path, ENOENT); // a folder on the way is missing
    if (::mkdirat(toParent.fd(), toName, 0777) != 0 && errno != EEXIST)
        cannotMakeFolder(to.path, errno);
    const Descriptor out(openFolderIn(toParent.fd(), toName));
    struct stat st;
    if (!out.open() || ::fstat(out.fd(), &st) != 0)
        cannotMakeFolder(to.path, errno);
    copyContent(in.fd(), out.fd(), {st.st_dev, st.st_ino}, 0, from.path, to.path);
    ::fchdir(fromParent.fd()); // afterwards the source's parent is current
}

QStringList LinksLeftOutOfCopy(const QString& folder, const QStringList& names) {
    const Place place = placeOf(folder, saveFolder());
    const Descriptor parent(openParent(place));
    QStringList links;
    if (!parent.open())
        return links;
    const Descriptor self(openFolderIn(parent.fd(), place.below.back().c_str()));
    if (!self.open())
        return links;
    for (const QString& name : names) {
        const QByteArray entry = QFile::encodeName(name);
        if (entry.isEmpty() || entry == "." || entry == ".." || entry.contains('/') ||
            entry.contains('\0'))
            throw FileError(QStringLiteral("«%1» — не имя папки в «%2».").arg(name, folder));
        const Descriptor sub(openFolderIn(self.fd(), entry.constData()));
        if (sub.open()) // only a folder is copied: nothing there, a file or a link is none
            collectLeftOutLinks(sub.fd(), 0, place.path + '/' + entry.toStdString(), links);
    }
    return links;
}

namespace {

// A rename between two folders already reached: 0, or the reason the file system gives.
int renameAt(int fromFolder, const char* fromName, int toFolder, const char* toName) {
    // Never onto an existing entry: Linux would silently replace an empty folder there.
    if (::renameat2(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    if (::fstatat(toFolder, toName, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFolder, fromName, toFolder, toName) == 0 ? 0 : errno;
}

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
    if (!sourceParent.open() || !targetParent.open())
        return errno ? errno : ENOENT;
    return renameAt(sourceParent.fd(), source.below.back().c_str(), targetParent.fd(),
                    target.below.back().c_str());
}

[[noreturn]] void cannotRename(const std::string& from, const std::string& to, int error) {
    throw FileError(QStringLiteral("Не удаётся переименовать папку «%1» в «%2»: %3.")
                        .arg(shown(from), shown(to), systemErrorText(error)));
}

} // namespace

void RenameFolder(const QString& from, const QString& to) {
    std::string fromPath, toPath;
    if (const int error = renameEntry(from, to, fromPath, toPath))
        cannotRename(fromPath, toPath, error);
}

bool RenameIfFree(const QString& from, const QString& to) {
    std::string fromPath, toPath;
    return renameEntry(from, to, fromPath, toPath) == 0;
}

FolderRenames::FolderRenames(const QString& folder) : m_folder(folder) {}

FolderRenames::~FolderRenames() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderRenames::rename(const QString& fromName, const QString& toName) {
    const QString from = joinPath(m_folder, fromName), to = joinPath(m_folder, toName);
    const auto plainName = [](const QString& name) {
        return !name.isEmpty() && !name.contains(u'/') && name != u'.' && name != u"..";
    };
    if (m_fd < 0 && plainName(fromName) && plainName(toName))
        m_fd = openParent(placeOf(from, saveFolder())); // refuses a link on the way
    // Anything else, or a folder that cannot be reached, takes the whole way, which tells why.
    if (m_fd < 0 || !plainName(fromName) || !plainName(toName))
        return RenameFolder(from, to);
    const QByteArray fromBytes = QFile::encodeName(fromName), toBytes = QFile::encodeName(toName);
    if (const int error = renameAt(m_fd, fromBytes.constData(), m_fd, toBytes.constData()))
        cannotRename(normalisedPath(from), normalisedPath(to), error);
}

} // namespace orv
