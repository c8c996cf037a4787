#include "platform/instancelock.h"

#include "platform/paths.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// A folder where nobody else can put or take away our lock file.
QString unsafeFolderReason(const QString& folder, const struct stat& st) {
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("«%1» не является папкой").arg(folder);
    if (st.st_uid != ::getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)))
        return QStringLiteral("папка «%1» доступна для записи другим пользователям").arg(folder);
    return QString();
}

QString reasonOf(const QString& path, int error) {
    return QStringLiteral("«%1»: %2").arg(path, systemErrorText(error));
}

} // namespace

InstanceLock::InstanceLock(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        m_failures << QStringLiteral("папка XDG_RUNTIME_DIR не задана");
    else if (!lockIn(runtime, name, true))
        return; // another copy holds it
    const QString temp = joinPath(QDir::tempPath(), QStringLiteral("orvanta-%1").arg(::getuid()));
    ::mkdir(QFile::encodeName(temp).constData(), 0700); // an existing one is checked below
    // In the temp folder anyone may have put a link of that name: it is not followed.
    if (!lockIn(temp, name, false))
        return;
    m_result = m_fds.empty() ? Result::NoPlace : Result::Taken;
}

InstanceLock::~InstanceLock() {
    for (int fd : m_fds)
        ::close(fd);
}

// False only when another process holds the lock there; a place that cannot hold it is
// noted in failures().
bool InstanceLock::lockIn(const QString& folder, const QString& name, bool followLink) {
    struct stat st;
    const QByteArray path8 = QFile::encodeName(folder);
    if ((followLink ? ::stat(path8.constData(), &st) : ::lstat(path8.constData(), &st)) != 0) {
        m_failures << reasonOf(folder, errno);
        return true;
    }
    if (const QString why = unsafeFolderReason(folder, st); !why.isEmpty()) {
        m_failures << why;
        return true;
    }
    const QString path = joinPath(folder, name + QStringLiteral(".lock"));
    // Close-on-exec: programs we start must not inherit the lock. A link in the lock
    // file's place is not followed.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        m_failures << reasonOf(path, errno);
        return true;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_failures << QStringLiteral("«%1» не является обычным файлом").arg(path);
        ::close(fd);
        return true;
    }
    // Both places may be one folder: a file this process already holds is not locked again.
    for (int held : m_fds) {
        struct stat other;
        if (::fstat(held, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) {
            ::close(fd);
            return true;
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            for (int held : m_fds)
                ::close(held);
            m_fds.clear();
            m_result = Result::HeldByAnother;
            return false;
        }
        m_failures << reasonOf(path, error);
        return true;
    }
    m_fds.push_back(fd); // stays open until the process ends
    return true;
}

QString InstanceLock::noPlaceMessage() const {
    return QStringLiteral("Не удаётся создать файл блокировки, который не даёт запустить "
                          "вторую копию программы:\n") +
           m_failures.join(u'\n') +
           QStringLiteral("\nБез него две копии могли бы работать с одним профилем. Программа "
                          "будет закрыта.");
}

} // namespace orv
