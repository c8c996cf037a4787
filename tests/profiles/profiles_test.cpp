/*
 * Drives the profile chooser, the new-profile dialog and the edit dialog through their own widgets
 * and checks the outcome on disk, in the global State and in what the UI recorder caught. The
 * fixture puts the dialogs over a temporary program folder; a test typically fills Save, shows a
 * dialog, clicks a button and then compares folder entries, Autorun.dat or messages. Tests of
 * several dialogs in a row script the user through the recorder's onModal hook. The case tables
 * feed the parameterized tests, and the last part also kills a running creation after growing
 * delays to see what it leaves behind.
 */
#include "platform/paths.h"
#include "profiles/editprofiledialog.h"
#include "profiles/newprofiledialog.h"
#include "profiles/profilechooser.h"
#include "session/programstate.h"
#include "settings/autorunfile.h"
#include "store/folders.h"
#include "store/layout.h"
#include "store/profiles.h"
#include "store/schema.h"
#include "tests/support/fixture.h"
#include "tests/support/killed.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

namespace {

// Compared as a whole, line break included, both for renaming in the list and for the new-profile
// dialog. A change of the wording in the program has to be repeated here.
const QString RefusedMessage =
    QStringLiteral("Введите данные без использования\nследующих знаков: \\/:*?\"<>|§");

QString autorunFile() {
    return dataFile(QStringLiteral("Autorun.dat"));
}

// Hidden and System entries are asked for so that a leftover whose name starts with a dot, or one
// that is neither a file nor a folder, still shows up. Sorting by name lets tests compare the
// result with a fixed list.
QStringList saveEntries() {
    return QDir(saveFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// The three profile dialogs over a temporary program folder, as the program creates them.
class ProfileDialogs : public ::testing::Test {
protected:
    // The members program and ui are constructed before this body runs, so the dialogs are created
    // when the temporary folder and the recorder already exist. The pointers are globals that the
    // program code uses too, hence plain new instead of members.
    ProfileDialogs() {
        profileChooser = new ProfileChooser();
        newProfileDialog = new NewProfileDialog();
        editProfileDialog = new EditProfileDialog();
    }
    // The body runs before the members are destroyed, so the dialogs go while their folder still
    // exists. Clearing the globals keeps the next test from meeting a dangling pointer.
    ~ProfileDialogs() override {
        delete editProfileDialog;
        delete newProfileDialog;
        delete profileChooser;
        editProfileDialog = nullptr;
        newProfileDialog = nullptr;
        profileChooser = nullptr;
    }
    // A failed ASSERT here only leaves this helper; the calling test records the failure and runs
    // on. mkpath also succeeds for a folder that already exists, so repeated names do no harm.
    static void folders(const QStringList& names) {
        for (const QString& n : names)
            ASSERT_TRUE(QDir().mkpath(profileFolderOf(n)));
    }
    // Names in row order, so a position in the result is also the index to give to selectItem.
    static QStringList listed() {
        QStringList names;
        for (int i = 0; i < profileChooser->itemCount(); ++i)
            names << profileChooser->itemName(i);
        return names;
    }
    TempProgramFolder program;
    UiRecorder ui;
    // Both accessors dereference the globals, so they are valid only between the fixture's
    // constructor and destructor.
    ProfileChooser& choice() { return *profileChooser; }
    NewProfileDialog& create() { return *newProfileDialog; }
};

// ---- the list --------------------------------------------------------------------------

TEST_F(ProfileDialogs, ListsEveryEntryFoldersFirstInNameOrder) {
    // The lower-case "альфа" is deliberate: by character code it would come after "Бета", so only
    // an order that ignores case puts it first.
    folders({QStringLiteral("Гамма"), QStringLiteral("альфа"), QStringLiteral("Бета"),
             QStringLiteral(".скрытый")});
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(joinPath(saveFolder(), QStringLiteral("заметки.txt"))).open(QIODevice::WriteOnly);
    QFile(joinPath(saveFolder(), QStringLiteral(".hidden"))).open(QIODevice::WriteOnly);
    choice().show();
    const QStringList names = listed();
    // Four folders and two plain files: the list leaves out neither files nor names that start
    // with a dot.
    EXPECT_EQ(names.size(), 6) << names.join(u',');
    for (const QString& hidden : {QStringLiteral(".скрытый"), QStringLiteral(".hidden")})
        EXPECT_TRUE(names.contains(hidden)) << hidden;
    // Name order ignores letter case.
    EXPECT_LT(names.indexOf(QStringLiteral("альфа")), names.indexOf(QStringLiteral("Бета")));
    EXPECT_LT(names.indexOf(QStringLiteral("Бета")), names.indexOf(QStringLiteral("Гамма")));
    // By name alone ".hidden" would stand before "Гамма", so this pair shows that the kind of
    // entry counts before the name.
    for (const QString& file : {QStringLiteral("заметки.txt"), QStringLiteral(".hidden")})
        for (const QString& folder : {QStringLiteral("Гамма"), QStringLiteral(".скрытый")})
            EXPECT_LT(names.indexOf(folder), names.indexOf(file)) << folder << " " << file;
}

TEST_F(ProfileDialogs, ListFollowsTheFolderOnDisk) {
    folders({QStringLiteral("Один")});
    choice().show();
    ASSERT_EQ(choice().itemCount(), 1);
    folders({QStringLiteral("Два")});
    // The change on disk reaches the list only while events are processed, so the test waits in
    // the event loop for up to five seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return choice().itemCount() == 2; }, 5000));
    // The selection has to stay with the name and not with the row: in name order "Два" comes
    // before "Один", which moves the selected entry from row 0 to row 1.
    EXPECT_EQ(choice().itemName(choice().selectedIndex()), QStringLiteral("Один"));
    QDir(profileFolderOf(QStringLiteral("Один"))).removeRecursively();
    EXPECT_TRUE(QTest::qWaitFor([&] { return choice().itemCount() == 1; }, 5000));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Два")});
}

// One row of the preselection table: how many profiles exist, the index stored in State, and the
// row expected to be selected after show, -1 meaning none. The name becomes part of the test's
// name, where GoogleTest accepts only letters, digits and underscores.
struct PreselectCase {
    const char* name;
    int profiles;
    int storedIndex;
    int selected;
};
// GoogleTest finds this overload by the argument's type, so it must stay in the same namespace as
// the struct. Failures then print the case name and not the raw bytes.
void PrintTo(const PreselectCase& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest builds a new fixture for every case, so no case sees the folders or dialog text of
// another.
class Preselect : public ProfileDialogs, public ::testing::WithParamInterface<PreselectCase> {};

TEST_P(Preselect, EveryShowSelectsTheStoredIndexOrTheFirst) {
    const PreselectCase& c = GetParam();
    // The names П0, П1, П2 sort in the order of their numbers, so the row of a profile equals its
    // number.
    for (int i = 0; i < c.profiles; ++i)
        folders({QStringLiteral("П%1").arg(i)});
    State.Autorun.ProfileIndex = c.storedIndex;
    // Old text in the other dialog and a working directory elsewhere make the checks below
    // meaningful: both must be changed by showing the chooser.
    create().m_profileNameEdit->setText(QStringLiteral("старое"));
    create().m_rootNameEdit->setText(QStringLiteral("старое"));
    setCurrentDir(QDir::tempPath());
    choice().show();
    EXPECT_EQ(choice().selectedIndex(), c.selected);
    EXPECT_TRUE(create().m_profileNameEdit->text().isEmpty());
    EXPECT_TRUE(create().m_rootNameEdit->text().isEmpty());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(currentDir()).canonicalPath(), QDir(saveFolder()).canonicalPath());
}

// With three profiles the valid rows are 0 to 2: a stored 2 is kept, while 3, the first index past
// the end, falls back to row 0. A negative index falls back the same way, and an empty list has
// nothing to select.
INSTANTIATE_TEST_SUITE_P(Cases, Preselect,
                         ::testing::Values(PreselectCase{"StoredIndex", 3, 2, 2},
                                           PreselectCase{"BeyondTheEnd", 3, 3, 0},
                                           PreselectCase{"FarBeyond", 2, 40, 0},
                                           PreselectCase{"Negative", 2, -1, 0},
                                           PreselectCase{"EmptyList", 0, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDialogs, SelectionStaysVisibleWithoutFocus) {
    const QPalette p = choice().m_profileList->palette();
    // Qt paints with the Inactive colour group when the window is not the active one; equal
    // highlight colours keep the selected row just as visible then.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight),
              p.color(QPalette::Active, QPalette::Highlight));
    // A double click must not open the rename editor. Other ways to start editing are not
    // restricted by this check.
    EXPECT_FALSE(choice().m_profileList->editTriggers() & QAbstractItemView::DoubleClicked);
}

// ---- OK and "Выход" ---------------------------------------------------------------------

TEST_F(ProfileDialogs, OkPassesTheSelectedNameOnUnchanged) {
    folders({QStringLiteral("Альфа"), QStringLiteral(".скрытый")});
    QFile(joinPath(saveFolder(), QStringLiteral("файл.txt"))).open(QIODevice::WriteOnly);
    // OK takes any listed entry, a plain file included, and hands its name on without testing
    // whether it is a profile. The row is looked up anew after each show because the list puts
    // folders before files.
    for (const QString& name :
         {QStringLiteral("Альфа"), QStringLiteral(".скрытый"), QStringLiteral("файл.txt")}) {
        choice().show();
        choice().selectItem(listed().indexOf(name));
        choice().m_okButton->click();
        EXPECT_EQ(State.ProfileName, name);
        EXPECT_FALSE(choice().isVisible());
        EXPECT_EQ(choice().result(), QDialog::Accepted);
    }
}

TEST_F(ProfileDialogs, OkOnAnEmptyListClearsTheNameAndStays) {
    State.ProfileName = QStringLiteral("Прежний");
    choice().show();
    choice().m_okButton->click();
    // An empty list differs from a missing selection, tested next: here OK wipes the earlier name,
    // there it leaves it alone. In both the dialog stays open.
    EXPECT_TRUE(State.ProfileName.isEmpty());
    EXPECT_TRUE(choice().isVisible());
}

TEST_F(ProfileDialogs, OkWithoutSelectionDoesNothing) {
    folders({QStringLiteral("Альфа")});
    State.ProfileName = QStringLiteral("Прежний");
    choice().show();
    // Show has just selected the first row by itself, so the selection must be cleared explicitly
    // to reach this state.
    choice().selectItem(-1);
    choice().m_okButton->click();
    EXPECT_EQ(State.ProfileName, QStringLiteral("Прежний"));
    EXPECT_TRUE(choice().isVisible());
}

TEST_F(ProfileDialogs, TitleBarCloseLeavesTheNameAsItWas) {
    folders({QStringLiteral("Альфа")});
    State.ProfileName = QStringLiteral("Прежний");
    choice().show();
    // Closing the window is not the same as the exit button, which clears State.ProfileName.
    choice().close();
    EXPECT_FALSE(choice().isVisible());
    EXPECT_EQ(State.ProfileName, QStringLiteral("Прежний"));
}

const QStringList TwoProfiles = {QStringLiteral("Альфа"), QStringLiteral("Бета")};
// Names that look like QString::arg markers. If the name and then the index were filled in by
// chained arg calls, index 1 would turn "Б%2" into "Б1", and "А%1" would swallow the index and
// leave its line unfilled.
const QStringList PercentNames = {QStringLiteral("А%1"), QStringLiteral("Б%2")};

// One press of the exit button: the profiles present, the state of the autorun box, the row
// selected and the exact bytes expected in Autorun.dat. The profiles must be given in name order,
// because select serves both as a list row and as an index into them.
struct ExitCase {
    const char* name;
    QStringList profiles;
    bool ticked;
    int select; // -1: the user cleared the selection
    QByteArray file;
};
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class ExitWrites : public ProfileDialogs, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitWrites, AutorunFileAndNoProfile) {
    const ExitCase& c = GetParam();
    folders(c.profiles);
    State.ProfileName = QStringLiteral("Прежний");
    // Set before show, so the ticked cases also require that showing the dialog leaves the box as
    // it is.
    choice().m_autorunBox->setChecked(c.ticked);
    choice().show();
    choice().selectItem(c.select);
    choice().m_exitButton->click();
    EXPECT_EQ(readFile(autorunFile()), c.file);
    // The next start reads back what was chosen.
    const AutorunChoice back = ReadAutorunFile(autorunFile());
    EXPECT_EQ(back.Active, c.file.startsWith("True"));
    // With autorun off there is no name to compare. That also keeps a select of -1 away from the
    // lookup.
    if (back.Active) {
        EXPECT_EQ(back.ProfileName, c.profiles.value(c.select));
    }
    EXPECT_TRUE(State.ProfileName.isEmpty());
    EXPECT_FALSE(choice().isVisible());
    EXPECT_TRUE(ui.errors.isEmpty());
}

// With the box ticked and row 1 of "Альфа", "Бета" selected, the file holds three lines, "True",
// "Бета" and "1", each ended by CR LF and encoded in UTF-8. Unticked, empty or without a selection
// it is the single line "False".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitWrites,
    ::testing::Values(
        ExitCase{"TickedWritesNameAndIndex", TwoProfiles, true, 1,
                 QStringLiteral("True\r\nБета\r\n1\r\n").toUtf8()},
        ExitCase{"UntickedWritesOff", TwoProfiles, false, 1, QByteArray("False\r\n")},
        ExitCase{"EmptyListWritesOffEvenTicked", {}, true, 0, QByteArray("False\r\n")},
        ExitCase{"NoSelectionWritesOff", TwoProfiles, true, -1, QByteArray("False\r\n")},
        // A "%" in a name is the name's own: not a place for the index.
        ExitCase{"PercentTwoInTheNameIsStoredAsTyped", PercentNames, true, 1,
                 QStringLiteral("True\r\nБ%2\r\n1\r\n").toUtf8()},
        ExitCase{"PercentOneInTheNameKeepsAutorunOn", PercentNames, true, 0,
                 QStringLiteral("True\r\nА%1\r\n0\r\n").toUtf8()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDialogs, ExitThatCannotWriteShowsTheErrorAndStays) {
    folders({QStringLiteral("Альфа")});
    // mkdir fails if a file already has the name, so one is removed first. The result is ignored
    // since there may be none.
    QFile::remove(autorunFile());
    ASSERT_TRUE(QDir().mkdir(autorunFile())); // no write can succeed, whoever runs the test
    State.ProfileName = QStringLiteral("Прежний");
    choice().show();
    choice().m_exitButton->click();
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("Autorun.dat"))) << ui.errors[0];
    EXPECT_TRUE(choice().isVisible());
    // The name is cleared even though the write failed and the dialog stays open.
    EXPECT_TRUE(State.ProfileName.isEmpty());
}

TEST_F(ProfileDialogs, FolderAndHelpAreOpenedByTheDesktop) {
    choice().m_catalogueButton->click();
    choice().m_helpButton->click();
    // The recorder keeps the requests in click order: the Save folder first, then the help page.
    EXPECT_EQ(ui.opened, (QStringList{saveFolder(), dataFile(QStringLiteral("Help.htm"))}));
}

// ---- renaming in place ----------------------------------------------------------------

TEST_F(ProfileDialogs, RenamingInPlaceRenamesTheFolder) {
    folders({QStringLiteral("Альфа"), QStringLiteral("Бета")});
    choice().show();
    choice().selectItem(0);
    QListView* list = choice().m_profileList;
    // Starts the editor from code, as a double click does not. The editor is a nested child of the
    // view, which findChild reaches because it searches recursively.
    list->edit(list->currentIndex());
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Яблоко"));
    // Return commits the text to the model, and that is what triggers the rename on disk.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed().contains(QStringLiteral("Яблоко")); }));
    // "Альфа" must be gone: the folder is renamed and not copied.
    EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Бета"), QStringLiteral("Яблоко")}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ProfileDialogs, RenamingInPlaceRefusesWhatCouldNotBeAProfileName) {
    folders({QStringLiteral("Альфа"), QStringLiteral("Бета")});
    choice().show();
    // "бЕТА" differs from the other profile only in case and counts as taken; "../Вне" would lead
    // out of Save.
    for (const QString& refused :
         {QString(), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../Вне"),
          QStringLiteral("бЕТА"), QStringLiteral("Имя§")}) {
        // Changing the item directly has the effect of a committed edit without an editor. The
        // checks follow with no wait, so the refusal and the return to the old text must happen
        // within this call.
        choice().m_listModel->item(0)->setText(refused);
        // value(0) yields an empty string when no message came, so a missing refusal fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(ui.messages.value(0), RefusedMessage) << refused;
        ui.messages.clear();
        EXPECT_EQ(choice().m_listModel->item(0)->text(), QStringLiteral("Альфа")) << refused;
        EXPECT_EQ(saveEntries(), (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}))
            << refused;
    }
    // Looks in the program folder, where "../Вне" would end up if it were taken as a path from
    // Save.
    EXPECT_TRUE(QDir(program.path()).entryList({QStringLiteral("Вне")}).isEmpty());
}

// ---- "Создать" and "Редактировать" ------------------------------------------------------

TEST_F(ProfileDialogs, CreateHidesTheChoiceAndItComesBackPrepared) {
    folders({QStringLiteral("Бета")});
    State.Autorun.ProfileIndex = 0;
    std::vector<QStringList> listedAtShow;
    bool choiceVisibleMeanwhile = true;
    // Plays the user for each dialog that is run, and its return value stands for the dialog's
    // result. The expected sequence is chooser, new-profile dialog, chooser.
    ui.onModal = [&](QDialog* d) {
        d->show();
        if (d == profileChooser) {
            listedAtShow.push_back(listed());
            if (listedAtShow.size() == 1) {
                // Leftover text that has to be gone when the chooser comes back, which the second
                // pass checks.
                create().m_profileNameEdit->setText(QStringLiteral("набрано"));
                choice().m_newButton->click(); // the run ends with the request, hidden
                EXPECT_FALSE(choice().isVisible());
                return d->result();
            }
            // The stored index is 0, so after "Альфа" has been created ahead of "Бета" the
            // selection lands on the new profile.
            EXPECT_EQ(choice().selectedIndex(), 0);
            EXPECT_TRUE(create().m_profileNameEdit->text().isEmpty());
            // Hiding the dialog and returning Rejected ends the chooser's run, otherwise the
            // exchange would go on.
            d->hide();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(d, newProfileDialog);
        // Only noted here and checked after the run, when the number of dialogs shown is known as
        // well.
        choiceVisibleMeanwhile = choice().isVisible();
        create().m_profileNameEdit->setText(QStringLiteral("Альфа"));
        create().m_rootNameEdit->setText(QStringLiteral("Дерево"));
        create().m_okButton->click();
        return d->result();
    };
    EXPECT_EQ(choice().run(), int(QDialog::Rejected));
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_FALSE(choiceVisibleMeanwhile); // never two dialogs on top of each other
    ASSERT_EQ(listedAtShow.size(), 2u);
    // The second listing already holds the new profile, so the list is read again when the chooser
    // returns.
    EXPECT_EQ(listedAtShow[1], (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}));
}

TEST_F(ProfileDialogs, EditOpensOnlyWhenTheListHasItemsAndAlwaysComesBack) {
    choice().show();
    choice().m_editButton->click();
    EXPECT_TRUE(choice().isVisible()); // nothing to edit: the run goes on
    choice().hide();
    // Created while the chooser is hidden, so the count of 2 on the next show can only come from a
    // fresh read.
    folders({QStringLiteral("Альфа"), QStringLiteral("Бета")});
    State.Autorun.ProfileIndex = 1;
    int choiceShows = 0;
    ui.onModal = [&](QDialog* d) {
        d->show();
        if (d == profileChooser) {
            if (++choiceShows == 1) {
                EXPECT_EQ(choice().itemCount(), 2); // the list was read again
                choice().m_editButton->click();
                return d->result();
            }
            EXPECT_EQ(choice().selectedIndex(), 1);
            EXPECT_TRUE(create().m_profileNameEdit->text().isEmpty());
            d->hide();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(d, editProfileDialog);
        // Typed into the new-profile dialog although the edit dialog is open: the chooser's return
        // must clear it whichever dialog came between.
        create().m_profileNameEdit->setText(QStringLiteral("набрано"));
        d->hide(); // the title bar closes it: the choice comes back all the same
        return int(QDialog::Rejected);
    };
    choice().run();
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[1], editProfileDialog);
    EXPECT_EQ(choiceShows, 2);
}

// ---- the new-profile dialog -----------------------------------------------------------

struct RefuseCase {
    const char* name;
    QString profile;
    QString root;
};
void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << c.name;
}

class NewProfileRefuses : public ProfileDialogs,
                          public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(NewProfileRefuses, WithTheOneMessageAndCreatesNothing) {
    const RefuseCase& c = GetParam();
    // Gives the "Тест" and "тЕСТ" cases a profile to collide with. It must exist before the
    // snapshot, or it would count as something the dialog created.
    ProfileBuilder existing(QStringLiteral("Тест"));
    existing.release();
    const QStringList before = saveEntries();
    create().show();
    create().m_profileNameEdit->setText(c.profile);
    create().m_rootNameEdit->setText(c.root);
    create().m_okButton->click();
    // Exactly one message, even when both fields are wrong as in BothEmpty.
    EXPECT_EQ(ui.messages, QStringList{RefusedMessage});
    EXPECT_EQ(saveEntries(), before);
    // The dialog stays open with the typed text intact, so the user can correct it.
    EXPECT_TRUE(create().isVisible());
    EXPECT_EQ(create().m_profileNameEdit->text(), c.profile);
    EXPECT_EQ(create().m_rootNameEdit->text(), c.root);
    // Catches a folder made outside Save by "../Вне", which the comparison of Save's entries would
    // miss.
    EXPECT_TRUE(QDir(program.path()).entryList({QStringLiteral("Вне*")}).isEmpty());
}

std::vector<RefuseCase> refuseCases() {
    std::vector<RefuseCase> cases = {
        {"EmptyProfile", QString(), QStringLiteral("Дерево")},
        {"EmptyRoot", QStringLiteral("Новый"), QString()},
        {"BothEmpty", QString(), QString()},
        {"SectionSign", QStringLiteral("Имя§"), QStringLiteral("Дерево")},
        {"RootSectionSign", QStringLiteral("Новый"), QStringLiteral("§")},
        {"RootQuestionMark", QStringLiteral("Новый"), QStringLiteral("Что?")},
        {"Duplicate", QStringLiteral("Тест"), QStringLiteral("Дерево")},
        {"DuplicateOtherCase", QStringLiteral("тЕСТ"), QStringLiteral("Дерево")},
        {"Dot", QStringLiteral("."), QStringLiteral("Дерево")},
        {"DotDot", QStringLiteral(".."), QStringLiteral("Дерево")},
        {"Parent", QStringLiteral("../Вне"), QStringLiteral("Дерево")},
        {"ControlCharacter", QStringLiteral("Два\tслова"), QStringLiteral("Дерево")},
    };
    // Matched to the characters below by position, so both must be changed together: index 2 pairs
    // "Slash" with "/" and gives the profile name "Вне/x". The literals live as long as the
    // program, so the cases may keep bare pointers to them.
    static const char* charNames[] = {"Backslash", "Bar",  "Slash",    "Colon",      "Less",
                                      "Greater",   "Star", "Question", "DoubleQuote"};
    const QString chars = QStringLiteral("\\|/:<>*?\"");
    for (int i = 0; i < chars.size(); ++i)
        cases.push_back({charNames[i], QStringLiteral("Вне") + chars[i] + QStringLiteral("x"),
                         QStringLiteral("Дерево")});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, NewProfileRefuses, ::testing::ValuesIn(refuseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every row of Main as text, in table order.
std::vector<QStringList> mainRows(const QString& database) {
    const QStringList& columns = mainColumns();
    DataSet t;
    t.setConnection(database);
    t.openTable();
    std::vector<QStringList> rows;
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (const QString& c : columns)
            row << t.fieldText(c);
        // The record number counts from 0, so the loop stops after storing the last row without
        // relying on another next() to reach the end.
        rows.push_back(row);
        if (t.recNo() == t.recordCount() - 1)
            break;
    }
    return rows;
}

// Opens the table with the other parts of the query left empty and returns only the record count.
int rowsOf(const QString& database, const QString& table) {
    DataSet t;
    t.setConnection(database);
    t.openQuery(Query{table, {}, {}, {}, {}});
    return t.recordCount();
}

TEST_F(ProfileDialogs, NewProfileHoldsTheTemplateWithTheRootNamed) {
    create().show();
    create().m_profileNameEdit->setText(QStringLiteral("Новый профиль"));
    create().m_rootNameEdit->setText(QStringLiteral("Моё дерево"));
    create().m_okButton->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|');
    EXPECT_FALSE(create().isVisible());
    EXPECT_EQ(create().result(), QDialog::Accepted);
    // Nothing is left bound to the new database.
    EXPECT_TRUE(create().m_objects.connection().isEmpty());
    // A binding left over would keep the dialog's data set tied to the new profile's database
    // after the dialog has closed.
    EXPECT_FALSE(create().m_objects.active());

    const QString folder = profileFolderOf(QStringLiteral("Новый профиль"));
    EXPECT_TRUE(folderExists(objectFolderIn(folder, QStringLiteral("1"))));
    const QString db = connectionStringOf(QStringLiteral("Новый профиль"));
    const QString templ = dataFile(QStringLiteral("New.bas"));
    // The expectation is taken from the template itself, so it follows changes in New.bas. Only
    // the row whose first column is "1" differs: its second column holds the typed root name.
    std::vector<QStringList> expected = mainRows(templ);
    // With no rows in the template the comparison would hold for an empty database too.
    ASSERT_FALSE(expected.empty());
    for (QStringList& row : expected)
        if (row[0] == QStringLiteral("1"))
            row[1] = QStringLiteral("Моё дерево");
    EXPECT_EQ(mainRows(db), expected);
    for (const QString& table : {QStringLiteral("AlphabeticalaIndex"), QStringLiteral("Questions")})
        EXPECT_EQ(rowsOf(db, table), rowsOf(templ, table)) << table;
}

// A step that fails leaves nothing in Save, and the error says which profile was not made and
// what failed.
struct StepFailCase {
    const char* name;
    // A function and not a ready state, because the case table is built before any fixture has
    // made a program folder to spoil.
    std::function<void()> spoil;
    QString names; // what the reason names
};
void PrintTo(const StepFailCase& c, std::ostream* os) {
    *os << c.name;
}

class NewProfileStepFails : public ProfileDialogs,
                            public ::testing::WithParamInterface<StepFailCase> {};

TEST_P(NewProfileStepFails, LeavesNothingAndSaysWhatFailed) {
    GetParam().spoil();
    create().show();
    create().m_profileNameEdit->setText(QStringLiteral("Новый"));
    create().m_rootNameEdit->setText(QStringLiteral("Дерево"));
    create().m_okButton->click(); // a pipe in the template's place is refused, never waited on
    ASSERT_EQ(ui.errors.size(), 1);
    // The first line is fixed and names the profile; the reason after it varies by case, so only
    // the file or folder it must mention is checked.
    EXPECT_TRUE(ui.errors[0].startsWith(QStringLiteral("Профиль «Новый» не создан.\n")))
        << ui.errors[0];
    EXPECT_TRUE(ui.errors[0].contains(GetParam().names)) << ui.errors[0];
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(create().isVisible());
    EXPECT_EQ(create().m_profileNameEdit->text(), QStringLiteral("Новый"));
    // Covers hidden entries too, so a half-built folder under another name would also fail here.
    EXPECT_TRUE(saveEntries().isEmpty()) << saveEntries().join(u'|');
    EXPECT_TRUE(create().m_objects.connection().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NewProfileStepFails,
    ::testing::Values(
        StepFailCase{"TemplateMissing", [] { QFile::remove(dataFile(QStringLiteral("New.bas"))); },
                     QStringLiteral("New.bas")},
        StepFailCase{"TemplateIsAPipe",
                     [] {
                         const QString templ = dataFile(QStringLiteral("New.bas"));
                         // mkfifo refuses a path that exists, so the real template has to go
                         // first.
                         QFile::remove(templ);
                         ASSERT_EQ(::mkfifo(QFile::encodeName(templ).constData(), 0600), 0);
                     },
                     QStringLiteral("New.bas")},
        StepFailCase{"TemplateIsNoDatabase",
                     [] {
                         QFile f(dataFile(QStringLiteral("New.bas")));
                         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                         // The file can be read and copied but is not a database, so the error is
                         // expected to name index.mdb, not the template.
                         f.write(QByteArray(4096, 'x'));
                     },
                     QStringLiteral("index.mdb")},
        StepFailCase{"ProfileFolderCannotBeMade",
                     [] { ASSERT_TRUE(QDir(saveFolder()).removeRecursively()); },
                     QStringLiteral("Save/")}),
    [](const auto& info) { return std::string(info.param.name); });

// The name becomes a folder's name, which holds 255 bytes: 127 Russian letters.
TEST_F(ProfileDialogs, ANameLongerThanAFolderNameIsRefusedSayingSo) {
    const QString tooLong =
        QStringLiteral("Имя профиля слишком длинное: имя папки может занимать не больше 255 байт "
                       "(около 127 русских букв).");
    create().show();
    create().m_rootNameEdit->setText(QStringLiteral("Дерево"));
    // "Б" takes two bytes in UTF-8: 128 letters make 256 bytes, the first length over 255, and 200
    // make 400. The 127 letters tried below make 254 and must pass.
    for (int letters : {200, 128}) {
        create().m_profileNameEdit->setText(QString(letters, QChar(u'Б')));
        create().m_okButton->click();
        EXPECT_EQ(ui.messages, QStringList{tooLong}) << letters;
        EXPECT_TRUE(ui.errors.isEmpty()) << letters;
        EXPECT_TRUE(saveEntries().isEmpty()) << letters;
        ui.messages.clear();
    }
    create().m_profileNameEdit->setText(QString(127, QChar(u'Б')));
    create().m_okButton->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|');
    EXPECT_EQ(saveEntries(), QStringList{QString(127, QChar(u'Б'))});
}

// Killed at any moment, the creation leaves either the whole profile or none under its name;
// what it was building is cleared by the next creation.
TEST_F(ProfileDialogs, KilledCreationLeavesTheWholeProfileOrNone) {
    const QString name = QStringLiteral("Новый");
    // The kill delay grows by 100 plus an eighth of itself: 0, 100, 212, 338 µs and so on. The two
    // counters record which outcome each turn left.
    int whole = 0, none = 0;
    // Finer steps at first, where the creation's own steps lie; the last outlives it.
    for (int delay = 0; delay <= 500000; delay += 100 + delay / 8) {
        const bool killed = runKilled(
            [&] {
                DataSet table;
                CreateProfile(table, name, QStringLiteral("Дерево"));
            },
            std::chrono::microseconds(delay), -1);
        // Besides the profile itself, only the folder used for building may remain after a kill.
        for (const QString& entry : saveEntries())
            EXPECT_TRUE(entry == name || entry == NewProfileFolderName) << entry << " " << delay;
        if (!folderExists(profileFolderOf(name))) {
            ++none;
            continue;
        }
        ++whole;
        // A folder under the final name counts as whole only if the root object's folder is there,
        // it is recognised as a profile and its root name can be read back.
        EXPECT_TRUE(folderExists(objectFolderIn(profileFolderOf(name), RootObjectID)));
        ASSERT_TRUE(IsProfile(name)) << "part of a profile, killed after " << delay << " µs";
        DataSet table;
        EXPECT_EQ(ReadRootName(table, name), QStringLiteral("Дерево")) << delay;
        if (!killed)
            break; // the creation ran to its end before the kill: later ones would too
        // The profile is removed so the next turn does not count it again. A leftover building
        // folder is deliberately not touched, so later creations have to cope with it.
        DeleteDirectory(profileFolderOf(name));
    }
    // Both outcomes must have occurred; a sweep that met only one would not show that the kills
    // fell on either side of the moment the profile appears.
    EXPECT_GT(none, 0);
    EXPECT_GT(whole, 0);
    // The next creation starts clean and leaves nothing beside the profile.
    if (folderExists(profileFolderOf(name)))
        DeleteDirectory(profileFolderOf(name));
    DataSet table;
    CreateProfile(table, name, QStringLiteral("Дерево"));
    // Exact equality also demands that the building folder is gone after an undisturbed creation.
    EXPECT_EQ(saveEntries(), QStringList{name});
}

TEST_F(ProfileDialogs, CancelAndTitleBarCloseCreateNothing) {
    create().show();
    // Both fields are valid, so OK would have created the profile; it is the way of leaving that
    // prevents it.
    create().m_profileNameEdit->setText(QStringLiteral("Новый"));
    create().m_rootNameEdit->setText(QStringLiteral("Дерево"));
    create().m_cancelButton->click();
    EXPECT_FALSE(create().isVisible());
    EXPECT_EQ(create().result(), QDialog::Rejected);
    create().show();
    create().close();
    EXPECT_FALSE(create().isVisible());
    EXPECT_EQ(create().result(), QDialog::Rejected);
    EXPECT_TRUE(saveEntries().isEmpty());
}

} // namespace
