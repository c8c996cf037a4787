/*
 * Checks how the sphere tree around a chosen object is built from a profile's table and folders.
 * The tests first add objects, links and pictures through the profile, then call open() once and
 * hand its result to RebuildTree; later rebuilds in the same test pass the table directly. Results
 * are read from the shared View, whose NeighbourIDs and RootSphere->Neighbours use the same six
 * direction indexes, and from State. An ID grows by one digit per step, the connection number on
 * the parent, so connection 2 of "13" is "132".
 */
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/spheretree.h"
#include "shell/view.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

class SphereTreeTest : public ::testing::Test, protected ProfileInTable {
protected:
    SphereTreeTest() : ProfileInTable(QStringLiteral("Дерево")) {}
    // GoogleTest constructs a new fixture for each test, so caches carry over between the rebuilds
    // of one test but not from one test to the next.
    TreeCaches caches;
    QString fieldOf(const QString& id, const QString& column) {
        table.locate(QStringLiteral("ObjectID"), id);
        return table.fieldText(column);
    }
};

// Takes at most six entries, because nothing checks the index. Places left out stay empty strings,
// which do not equal the "0" that marks a direction without a neighbour, so callers spell out all
// six.
std::array<QString, 6> ids(std::initializer_list<const char*> list) {
    std::array<QString, 6> out;
    int i = 0;
    for (const char* s : list)
        out[i++] = QString::fromLatin1(s);
    return out;
}

TEST_F(SphereTreeTest, RootWithChildrenOnConnectionsOneAndFour) {
    profile->addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    profile->addChild(QStringLiteral("1"), 4, QStringLiteral("Химия"));
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("1")));
    // Around "1", connection n lies at index n - 1: connection 1 gives "11" at 0 and connection 4
    // gives "14" at 3.
    EXPECT_EQ(View.NeighbourIDs, ids({"11", "0", "0", "14", "0", "0"}));
    ASSERT_TRUE(View.RootSphere);
    EXPECT_EQ(View.RootSphere->Neighbours[0]->Name, QStringLiteral("Физика"));
    EXPECT_EQ(View.RootSphere->Neighbours[3]->Name, QStringLiteral("Химия"));
    EXPECT_FALSE(View.RootSphere->Neighbours[1]);
}

TEST_F(SphereTreeTest, CentreThirteenSeesItsParentUpperRightAndChildRight) {
    profile->addChild(QStringLiteral("1"), 3, QStringLiteral("Биология"));
    profile->addChild(QStringLiteral("13"), 2, QStringLiteral("Клетка"));
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("13")));
    EXPECT_EQ(View.NeighbourIDs, ids({"132", "0", "0", "0", "0", "1"}));
    // The way back is built too: the parent's subtree holds the centre again.
    EXPECT_EQ(View.RootSphere->Neighbours[5]->Neighbours[2]->Name, QStringLiteral("Биология"));
}

TEST_F(SphereTreeTest, MissingFoldersOfParentAndChild) {
    profile->addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
    // The last argument false leaves the object with a row but no folder, and its slot must then
    // read "0".
    profile->addChild(QStringLiteral("12"), 3, QStringLiteral("Без папки"), false);
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("12")));
    // The slot of a connection depends on where the centre's own parent lies, so the index is
    // computed, not written as 3 - 1.
    EXPECT_EQ(View.NeighbourIDs[directionOfConnection(3, FindRoot(QStringLiteral("12")))],
              QStringLiteral("0"));
    EXPECT_EQ(View.NeighbourIDs[4], QStringLiteral("1")); // parent of "12" is drawn at 4

    // A non-root object still reports its parent when the parent's folder is gone.
    QDir(objectFolder(QStringLiteral("1"))).removeRecursively();
    ASSERT_TRUE(RebuildTree(table, caches, QStringLiteral("12")));
    EXPECT_EQ(View.NeighbourIDs[4], QStringLiteral("1"));
    EXPECT_FALSE(View.RootSphere->Neighbours[4]); // but nothing is drawn there
}

TEST_F(SphereTreeTest, LoadingAnObjectWithoutFolderChangesNothing) {
    profile->addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    profile->addChild(QStringLiteral("1"), 2, QStringLiteral("Пусто"), false);
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("11")));
    // The address is kept to show that a failed load leaves the very same tree in place, not an
    // equal one built anew.
    const PSphere* before = View.RootSphere.get();
    const QString cwd = currentDir();
    EXPECT_FALSE(RebuildTree(table, caches, QStringLiteral("12")));
    EXPECT_FALSE(RebuildTree(table, caches, QStringLiteral("19"))); // no row at all
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
    EXPECT_EQ(View.RootSphere.get(), before);
    EXPECT_EQ(currentDir(), cwd);
}

TEST_F(SphereTreeTest, CurrentDirectoryAndCursorStandOnTheCentre) {
    profile->addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    profile->addChild(QStringLiteral("11"), 2, QStringLiteral("Механика"));
    profile->addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
    DataSet& t = open();
    ASSERT_TRUE(RebuildTree(t, caches, QStringLiteral("11")));
    // Canonical paths resolve symbolic links, so two spellings of one folder compare equal.
    EXPECT_EQ(QDir(currentDir()).canonicalPath(),
              QDir(objectFolder(QStringLiteral("11"))).canonicalPath());
    // The centre has a parent, a child and a sibling here, so a cursor left on any of their rows
    // would show.
    EXPECT_EQ(t.fieldText(QStringLiteral("ObjectID")), QStringLiteral("11"));
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
}

TEST_F(SphereTreeTest, MarkedObjectIsMarkedWhereverItIsDrawn) {
    profile->addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    State.MarkedObjectID = QStringLiteral("1");
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("11")));
    EXPECT_FALSE(View.RootSphere->Marked);
    // "11" hangs on direction 0 of "1", so seen from "11" the parent lies opposite, at 3.
    const PSphere* parent = View.RootSphere->Neighbours[3].get();
    ASSERT_TRUE(parent);
    EXPECT_TRUE(parent->Marked);
    ASSERT_TRUE(RebuildTree(table, caches, QStringLiteral("1")));
    EXPECT_TRUE(View.RootSphere->Marked);
}

TEST_F(SphereTreeTest, PictogramsOnlyAtLevelsOneToThree) {
    const QString a = profile->addChild(QStringLiteral("1"), 1, QStringLiteral("A"));
    const QString b = profile->addChild(a, 2, QStringLiteral("B"));
    const QString c = profile->addChild(b, 2, QStringLiteral("C"));
    // Each object gets a picture for all three levels, 10 pixels wide per level, so the width
    // alone tells which level was loaded.
    for (const QString& id : {QStringLiteral("1"), a, b, c})
        for (int level = 1; level <= 3; ++level)
            profile->setPictogram(id, level, solidPicture(10 * level, 8 * level, Qt::red));
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("1")));
    const PSphere* s3 = View.RootSphere.get();
    const PSphere* s2 = s3->Neighbours[0].get();
    ASSERT_TRUE(s2);
    const PSphere* s1 = s2->Neighbours[directionOfConnection(2, FindRoot(a))].get();
    ASSERT_TRUE(s1);
    const PSphere* s0 = s1->Neighbours[directionOfConnection(2, FindRoot(b))].get();
    ASSERT_TRUE(s0);
    // The level falls by one per step from the centre: 3, 2, 1. The fourth sphere is at level 0
    // and stays without a picture although its object has three.
    EXPECT_EQ(s3->Pictogram.width(), 30);
    EXPECT_EQ(s2->Pictogram.width(), 20);
    EXPECT_EQ(s1->Pictogram.width(), 10);
    EXPECT_TRUE(s0->Pictogram.isNull());
}

TEST_F(SphereTreeTest, DanglingAndMalformedLinksAreNoLinks) {
    profile->addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    // Three kinds of bad link follow beside the good one on connection 1: an ID this test never
    // added, a malformed text and an empty field.
    profile->setField(QStringLiteral("1"), QStringLiteral("ConnectObject2"), QStringLiteral("99"));
    profile->setField(QStringLiteral("1"), QStringLiteral("ConnectObject3"), QStringLiteral("1;x"));
    profile->setField(QStringLiteral("1"), QStringLiteral("ConnectObject4"), QString());
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("1")));
    EXPECT_EQ(View.NeighbourIDs, ids({"11", "0", "0", "0", "0", "0"}));
    // Starts at 1 because direction 0 holds the valid neighbour "11".
    for (int d = 1; d < 6; ++d)
        EXPECT_FALSE(View.RootSphere->Neighbours[d]) << d;
    EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("1"));
}

TEST_F(SphereTreeTest, ChangedPictogramShowsAtTheNextRebuild) {
    profile->setPictogram(QStringLiteral("1"), 3, solidPicture(40, 30, Qt::red));
    ASSERT_TRUE(RebuildTree(open(), caches, QStringLiteral("1")));
    EXPECT_EQ(View.RootSphere->Pictogram.width(), 40);
    // Replaces the same object's picture at the same level while the table and caches stay in use,
    // so a width still at 40 would mean a stale cached picture.
    profile->setPictogram(QStringLiteral("1"), 3, solidPicture(50, 30, Qt::blue));
    ASSERT_TRUE(RebuildTree(table, caches, QStringLiteral("1")));
    EXPECT_EQ(View.RootSphere->Pictogram.width(), 50);
}

} // namespace
