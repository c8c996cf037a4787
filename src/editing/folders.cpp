#include "editing/folders.h"

#include "platform/paths.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/navigator.h"

#include <QFile>
#include <QFileInfo>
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
#include <vector>

namespace orv {

namespace {

// The folder operations work on the bytes of a path, so that a name the user's locale
// cannot decode is still handled as the file system spells it.
std::string bytesOf(const QString& path) {
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

std::string childOf(const std::string& folder, const char* name) {
    std::string p = folder;
    if (p.empty() || p.back() != '/')
        p += '/';
    return p + name;
}

// Every entry of a folder but "." and "..", hidden ones included.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    ::closedir(d);
    return names;
}

// A folder of its own; a symbolic link is never taken for the folder it points to.
bool isRealFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// --- busy test ---------------------------------------------------------------------------

// Whether path names folder or something below it ("/a/13" does not contain "/a/135").
bool within(std::string_view path, std::string_view folder) {
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

bool linkWithin(int dirFd, const char* name, std::string_view folder) {
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(dirFd, name, target, sizeof target);
    return n > 0 && within(std::string_view(target, size_t(n)), folder);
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

// --- delete and copy ---------------------------------------------------------------------

void removeContent(const std::string& folder) {
    for (const std::string& name : entriesOf(folder)) {
        const std::string path = childOf(folder, name.c_str());
        if (isRealFolder(path)) {
            removeContent(path);
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str()); // a link goes itself; what it points to stays
        }
    }
}

// A new file with the source's content, mode and times; an existing target is kept.
void copyFile(const std::string& from, const std::string& to, const struct stat& st) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return;
    }
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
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
    ::close(in);
    if (!ok)
        ::unlink(to.c_str()); // no half copy stays behind
}

// The link itself, never the folder or file it points to; an existing entry stays.
bool copyLink(const std::string& from, const std::string& to) {
    char link[PATH_MAX];
    const ssize_t n = ::readlink(from.c_str(), link, sizeof link - 1);
    if (n <= 0)
        return false;
    link[n] = 0;
    return ::symlink(link, to.c_str()) == 0;
}

// Copies into an existing target. The top target folder (stopDev, stopIno) is never
// copied into itself when it lies inside the source.
void copyContent(const std::string& source, const std::string& target, dev_t stopDev,
                 ino_t stopIno) {
    for (const std::string& name : entriesOf(source)) {
        const std::string from = childOf(source, name.c_str());
        const std::string to = childOf(target, name.c_str());
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == stopDev && st.st_ino == stopIno)
                continue;
            ::mkdir(to.c_str(), 0777);
            if (isRealFolder(to))
                copyContent(from, to, stopDev, stopIno);
        } else if (S_ISREG(st.st_mode)) {
            copyFile(from, to, st);
        } else if (S_ISLNK(st.st_mode)) {
            copyLink(from, to);
        }
        // Pipes, sockets and devices are not copied: reading one could block for ever.
    }
}

// A folder that cannot be entered leaves the current directory as it was.
bool enter(const std::string& folder) {
    return ::chdir(folder.c_str()) == 0;
}

} // namespace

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
    const std::string before = QFile::encodeName(currentDir()).toStdString();
    const std::string path = bytesOf(folder);
    if (isLink(path) && folderExists(folder)) {
        ::unlink(path.c_str()); // a link to a folder goes itself, never what it points to
    } else if (isRealFolder(path)) {
        enter(path);
        removeContent(path);
        enter(childOf(path, ".."));
        ::rmdir(path.c_str());
    }
    enter(before); // fails when it was inside the folder: then the parent stays current
}

void CopyDirectory(const QString& source, const QString& target) {
    if (!folderExists(source))
        return;
    const std::string from = bytesOf(source);
    const std::string to = bytesOf(target);
    enter(from);
    ::mkdir(to.c_str(), 0777);
    struct stat st;
    if (::stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        copyContent(from, to, st.st_dev, st.st_ino);
    enter(childOf(from, ".."));
}

bool TestProfileFree() {
    Navigator& shell = navigator();
    DataSet& table = shell.table();
    table.close();
    table.setConnection(QString());
    setCurrentDir(saveFolder());
    const bool free = PossibleRename(profileFolder());
    table.setConnection(connectionString());
    table.setTableName(QStringLiteral("Main"));
    table.openTable();
    if (free) {
        shell.query1().setConnection(connectionString());
        shell.query2().setConnection(connectionString());
    }
    return free;
}

void ReleaseQueries() {
    Navigator& shell = navigator();
    for (DataSet* query : {&shell.query1(), &shell.query2()}) {
        query->close();
        query->setConnection(QString());
    }
}

void SelectTermsOf(DataSet& query, const QString& objectId) {
    query.close();
    query.openQuery(Query{QStringLiteral("AlphabeticalaIndex"),
                          {QStringLiteral("ObjectID"), QStringLiteral("Term")},
                          QStringLiteral("ObjectID"),
                          objectId,
                          {}});
}

void SelectQuestionsOf(DataSet& query, const QString& objectId) {
    query.close();
    query.openQuery(
        Query{QStringLiteral("Questions"), {}, QStringLiteral("ObjectID"), objectId, {}});
}

} // namespace orv
