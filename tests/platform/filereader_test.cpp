// The bounded reader: what it gives for regular files, and that pipes, devices, folders and
// files over the limit are refused at once with a message that names the file.

#include "platform/errors.h"
#include "platform/filereader.h"
#include "tests/support/qtprint.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

class FilesTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QString write(const char* name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

TEST_F(FilesTest, RegularFilesUpToTheLimit) {
    const QString ten = write("ten", "0123456789");
    EXPECT_EQ(readFile(ten, {10}), QByteArray("0123456789"));
    EXPECT_EQ(readFile(ten, {4, true}), QByteArray("0123"));
    EXPECT_EQ(readFile(write("empty", {}), {10}), QByteArray());
    EXPECT_EQ(readFileIfPresent(ten, {64}), QByteArray("0123456789"));
    EXPECT_EQ(readFileIfPresent(path("missing"), {64}), std::nullopt);
    // A link to a regular file is read like the file.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(ten).constData(), QFile::encodeName(path("link")).constData()),
        0);
    EXPECT_EQ(readFile(path("link"), {10}), QByteArray("0123456789"));
}

TEST_F(FilesTest, EverythingElseIsRefusedNamingTheFileAndTheReason) {
    write("long", QByteArray(11, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path("zero")).constData()), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(path("folder")).constData(), 0700), 0);
    // A sparse file: huge on paper, nothing on disk; refused by its size, never read.
    {
        QFile sparse(path("sparse"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(2) << 30));
    }
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"long", "слишком велик (11 байт, допустимо не больше 10)"},
        {"fifo", "это не обычный файл"},
        {"zero", "это не обычный файл"},
        {"folder", "это папка"},
        {"sparse", "слишком велик (2147483648 байт"},
        {"missing", "файл не найден"},
    };
    for (const auto& c : cases) {
        for (bool ifPresent : {false, true}) {
            if (ifPresent && QByteArray(c.name) == "missing")
                continue;
            try {
                if (ifPresent)
                    readFileIfPresent(path(c.name), {10});
                else
                    readFile(path(c.name), {10});
                ADD_FAILURE() << "no error for " << c.name;
            } catch (const FileError& e) {
                EXPECT_TRUE(e.message().contains(path(c.name))) << e.message();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message();
            }
        }
    }
}

} // namespace
