/*
 * Remembers which folders exist under a profile folder, for as long as that folder's modification
 * time stays the same. begin opens the folder and decides whether older answers still hold.
 * Between begin and end, known serves kept answers, and look asks the file system through the open
 * descriptor.
 */
#include "shell/knownfolders.h"

#include "platform/paths.h"

#include <QFile>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

void KnownFolders::begin(const QString& profileFolder) {
    m_fd = ::open(QFile::encodeName(profileFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        end();
        forget();
        return;
    }
    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (profileFolder != m_profile || mtime != m_mtimeNs) {
        forget();
        m_profile = profileFolder;
        // Read before any look, so a change made during the rebuild shows up as a different time
        // at the next begin.
        m_mtimeNs = mtime;
    }
    // The real clock, as the file system's times are compared with it.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    // A folder changed 2 s ago, or stamped in the future, fails this test: known then answers
    // nothing and look leaves keep false.
    m_trusted = nowNs - mtime > SettledNs;
}

void KnownFolders::end() {
    if (m_fd >= 0)
        ::close(m_fd); // an open folder would count as busy for a profile rename
    // Answers survive end; the reset lets the destructor call it again without closing twice.
    m_fd = -1;
}

void KnownFolders::forget() {
    m_answers.clear();
    m_profile.clear();
    m_mtimeNs = -1;
    m_trusted = false;
}

std::optional<bool> KnownFolders::known(const QString& folder) const {
    if (!m_trusted)
        return std::nullopt;
    const QString name = nameOf(folder);
    const auto it = name.isEmpty() ? m_answers.constEnd() : m_answers.constFind(name);
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

bool KnownFolders::look(const QString& folder, bool& keep) const {
    keep = false;
    const QString name = nameOf(folder);
    if (name.isEmpty())
        return folderExists(folder);
    struct stat st;
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only ENOENT proves absence; other errors get an unkept answer.
        if (errno != ENOENT)
            return folderExists(folder);
        keep = m_trusted;
        return false;
    }
    if (S_ISLNK(st.st_mode))
        return folderExists(folder);
    keep = m_trusted;
    return S_ISDIR(st.st_mode);
}

QString KnownFolders::nameOf(const QString& folder) const {
    // For profile "/p/a", "/p/a/x" gives "x", while "/p/abc" fails the slash test.
    const qsizetype at = m_profile.size() + 1;
    if (m_fd < 0 || folder.size() <= at || !folder.startsWith(m_profile) || folder[at - 1] != u'/')
        return QString();
    return folder.mid(at);
}

} // namespace orv
