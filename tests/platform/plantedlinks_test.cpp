// Links planted at every place the three programs and the generator write: a link at the
// file's own name is replaced by the file, never written through; a link among the folders
// from the bound down stops the write with a message; nothing outside ever changes.

#include "autostart/autostartentry.h"
#include "editing/documentsdialog.h"
#include "editing/integrationdialog.h"
#include "installlayout/installlayout.h"
#include "learning/pictogrameditor.h"
#include "learning/testrun.h"
#include "make-data/pictures.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "settings/autorunfile.h"
#include "settings/settingsdialog.h"
#include "setup/installerstate.h"
#include "setup/installprogress.h"
#include "setup/menuentry.h"
#include "store/database.h"
#include "store/layout.h"
#include "tests/setup/files.h"
#include "tests/support/shellfixture.h"
#include "uninstall/uninstallerwindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

namespace {

// Plants a symbolic link where a write is about to land, runs the write and checks what became of
// the link and of the folder outside. The fixture makes the program folder and the outside folder,
// and lists the outside one once its contents are in place. One parameterised test walks a table
// of sites, each giving a path, a link target, a write and the expected outcome; a separate test
// covers profile integration. Writes made through dialogs report by the recorded errors, direct
// calls by a caught FileError or a return value, and each comes back as one bool. Entries are
// examined with lstat, so a link counts as itself, not as its target.
bool isLink(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link to a regular file gives false here, because lstat does not follow it. That is what tells
// a replaced link from one that is still in place.
bool isFile(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program folder with the profile "Тест" (1, its child 12 with a question) open on 12, and,
// outside everything the programs own, a file and a folder that a link may lead to.
class PlantedLinks : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(outside.isValid());
        writeFile(victimFile(), "precious");
        writeFile(victimFolder() + QStringLiteral("/keep.txt"), "keep");
        f.profile().addChild(RootObjectID, 2, QStringLiteral("Химия"));
        auto db = Database::open(f.profile().database());
        // Both column sets, _F and _S, get the same question and answers, with answer 1 marked
        // correct.
        db->exec(QStringLiteral(
            "INSERT INTO Questions (ObjectID, NumberOfTheQuestion, Question_F, Answer1_F, "
            "Answer2_F, Answer3_F, Answer4_F, NumberOfTheCorrectAnswer_F, Question_S, "
            "Answer1_S, Answer2_S, Answer3_S, Answer4_S, NumberOfTheCorrectAnswer_S) VALUES "
            "('12', 1, 'Вопрос', 'а', 'б', 'в', 'г', 1, 'Вопрос', 'а', 'б', 'в', 'г', 1)"));
        // Drops this handle before the shell opens the same profile.
        db.reset();
        f.open();
        // The dialogs write for the object that is open, so 12 has to be loaded for their files to
        // land under twelve(), where the links are planted.
        ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("12")));
        // Only a path so far: the folder appears when a test makes the parent of its link or when
        // a write creates it.
        install = f.program.path() + QStringLiteral("/programs/Orvanta 1.0");
        // Taken after both victims are written, since any later difference counts as a write that
        // escaped.
        before = treeContent(outside.path());
    }
    void TearDown() override {
        deleteAutostartEntry(AutostartEntryName);
        QDir(joinPath(shellFolder(QStringLiteral("Programs")), MenuFolderName)).removeRecursively();
        // The MenuFolder case leaves a link at this name. Removing a folder does not remove a
        // symbolic link, so it is deleted as a file.
        QFile::remove(joinPath(shellFolder(QStringLiteral("Programs")), MenuFolderName));
        setup::resetSetupState();
        // The RemovalScript case installs a lambda that refers to the fixture. Resetting the hooks
        // keeps a later test from calling it once that fixture is gone.
        uninstall::uninstallHooks() = uninstall::UninstallHooks{};
    }
    QString victimFile() const { return outside.path() + QStringLiteral("/victim"); }
    QString victimFolder() const { return outside.path() + QStringLiteral("/folder"); }
    QString twelve() const { return objectFolder(QStringLiteral("12")); }
    // True when what the program did went through: no error shown, none raised.
    bool shownNoError() const { return f.ui.errors.isEmpty(); }

    ShellFixture f;
    QTemporaryDir outside;
    QString install; // an installation for Setup and UnInstall
    // Its initializer reads f, so f has to stay declared above it.
    QString generated = f.program.path() + QStringLiteral("/generated"); // make-data's folder
    QStringList before;
};

// Runs a call that raises FileError when it refuses; true when it went through.
bool goesThrough(const std::function<void()>& write) {
    // Only FileError counts as a refusal. Any other exception passes through and fails the test,
    // so an unrelated failure is not taken for a refused write.
    try {
        write();
        return true;
    } catch (const FileError&) {
        return false;
    }
}

// What the programs do where they write, as a user makes them do it or as they call it.
bool showTest(PlantedLinks& t) {
    // Showing and hiding the dialog is enough to reach the page write. A refusal turns up among
    // the recorded errors, not as an exception.
    testRunDialog->show();
    testRunDialog->hide();
    return t.shownNoError();
}

bool savePictogram(PlantedLinks& t) {
    // The picture goes to the folder of the object loaded in the shell: 12 in the table's cases,
    // 11 in the integration test.
    pictogramEditor->show();
    pictogramEditor->m_saveButton->click();
    pictogramEditor->hide();
    return t.shownNoError();
}

bool writeMenuEntry(PlantedLinks&) {
    // CreateShortcut reports by its return value, so nothing is caught here. The unused fixture
    // parameter only makes the function fit Site::write.
    return setup::CreateShortcut(QStringLiteral("Programs"), dataFolder(), QString(),
                                 ProgramFileName, MenuFolderName, dataFolder());
}

bool installData(PlantedLinks& t) {
    // Set before the copy starts: for an install path ending in "/programs/Orvanta 1.0" the parent
    // is the folder "programs". The state outlives the test, hence the reset in TearDown.
    setup::installerState.TargetParent = QFileInfo(t.install).path();
    setup::InstallProgress run;
    return goesThrough([&] { run.CopyTree(dataFolder(), t.install + QStringLiteral("/Data")); });
}

// In the table below a link to the outside file goes with replaced true, and a link to the outside
// folder with replaced false: the first stands at the file's own name, the second where a folder
// belongs.
struct Site {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores, as googletest requires.
    const char* what;
    // A function and not a string, because the paths lie in temporary folders that exist only once
    // the fixture is built.
    std::function<QString(PlantedLinks&)> place; // where the link is planted
    bool toFolder;                               // to the outside folder, else to the file
    std::function<bool(PlantedLinks&)> write;    // what the program does: true when it went on
    bool replaced; // the link gives way to the file; else the write is refused
};

class PlantedLinksAt : public PlantedLinks, public ::testing::WithParamInterface<Site> {};
// Gives googletest a readable name for the parameter; without it a Site would be printed as raw
// bytes.
void PrintTo(const Site& s, std::ostream* os) {
    *os << s.what;
}

TEST_P(PlantedLinksAt, AreReplacedOrRefusedNeverWrittenThrough) {
    const Site& site = GetParam();
    const QString place = site.place(*this);
    // A real folder may already stand here, such as that of object 12. QFile::link does not
    // overwrite an existing entry, so the name has to be free first.
    if (QFileInfo(place).isDir())
        QDir(place).removeRecursively();
    // Fails harmlessly when nothing is there, so the result is not checked.
    QFile::remove(place);
    // The link needs an existing parent, and the install and generated trees have not been created
    // at this point.
    QDir().mkpath(QFileInfo(place).path());
    ASSERT_TRUE(QFile::link(site.toFolder ? victimFolder() : victimFile(), place)) << place;

    const bool wentOn = site.write(*this);

    // Checked whatever the outcome, so a write that reports a refusal after changing the victim
    // still fails.
    EXPECT_EQ(treeContent(outside.path()), before) << "nothing outside changes";
    // Catches the opposite slip too: a write that leaves the outside alone but reports the wrong
    // outcome.
    EXPECT_EQ(wentOn, site.replaced);
    if (site.replaced) {
        EXPECT_TRUE(isFile(place)) << "the link gave way to the file";
    } else {
        EXPECT_TRUE(isLink(place)) << "a refused write leaves the link";
    }
}

// Each Site runs as a test of its own with a fresh fixture, so one case cannot disturb the next.
// The name function at the end yields names such as
// EveryWriteSite/PlantedLinksAt.AreReplacedOrRefusedNeverWrittenThrough/TestPage.
INSTANTIATE_TEST_SUITE_P(
    EveryWriteSite, PlantedLinksAt,
    ::testing::Values(
        Site{"TestPage",
             [](PlantedLinks& t) { return joinPath(t.twelve(), QStringLiteral("f.htm")); }, false,
             showTest, true},
        Site{"TestPageInAFolderThatIsALink", [](PlantedLinks& t) { return t.twelve(); }, true,
             showTest, false},
        Site{"Pictogram", [](PlantedLinks& t) { return pictogramFile(t.twelve(), 3); }, false,
             savePictogram, true},
        Site{"PictogramFolder", [](PlantedLinks& t) { return pictogramFolder(t.twelve()); }, true,
             savePictogram, false},
        Site{"NewDocumentInAFolderThatIsALink", [](PlantedLinks& t) { return t.twelve(); }, true,
             [](PlantedLinks& t) {
                 // The object's folder is itself the link here, so creating the new document would
                 // put a file into the outside folder. The refusal is expected as a shown error.
                 documentsDialog->show();
                 documentsDialog->m_document1Box->setEditText(QStringLiteral("Новый"));
                 documentsDialog->m_okButton->click();
                 documentsDialog->hide();
                 return t.shownNoError();
             },
             false},
        Site{"SettingsFile", [](PlantedLinks&) { return dataFile(QStringLiteral("Setting.dat")); },
             false,
             [](PlantedLinks& t) {
                 // The click alone sets off the save; the dialog need not be visible.
                 settingsDialog->m_okButton->click();
                 return t.shownNoError();
             },
             true},
        Site{"AutorunFile", [](PlantedLinks&) { return dataFile(QStringLiteral("Autorun.dat")); },
             false,
             [](PlantedLinks&) {
                 return goesThrough([] {
                     WriteAutorunFile(dataFile(QStringLiteral("Autorun.dat")), true,
                                      QStringLiteral("Тест"), 0);
                 });
             },
             true},
        Site{"AutostartEntry", [](PlantedLinks&) { return autostartEntryFile(AutostartEntryName); },
             false,
             [](PlantedLinks& t) {
                 // Nothing creates the program file named in the entry, since only the entry
                 // itself is looked at afterwards.
                 return goesThrough([&] {
                     writeAutostartEntry(AutostartEntryName,
                                         t.install + QStringLiteral("/Orvanta"));
                 });
             },
             true},
        Site{"MenuEntry",
             [](PlantedLinks&) {
                 return joinPath({shellFolder(QStringLiteral("Programs")), MenuFolderName,
                                  QStringLiteral("Orvanta.desktop")});
             },
             false, writeMenuEntry, true},
        Site{"MenuFolder",
             [](PlantedLinks&) {
                 return joinPath(shellFolder(QStringLiteral("Programs")), MenuFolderName);
             },
             true, writeMenuEntry, false},
        Site{"InstalledFile",
             [](PlantedLinks& t) { return t.install + QStringLiteral("/Data/Help.htm"); }, false,
             installData, true},
        Site{"InstalledFolder",
             [](PlantedLinks& t) { return t.install + QStringLiteral("/Data/Menu1"); }, true,
             installData, false},
        Site{"RemovalScript",
             [](PlantedLinks& t) { return t.install + QStringLiteral("/del_prg.sh"); }, false,
             [](PlantedLinks& t) {
                 // The install folder already exists, because it is the parent of the planted
                 // link. These two entries make it pass for an installation.
                 writeFile(t.install + QStringLiteral("/UnInstall"), "uninstaller");
                 QDir().mkpath(t.install + QStringLiteral("/Save")); // what marks an installation
                 // Sends the uninstaller to the test's install folder in place of the real program
                 // folder.
                 uninstall::uninstallHooks().programFolder = [&t] { return t.install; };
                 // An empty hook: the script is written at the link's name but never started.
                 uninstall::uninstallHooks().startRemovalScript = [](const QString&) {};
                 uninstall::UninstallerWindow run;
                 return goesThrough([&] { run.removeProgram(); });
             },
             true},
        Site{"GeneratedFile",
             [](PlantedLinks& t) { return t.generated + QStringLiteral("/Data/Help.htm"); }, false,
             [](PlantedLinks& t) {
                 return goesThrough([&] {
                     data::writeBytes(t.generated + QStringLiteral("/Data/Help.htm"), "help");
                 });
             },
             true},
        Site{"GeneratedPicture",
             [](PlantedLinks& t) { return t.generated + QStringLiteral("/Data/About.jpg"); }, false,
             [](PlantedLinks& t) {
                 return goesThrough([&] {
                     data::savePicture(solidPicture(8, 8, Qt::red),
                                       t.generated + QStringLiteral("/Data"),
                                       QStringLiteral("About.jpg"));
                 });
             },
             true}),
    [](const ::testing::TestParamInfo<Site>& info) { return std::string(info.param.what); });

// A received profile whose object folder holds a link to a folder outside: integration leaves
// the link out, so the copy's next pictogram save writes into a folder of its own.
TEST_F(PlantedLinks, IntegrationBringsInNoLinkThatLeadsOutside) {
    const QString source = QStringLiteral("Чужой");
    ProfileBuilder(source).release();
    // The link stands where the pictogram folder of the source's root would be, so copying it as
    // it is would hand the new object a way outside.
    ASSERT_TRUE(QFile::link(
        victimFolder(), pictogramFolder(objectFolderIn(profileFolderOf(source), RootObjectID))));
    ASSERT_TRUE(f.shell().LoadTree(RootObjectID));
    // Under root 1 this slot gives the copy the ID 11, next to the existing child 12.
    integrationDialog->m_slot = 0;
    integrationDialog->show();
    // The entry is looked up by name, so the test does not depend on the list's order.
    for (int i = 0; i < integrationDialog->itemCount(); ++i)
        if (integrationDialog->itemName(i) == source)
            integrationDialog->selectItem(i);
    integrationDialog->m_okButton->click();
    // Leaving the link out is not treated as an error: integration finishes without telling the
    // user anything.
    ASSERT_EQ(f.ui.errors, QStringList());
    const QString copy = objectFolder(QStringLiteral("11"));
    ASSERT_TRUE(folderExists(copy));
    EXPECT_FALSE(isLink(pictogramFolder(copy)));

    // Makes the copy the current object, so that savePictogram writes into its folder and not into
    // the root's.
    ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("11")));
    EXPECT_TRUE(savePictogram(*this));
    EXPECT_TRUE(isFile(pictogramFile(copy, 3)));
    EXPECT_EQ(treeContent(outside.path()), before);
}

} // namespace
