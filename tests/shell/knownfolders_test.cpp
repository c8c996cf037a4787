// The rebuild keeps which object folders exist while the profile folder stays unchanged:
// every change of the folders is still seen at the next rebuild.

#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/spheretree.h"
#include "shell/view.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

namespace {

class KnownFoldersTest : public ::testing::Test, protected ProfileInTable {
protected:
    KnownFoldersTest() : ProfileInTable(QStringLiteral("Папки")) {
        profile->addChild(RootObjectID, 1, QStringLiteral("Физика"));
        profile->addChild(RootObjectID, 2, QStringLiteral("Химия"));
        profile->addChild(RootObjectID, 3, QStringLiteral("Без папки"), false);
    }
    TreeCaches caches; // the open profile's, kept from one rebuild to the next

    // Gives the profile folder the modification time `at` (seconds since the epoch).
    void stamp(time_t at) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {at, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(profileFolder()).constData(), times, 0),
                  0);
    }
    // The profile folder as it is long after its last change, so its answers are kept.
    void settle(int secondsAgo = 3600) { stamp(::time(nullptr) - secondsAgo); }
    // Rebuilt around the root: which of its children are drawn, in connection order 1..3.
    std::array<bool, 3> drawnChildren() {
        EXPECT_TRUE(RebuildTree(table, caches, RootObjectID));
        std::array<bool, 3> drawn{};
        for (int k = 1; k <= 3; ++k)
            drawn[size_t(k - 1)] = bool(View.RootSphere->Neighbours[size_t(k - 1)]);
        return drawn;
    }
};

TEST_F(KnownFoldersTest, FoldersMadeOrRemovedInASettledProfileAreSeen) {
    open();
    settle();
    EXPECT_EQ(drawnChildren(), (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(drawnChildren(), (std::array<bool, 3>{true, true, false})) << "from kept answers";

    ASSERT_TRUE(QDir(objectFolder(QStringLiteral("12"))).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(objectFolder(QStringLiteral("13"))));
    settle(1800); // long ago again, but not the time the answers were kept at
    EXPECT_EQ(drawnChildren(), (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(View.NeighbourIDs[1], NoLink);
    EXPECT_EQ(View.NeighbourIDs[2], QStringLiteral("13"));
}

TEST_F(KnownFoldersTest, AChangeInTheSameTickAsTheLookIsSeen) {
    open();
    // Looked at within the tick of the file system's clock that the profile folder last
    // changed in; a change in that tick leaves the time as it was.
    const time_t now = ::time(nullptr);
    stamp(now);
    EXPECT_EQ(drawnChildren(), (std::array<bool, 3>{true, true, false}));
    ASSERT_TRUE(QDir(objectFolder(QStringLiteral("11"))).removeRecursively());
    stamp(now);
    EXPECT_EQ(drawnChildren(), (std::array<bool, 3>{false, true, false}));
}

TEST_F(KnownFoldersTest, AFolderThatIsALinkIsLookedAtEveryTime) {
    QTemporaryDir elsewhere;
    const QString target = joinPath(elsewhere.path(), QStringLiteral("13"));
    ASSERT_TRUE(QDir().mkdir(target));
    ASSERT_TRUE(QFile::link(target, objectFolder(QStringLiteral("13"))));
    open();
    settle();
    EXPECT_EQ(drawnChildren(), (std::array<bool, 3>{true, true, true}));
    // The link's target goes; the profile folder does not change.
    ASSERT_TRUE(QDir(target).removeRecursively());
    EXPECT_EQ(drawnChildren(), (std::array<bool, 3>{true, true, false}));
}

TEST_F(KnownFoldersTest, TheProfileFolderIsNotHeldOpen) {
    open();
    settle();
    drawnChildren();
    const QString folder = QFileInfo(profileFolder()).canonicalFilePath();
    int descriptors = 0;
    for (const QString& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
        ++descriptors;
        EXPECT_NE(target, folder) << "descriptor " << fd.toStdString();
    }
    EXPECT_GT(descriptors, 0);
}

} // namespace
