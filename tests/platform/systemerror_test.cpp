// The reasons the system gives reach the user in Russian, in every message that carries one.

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/systemerror.h"
#include "session/programstate.h"
#include "store/folders.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Checks the texts given for errno values, first from systemErrorText alone and then inside
// messages raised by real failures. A table of common values must yield text with Cyrillic and
// without Latin letters, each different from the others. A value without a translation must fall
// back to strerror. The last test provokes ENOTDIR in readFile and ENOENT in RenameFolder, and
// looks for the same texts in the FileError messages.
bool hasLatinLetter(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

TEST(SystemErrorText, CommonReasonsAreRussian) {
    const struct {
        const char* what;
        int error;
    } cases[] = {
        {"no such file", ENOENT},        {"no permission", EACCES},
        {"not permitted", EPERM},        {"exists", EEXIST},
        {"not a folder", ENOTDIR},       {"is a folder", EISDIR},
        {"folder not empty", ENOTEMPTY}, {"busy", EBUSY},
        {"disk full", ENOSPC},           {"quota", EDQUOT},
        {"read-only disk", EROFS},       {"other disk", EXDEV},
        {"name too long", ENAMETOOLONG}, {"a link", ELOOP},
        {"input/output", EIO},           {"too many files", EMFILE},
        {"no memory", ENOMEM},           {"file too big", EFBIG},
        {"program running", ETXTBSY},    {"not a program", ENOEXEC},
    };
    // Collects the texts so far, so that two errors sharing one wording are caught.
    QStringList seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = systemErrorText(c.error);
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[а-я]")))) << text;
        EXPECT_FALSE(hasLatinLetter(text)) << text;
        EXPECT_FALSE(seen.contains(text)) << "two reasons read alike: " << text;
        seen << text;
    }
}

TEST(SystemErrorText, ARareReasonIsTheSystemsOwn) {
    // No Russian text for this one: the system's own, never an empty reason.
    EXPECT_EQ(systemErrorText(ECHRNG), QString::fromLocal8Bit(std::strerror(ECHRNG)));
    // The comparison above would also hold for two empty strings, so this is checked separately.
    EXPECT_FALSE(systemErrorText(ECHRNG).isEmpty());
}

// The reader and the folder rename name the file and give the reason in Russian.
TEST(SystemErrorText, ReachesTheMessagesOfTheReaderAndTheFolderRename) {
    test::TempProgramFolder program;
    const QString file = program.path() + QStringLiteral("/plain");
    {
        // The inner scope closes the new, empty file before it is used as a path component.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // "plain" is a regular file, so a path through it fails with ENOTDIR and not with ENOENT.
    const QString below = file + QStringLiteral("/child");
    try {
        readFile(below, {64});
        ADD_FAILURE() << "a path through a file was read";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(below)) << e.message();
        EXPECT_TRUE(e.message().contains(systemErrorText(ENOTDIR))) << e.message();
    }

    const QString save = program.save();
    // The profile folder exists but has no "15", so the rename fails on its source with ENOENT.
    ASSERT_TRUE(QDir().mkpath(save + QStringLiteral("/Профиль/12")));
    const QString from = save + QStringLiteral("/Профиль/15");
    try {
        RenameFolder(from, save + QStringLiteral("/Профиль/16"));
        ADD_FAILURE() << "a missing folder was renamed";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("15"))) << e.message();
        EXPECT_TRUE(e.message().contains(systemErrorText(ENOENT))) << e.message();
    }
}

} // namespace
