// What the package's launcher hands over in the environment: the user's program folder and
// the launcher itself, taken once and kept from the programs this one starts.

#include "platform/launcher.h"
#include "platform/paths.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <optional>

using namespace orv;

namespace {

struct HandOverCase {
    const char* name;
    std::optional<QByteArray> folder, launcher; // nullopt: the variable is not set
    QString expectedFolder;                     // empty: the executable's folder
    QString expectedLauncher;
};
void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class LauncherHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(LauncherHandOver, IsTakenOnceAndLeavesTheEnvironment) {
    const HandOverCase& c = GetParam();
    for (auto [variable, value] :
         {std::pair{ProgramFolderVariable, c.folder}, std::pair{LauncherVariable, c.launcher}}) {
        if (value)
            qputenv(variable, *value);
        else
            qunsetenv(variable);
    }
    const LauncherStart start = takeLauncherStart();
    EXPECT_EQ(start.programFolder,
              c.expectedFolder.isEmpty() ? executableFolder() : c.expectedFolder);
    EXPECT_EQ(start.launcher, c.expectedLauncher);
    // A program started from here (an archive's copy, say) keeps its own folder.
    EXPECT_FALSE(qEnvironmentVariableIsSet(ProgramFolderVariable));
    EXPECT_FALSE(qEnvironmentVariableIsSet(LauncherVariable));
    EXPECT_FALSE(QProcessEnvironment::systemEnvironment().contains(
        QString::fromLatin1(ProgramFolderVariable)));
    const LauncherStart again = takeLauncherStart();
    EXPECT_EQ(again.programFolder, executableFolder());
    EXPECT_TRUE(again.launcher.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherHandOver,
    ::testing::Values(
        HandOverCase{"NotStartedByTheLauncher", std::nullopt, std::nullopt, {}, {}},
        HandOverCase{"BothTaken", QByteArray("/home/u/.local/share/orvanta"),
                     QByteArray("/usr/bin/orvanta"), QStringLiteral("/home/u/.local/share/orvanta"),
                     QStringLiteral("/usr/bin/orvanta")},
        // The folder is compared with the current directory at start.
        HandOverCase{"FolderWithoutTrailingOrDoubledSlash",
                     QByteArray("/home/u//.local/share/orvanta/"),
                     std::nullopt,
                     QStringLiteral("/home/u/.local/share/orvanta"),
                     {}},
        HandOverCase{"CyrillicFolder",
                     QStringLiteral("/home/пользователь/orvanta").toUtf8(),
                     std::nullopt,
                     QStringLiteral("/home/пользователь/orvanta"),
                     {}},
        // A relative path would mean another folder after every change of directory.
        HandOverCase{"RelativePathsCountAsNotGiven",
                     QByteArray("orvanta"),
                     QByteArray("bin/orvanta"),
                     {},
                     {}},
        HandOverCase{"EmptyValuesCountAsNotGiven", QByteArray(""), QByteArray(""), {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
