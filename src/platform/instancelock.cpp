#include "platform/instancelock.h"

#include "platform/paths.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orv {

namespace {

// A folder where nobody else can put or take away our lock file.
QString unsafeFolderReason(const QString& folder, const struct stat& st) {
    if (st.st_uid != ::getuid() || (st.st_mode & (S_IWGRP | S_IWOTH)))
        return QStringLiteral("папка «%1» доступна для записи другим пользователям").arg(folder);
    return QString();
}

QString reasonOf(const QString& path, int error) {
    return QStringLiteral("«%1»: %2").arg(path, systemErrorText(error));
}

QString socketPath(const QString& folder, const QString& name) {
    return joinPath(folder, name + QStringLiteral(".socket"));
}

// The address of a socket in a folder. A path longer than an address can hold is reached
// through the folder's descriptor under /proc, which the kernel resolves at the call.
class SocketAddress {
public:
    SocketAddress(const QString& folder, const QString& file) {
        m_address.sun_family = AF_UNIX;
        QByteArray path = QFile::encodeName(joinPath(folder, file));
        if (path.size() >= qsizetype(sizeof m_address.sun_path)) {
            m_folder =
                ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            path = "/proc/self/fd/" + QByteArray::number(m_folder) + '/' + QFile::encodeName(file);
        }
        m_usable = path.size() < qsizetype(sizeof m_address.sun_path);
        if (m_usable)
            std::memcpy(m_address.sun_path, path.constData(), size_t(path.size()));
    }
    ~SocketAddress() {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;
    bool usable() const { return m_usable; }
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_usable = false;
};

} // namespace

InstanceLock::InstanceLock(const QString& name, const QString& programFolder) : m_name(name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        m_failures << QStringLiteral("папка XDG_RUNTIME_DIR не задана");
    else if (!lockIn(runtime, {true, true}))
        return; // another copy holds it
    // Qt gives no temp folder when TMPDIR names none: never a folder in the current one.
    const QString tempRoot = QDir::tempPath();
    if (!QDir::isAbsolutePath(tempRoot)) {
        m_failures << QStringLiteral("временная папка «%1» не найдена")
                          .arg(qEnvironmentVariable("TMPDIR"));
    } else {
        const QString temp = joinPath(tempRoot, QStringLiteral("orvanta-%1").arg(::getuid()));
        ::mkdir(QFile::encodeName(temp).constData(), 0700); // an existing one is checked below
        // In the temp folder anyone may have put a link or a folder of that name: such a
        // place is skipped.
        if (!lockIn(temp, {false, true}))
            return;
    }
    // Two sessions of one user (or two users) on one program folder meet here.
    if (!programFolder.isEmpty() && !lockIn(programFolder, {true, false}))
        return;
    m_result = m_fds.empty() ? Result::NoPlace : Result::Taken;
}

InstanceLock::~InstanceLock() {
    for (int fd : m_fds)
        ::close(fd);
}

// False only when another process holds the lock there; a place that cannot hold it is
// noted in failures().
bool InstanceLock::lockIn(const QString& folder, Rules rules) {
    struct stat st;
    const QByteArray path8 = QFile::encodeName(folder);
    if ((rules.followLink ? ::stat(path8.constData(), &st) : ::lstat(path8.constData(), &st)) !=
        0) {
        m_failures << reasonOf(folder, errno);
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        m_failures << QStringLiteral("«%1» не является папкой").arg(folder);
        return true;
    }
    if (const QString why = rules.ownFolder ? unsafeFolderReason(folder, st) : QString();
        !why.isEmpty()) {
        m_failures << why;
        return true;
    }
    const QString path = joinPath(folder, m_name + QStringLiteral(".lock"));
    // Close-on-exec: programs we start must not inherit the lock. A link in the lock
    // file's place is not followed. Read access is all a lock needs, so a copy of another
    // user can lock the file made in a shared program folder too.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                          rules.ownFolder ? 0600 : 0644);
    if (fd < 0) {
        m_failures << reasonOf(path, errno);
        return true;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_failures << QStringLiteral("«%1» не является обычным файлом").arg(path);
        ::close(fd);
        return true;
    }
    // Places may be one folder: a file this process already holds is not locked again.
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
            m_folders = QStringList{folder};
            m_result = Result::HeldByAnother;
            return false;
        }
        m_failures << reasonOf(path, error);
        return true;
    }
    m_fds.push_back(fd); // stays open until the process ends
    m_folders << folder;
    return true;
}

QString InstanceLock::noPlaceMessage() const {
    return QStringLiteral("Не удаётся создать файл блокировки, который не даёт запустить "
                          "вторую копию программы:\n") +
           m_failures.join(u'\n') +
           QStringLiteral("\nБез него две копии могли бы работать с одним профилем. Программа "
                          "будет закрыта.");
}

// ---- the request to come to the front -------------------------------------------------------

struct FrontRequests::Listener {
    QString path;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    Listener(const QString& p, int f) : path(p), fd(f) {}
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() {
        notifier.reset();
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
    }
};

FrontRequests::FrontRequests(const InstanceLock& lock, std::function<void()> onRequest)
    : m_onRequest(std::move(onRequest)) {
    if (lock.result() != InstanceLock::Result::Taken)
        return;
    for (const QString& folder : lock.folders()) {
        const QString path = socketPath(folder, lock.name());
        const SocketAddress address(folder, QFileInfo(path).fileName());
        if (!address.usable())
            continue;
        // The lock is ours, so a socket left there is a crashed copy's; anything else at its
        // name stays, and that place has no socket.
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
            ::unlink(QFile::encodeName(path).constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        if (::bind(fd, address.address(), address.size()) != 0 || ::listen(fd, 4) != 0) {
            ::close(fd);
            continue;
        }
        auto listener = std::make_unique<Listener>(path, fd);
        listener->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(listener->notifier.get(), &QSocketNotifier::activated,
                         [this, fd] { accept(fd); });
        m_listeners.push_back(std::move(listener));
    }
}

FrontRequests::~FrontRequests() = default;

QStringList FrontRequests::paths() const {
    QStringList out;
    for (const auto& l : m_listeners)
        out << l->path;
    return out;
}

void FrontRequests::accept(int fd) {
    bool asked = false;
    for (;;) {
        const int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            break;
        ucred who{};
        socklen_t size = sizeof who;
        if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.uid == ::getuid())
            asked = true;
        ::close(peer);
    }
    if (asked && m_onRequest)
        m_onRequest();
}

bool askToComeToFront(const InstanceLock& lock) {
    if (lock.result() != InstanceLock::Result::HeldByAnother || lock.folders().isEmpty())
        return false;
    const QString folder = lock.folders().front();
    const SocketAddress address(folder, lock.name() + QStringLiteral(".socket"));
    // Without blocking: a copy that hangs with a full queue does not hang this one too.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool reached = address.usable() && ::connect(fd, address.address(), address.size()) == 0;
    ::close(fd);
    return reached;
}

} // namespace orv
