// The one file writer: a link at the file's name is replaced, never written through; a link
// among the folders below the bound, a path outside it or a folder in the file's place is
// refused with the file left as it was; a writer dropped before its commit leaves nothing.

#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "tests/support/qtprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

// Gives each test its own temporary tree: a bound folder with an empty sub, and beside it an
// outside folder whose victim file must keep its content. The tests pass the bound and a target
// path to the writing, folder-making and appending calls, and plant links from the bound to the
// outside to see whether a call follows them. Afterwards they read the files and list the folders
// directly, so both a changed victim and a leftover entry show up.
class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("bound/sub")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("outside")));
        put(QStringLiteral("outside/victim"), "precious");
    }
    QString at(const QString& rel) const { return m_dir.filePath(rel); }
    QString bound() const { return at(QStringLiteral("bound")); }
    // Writes through plain QFile, so a starting state doesn't depend on the writer under test. The
    // ASSERT needs a void function and on failure leaves just this helper, not the calling test.
    void put(const QString& rel, const QByteArray& bytes) {
        QFile f(at(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The marker keeps a file that can't be opened apart from an empty one.
    QByteArray content(const QString& rel) const {
        QFile f(at(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The target is stored in the link as given, so callers pass a full path; rel is taken below
    // the temporary folder.
    void link(const QString& target, const QString& rel) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(at(rel)).constData()),
                  0);
    }
    // Hidden and system entries are included so that a temporary file or a dangling link can't go
    // unnoticed; sorting by name gives lists that can be compared directly.
    QStringList entries(const QString& rel) const {
        return QDir(at(rel)).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir m_dir;
};

TEST_F(FileWriterTest, WritesNewAndReplacesWholeFiles) {
    writeFileInside(bound(), at(QStringLiteral("bound/sub/a.txt")), "first");
    EXPECT_EQ(content(QStringLiteral("bound/sub/a.txt")), "first");
    writeFileInside(bound(), at(QStringLiteral("bound/sub/a.txt")), "second, longer");
    EXPECT_EQ(content(QStringLiteral("bound/sub/a.txt")), "second, longer");
    // Relative parts are resolved on the text: "x/../" stays inside.
    writeFileInside(bound(), at(QStringLiteral("bound/sub/../b.txt")), "b");
    EXPECT_EQ(content(QStringLiteral("bound/b.txt")), "b");
    // A single entry shows two things: no temporary file stayed behind after the two writes, and
    // b.txt went one folder up.
    EXPECT_EQ(entries(QStringLiteral("bound/sub")), QStringList{QStringLiteral("a.txt")});
}

TEST_F(FileWriterTest, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    link(at(QStringLiteral("outside/victim")), QStringLiteral("bound/sub/f.htm"));
    writeFileInside(bound(), at(QStringLiteral("bound/sub/f.htm")), "page");
    EXPECT_EQ(content(QStringLiteral("outside/victim")), "precious");
    // lstat describes the name itself, where stat would follow a link and report the victim as a
    // regular file even if the link were still there.
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(at(QStringLiteral("bound/sub/f.htm"))).constData(), &st),
              0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(content(QStringLiteral("bound/sub/f.htm")), "page");
}

TEST_F(FileWriterTest, RefusesAndLeavesEverythingAsItWas) {
    // Makes bound/linked/victim another way to the outside victim: its text lies inside the bound,
    // so comparing paths alone wouldn't catch it.
    link(at(QStringLiteral("outside")), QStringLiteral("bound/linked"));
    ASSERT_TRUE(QDir(bound()).mkdir(QStringLiteral("sub/folder")));
    // The reason is a fragment expected in the error message, so a case refused on other grounds
    // than its own fails.
    const struct {
        const char* why;
        QString path;
        const char* reason;
    } cases[] = {
        {"a link among the folders", at(QStringLiteral("bound/linked/victim")),
         "символическая ссылка"},
        {"outside the bound", at(QStringLiteral("outside/victim")), "не внутри папки"},
        {"outside through ..", at(QStringLiteral("bound/../outside/victim")), "не внутри папки"},
        {"the bound itself", bound(), "не внутри папки"},
        {"a folder in the file's place", at(QStringLiteral("bound/sub/folder")), "папка"},
        {"a missing folder on the way", at(QStringLiteral("bound/none/x")), "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            writeFileInside(bound(), c.path, "evil");
            // Reached only if the call returned without throwing.
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message();
        }
    }
    // Three of the cases lead to this file: through the link, by its direct path and through the
    // .. part.
    EXPECT_EQ(content(QStringLiteral("outside/victim")), "precious");
    // The folder is still in place, and the refused attempt to replace it left no temporary file
    // beside it.
    EXPECT_EQ(entries(QStringLiteral("bound/sub")), QStringList{QStringLiteral("folder")});
}

TEST_F(FileWriterTest, AWriterDroppedBeforeItsCommitLeavesTheOldFile) {
    put(QStringLiteral("bound/keep"), "old");
    {
        // The inner block ends the writer's life without a commit, so its destructor has run
        // before the checks below.
        FileWriter out(bound(), at(QStringLiteral("bound/keep")));
        out.write("new, never committed");
    }
    EXPECT_EQ(content(QStringLiteral("bound/keep")), "old");
    // Lists the folder that holds the target, where an abandoned temporary file would appear next
    // to keep.
    EXPECT_EQ(entries(QStringLiteral("bound")),
              (QStringList{QStringLiteral("keep"), QStringLiteral("sub")}));
}

TEST_F(FileWriterTest, MakesAFolderOnlyWhereNoLinkOrFileStands) {
    // True means the folder was made, false that a real folder already stood there; the second
    // call is no error, unlike a link or a file in its place.
    EXPECT_TRUE(makeFolderInside(bound(), at(QStringLiteral("bound/sub/new"))));
    EXPECT_FALSE(makeFolderInside(bound(), at(QStringLiteral("bound/sub/new")))) << "it is there";
    link(at(QStringLiteral("outside")), QStringLiteral("bound/linked"));
    put(QStringLiteral("bound/file"), "x");
    const struct {
        const char* why;
        QString path;
        const char* reason;
    } cases[] = {
        {"a link in its place", at(QStringLiteral("bound/linked")), "символическая ссылка"},
        {"a link on the way", at(QStringLiteral("bound/linked/new")), "символическая ссылка"},
        {"a file in its place", at(QStringLiteral("bound/file")), "файл"},
        {"outside the bound", at(QStringLiteral("outside/new")), "не внутри папки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            makeFolderInside(bound(), c.path);
            ADD_FAILURE() << "made";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message();
        }
    }
    // Both linked/new and outside/new would have put a folder here, so victim standing alone shows
    // that neither was made.
    EXPECT_EQ(entries(QStringLiteral("outside")), QStringList{QStringLiteral("victim")});
}

TEST_F(FileWriterTest, AppendLogRefusesALinkAtItsName) {
    link(at(QStringLiteral("outside/victim")), QStringLiteral("bound/log"));
    // The close matters only if the call wrongly succeeds: the descriptor is then released while
    // the missing exception fails the test.
    EXPECT_THROW(::close(openForAppendInside(bound(), at(QStringLiteral("bound/log")))), FileError);
    // The log doesn't exist yet, so this call has to create it.
    const int fd = openForAppendInside(bound(), at(QStringLiteral("bound/sub/log")));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "a", 1), 1);
    ::close(fd);
    // Opening again must keep what is there and write at the end: a then b gives ab, whereas
    // truncating or starting at offset 0 would leave just b.
    const int again = openForAppendInside(bound(), at(QStringLiteral("bound/sub/log")));
    EXPECT_EQ(::write(again, "b", 1), 1);
    ::close(again);
    EXPECT_EQ(content(QStringLiteral("bound/sub/log")), "ab");
    EXPECT_EQ(content(QStringLiteral("outside/victim")), "precious");
}

} // namespace
