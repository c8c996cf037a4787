// The edit-profile dialog: renaming a profile and its root, deleting it only while nothing
// holds it, the choice dialog always coming back, and the open profile renamed or deleted.

#include "editing/profilebusy.h"
#include "platform/paths.h"
#include "profiles/editprofiledialog.h"
#include "profiles/newprofiledialog.h"
#include "profiles/profilechooser.h"
#include "session/programstate.h"
#include "shell/navigatorwindow.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/profiles.h"
#include "tests/support/shellfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Drives the edit-profile dialog through its own widgets and checks the recorded messages, the
// entries of the Save folder and the root name read back from the database. EditProfileTest
// selects an entry in the choice dialog and shows the edit dialog directly. OpenProfileTest goes
// through LoadProfile instead, with a modal handler that plays the user in both dialogs. Refusals
// are provoked by real conditions, such as a file held open or a trigger that aborts an update.
// The dialogs are reached through global pointers and shown repeatedly within a test, so several
// tests check what one showing leaves for the next.
const QString LongMessage =
    QStringLiteral("Наименование профиля не может\nсовпадать с другими.\nВведите данные без "
                   "использования\nследующих знаков: \\/:*?\"<>|§");
const QString DeleteRefused = QStringLiteral("Удаление невозможно!");
const QString Busy = QStringLiteral("Orvanta занята другими приложениями!");

// Hidden and system entries are included, so anything a rename or deletion left behind would show
// up. Sorting by name lets the tests compare whole lists.
QStringList saveEntries() {
    return QDir(saveFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

QString rootNameOf(const QString& profile) {
    DataSet t;
    return ReadRootName(t, profile);
}

// The file stays open for as long as the returned pointer lives, so the caller must keep it in a
// variable. Opening for reading and writing creates the file when it is missing, but not its
// folder.
std::shared_ptr<QFile> holdFile(const QString& path) {
    auto f = std::make_shared<QFile>(path);
    EXPECT_TRUE(f->open(QIODevice::ReadWrite));
    return f;
}

// Red titles mark delete mode, so this serves as a check of the mode as the user sees it.
bool titleIsRed(const QLabel* label) {
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// "Альфа" (root "Дерево") and "Бета" (root "Роща"), the dialogs as the program makes them.
class EditProfileTest : public ::testing::Test {
protected:
    // The builders are temporaries that end with their statements, so none of them lasts into the
    // test. The members, f among them, are set up before this body runs.
    EditProfileTest() {
        ProfileBuilder(QStringLiteral("Альфа"), QStringLiteral("Дерево"));
        ProfileBuilder(QStringLiteral("Бета"), QStringLiteral("Роща"));
    }
    // Selects the entry in the choice dialog and opens the edit dialog over it.
    void editOn(const QString& entry) {
        // The edit dialog works on the entry selected in the choice dialog, so the selection has
        // to come first. A name that is not listed matches nothing and is not reported here.
        profileChooser->show();
        for (int i = 0; i < profileChooser->itemCount(); ++i)
            if (profileChooser->itemName(i) == entry)
                profileChooser->selectItem(i);
        profileChooser->hide();
        // Shown without a modal loop, so control returns at once and the test can work the widgets
        // itself.
        edit().show();
    }
    void submit(const QString& name, const QString& root) {
        // Both fields are always set, so a test that means to keep one of them has to pass its
        // present value.
        edit().m_profileNameEdit->setText(name);
        edit().m_rootNameEdit->setText(root);
        edit().m_okButton->click();
    }
    EditProfileDialog& edit() { return *editProfileDialog; }
    ShellFixture f;
    // Refers into f, so f must be declared before it.
    UiRecorder& ui = f.ui;
};

TEST_F(EditProfileTest, ShowsTheSelectedProfileWithItsRootNameInEditMode) {
    editOn(QStringLiteral("Бета"));
    EXPECT_EQ(edit().m_profileNameEdit->text(), QStringLiteral("Бета"));
    EXPECT_EQ(edit().m_rootNameEdit->text(), QStringLiteral("Роща"));
    EXPECT_TRUE(edit().m_okButton->isEnabled());
    EXPECT_EQ(edit().m_okButton->text(), QStringLiteral("OK"));
    EXPECT_FALSE(edit().m_deleteModeButton->icon().isNull()) << "the skull from the Data folder";
    EXPECT_TRUE(PossibleRename(profileFolderOf(QStringLiteral("Бета"))))
        << "the root name was read and the database let go";
    EXPECT_EQ(ui.messages, QStringList());
}

TEST_F(EditProfileTest, WhatIsNoProfileIsToldAndTheChoiceComesBack) {
    const QString save = saveFolder();
    // Three ways of not being a profile: a plain file, a folder without a database, and a folder
    // whose index.mdb is no database.
    QFile(save + QStringLiteral("/заметки.txt")).open(QIODevice::WriteOnly);
    QDir().mkpath(save + QStringLiteral("/Пустая/1"));
    QDir().mkpath(save + QStringLiteral("/Битая"));
    QFile broken(save + QStringLiteral("/Битая/index.mdb"));
    broken.open(QIODevice::WriteOnly);
    broken.write("no database");
    broken.close();
    for (const QString& entry :
         {QStringLiteral("заметки.txt"), QStringLiteral("Пустая"), QStringLiteral("Битая")}) {
        SCOPED_TRACE(entry.toStdString());
        ui.messages.clear();
        ui.shown.clear();
        int choiceShows = 0;
        bool editClosedItself = false;
        // Stands in for the modal loop: it receives each dialog the program runs, acts as the user
        // and returns the result.
        ui.onModal = [&](QDialog* d) {
            d->show();
            if (d == profileChooser) {
                // The first showing picks the entry and presses edit; the second is rejected,
                // which ends the run.
                if (++choiceShows == 2) {
                    d->hide();
                    return int(QDialog::Rejected);
                }
                for (int i = 0; i < profileChooser->itemCount(); ++i)
                    if (profileChooser->itemName(i) == entry)
                        profileChooser->selectItem(i);
                profileChooser->m_editButton->click();
                return d->result();
            }
            EXPECT_FALSE(edit().m_okButton->isEnabled());
            // The dialog closes itself only once events are handled, so its visibility is read
            // after this call.
            QCoreApplication::processEvents(); // the dialog's own run would get there
            editClosedItself = !edit().isVisible();
            d->hide();
            return d->result();
        };
        profileChooser->run();
        EXPECT_EQ(ui.messages, QStringList{notAProfileMessage(entry)});
        EXPECT_TRUE(editClosedItself);
        // Once to make the choice and once on coming back from the edit dialog.
        EXPECT_EQ(choiceShows, 2);
        EXPECT_TRUE(entryExists(joinPath(save, entry))) << "nothing is touched";
    }
}

TEST_F(EditProfileTest, RenamesTheFolderAndTheRootTogetherOrOnlyTheRoot) {
    editOn(QStringLiteral("Альфа"));
    submit(QStringLiteral("Гамма"), QStringLiteral("Новый корень"));
    EXPECT_EQ(ui.messages, QStringList());
    EXPECT_FALSE(edit().isVisible());
    EXPECT_EQ(edit().result(), QDialog::Accepted);
    EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Бета"), QStringLiteral("Гамма")}));
    EXPECT_EQ(rootNameOf(QStringLiteral("Гамма")), QStringLiteral("Новый корень"));

    // The name stays as it is, so the profile must not be taken as clashing with itself, and only
    // the root is written.
    editOn(QStringLiteral("Гамма"));
    submit(QStringLiteral("Гамма"), QStringLiteral("Только корень"));
    EXPECT_EQ(ui.messages, QStringList());
    EXPECT_EQ(rootNameOf(QStringLiteral("Гамма")), QStringLiteral("Только корень"));
    // Shows that nothing holds the profile's files after the save.
    EXPECT_TRUE(PossibleRename(profileFolderOf(QStringLiteral("Гамма"))));
}

TEST_F(EditProfileTest, RefusedNamesShowTheLongMessageAndChangeNothing) {
    const struct {
        // Each case has one fault in either the name or the root, and all of them lead to the same
        // message.
        const char* what;
        QString name, root;
    } cases[] = {
        {"empty name", QString(), QStringLiteral("Корень")},
        {"empty root", QStringLiteral("Гамма"), QString()},
        {"slash in the name", QStringLiteral("a/b"), QStringLiteral("Корень")},
        {"the parent folder", QStringLiteral(".."), QStringLiteral("Корень")},
        {"section sign in the root", QStringLiteral("Гамма"), QStringLiteral("Кор§ень")},
        {"only the letter case changed", QStringLiteral("АЛЬФА"), QStringLiteral("Дерево")},
        {"another profile", QStringLiteral("Бета"), QStringLiteral("Дерево")},
        {"another profile spelt otherwise", QStringLiteral("бета"), QStringLiteral("Дерево")},
    };
    // Opened once for all the cases: a refusal leaves the dialog open, so the next pair can be
    // submitted straight away.
    editOn(QStringLiteral("Альфа"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        submit(c.name, c.root);
        EXPECT_EQ(ui.messages, QStringList{LongMessage});
        EXPECT_TRUE(edit().isVisible());
        // Both the folder and the root are checked, since a refusal must come before either is
        // changed.
        EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}));
        EXPECT_EQ(rootNameOf(QStringLiteral("Альфа")), QStringLiteral("Дерево"));
    }
}

TEST_F(EditProfileTest, RootThatCannotBeWrittenGivesTheFolderItsNameBack) {
    // The trigger aborts updates of Main, so writing the root name fails although nothing stands
    // in the way of renaming the folder. It has to stay in place until the submit is over.
    const RefusingTrigger refuse(
        connectionStringOf(QStringLiteral("Альфа")),
        QStringLiteral("BEFORE UPDATE ON Main BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    editOn(QStringLiteral("Альфа"));
    submit(QStringLiteral("Гамма"), QStringLiteral("Новый корень"));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("refused"))) << ui.errors[0];
    EXPECT_TRUE(edit().isVisible());
    // "Альфа" is back and no "Гамма" remains, so the two changes take effect together or not at
    // all.
    EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}));
    EXPECT_EQ(rootNameOf(QStringLiteral("Альфа")), QStringLiteral("Дерево"));
}

TEST_F(EditProfileTest, HeldProfileIsNeitherDeletedNorRenamedButItsRootMayBe) {
    // Kept in a variable so the file stays open to the end of the test; a discarded result would
    // close it at once.
    const auto held =
        holdFile(profileFolderOf(QStringLiteral("Альфа")) + QStringLiteral("/1/a.doc"));
    editOn(QStringLiteral("Альфа"));
    // The check is made on the switch itself, so the dialog stays in edit mode with its fields
    // enabled.
    edit().m_deleteModeButton->click();
    EXPECT_EQ(ui.messages, QStringList{DeleteRefused});
    EXPECT_FALSE(edit().m_deleteMode);
    EXPECT_TRUE(edit().m_profileNameEdit->isEnabled());
    EXPECT_EQ(edit().m_okButton->text(), QStringLiteral("OK"));

    ui.messages.clear();
    // A new name means moving the folder, which the open file prevents, even though the root is
    // unchanged.
    submit(QStringLiteral("Гамма"), QStringLiteral("Дерево"));
    EXPECT_EQ(ui.messages, QStringList{Busy});
    EXPECT_TRUE(edit().isVisible());
    EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}));

    ui.messages.clear();
    // With the name unchanged no folder has to move, so the held file does not matter and the root
    // is written.
    submit(QStringLiteral("Альфа"), QStringLiteral("Лес"));
    EXPECT_EQ(ui.messages, QStringList());
    EXPECT_EQ(rootNameOf(QStringLiteral("Альфа")), QStringLiteral("Лес"));
}

TEST_F(EditProfileTest, SkullSwitchesToDeleteModeAndDeleteRemovesTheProfileAsShown) {
    editOn(QStringLiteral("Альфа"));
    edit().m_profileNameEdit->setText(
        QStringLiteral("Бета")); // typed before the switch: not what goes
    edit().m_rootNameEdit->setText(QStringLiteral("набрано"));
    edit().m_deleteModeButton->click();
    EXPECT_TRUE(edit().m_deleteMode);
    EXPECT_EQ(edit().m_okButton->text(), QStringLiteral("Удалить"));
    EXPECT_FALSE(edit().m_profileNameEdit->isEnabled());
    EXPECT_FALSE(edit().m_rootNameEdit->isEnabled());
    // The switch puts back the stored names, so the fields show the profile that would go and not
    // the text typed over them.
    EXPECT_EQ(edit().m_profileNameEdit->text(), QStringLiteral("Альфа"));
    EXPECT_EQ(edit().m_rootNameEdit->text(), QStringLiteral("Дерево"));
    EXPECT_TRUE(titleIsRed(edit().m_profileTitle));
    EXPECT_TRUE(titleIsRed(edit().m_rootTitle));

    edit().m_deleteModeButton->click(); // and back, unconditionally
    EXPECT_FALSE(edit().m_deleteMode);
    EXPECT_TRUE(edit().m_profileNameEdit->isEnabled());
    EXPECT_EQ(edit().m_okButton->text(), QStringLiteral("OK"));
    EXPECT_FALSE(titleIsRed(edit().m_profileTitle));

    edit().m_deleteModeButton->click();
    // Deletes "Альфа", although "Бета" had been typed into the name field earlier.
    edit().m_okButton->click();
    EXPECT_EQ(ui.messages, QStringList());
    EXPECT_FALSE(edit().isVisible());
    EXPECT_EQ(saveEntries(), QStringList{QStringLiteral("Бета")});
}

// As in the branch delete, Enter never deletes: in delete mode it means "Отмена", wherever
// the focus went when the fields were disabled.
TEST_F(EditProfileTest, EnterInDeleteModeNeverDeletes) {
    for (const bool toFocus : {true, false}) {
        SCOPED_TRACE(toFocus ? "Enter where the focus is" : "Enter to the dialog");
        editOn(QStringLiteral("Альфа"));
        // Puts the focus on a known widget before the switch, as a click with the mouse would.
        edit().m_deleteModeButton->setFocus();
        edit().m_deleteModeButton->click();
        ASSERT_TRUE(edit().m_deleteMode);
        EXPECT_FALSE(edit().m_okButton->isDefault());
        EXPECT_TRUE(edit().m_cancelButton->isDefault());
        // The focus widget can be null, in which case the key goes to the dialog itself. The
        // second round always sends it there.
        QWidget* target = toFocus && edit().focusWidget() ? edit().focusWidget() : &edit();
        // QDialog answers Return by clicking the default button, which is why the default has to
        // move to the cancel button in delete mode.
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}));
        // Closes the dialog in case it is still open, so the next round starts from a fresh
        // showing.
        edit().hide();
    }
    // Back in edit mode, Enter is "OK" again.
    editOn(QStringLiteral("Альфа"));
    // Two clicks lead into delete mode and out again, which must hand the default back to the OK
    // button.
    edit().m_deleteModeButton->click();
    edit().m_deleteModeButton->click();
    EXPECT_TRUE(edit().m_okButton->isDefault());
}

TEST_F(EditProfileTest, ProfileHeldAfterTheSwitchIsKeptAndTheUserIsTold) {
    editOn(QStringLiteral("Альфа"));
    edit().m_deleteModeButton->click();
    ASSERT_TRUE(edit().m_deleteMode);
    // The file is opened only after the switch has succeeded, so it is the check made on pressing
    // the button that must notice it.
    const auto held =
        holdFile(profileFolderOf(QStringLiteral("Альфа")) + QStringLiteral("/1/a.doc"));
    edit().m_okButton->click();
    EXPECT_EQ(ui.messages, QStringList{DeleteRefused});
    EXPECT_FALSE(edit().isVisible()) << "back to the choice";
    EXPECT_TRUE(fileExists(connectionStringOf(QStringLiteral("Альфа"))));
}

TEST_F(EditProfileTest, ClosingInDeleteModeRestoresFieldsAndTitlesAndTheNextShowIsEditMode) {
    editOn(QStringLiteral("Альфа"));
    edit().m_deleteModeButton->click();
    ASSERT_TRUE(edit().m_deleteMode);
    // Closes the dialog without its cancel button. The fields and titles are examined before the
    // next showing, so the closing itself must have restored them.
    edit().close(); // the title bar
    EXPECT_TRUE(edit().m_profileNameEdit->isEnabled());
    EXPECT_TRUE(edit().m_rootNameEdit->isEnabled());
    EXPECT_FALSE(titleIsRed(edit().m_profileTitle));
    EXPECT_FALSE(titleIsRed(edit().m_rootTitle));
    editOn(QStringLiteral("Альфа"));
    EXPECT_FALSE(edit().m_deleteMode);
    EXPECT_EQ(edit().m_okButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}));
}

TEST_F(EditProfileTest, EmptyListLeavesNothingToDo) {
    QDir(saveFolder()).removeRecursively();
    QDir().mkpath(saveFolder());
    // An empty name matches no entry, and the Save folder has just been emptied, so the dialog
    // opens with nothing selected.
    editOn(QString());
    EXPECT_FALSE(edit().m_okButton->isEnabled());
    EXPECT_FALSE(edit().m_deleteModeButton->isEnabled());
    EXPECT_TRUE(edit().m_profileNameEdit->text().isEmpty());
}

// ---- the profile open in the navigator ------------------------------------------------

// The navigator on "Тест"; the profile choice runs as the change-profile command runs it,
// the edit dialog does what `act` says, and the choice is then closed by its title bar.
class OpenProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.profile().addChild(RootObjectID, 2, QStringLiteral("Химия"));
        f.open();
    }
    // Plays one visit to the choice dialog: the first showing opens the edit dialog on the first
    // profile, act works in it, and the second showing is closed without a choice. Every modal
    // dialog other than the chooser is handed to act.
    void editThenCloseTheChoice(const std::function<void()>& act) {
        int choiceShows = 0;
        f.ui.onModal = [&](QDialog* d) {
            d->show();
            if (d == profileChooser) {
                // A third showing would mean the loop does not end. Leaving by the exit button
                // turns an endless run into a failed count below.
                if (++choiceShows > 2) {
                    profileChooser->m_exitButton->click(); // a way out of a loop that went wrong
                    return d->result();
                }
                if (choiceShows == 2) {
                    d->hide();
                    return int(QDialog::Rejected);
                }
                profileChooser->selectItem(0);
                profileChooser->m_editButton->click();
                return d->result();
            }
            act();
            d->hide();
            return d->result();
        };
        f.shell().LoadProfile();
        EXPECT_EQ(choiceShows, 2);
    }
    ShellFixture f;
};

TEST_F(OpenProfileTest, RenamedOpenProfileIsOpenedAgainUnderItsNewName) {
    f.shell().CloseProfile(); // as the change-profile command does
    editThenCloseTheChoice([] {
        editProfileDialog->m_profileNameEdit->setText(QStringLiteral("Опыт"));
        editProfileDialog->m_okButton->click();
    });
    EXPECT_EQ(f.ui.errors, QStringList());
    // The choice was closed without picking anything, so the new name can only come from the
    // rename being carried over to the open profile.
    EXPECT_EQ(State.ProfileName, QStringLiteral("Опыт"));
    EXPECT_EQ(f.shell().m_objects.connection(), connectionStringOf(QStringLiteral("Опыт")));
    EXPECT_TRUE(f.shell().m_objects.active());
    EXPECT_EQ(State.CurrentObjectID, RootObjectID);
    // Canonical paths are compared, so a temporary folder reached through a link does not make
    // equal folders look different.
    EXPECT_EQ(QDir(currentDir()).canonicalPath(), QDir(objectFolder(RootObjectID)).canonicalPath());
}

TEST_F(OpenProfileTest, DeletingTheOpenProfileLetsItsTableGoAndLeavesNoProfile) {
    // Set beforehand so that its clearing by the deletion can be seen.
    State.MarkedObjectID = QStringLiteral("12");
    // The table is still open here: the busy test lets it go and opens it again.
    bool tableBackAfterSwitch = false;
    editThenCloseTheChoice([&] {
        editProfileDialog->m_deleteModeButton->click();
        EXPECT_TRUE(editProfileDialog->m_deleteMode);
        // Read inside the callback, between the switch and the deletion, because the table is
        // closed for good afterwards.
        tableBackAfterSwitch = f.shell().m_objects.active();
        editProfileDialog->m_okButton->click();
    });
    EXPECT_TRUE(tableBackAfterSwitch);
    EXPECT_EQ(f.ui.messages, QStringList());
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_FALSE(entryExists(profileFolderOf(QStringLiteral("Тест"))));
    EXPECT_TRUE(State.ProfileName.isEmpty()) << "closed without a choice, the program ends";
    EXPECT_TRUE(State.MarkedObjectID.isEmpty());
    // The table must let go of the database before its folder can be deleted, and must not be
    // reopened on a profile that is gone.
    EXPECT_FALSE(f.shell().m_objects.active());
    EXPECT_TRUE(f.shell().m_objects.connection().isEmpty());
}

} // namespace

namespace {

TEST_F(EditProfileTest, CheckFindsDamageAndRepairsItWhenTheUserAgrees) {
    ProfileBuilder damaged(QStringLiteral("Гамма"));
    damaged.addChild(RootObjectID, 2, QStringLiteral("Химия"));
    // Lets the profile go before it is damaged and opened in the dialog.
    damaged.release();
    // The child's record stays in the database while its folder is gone, which is the damage the
    // check has to find.
    QDir(objectFolderIn(damaged.folder(), QStringLiteral("12"))).removeRecursively();
    editOn(QStringLiteral("Гамма"));
    // Refusing comes first: it leaves the damage in place, so the second round finds the same
    // fault and repairs it.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        ui.questions.clear();
        ui.messages.clear();
        ui.confirmAnswer = agree;
        edit().m_checkButton->click();
        ASSERT_EQ(ui.questions.size(), 1);
        EXPECT_TRUE(ui.questions[0].contains(QStringLiteral("12"))) << ui.questions[0];
        // The folder comes back exactly when the user agreed.
        EXPECT_EQ(folderExists(objectFolderIn(damaged.folder(), QStringLiteral("12"))), agree);
        // A repair is followed by one message, a refusal by none.
        EXPECT_EQ(ui.messages.size(), agree ? 1 : 0) << ui.messages.join(u'\n');
        EXPECT_TRUE(PossibleRename(damaged.folder())) << "the dialog holds no file of it";
    }
    // Folders a deletion left waiting go with the check, and are no damage.
    const QString aside = objectFolderIn(damaged.folder(), QStringLiteral("12")) + "x.§DEL§";
    // The subfolder makes sure that a folder with contents is removed as well, not just an empty
    // one.
    ASSERT_TRUE(QDir().mkpath(aside + QStringLiteral("/Рисунки")));
    ui.questions.clear();
    edit().m_checkButton->click();
    // With the damage repaired in the loop above, the leftover folder alone must not raise a
    // question.
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(entryExists(aside));
    EXPECT_EQ(ui.messages.last(), QStringLiteral("Профиль «Гамма» в порядке."));
    // A picture of the dialog is saved only when the environment variable names a folder;
    // otherwise the test writes none.
    if (const QString dir = qEnvironmentVariable("ORV_SHOT_DIR"); !dir.isEmpty())
        edit().grab().save(dir + QStringLiteral("/edit-profile.png"));
    edit().hide();
}

} // namespace
