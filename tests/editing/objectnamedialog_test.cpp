/*
 * Drives the dialog that names a new object or renames the centre one, against a small temporary
 * profile opened in the shell. A test opens the navigator on a centre, sets the dialog's mode and
 * slot before showing it, types a name and presses OK. The outcome is then compared in several
 * places: the database read through a fresh data set, the shell's own table, the folders on disk
 * and the drawn view. Refusals and failures must leave these as they were and keep the dialog open
 * with a message or an error.
 */
#include "editing/objectnamedialog.h"
#include "editing/profilebusy.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/navigatorwindow.h"
#include "shell/view.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

const QString ID = QStringLiteral("ObjectID");

// Name and the six links of a row as a data set shows them ({} when there is no row).
QStringList rowIn(DataSet& t, const QString& id) {
    // Locating moves the cursor of the set passed in, so a call through shownRow leaves the
    // shell's table standing on this row.
    if (!t.locate(ID, id))
        return {};
    // The name takes index 0, so link k stands at index k of the list. The tests rely on this when
    // they change one link of an expected row.
    QStringList row{t.fieldText(QStringLiteral("ObjectName"))};
    for (int k = 1; k <= 6; ++k)
        row << t.fieldText(connectColumn(k));
    return row;
}

// As the database holds it.
QStringList storedRow(const QString& id) {
    DataSet t;
    t.setConnection(connectionString());
    t.openTable();
    return rowIn(t, id);
}

// The same as the shell's table shows it.
QStringList shownRow(const QString& id) {
    // A change undone in the database could still linger in this table, so tests of refusals
    // compare both.
    return rowIn(navigatorWindow->m_objects, id);
}

// The profile "Тест": root "1" and its child "12" ("Химия").
class NamingTest : public ::testing::Test {
protected:
    // The profile is filled but not yet opened, which lets a test add further rows before it calls
    // openAt.
    void SetUp() override { f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия")); }
    void openAt(const QString& centre) {
        f.open();
        f.shell().LoadTree(centre);
        ASSERT_EQ(State.CurrentObjectID, centre);
        f.ui.messages.clear(); // only what the dialog says counts
    }
    // Shows the dialog as the picture menus do and presses OK with the name typed.
    void submit(bool rename, int slot, const QString& name) {
        // Mode and slot come before show, because the dialog fills its name field by the mode when
        // it appears. The name is typed afterwards, since showing would replace it.
        objectNameDialog->m_renameMode = rename;
        objectNameDialog->m_slot = quint8(slot);
        objectNameDialog->show();
        objectNameDialog->m_nameEdit->setText(name);
        objectNameDialog->m_okButton->click();
    }
    int rowCount() {
        DataSet t;
        t.setConnection(connectionString());
        t.openTable();
        return t.recordCount();
    }
    ShellFixture f;
};

// A free position and what must come of it. The new identifier is the centre's with the connection
// number appended, so "12" and connection 3 give "123".
struct NewObjectCase {
    const char* centre;
    int slot;
    const char* id;
    int k; // connection of the centre that takes it
};

// Around the root, slot 0 is connection 1 and slot 5 is connection 6. Around "12" the numbering is
// turned so that the parent, on connection 1, falls on slot 4: slot 0 is then connection 3 and
// slot 3 connection 6, which fits (slot + 2) mod 6 + 1.
const NewObjectCase newObjectCases[] = {
    {"1", 0, "11", 1}, {"1", 5, "16", 6}, {"12", 0, "123", 3}, {"12", 3, "126", 6}};

TEST_F(NamingTest, NewObjectGetsItsIdentifierBothLinksAndFolderAndIsDrawn) {
    for (const NewObjectCase& c : newObjectCases) {
        SCOPED_TRACE(std::string(c.centre) + " slot " + std::to_string(c.slot));
        const QString centre = QString::fromLatin1(c.centre);
        const QString id = QString::fromLatin1(c.id);
        openAt(centre);
        // Taken before the dialog writes, so that the expected row differs from it in the one link
        // set below.
        const QStringList before = storedRow(centre);

        submit(false, c.slot, QStringLiteral("Новый объект"));

        EXPECT_EQ(f.ui.messages, QStringList());
        EXPECT_EQ(f.ui.errors, QStringList());
        EXPECT_FALSE(objectNameDialog->isVisible());
        // A new row holds its name, the centre as parent in link 1 and five free links.
        EXPECT_EQ(storedRow(id), QStringList({QStringLiteral("Новый объект"), centre, NoLink,
                                              NoLink, NoLink, NoLink, NoLink}));
        QStringList linked = before;
        linked[c.k] = id;
        EXPECT_EQ(storedRow(centre), linked);
        EXPECT_TRUE(folderExists(objectFolder(id)));
        EXPECT_EQ(State.CurrentObjectID, centre);
        // The view must have been drawn again, with the new object at the slot that was asked for.
        EXPECT_EQ(View.NeighbourIDs[size_t(c.slot)], id);
        EXPECT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
                  QFileInfo(objectFolder(centre)).canonicalFilePath());

        // Undo for the next case: the row, the link and the folder.
        DataSet& t = f.shell().m_objects;
        ASSERT_TRUE(t.locate(ID, id));
        t.remove();
        // The centre is located again because the cursor stood on the row just removed, and edit
        // changes the row under the cursor.
        ASSERT_TRUE(t.locate(ID, centre));
        t.edit();
        t.setField(connectColumn(c.k), NoLink);
        t.post();
        QDir(objectFolder(id)).removeRecursively();
    }
}

TEST_F(NamingTest, RenameShowsTheNameAndChangesOnlyTheName) {
    openAt(QStringLiteral("12"));
    // The steps of submit are written out here, because the name offered must be looked at before
    // another one is typed.
    objectNameDialog->m_renameMode = true;
    objectNameDialog->show();
    EXPECT_EQ(objectNameDialog->m_nameEdit->text(), QStringLiteral("Химия"));
    QStringList expected = storedRow(QStringLiteral("12"));
    // Folders are named after identifiers and not after object names, so renaming must leave this
    // list alone.
    const QStringList folders = QDir(profileFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    objectNameDialog->m_nameEdit->setText(QStringLiteral("Неорганическая химия"));
    objectNameDialog->m_okButton->click();

    EXPECT_FALSE(objectNameDialog->isVisible());
    expected[0] = QStringLiteral("Неорганическая химия");
    EXPECT_EQ(storedRow(QStringLiteral("12")), expected);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(QDir(profileFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
    // The centre's drawn sphere carries the new name at once, without the tree being loaded again
    // by the test.
    EXPECT_EQ(View.RootSphere->Name, QStringLiteral("Неорганическая химия"));

    // A new object starts with an empty name field.
    objectNameDialog->m_renameMode = false;
    objectNameDialog->show();
    EXPECT_EQ(objectNameDialog->m_nameEdit->text(), QString());
    objectNameDialog->m_cancelButton->click();
    EXPECT_FALSE(objectNameDialog->isVisible());
    EXPECT_EQ(rowCount(), 2);
}

// Slot 0 of the root is free and "11" does not exist, so the name is the single ground for
// refusal. Seven names in two modes make fourteen rounds.
TEST_F(NamingTest, RefusedNameWritesNothingAndKeepsTheDialogOpen) {
    openAt(QStringLiteral("1"));
    const QStringList root = storedRow(QStringLiteral("1"));
    for (const bool rename : {false, true}) {
        for (const QString& name :
             {QString(), QStringLiteral("Атом§"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
              QStringLiteral("Что?"), QStringLiteral("\"x\""), QStringLiteral("<|>:*")}) {
            SCOPED_TRACE((rename ? "rename " : "new ") + name.toStdString());
            f.ui.messages.clear();
            submit(rename, 0, name);
            EXPECT_EQ(f.ui.messages, QStringList({nameCharactersMessage()}));
            EXPECT_TRUE(objectNameDialog->isVisible());
            // The rejected text stays in the field, where the user can correct it.
            EXPECT_EQ(objectNameDialog->m_nameEdit->text(), name);
            EXPECT_EQ(storedRow(QStringLiteral("1")), root);
            EXPECT_EQ(rowCount(), 2);
            EXPECT_FALSE(QFileInfo::exists(objectFolder(QStringLiteral("11"))));
        }
    }
}

struct RefusalCase {
    const char* what;
    const char* centre;
    int slot;
    const char* message;
};

TEST_F(NamingTest, TakenIdentifierOrPositionChangesNothing) {
    // "11" is left over without a link from the root, as an earlier failure could leave it.
    f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Остаток"));
    // Adding the child also set the root's link to it. Clearing that link makes slot 0 look free
    // while the row "11" remains, so the refusal has to come from the identifier and not from the
    // position.
    f.profile().setField(QStringLiteral("1"), connectColumn(1), NoLink);
    const RefusalCase cases[] = {
        {"identifier exists", "1", 0, "Объект с идентификатором «11» уже существует."},
        // Slot 4 of "12" is where its parent is drawn.
        {"position holds the parent", "12", 4, "Эта позиция уже занята другим объектом."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString centre = QString::fromLatin1(c.centre);
        openAt(centre);
        const QStringList before = storedRow(centre);
        const int rows = rowCount();

        submit(false, c.slot, QStringLiteral("Второй"));

        EXPECT_EQ(f.ui.messages, QStringList({QString::fromUtf8(c.message)}));
        EXPECT_TRUE(objectNameDialog->isVisible());
        EXPECT_EQ(storedRow(centre), before);
        // The shell's table must not keep a link that was never stored.
        EXPECT_EQ(shownRow(centre), before);
        EXPECT_EQ(rowCount(), rows);
        // The row that was there first keeps its own name and is not overwritten by "Второй".
        EXPECT_EQ(storedRow(QStringLiteral("11")).value(0), QStringLiteral("Остаток"));
        objectNameDialog->hide();
    }
}

// The trigger stops inserts but not updates, so the link in the root's row can be written while
// the new row cannot. Both the database and the shell's table must then show the root without it.
TEST_F(NamingTest, RowRefusedByTheDatabaseUndoesTheLinkEverywhere) {
    openAt(QStringLiteral("1"));
    const QStringList root = storedRow(QStringLiteral("1"));
    f.shell().m_objects.database().exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Main BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    submit(false, 0, QStringLiteral("Новый"));

    ASSERT_EQ(f.ui.errors.size(), 1);
    EXPECT_TRUE(f.ui.errors[0].contains(QStringLiteral("refused"))) << f.ui.errors[0];
    EXPECT_TRUE(objectNameDialog->isVisible());
    EXPECT_EQ(storedRow(QStringLiteral("1")), root);
    EXPECT_EQ(shownRow(QStringLiteral("1")), root);
    // An empty list means that there is no such row.
    EXPECT_EQ(storedRow(QStringLiteral("11")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(objectFolder(QStringLiteral("11"))));
}

TEST_F(NamingTest, DialogLooksUsableInBothModes) {
    openAt(QStringLiteral("12"));
    for (const bool rename : {true, false}) {
        objectNameDialog->m_renameMode = rename;
        objectNameDialog->show();
        // In rename mode the field is already filled with the object's name; for a new object it
        // is empty, so a name is entered for the picture.
        if (!rename)
            objectNameDialog->m_nameEdit->setText(QStringLiteral("Органическая химия"));
        const QImage shot = objectNameDialog->grab().toImage();
        EXPECT_EQ(shot.size(), QSize(420, 130));
        EXPECT_EQ(objectNameDialog->windowTitle(), QStringLiteral("Имя объекта"));
        // The name field must have the focus, so that the user can type without clicking first.
        EXPECT_EQ(objectNameDialog->focusWidget(), objectNameDialog->m_nameEdit);
        // With the variable unset no picture is written, and the checks above run all the same.
        const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
        if (!png.isEmpty())
            shot.save(png + (rename ? QStringLiteral("/naming-rename.png")
                                    : QStringLiteral("/naming-new.png")));
        objectNameDialog->hide();
    }
}

} // namespace
