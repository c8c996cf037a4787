#include "platform/errors.h"
#include "platform/paths.h"
#include "store/folders.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Renames by name inside one profile folder, which is reached once: each as RenameFolder.
TEST(FolderRenames, RenameInsideTheFolderOrRefuseNamingBoth) {
    struct Case {
        const char* what;
        std::function<void(const QString& profile, const QString& outside)> prepare;
        const char* from;
        const char* to;
        bool renamed;
    };
    const Case cases[] = {
        {"an entry takes its new name", [](const QString&, const QString&) {}, "12", "134", true},
        {"an entry at the new name is never replaced",
         [](const QString& profile, const QString&) {
             QDir().mkdir(joinPath(profile, QStringLiteral("134")));
         },
         "12", "134", false},
        {"a missing entry is told by its name",
         [](const QString& profile, const QString&) {
             QDir(joinPath(profile, QStringLiteral("12"))).removeRecursively();
         },
         "12", "134", false},
        {"a folder reached through a link is not renamed in",
         [](const QString& profile, const QString& outside) {
             QDir().rename(profile, outside);
             QFile::link(outside, profile);
         },
         "12", "134", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProgramFolder program;
        const QString profile = joinPath(saveFolder(), QStringLiteral("Профиль"));
        const QString outside = joinPath(program.path(), QStringLiteral("Снаружи"));
        ASSERT_TRUE(QDir().mkpath(joinPath(profile, QStringLiteral("12"))));
        c.prepare(profile, outside);
        const QString from = QString::fromLatin1(c.from), to = QString::fromLatin1(c.to);
        FolderRenames renames(profile);
        if (c.renamed) {
            renames.rename(from, to);
            EXPECT_FALSE(entryExists(joinPath(profile, from)));
            EXPECT_TRUE(folderExists(joinPath(profile, to)));
            continue;
        }
        try {
            renames.rename(from, to);
            ADD_FAILURE() << "renamed";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(joinPath(profile, from))) << e.message().toStdString();
        }
        EXPECT_FALSE(folderExists(joinPath(outside, to)));
    }
}

} // namespace
