// The single-copy lock: a second copy is refused in whatever way the places of the lock
// can fail, copies of two sessions meet in their program folder, and where no place can hold
// it no copy runs. A second copy asks the first to come to the front, and only a process of
// the same user is heard.

#include "platform/instancelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv;

namespace {

using Result = InstanceLock::Result;
const QString Name = QStringLiteral("MySemaphoreName");

// Runtime and temp folders of their own for one test; the old ones come back afterwards.
class LockFolders {
public:
    LockFolders() : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_temp(qgetenv("TMPDIR")) {
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
        QDir().mkpath(temp());
        setRuntime(runtime());
        qputenv("TMPDIR", QFile::encodeName(temp()));
    }
    ~LockFolders() {
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        qputenv("TMPDIR", m_temp);
    }
    QString runtime() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QString temp() const { return m_dir.filePath(QStringLiteral("temp")); }
    QString runtimeLock() const { return runtime() + QStringLiteral("/MySemaphoreName.lock"); }
    // A program folder of its own, as one installation has.
    QString program() const {
        QDir().mkpath(m_dir.filePath(QStringLiteral("program")));
        return m_dir.filePath(QStringLiteral("program"));
    }
    static void setRuntime(const QString& folder) {
        if (folder.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_runtime, m_temp;
};

TEST(InstanceLock, OneCopyTakesItAndASecondIsRefusedUntilTheFirstEnds) {
    LockFolders world;
    {
        InstanceLock first(Name);
        ASSERT_EQ(first.result(), Result::Taken);
        EXPECT_TRUE(first.failures().isEmpty()) << first.failures().join(u'|').toStdString();
        EXPECT_EQ(InstanceLock(Name).result(), Result::HeldByAnother);
    }
    EXPECT_EQ(InstanceLock(Name).result(), Result::Taken);
}

// Each way a place can fail; the first copy and the second see the same world.
TEST(InstanceLock, APlaceThatCannotHoldTheLockNeverLetsASecondCopyIn) {
    const struct {
        const char* what;
        std::function<void(LockFolders&)> spoil; // before the first copy
    } cases[] = {
        {"the lock path is a folder", [](LockFolders& f) { QDir().mkdir(f.runtimeLock()); }},
        {"the runtime folder is a file",
         [](LockFolders& f) {
             QDir(f.runtime()).removeRecursively();
             QFile(f.runtime()).open(QIODevice::WriteOnly);
         }},
        {"no runtime folder given", [](LockFolders&) { LockFolders::setRuntime(QString()); }},
        {"a link in the lock's place",
         [](LockFolders& f) { QFile::link(f.temp() + QStringLiteral("/x"), f.runtimeLock()); }},
        {"a runtime folder others may write",
         [](LockFolders& f) {
             QFile::setPermissions(f.runtime(), QFileDevice::Permissions(0x7777));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LockFolders world;
        c.spoil(world);
        InstanceLock first(Name);
        ASSERT_EQ(first.result(), Result::Taken);
        EXPECT_EQ(first.failures().size(), 1) << first.failures().join(u'|').toStdString();
        EXPECT_EQ(InstanceLock(Name).result(), Result::HeldByAnother);
    }
}

// A copy started without the runtime folder, or after it was removed and made anew (a
// logout while the program runs), still meets the first copy in the temp folder.
TEST(InstanceLock, CopiesOfOtherEnvironmentsMeetInTheTempFolder) {
    LockFolders world;
    InstanceLock first(Name);
    ASSERT_EQ(first.result(), Result::Taken);
    LockFolders::setRuntime(QString());
    EXPECT_EQ(InstanceLock(Name).result(), Result::HeldByAnother);
    LockFolders::setRuntime(world.runtime());
    ASSERT_TRUE(QDir(world.runtime()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(world.runtime()));
    EXPECT_EQ(InstanceLock(Name).result(), Result::HeldByAnother);
}

TEST(InstanceLock, WithoutAnyPlaceNoCopyRunsAndTheMessageSaysWhy) {
    LockFolders world;
    const QString file = world.temp() + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    LockFolders::setRuntime(file);
    qputenv("TMPDIR", QFile::encodeName(file));
    const InstanceLock lock(Name);
    EXPECT_EQ(lock.result(), Result::NoPlace);
    ASSERT_EQ(lock.failures().size(), 2);
    const QString message = lock.noPlaceMessage();
    EXPECT_TRUE(message.contains(file)) << message.toStdString();
    EXPECT_TRUE(message.contains(file + QStringLiteral("/orvanta-"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("Программа будет закрыта.")));
}

// A TMPDIR that names no folder gives Qt no temp folder at all: that place is skipped, never
// taken as a folder "orvanta-<uid>" in the current directory.
TEST(InstanceLock, ATempFolderThatIsMissingIsSkipped) {
    LockFolders world;
    QTemporaryDir cwd;
    const QString before = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    qputenv("TMPDIR", QFile::encodeName(world.temp() + QStringLiteral("/missing")));
    const InstanceLock lock(Name);
    QDir::setCurrent(before);
    EXPECT_EQ(lock.result(), Result::Taken);
    EXPECT_EQ(lock.folders(), QStringList{world.runtime()});
    EXPECT_EQ(lock.failures().size(), 1);
    EXPECT_TRUE(QDir(cwd.path()).isEmpty());
}

// A link in the temp folder's place may come from anyone: that place is not used.
TEST(InstanceLock, ALinkInPlaceOfTheTempFolderIsNotFollowed) {
    LockFolders world;
    const QString elsewhere = world.temp() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    QFile::link(elsewhere,
                world.temp() + QStringLiteral("/orvanta-") + QString::number(::getuid()));
    const InstanceLock lock(Name);
    EXPECT_EQ(lock.result(), Result::Taken); // in the runtime folder
    ASSERT_EQ(lock.failures().size(), 1);
    EXPECT_TRUE(lock.failures()[0].contains(QStringLiteral("не является папкой")));
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/MySemaphoreName.lock")));
}

// Both places may be the same folder: the lock is then taken once, not refused by itself.
TEST(InstanceLock, TheSameFolderTwiceIsOnePlace) {
    LockFolders world;
    const QString shared = world.temp() + QStringLiteral("/orvanta-") + QString::number(::getuid());
    QDir().mkpath(shared);
    QFile::setPermissions(shared,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LockFolders::setRuntime(shared);
    InstanceLock first(Name);
    EXPECT_EQ(first.result(), Result::Taken);
    EXPECT_EQ(InstanceLock(Name).result(), Result::HeldByAnother);
}

// Two sessions of one user, with runtime and temp folders of their own, run on one program
// folder: they meet in it.
TEST(InstanceLock, CopiesOfTwoSessionsMeetInTheirProgramFolder) {
    LockFolders first;
    const QString program = first.program();
    InstanceLock held(Name, program);
    ASSERT_EQ(held.result(), Result::Taken);
    EXPECT_EQ(held.folders(),
              (QStringList{first.runtime(),
                           first.temp() + QStringLiteral("/orvanta-") + QString::number(::getuid()),
                           program}));
    EXPECT_TRUE(QFile::exists(program + QStringLiteral("/MySemaphoreName.lock")));
    LockFolders second; // another session's folders
    const InstanceLock other(Name, program);
    EXPECT_EQ(other.result(), Result::HeldByAnother);
    EXPECT_EQ(other.folders(), QStringList{program});
    EXPECT_EQ(InstanceLock(Name, second.program()).result(), Result::Taken);
}

// With no runtime folder, a folder of another user in the temp folder's place is skipped, as
// a link there is: the program folder holds the lock, and the program starts.
TEST(InstanceLock, ATempFolderOfAnotherUserIsSkipped) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    LockFolders world;
    LockFolders::setRuntime(QString());
    const QString theirs = world.temp() + QStringLiteral("/orvanta-") + QString::number(::getuid());
    QDir().mkpath(theirs);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    const InstanceLock lock(Name, world.program());
    EXPECT_EQ(lock.result(), Result::Taken);
    EXPECT_EQ(lock.folders(), QStringList{world.program()});
    ASSERT_EQ(lock.failures().size(), 2);
    EXPECT_TRUE(lock.failures()[1].contains(theirs)) << lock.failures()[1].toStdString();
}

// The lock file of a shared program folder can be locked by a copy of another user too.
TEST(InstanceLock, ACopyOfAnotherUserMeetsTheLockInASharedProgramFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    LockFolders world;
    QTemporaryDir shared(QStringLiteral("/tmp/orvanta-shared-XXXXXX")); // open to every user
    ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
    InstanceLock held(Name, shared.path());
    ASSERT_EQ(held.result(), Result::Taken);
    const pid_t child = ::fork();
    if (child == 0) {
        LockFolders::setRuntime(QString());
        qputenv("TMPDIR", "/nonexistent");
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(InstanceLock(Name, shared.path()).result() == Result::HeldByAnother ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- the request to come to the front ------------------------------------------------------

// A second copy reaches the first beside the lock where it met it: in the runtime folder
// (also one longer than a socket's address holds) and in a shared program folder.
TEST(FrontRequests, ASecondCopyAsksTheFirstToComeToTheFront) {
    const struct {
        const char* what;
        bool longRuntimeFolder;
        bool otherSession;
    } cases[] = {
        {"the same session", false, false},
        {"a runtime folder with a long path", true, false},
        {"another session on the program folder", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LockFolders world;
        if (c.longRuntimeFolder) {
            const QString deep = world.runtime() + u'/' + QString(120, QChar(u'д'));
            QDir().mkpath(deep);
            QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
            LockFolders::setRuntime(deep);
        }
        const QString program = world.program();
        const InstanceLock first(Name, program);
        ASSERT_EQ(first.result(), Result::Taken);
        int asked = 0;
        std::optional<FrontRequests> front(std::in_place, first, [&asked] { ++asked; });
        ASSERT_EQ(front->paths().size(), 3) << front->paths().join(u'|').toStdString();
        std::optional<LockFolders> elsewhere;
        if (c.otherSession)
            elsewhere.emplace();
        const InstanceLock second(Name, program);
        ASSERT_EQ(second.result(), Result::HeldByAnother);
        EXPECT_TRUE(askToComeToFront(second));
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked > 0; }, 5000));
        EXPECT_EQ(asked, 1);
        const QStringList sockets = front->paths();
        front.reset();
        for (const QString& socket : sockets)
            EXPECT_FALSE(QFile::exists(socket)) << socket.toStdString(); // they go with it
        EXPECT_FALSE(askToComeToFront(second));                          // nobody listens now
    }
}

// A socket a crashed copy left is replaced; anything else at its name is left alone.
TEST(FrontRequests, ASocketLeftByACrashIsReplacedAnythingElseKept) {
    LockFolders world;
    const QString stale = world.runtime() + QStringLiteral("/MySemaphoreName.socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(stale);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // its process is gone; the socket file stays
    const QString note = world.program() + QStringLiteral("/MySemaphoreName.socket");
    QFile(note).open(QIODevice::WriteOnly);

    const InstanceLock first(Name, world.program());
    int asked = 0;
    const FrontRequests front(first, [&asked] { ++asked; });
    EXPECT_TRUE(front.paths().contains(stale));
    EXPECT_FALSE(front.paths().contains(note));
    EXPECT_TRUE(QFileInfo(note).isFile());
    EXPECT_TRUE(askToComeToFront(InstanceLock(Name, world.program())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 5000));
}

// A process of another user that can reach the socket (a shared program folder open to
// everyone) is not heard: the kernel's record of the peer says who connected.
TEST(FrontRequests, AnotherUserIsNotHeard) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start a process of another user";
    LockFolders world;
    LockFolders::setRuntime(QString());
    qputenv("TMPDIR", "/nonexistent"); // the program folder alone holds the lock
    QTemporaryDir shared(QStringLiteral("/tmp/orvanta-shared-XXXXXX"));
    ::chmod(QFile::encodeName(shared.path()).constData(), 0777);
    const InstanceLock first(Name, shared.path());
    ASSERT_EQ(first.folders(), QStringList{shared.path()});
    int asked = 0;
    const FrontRequests front(first, [&asked] { ++asked; });
    ASSERT_EQ(front.paths().size(), 1);
    ::chmod(QFile::encodeName(front.paths()[0]).constData(), 0777);
    const InstanceLock second(Name, shared.path());
    for (const uid_t user : {uid_t(65534), ::getuid()}) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (user != ::getuid() && (::setgid(65534) != 0 || ::setuid(user) != 0))
                ::_exit(2);
            ::_exit(askToComeToFront(second) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "user " << user; // the socket took it
        QTest::qWait(100);
        EXPECT_EQ(asked, user == ::getuid() ? 1 : 0) << "user " << user;
    }
}

} // namespace
