// The branch dialogs and the exchange of two objects as a user meets them: the refusals and
// their messages, the busy profile, the mark, the view afterwards, and a failure midway.

#include "editing/deletebranchdialog.h"
#include "editing/movebranchdialog.h"
#include "editing/swapbranchesdialog.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/view.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/support/profilecontent.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// The expected links of an object in the order of its connections: the parent comes first, then
// the children, with "0" where nothing hangs.
QStringList links(std::initializer_list<const char*> values) {
    QStringList l;
    for (const char* v : values)
        l << QString::fromLatin1(v);
    return l;
}

// Resolves symbolic links and "..", so that two spellings of one folder compare equal. A path that
// does not exist gives an empty string.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// An identifier ends in the number of the connection by which the object hangs on its parent, so
// "125" gives 5. The identifier must not be empty.
int lastDigit(const QString& id) {
    return id.back().unicode() - u'0';
}

// The free direction of the centre that takes connection 4.
quint8 slotOfFour(const QString& centre) {
    // The view counts directions, not connections, and the conversion depends on what FindRoot
    // gives for the centre, so the slot has to be worked out anew for each centre.
    return quint8(directionOfConnection(4, FindRoot(centre)));
}

// The case tables hold this value instead of a pointer, since they are built when the tests are
// registered; dialogOf reads the global pointer only when a test asks for it.
enum class Dialog { Move, Swap, Delete };

BranchQuestion* dialogOf(Dialog d) {
    switch (d) {
    case Dialog::Move:
        return moveBranchDialog;
    case Dialog::Swap:
        return swapBranchesDialog;
    case Dialog::Delete:
        return deleteBranchDialog;
    }
    // Not reached with the three values above; it gives the function a result on every path.
    return nullptr;
}

// The tagged tree 1 - 12 (123 - 1234, 125 - 1253), 1 - 13, opened in the navigator.
class BranchDialogsTest : public ::testing::Test {
protected:
    // The shell is not opened here, so a test can still change the profile on disk before it calls
    // openAt.
    void SetUp() override { buildBranchTree(f.profile()); }
    // Tests with several cases call this once per case, on the same profile. The mark is set
    // before LoadTree so that the view is built with it, and messages are cleared last so that a
    // test counts its own alone. Errors are not cleared here.
    void openAt(const QString& centre, const QString& marked) {
        f.open();
        State.MarkedObjectID = marked;
        ASSERT_TRUE(f.shell().LoadTree(centre));
        f.ui.messages.clear();
    }
    // Shows the dialog as its menu command does and presses its action button.
    void press(Dialog d) {
        // Moving is the one operation that needs a target slot. It is computed from the current
        // object, so openAt must have run before, and it is set before the dialog is shown.
        if (d == Dialog::Move)
            moveBranchDialog->m_slot = slotOfFour(State.CurrentObjectID);
        BranchQuestion* dialog = dialogOf(d);
        dialog->show();
        dialog->m_actionButton->click();
    }
    // Reads the profile by its folder and not through the shell's table, so it shows what was
    // really stored. An object without a row gives an empty list.
    QStringList object(const QString& id) { return objectContent(profileFolder(), id); }
    // The view stands on the centre: its folder is current, the cursor on its row, and the
    // shell's queries hold no profile.
    void expectViewAt(const QString& centre) {
        EXPECT_EQ(State.CurrentObjectID, centre);
        // Guards the dereferences below. A failed ASSERT leaves this helper only; the calling test
        // goes on.
        ASSERT_TRUE(View.RootSphere);
        EXPECT_EQ(View.RootSphere->Folder, objectFolder(centre));
        EXPECT_EQ(canonical(currentDir()), canonical(objectFolder(centre)));
        EXPECT_EQ(f.shell().m_objects.fieldText(col::ObjectID), centre);
        EXPECT_TRUE(f.shell().m_firstBranchQuery.connection().isEmpty());
        EXPECT_TRUE(f.shell().m_secondBranchQuery.connection().isEmpty());
    }
    // Command 33 of the first picture menu, clicked.
    void changePlaces() {
        View.MenuState = 1;
        ObjectMenu& menu = *f.shell().m_objectMenu;
        // Page and Command are written after Show, so that nothing Show does to them can replace
        // the choice. The click then carries out the command without the test having to know where
        // it is drawn.
        menu.Show(640, 480, View.ScaleX, View.ScaleY, f.shell().Canvas());
        menu.Page = 3;
        menu.Command = 33;
        f.shell().onObjectMenuClick(300, 230);
    }
    ShellFixture f;
};

// Branch 125 with its child 1253 goes to connection 4 of 13. Identifiers follow the place: the
// prefix 125 becomes 134, so 1253 becomes 1343, while the child keeps its own connection 3.
TEST_F(BranchDialogsTest, MoveHangsTheMarkedBranchAtTheSlotAndTheMarkFollows) {
    openAt(QStringLiteral("13"), QStringLiteral("125"));

    press(Dialog::Move);

    EXPECT_EQ(f.ui.messages, QStringList());
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_FALSE(moveBranchDialog->isVisible());
    EXPECT_EQ(State.MarkedObjectID, QStringLiteral("134"));
    // The first argument names the object whose original contents are expected here; the links
    // must already use the new identifiers, both up to the parent 13 and down to 1343.
    EXPECT_EQ(object(QStringLiteral("134")),
              taggedContent("125", links({"13", "0", "1343", "0", "0", "0"})));
    EXPECT_EQ(object(QStringLiteral("1343")),
              taggedContent("1253", links({"134", "0", "0", "0", "0", "0"})));
    // Index n of the list holds connection n, so this is the place on 12 that 125 has left.
    EXPECT_EQ(object(QStringLiteral("12")).value(5), NoLink);
    expectViewAt(QStringLiteral("13"));
    // The view's neighbour arrays are indexed by direction, so the connection number 4 cannot be
    // used here directly.
    const size_t slot = slotOfFour(QStringLiteral("13"));
    EXPECT_EQ(View.NeighbourIDs[slot], QStringLiteral("134"));
    ASSERT_TRUE(View.RootSphere->Neighbours[slot]);
    EXPECT_TRUE(View.RootSphere->Neighbours[slot]->Marked);
    // The name still says 125 although the identifier is now 134: contents travel, identifiers
    // belong to places.
    EXPECT_EQ(View.RootSphere->Neighbours[slot]->Name, QStringLiteral("Объект 125"));
}

TEST_F(BranchDialogsTest, SwapExchangesTheBranchesAndTheMarkStaysOnWhatWasMarked) {
    // Gives 13 a child 134, so that both branches carry something below their top object and the
    // renaming of children is seen on both sides.
    addTaggedChild(f.profile(), QStringLiteral("13"), 4);
    openAt(QStringLiteral("125"), QStringLiteral("13"));

    press(Dialog::Swap);

    EXPECT_EQ(f.ui.messages, QStringList());
    EXPECT_FALSE(swapBranchesDialog->isVisible());
    // Place 13 now holds the contents of 125. Its child 1253 came along and is called 133, as
    // connection 3 is kept and the prefix changes.
    EXPECT_EQ(object(QStringLiteral("13")),
              taggedContent("125", links({"1", "0", "133", "0", "0", "0"})));
    // The other direction: 134 went along with 13 and became 1254.
    EXPECT_EQ(object(QStringLiteral("1254")),
              taggedContent("134", links({"125", "0", "0", "0", "0", "0"})));
    // The mark stays on the object the user marked, which now stands in the centre's place.
    EXPECT_EQ(State.MarkedObjectID, QStringLiteral("125"));
    // The centre keeps its identifier through the swap and shows other contents, hence the name of
    // 13 under the identifier 125.
    expectViewAt(QStringLiteral("125"));
    EXPECT_EQ(View.RootSphere->Name, QStringLiteral("Объект 13"));
    EXPECT_TRUE(View.RootSphere->Marked);
}

struct DeleteCase {
    const char* name;
    const char* centre;
    const char* marked;
    const char* parent;
    // Empty when nothing was marked, or when the marked object went with the branch.
    const char* markAfter;
    // Compared as an ordered list, so the names must stand in the order in which QDir sorts them.
    QStringList entries; // what is left in the profile folder
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// DeleteCase. It makes a failure show the case's name.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

// A table's cases are named by what they show.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest accepts only letters, digits and underscores here, and each name once per table.
    // Case can be any type with a member called name.
    return info.param.name;
}

// Adds the parameter interface alone, because TestWithParam would bring in ::testing::Test a
// second time beside the one from BranchDialogsTest.
class DeleteTest : public BranchDialogsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, TakesTheBranchAndShowsTheParent) {
    const DeleteCase& c = GetParam();
    const QString centre = QString::fromLatin1(c.centre);
    const QString parent = QString::fromLatin1(c.parent);
    openAt(centre, QString::fromLatin1(c.marked));

    press(Dialog::Delete);

    EXPECT_EQ(f.ui.messages, QStringList());
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_FALSE(deleteBranchDialog->isVisible());
    EXPECT_EQ(State.MarkedObjectID, QString::fromLatin1(c.markAfter));
    EXPECT_EQ(object(centre), QStringList());
    // For centre 12 this reads connection 2 of object 1, which has to be free once the branch is
    // gone.
    EXPECT_EQ(object(parent).value(lastDigit(centre)), NoLink);
    expectViewAt(parent);
    EXPECT_EQ(View.NeighbourIDs[size_t(directionOfConnection(lastDigit(centre), FindRoot(parent)))],
              NoLink);

    // The folders wait under names no object has until the removal timer's ticks take them;
    // the centre's folder stays the current directory throughout.
    const auto entries = [] {
        // Hidden entries are asked for as well, since on Unix a name with a leading dot would
        // otherwise be missing from the list.
        return QDir(profileFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // The folder has left its old name by the time the click returns, although its removal from
    // the disk is still to come.
    EXPECT_FALSE(QFileInfo::exists(objectFolder(centre)));
    EXPECT_TRUE(entries().join(u' ').contains(QStringLiteral(".§DEL§")));
    EXPECT_TRUE(deleteBranchDialog->m_removalTimer->isActive());
    // Ticks are called by hand, so the test does not wait for real time. The limit of 100 turns a
    // removal that never ends into a failure of the next check instead of a hang.
    for (int tick = 0; tick < 100 && deleteBranchDialog->m_removalTimer->isActive(); ++tick)
        deleteBranchDialog->onRemovalTick();
    EXPECT_FALSE(deleteBranchDialog->m_removalTimer->isActive());
    EXPECT_EQ(entries(), c.entries);
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_EQ(canonical(currentDir()), canonical(objectFolder(parent)));
}

// Object folders lie side by side in the profile folder, not inside each other. Deleting 12
// therefore takes five of them, 12, 123, 1234, 125 and 1253, and leaves 1 and 13. Deleting the
// leaf 1234 takes one and makes its parent 123 the centre.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteTest,
    ::testing::Values(DeleteCase{"MarkInsideTheBranchGoesWithIt", "12", "1253", "1", "",
                                 QStringList{"1", "13", "index.mdb"}},
                      DeleteCase{"MarkBesideTheBranchStays", "12", "13", "1", "13",
                                 QStringList{"1", "13", "index.mdb"}},
                      DeleteCase{"LeafLeavesItsParentAndSiblings", "1234", "", "123", "",
                                 QStringList{"1", "12", "123", "125", "1253", "13", "index.mdb"}}),
    caseName<DeleteCase>);

struct RefusalCase {
    const char* name; // the reason for the refusal
    Dialog dialog;
    const char* centre;
    const char* marked;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public BranchDialogsTest, public ::testing::WithParamInterface<RefusalCase> {};

// Runs one refused operation and compares the whole profile, the mark and the view with what they
// were. A refusal still closes the dialog, unlike a database error.
TEST_P(RefusalTest, ShowsItsMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    const QString centre = QString::fromLatin1(c.centre);
    const QString marked = QString::fromLatin1(c.marked);
    openAt(centre, marked);
    // Taken after the shell is open, so whatever opening writes is not mistaken for a change made
    // by the dialog.
    const ProfileContent before = contentOf(profileFolder());

    press(c.dialog);

    EXPECT_EQ(f.ui.messages, QStringList({QString::fromUtf8(c.message)}));
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_FALSE(dialogOf(c.dialog)->isVisible());
    EXPECT_EQ(contentOf(profileFolder()), before);
    EXPECT_EQ(State.MarkedObjectID, marked);
    expectViewAt(centre);
}

const char* const NoMove = "Перемещение ветки невозможно!";
const char* const NoSwap = "Обмен веток невозможен!";
// MarkedRemovedTest expects this text as well.
const char* const NotFound = "Отмеченный объект не найден.";

// Kinship can be read from the identifiers: 1253 begins with 125 and so lies in its branch, and
// every identifier begins with the root's "1". The object 15 does not exist in this tree, which is
// why its cases expect a different message from those where nothing is marked.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusalTest,
    ::testing::Values(
        RefusalCase{"MoveWithNothingMarked", Dialog::Move, "13", "", NoMove},
        RefusalCase{"MoveOfTheCentreItself", Dialog::Move, "125", "125", NoMove},
        RefusalCase{"MoveIntoItsOwnBranch", Dialog::Move, "1253", "125", NoMove},
        // the root's branch is the whole tree
        RefusalCase{"MoveOfTheRoot", Dialog::Move, "13", "1", NoMove},
        RefusalCase{"MoveOfAMarkedObjectWithoutRow", Dialog::Move, "13", "15", NotFound},
        RefusalCase{"SwapWithNothingMarked", Dialog::Swap, "13", "", NoSwap},
        RefusalCase{"SwapOfAnObjectWithItself", Dialog::Swap, "13", "13", NoSwap},
        RefusalCase{"SwapWithAnObjectOfTheCentresBranch", Dialog::Swap, "12", "1253", NoSwap},
        RefusalCase{"SwapWithTheBranchTheCentreLiesIn", Dialog::Swap, "1253", "12", NoSwap},
        RefusalCase{"SwapWithTheRoot", Dialog::Swap, "13", "1", NoSwap},
        RefusalCase{"SwapWithAMarkedObjectWithoutRow", Dialog::Swap, "13", "15", NotFound},
        RefusalCase{"DeleteOfTheRoot", Dialog::Delete, "1", "",
                    "Невозможно удалить корневой объект!"}),
    caseName<RefusalCase>);

// A document open in any object of the profile, even one outside the branches, holds the
// profile: nothing is moved, swapped or deleted, and the view is the centre's again.
TEST_F(BranchDialogsTest, BusyProfileRefusesEveryBranchDialog) {
    // The shell is not open yet, so the path is built from the profile's own folder. Opening for
    // writing creates the file, and it stays open through all three rounds.
    QFile document(
        joinPath(objectFolderIn(f.profile().folder(), RootObjectID), QStringLiteral("Открыт.doc")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    const struct {
        Dialog dialog;
        const char* centre;
        const char* marked;
    } cases[] = {
        {Dialog::Move, "13", "125"}, {Dialog::Swap, "125", "13"}, {Dialog::Delete, "12", ""}};
    // Each round can reuse the profile because a refusal leaves it untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.dialog));
        openAt(QString::fromLatin1(c.centre), QString::fromLatin1(c.marked));
        const ProfileContent before = contentOf(profileFolder());

        press(c.dialog);

        EXPECT_EQ(f.ui.messages, QStringList({"Orvanta занята другими приложениями!"}));
        EXPECT_FALSE(dialogOf(c.dialog)->isVisible());
        EXPECT_EQ(contentOf(profileFolder()), before);
        EXPECT_EQ(State.MarkedObjectID, QString::fromLatin1(c.marked));
        expectViewAt(QString::fromLatin1(c.centre));
    }
}

// The database refuses a step in the middle: the error is shown, the profile is as it was,
// and the view is built again from the reopened table.
TEST_F(BranchDialogsTest, FailureMidwayIsShownAndUndone) {
    // Each trigger picks a row inside the operation: the new identifier 134 for the move, the
    // centre's row for the swap, and for the delete an object below the branch's top. In SQLite,
    // RAISE(ABORT) takes back only the statement that fired it, so whatever earlier statements did
    // must be undone by the operation itself.
    const struct {
        const char* what;
        Dialog dialog;
        const char* centre;
        const char* marked;
        const char* trigger;
    } cases[] = {
        {"move", Dialog::Move, "13", "125",
         "BEFORE UPDATE ON Main WHEN NEW.ObjectID = '134' BEGIN SELECT "
         "RAISE(ABORT, 'refused'); END"},
        {"swap", Dialog::Swap, "125", "13",
         "BEFORE UPDATE ON Main WHEN NEW.ObjectID = '125' BEGIN SELECT "
         "RAISE(ABORT, 'refused'); END"},
        {"delete", Dialog::Delete, "12", "1253",
         "BEFORE DELETE ON Main WHEN OLD.ObjectID = '125' BEGIN SELECT "
         "RAISE(ABORT, 'refused'); END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAt(QString::fromLatin1(c.centre), QString::fromLatin1(c.marked));
        // Made after the profile is open and before the snapshot, so both snapshots are taken with
        // the trigger in place. It is local to the loop body and is destroyed before the next case
        // starts.
        const RefusingTrigger refuse(connectionString(), QString::fromLatin1(c.trigger));
        const ProfileContent before = contentOf(profileFolder());
        // openAt clears the messages but not the errors, and the count below must be this round's
        // alone.
        f.ui.errors.clear();

        press(c.dialog);

        // Has to stop the test on failure, since the next line reads the first entry.
        ASSERT_EQ(f.ui.errors.size(), 1);
        EXPECT_TRUE(f.ui.errors[0].contains(QStringLiteral("refused"))) << f.ui.errors[0];
        EXPECT_EQ(contentOf(profileFolder()), before);
        EXPECT_EQ(State.MarkedObjectID, QString::fromLatin1(c.marked));
        EXPECT_TRUE(dialogOf(c.dialog)->isVisible()) << "the abandoned handler closes nothing";
        // An error leaves the dialog open, so the test closes it by hand. The next round then
        // starts with it hidden, and the view can be checked as after any other ending.
        dialogOf(c.dialog)->m_cancelButton->click();
        EXPECT_FALSE(dialogOf(c.dialog)->isVisible());
        expectViewAt(QString::fromLatin1(c.centre));
    }
}

// Unlike the swap of branches, this exchanges the two objects alone. The child 1253 stays where it
// is and keeps its identifier, under a parent with other contents.
TEST_F(BranchDialogsTest, ChangePlacesExchangesTheContentsOfCentreAndMark) {
    openAt(QStringLiteral("13"), QStringLiteral("125"));
    // a document of an object other than the two does not hold them
    QFile document(joinPath(objectFolder(QStringLiteral("12")), QStringLiteral("Открыт.doc")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));

    changePlaces();

    EXPECT_EQ(f.ui.messages, QStringList());
    // Choosing the command has closed the menu again.
    EXPECT_EQ(View.MenuState, 0);
    // Links belong to the place: 13 still hangs on 1 and has no children, though it now carries
    // the contents of 125.
    EXPECT_EQ(object(QStringLiteral("13")),
              taggedContent("125", links({"1", "0", "0", "0", "0", "0"})));
    // The contents of 13 arrive here, while the links to 12 and 1253 are those that 125 had
    // before.
    EXPECT_EQ(object(QStringLiteral("125")),
              taggedContent("13", links({"12", "0", "1253", "0", "0", "0"})));
    // The marked contents are in the centre now, and the mark with them.
    EXPECT_EQ(State.MarkedObjectID, QStringLiteral("13"));
    expectViewAt(QStringLiteral("13"));
    EXPECT_EQ(View.RootSphere->Name, QStringLiteral("Объект 125"));
    EXPECT_TRUE(View.RootSphere->Marked);
}

// With nothing to exchange, or the centre itself marked, the command does nothing and says
// nothing. Otherwise the refusal gives its reason, and a document open in either of the two
// folders is enough for it.
TEST_F(BranchDialogsTest, ChangePlacesRefusals) {
    const struct {
        const char* what;
        const char* marked;
        const char* heldFolder; // a document open in that object's folder
        const char* message;    // nullptr: nothing is said
    } cases[] = {
        {"nothing marked", "", nullptr, nullptr},
        {"the centre marked", "13", nullptr, nullptr},
        {"the marked object has gone", "15", nullptr, "Отмеченный объект не найден."},
        {"the marked object's folder is held", "125", "125",
         "Объекты заняты другими приложениями!"},
        {"the centre's folder is held", "125", "13", "Объекты заняты другими приложениями!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile document;
        if (c.heldFolder) {
            // The file is created before openAt, so it is part of the first snapshot and does not
            // count as a change.
            document.setFileName(
                joinPath(objectFolderIn(f.profile().folder(), QString::fromLatin1(c.heldFolder)),
                         QStringLiteral("Открыт.doc")));
            ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        }
        openAt(QStringLiteral("13"), QString::fromLatin1(c.marked));
        const ProfileContent before = contentOf(profileFolder());

        changePlaces();

        EXPECT_EQ(f.ui.messages,
                  c.message ? QStringList({QString::fromUtf8(c.message)}) : QStringList());
        EXPECT_EQ(contentOf(profileFolder()), before);
        expectViewAt(QStringLiteral("13"));
        // Lets the folder go and takes the file away, so that the next case holds nothing but its
        // own folder.
        if (c.heldFolder) {
            document.close();
            document.remove();
        }
    }
}

// Opens the profile once and shows the three dialogs in turn over the same centre and mark. Each
// is cancelled, so the later ones still find the same objects and counts: 125 with 1253 makes two,
// 13 alone makes one.
TEST_F(BranchDialogsTest, DialogsLookUsable) {
    openAt(QStringLiteral("13"), QStringLiteral("125"));
    const struct {
        Dialog dialog;
        const char* caption;
        const char* question;
        const char* action;
        const char* png;
    } cases[] = {
        {Dialog::Move, "Переместить ветку",
         "Переместить ветку\n«Объект 125» (2 объекта)\nк объекту «Объект 13»?", "Переместить",
         "move.png"},
        {Dialog::Swap, "Поменять ветки местами",
         "Поменять местами ветки\n«Объект 13» (1 объект)\nи «Объект 125» (2 объекта)?", "Поменять",
         "swap.png"},
        {Dialog::Delete, "Удаление ветки",
         "Желаете удалить ветку\nлогической диаграммы\n«Объект 13» (1 объект)?", "Удалить",
         "delete.png"},
    };
    for (const auto& c : cases) {
        BranchQuestion* d = dialogOf(c.dialog);
        d->show();
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(d->m_question->text(), QString::fromUtf8(c.question));
        EXPECT_EQ(d->m_actionButton->text(), QString::fromUtf8(c.action));
        EXPECT_EQ(d->m_cancelButton->text(), QStringLiteral("Отмена"));
        // the question is shown whole, above two buttons that lie inside the dialog
        EXPECT_GE(d->m_question->width(), d->m_question->sizeHint().width());
        EXPECT_GE(d->m_question->height(), d->m_question->sizeHint().height());
        for (QPushButton* b : {d->m_actionButton, d->m_cancelButton}) {
            EXPECT_TRUE(d->rect().contains(b->geometry())) << b->text();
            // bottom() is the last row that belongs to the label, so a button that starts beyond
            // it does not overlap the question.
            EXPECT_GT(b->y(), d->m_question->geometry().bottom());
        }
        EXPECT_EQ(d->m_cancelButton->isDefault(), c.dialog == Dialog::Delete)
            << "Enter never deletes";
        // Pictures are written only when the variable names a folder; an ordinary run leaves no
        // files behind.
        const QString dir = qEnvironmentVariable("ORV_SHOT_DIR");
        if (!dir.isEmpty())
            d->grab().save(dir + u'/' + QString::fromLatin1(c.png));
        d->m_cancelButton->click();
        EXPECT_FALSE(d->isVisible());
    }
    // Showing and cancelling must leave the mark as it was.
    EXPECT_EQ(State.MarkedObjectID, QStringLiteral("125"));
}

// The questions name what they act on: the objects as the table holds them, the number of
// objects each operation takes, and a long name cut in the middle, whole in the tooltip.
TEST_F(BranchDialogsTest, QuestionsNameTheObjectsAndHowManyTheyTake) {
    // 18 characters and 200 more, 218 in all, which is far beyond the limit of 100 checked for the
    // shown name below.
    const QString longName = QStringLiteral("Очень длинное имя ") + QString(200, u'ж');
    // Stored before the first openAt, so that the shell reads the long name from the start.
    f.profile().setField(QStringLiteral("12"), col::ObjectName, longName);
    f.profile().release();
    const struct {
        const char* what;
        Dialog dialog;
        const char* centre;
        const char* marked;
        // "$12" stands for the shortened name of object 12. Where it is cut depends on the layout,
        // so the loop takes it from the dialog's own text and puts it in here.
        const char* question;
    } cases[] = {
        {"delete a branch of five", Dialog::Delete, "12", "",
         "Желаете удалить ветку\nлогической диаграммы\n«$12» (5 объектов)?"},
        {"move a leaf", Dialog::Move, "13", "1234",
         "Переместить ветку\n«Объект 1234» (1 объект)\nк объекту «Объект 13»?"},
        {"swap with a long name", Dialog::Swap, "13", "12",
         "Поменять местами ветки\n«Объект 13» (1 объект)\nи «$12» (5 объектов)?"},
        {"nothing marked", Dialog::Move, "13", "", "Переместить ветку?"},
        {"the marked object has no row", Dialog::Swap, "13", "15", "Поменять ветки местами?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAt(QString::fromLatin1(c.centre), QString::fromLatin1(c.marked));
        BranchQuestion* d = dialogOf(c.dialog);
        d->show();
        const QString text = d->m_question->text();
        // Takes what follows the last opening quote, up to the closing one. The swap question has
        // two names and object 12 is the second, so the last is the right one in both cases that
        // use "$12".
        const QString shown12 =
            text.section(u'«', -1).section(u'»', 0, 0); // the last name, as shown
        QString expected = QString::fromUtf8(c.question);
        if (expected.contains(QStringLiteral("$12"))) {
            EXPECT_TRUE(shown12.startsWith(QStringLiteral("Очень"))) << text;
            EXPECT_TRUE(shown12.contains(u'…')) << text;
            EXPECT_LT(shown12.size(), 100) << text;
            QTextDocument tip; // a tooltip with a name is escaped markup
            // Reading the tooltip as HTML and taking its plain text undoes the escaping, so the
            // name can be compared whole and as it was typed.
            tip.setHtml(d->m_question->toolTip());
            EXPECT_EQ(tip.toPlainText(), longName);
            expected.replace(QStringLiteral("$12"), shown12);
        } else {
            // Nothing was cut in these questions, so there is no fuller text to offer.
            EXPECT_EQ(d->m_question->toolTip(), QString());
        }
        EXPECT_EQ(text, expected);
        // The dialog fits its question, inside the screen.
        EXPECT_GE(d->m_question->width(), d->m_question->sizeHint().width());
        // However long the name is, the cut has to keep the dialog within this width.
        EXPECT_LE(d->width(), 800);
        EXPECT_EQ(State.CurrentObjectID, QString::fromLatin1(c.centre));
        EXPECT_EQ(f.shell().m_objects.fieldText(col::ObjectID), QString::fromLatin1(c.centre))
            << "the table's cursor stays on the centre";
        d->m_cancelButton->click();
    }
}

// The last digit decides, except for numbers ending in 11 to 14, which take the third form. So 21
// and 101 go like 1, and 22 goes like 2, but 111 and 112 go like 5.
TEST(ObjectCountText, TakesTheRussianFormOfTheNumber) {
    const struct {
        qsizetype n;
        const char* text;
    } cases[] = {
        {1, "1 объект"},           {2, "2 объекта"},      {4, "4 объекта"},
        {5, "5 объектов"},         {11, "11 объектов"},   {12, "12 объектов"},
        {14, "14 объектов"},       {21, "21 объект"},     {22, "22 объекта"},
        {101, "101 объект"},       {111, "111 объектов"}, {112, "112 объектов"},
        {10000, "10000 объектов"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(objectCountText(c.n), QString::fromUtf8(c.text)) << c.n;
}

// The marked object was removed from the database outside the program while the table still
// shows it: every operation on it says so the first time, and nothing changes.
enum class OnMarked { Move, Swap, ChangePlaces };

class MarkedRemovedTest : public BranchDialogsTest,
                          public ::testing::WithParamInterface<OnMarked> {};

TEST_P(MarkedRemovedTest, IsToldTheFirstTime) {
    openAt(QStringLiteral("13"), QStringLiteral("125"));
    // Runs plain SQL on the table's database, so the rows go without the table itself being told.
    // The child 1253 is removed too, leaving no object below a missing parent.
    f.shell().m_objects.database().exec(
        QStringLiteral("DELETE FROM Main WHERE ObjectID IN ('125', '1253')"));
    // Taken after the removal, so it is the state that the refused operation must leave alone.
    const ProfileContent before = contentOf(profileFolder());

    switch (GetParam()) {
    case OnMarked::Move:
        press(Dialog::Move);
        break;
    case OnMarked::Swap:
        press(Dialog::Swap);
        break;
    case OnMarked::ChangePlaces:
        changePlaces();
        break;
    }

    // The missing row has to be noticed and told as a message; it must not surface as a database
    // error.
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_EQ(f.ui.messages, QStringList({QString::fromUtf8(NotFound)}));
    EXPECT_EQ(contentOf(profileFolder()), before);
}

// caseName does not fit here, because the parameter is a bare enum value without a name member.
std::string nameOf(const ::testing::TestParamInfo<OnMarked>& info) {
    switch (info.param) {
    case OnMarked::Move:
        return "Move";
    case OnMarked::Swap:
        return "Swap";
    case OnMarked::ChangePlaces:
        return "ChangePlaces";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Table, MarkedRemovedTest,
                         ::testing::Values(OnMarked::Move, OnMarked::Swap, OnMarked::ChangePlaces),
                         nameOf);

} // namespace
