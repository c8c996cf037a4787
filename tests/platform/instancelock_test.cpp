// The single-copy lock: a second copy is refused in whatever way the places of the lock
// can fail, and where no place can hold it no copy runs.

#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

} // namespace
