// Start-up with a pipe where a file of the Data folder should be: it never waits on one,
// and the user is told which file could not be read (a broken "Autorun.dat" is autorun off).

#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/windowcreation.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

TEST(StartFiles, APipeInTheDataFolderNeverHoldsUpStartUp) {
    const struct {
        const char* file;
        bool told;
    } cases[] = {
        {"Autorun.dat", false},       {"Setting.dat", true},   {"Attack.ani", true},
        {"Move2.ani", true},          {"Favorites.ico", true}, {"frame03.jpg", true},
        {"Menu1/MenuFon1.jpg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempProgramFolder program;
        const QString path = dataFile(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        UiRecorder ui;
        createWindows(program.path());
        const QStringList told = ui.errors + ui.messages;
        if (c.told) {
            ASSERT_EQ(told.size(), 1) << told.join(u'|');
            EXPECT_TRUE(told[0].contains(path)) << told[0];
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join(u'|');
            EXPECT_FALSE(State.Autorun.Active);
        }
        destroyWindows();
    }
}
