// The installer: its main window and folder chooser, the installation run with its
// outcome rules, the tree copy, the byte count, the menu shortcuts and the autostart entry.

#include "autostart/autostartentry.h"
#include "installlayout/installlayout.h"
#include "platform/paths.h"
#include "setup/folderchooser.h"
#include "setup/installerstate.h"
#include "setup/installerwindow.h"
#include "setup/installprogress.h"
#include "setup/menuentry.h"
#include "setup/windowcreation.h"
#include "tests/setup/files.h"
#include "tests/support/fixture.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace orv;
using namespace orv::setup;
using namespace orv::test;

namespace {

// The keys of a desktop entry.
std::map<QString, QString> entryKeys(const QString& path) {
    // Splits at the first '=' so a value may hold further ones: `Exec="/p/Orvanta" --x=1` gives
    // the key Exec and all the rest as its value. The group header and empty lines have no '=' and
    // are skipped; of a repeated key the last line wins.
    std::map<QString, QString> keys;
    for (const QByteArray& line : readFile(path).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            keys[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
    return keys;
}

QString menuFolder() {
    // Worked out anew at each call, so a test that changes XDG_DATA_HOME gets the folder that
    // belongs to the value set at that moment.
    return joinPath(shellFolder(QStringLiteral("Programs")), MenuFolderName);
}

// The menu folder and the autostart entry live in the test program's XDG folders, which
// all tests share: every test starts and ends without them.
void removeUserEntries() {
    // The results are ignored on purpose: before the first test, and after runs that wrote
    // nothing, there may be nothing to remove.
    QDir(menuFolder()).removeRecursively();
    deleteAutostartEntry(AutostartEntryName);
}

// Builds a small package in a temporary folder and the installer's real windows, then lets each
// test drive them without an event loop of its own. Tests either call installerWindow->install(),
// where ui.onModal plays the user of the progress window, or call run(), which starts the copy
// directly. The windows and installerState are globals, so SetUp and TearDown both reset them.
class Installer : public ::testing::Test {
public:
    // Members are destroyed in reverse order, so the temporary folder is removed only after cwd's
    // destructor has run. Some tests make a folder inside it the current one.
    QTemporaryDir tmp;
    CwdGuard cwd;
    UiRecorder ui;
    // source is the package, parent the folder chosen as target, and install the folder the
    // installer makes in it. Cases that move the target have to change install themselves.
    QString source;
    QString parent;
    QString install;
    // The title at the end of the modal run, saved by the onModal handler because the window is
    // closed before install() returns to the test.
    QString finalTitle;
    // A fixed start, so the pacing of the title and the bar does not depend on the machine's time
    // or speed.
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1700000000);
    std::unique_ptr<QSignalSpy> ended; // the main window's end, which ends the installer

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        removeUserEntries();
        resetSetupState();
        source = tmp.path() + QStringLiteral("/package");
        parent = tmp.path() + QStringLiteral("/programs");
        install = parent + QStringLiteral("/Orvanta 1.0");
        const QString data = source + QStringLiteral("/Data");
        writeFile(data + QStringLiteral("/Orvanta"), "#!/bin/sh\necho main program\n");
        // The executable bit is added to the source file because the first test checks that the
        // copy has it as well.
        QFile::setPermissions(data + QStringLiteral("/Orvanta"),
                              QFile::permissions(data + QStringLiteral("/Orvanta")) |
                                  QFile::ExeOwner);
        writeFile(data + QStringLiteral("/UnInstall"), "uninstaller");
        writeFile(data + QStringLiteral("/Favorites.ico"), "icon");
        writeFile(data + QStringLiteral("/Help.htm"), "help, new");
        writeFile(data + QStringLiteral("/Menu1/mnubt11b.jpg"), QByteArray(3000, 'b'));
        // The two programs' names again, below the top of Data. The size count includes these
        // files (24 and 11 bytes), but the copy leaves them out, which several tests build on.
        writeFile(data + QStringLiteral("/Menu1/Deep/Orvanta"), "a program name deep down");
        writeFile(data + QStringLiteral("/Menu2/UnInstall"), "another one");
        writeFile(data + QStringLiteral("/Menu2/button0b.jpg"), QByteArray(5000, 'c'));
        // Only the parent is made. The installation folder must not exist yet, or the cases with
        // nothingMade could not tell that a refused run left nothing behind.
        QDir().mkpath(parent);

        // Every title and bar step is shown: the clock moves on by a second at each look.
        desktopHooks().now = [this] { return clock = clock.addSecs(1); };
        // Creating the windows fills installerState with the defaults, the source being taken from
        // the current directory, so the test's own folders are set after this call.
        createWindows();
        installerState.SourceFolder = source;
        installerState.TargetParent = parent;
        // "Установить" shows the progress window: it runs, and its button is pressed.
        ui.onModal = [this](QDialog* d) {
            // Any other modal dialog here is an error, so a test that opens the folder chooser has
            // to replace this handler first.
            EXPECT_EQ(d, installProgress);
            d->show();
            // Runs the installation at once instead of waiting for the start timer. It returns
            // when the copy is over, so the title read next is the outcome.
            runTimer();
            finalTitle = installProgress->windowTitle();
            installProgress->closeOrCancel();
            return int(QDialog::Rejected);
        };
        installerWindow->show();
        // Made anew for each test, so a count of 1 means that this test's installer ended and 0
        // that the main window is still there for another try.
        ended = std::make_unique<QSignalSpy>(installerWindow, &QDialog::finished);
    }

    void TearDown() override {
        // The spy goes before the window it watches is destroyed.
        ended.reset();
        // What a case made unreadable is given back, so the temporary folder can go.
        for (const QString& folder : {parent, source + QStringLiteral("/Data/Menu2")})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        destroyWindows();
        resetSetupState();
        removeUserEntries();
    }

    // The timer's tick, inside the guard as the timer runs it.
    static void runTimer() {
        guarded([] { installProgress->runInstallation(); });
    }
    // The progress window's run on its own, as its timer starts it.
    QString run() {
        // No main window and no modal handler take part: the window stays open with its outcome
        // and nobody presses "Готово". A test that needs the closing step calls closeOrCancel()
        // itself.
        installProgress->show();
        runTimer();
        return installProgress->windowTitle();
    }
    // "%s" the source, "%i" the installation folder, "%p" its parent, "%t" the temporary folder.
    QString expand(QString text) const {
        // "%p" is read from installerState but "%i" from the fixture, so this must be called after
        // a case has made its changes, and a case that moves the target has to keep the two in
        // step.
        return text.replace(QStringLiteral("%s"), source)
            .replace(QStringLiteral("%i"), install)
            .replace(QStringLiteral("%p"), installerState.TargetParent)
            .replace(QStringLiteral("%t"), tmp.path());
    }
    // "Отмена" is pressed as the title names the file being copied.
    static void cancelAt(const QString& title) {
        // The progress window is also the connection's context, so the connection ends with that
        // window and cannot cancel a later test's run.
        QObject::connect(installProgress, &QWidget::windowTitleChanged, installProgress,
                         [title](const QString& t) {
                             // The title changes in the middle of the run, so the click is queued
                             // rather than made inside the signal. It arrives when the run next
                             // handles events, and by then the file named in the title is copied.
                             if (t == title)
                                 QMetaObject::invokeMethod(installProgress->m_closeButton,
                                                           &QPushButton::click,
                                                           Qt::QueuedConnection);
                         });
    }
};

TEST_F(Installer, InstallsProgramsDataMenuEntriesAndAutostart) {
    installerWindow->toggleAutorun(); // autorun on
    // Returns only after the onModal handler has run the installation and pressed the button, so
    // everything below sees the finished state.
    installerWindow->install();

    EXPECT_EQ(finalTitle, QStringLiteral("Инсталляция завершена"));
    EXPECT_EQ(installProgress->m_closeButton->text(), QStringLiteral("Готово"));
    EXPECT_TRUE(installerState.InstallDone);
    EXPECT_EQ(ended->count(), 1);

    EXPECT_EQ(readFile(install + "/Orvanta"), "#!/bin/sh\necho main program\n");
    EXPECT_TRUE(QFileInfo(install + "/Orvanta").isExecutable());
    EXPECT_EQ(readFile(install + "/UnInstall"), "uninstaller");
    EXPECT_EQ(readFile(install + "/Data/Help.htm"), "help, new");
    EXPECT_EQ(readFile(install + "/Data/Menu1/mnubt11b.jpg"), QByteArray(3000, 'b'));
    EXPECT_EQ(readFile(install + "/Data/Menu2/button0b.jpg"), QByteArray(5000, 'c'));
    // The program files reach the installation folder only, from no depth of Data.
    for (const char* never :
         {"/Data/Orvanta", "/Data/UnInstall", "/Data/Menu1/Deep/Orvanta", "/Data/Menu2/UnInstall"})
        EXPECT_FALSE(entryExists(install + QString::fromUtf8(never))) << never;
    // The folder is made although its single file is a program name and is skipped: leaving out a
    // file does not leave out its folder.
    EXPECT_TRUE(isRealFolder(install + "/Data/Menu1/Deep"));
    EXPECT_TRUE(isRealFolder(install + "/Save"));
    EXPECT_TRUE(folderEntries(install + "/Save").isEmpty());

    for (const QString& program : {ProgramFileName, UninstallFileName}) {
        auto keys = entryKeys(joinPath(menuFolder(), program + QStringLiteral(".desktop")));
        EXPECT_EQ(keys[QStringLiteral("Type")], QStringLiteral("Application"));
        EXPECT_EQ(keys[QStringLiteral("Name")], program);
        // The whole path stands in quotes because the folder name "Orvanta 1.0" holds a space,
        // which would otherwise end the command at "Orvanta". Path and Icon are plain values and
        // take no quotes.
        EXPECT_EQ(keys[QStringLiteral("Exec")], u'"' + install + u'/' + program + u'"');
        EXPECT_EQ(keys[QStringLiteral("Path")], install);
        EXPECT_EQ(keys[QStringLiteral("Icon")], install + QStringLiteral("/Data/Favorites.ico"));
        // Desktop menus file an entry without categories under "Other".
        EXPECT_EQ(keys[QStringLiteral("Categories")], QStringLiteral("Education;"));
    }
    // An ASSERT, since the next line reads the entry's file and would only add a confusing second
    // failure if there were none.
    ASSERT_TRUE(autostartEntryExists(AutostartEntryName));
    EXPECT_EQ(entryKeys(autostartEntryFile(AutostartEntryName))[QStringLiteral("Exec")],
              u'"' + install + QStringLiteral("/Orvanta\""));
}

TEST_F(Installer, SecondInstallReplacesFilesAndKeepsSaveAndOwnFiles) {
    installerState.AutorunWanted = true;
    ASSERT_EQ(run(), QStringLiteral("Инсталляция завершена"));
    // The first two files exist only in the installation and must survive. The next three stand
    // where the installer writes or clears: a program name deep in Data has to vanish, the program
    // and its shortcut have to be replaced.
    writeFile(install + "/Save/Профиль/index.mdb", "the user's profile");
    writeFile(install + "/Data/Autorun.dat", "True\r\nПрофиль\r\n0\r\n");
    writeFile(install + "/Data/Menu1/Deep/Orvanta", "stale");
    writeFile(install + "/Orvanta", "old program");
    writeFile(joinPath(menuFolder(), "Orvanta.desktop"), "stale shortcut");
    writeFile(source + "/Data/Help.htm", "help, newer");
    // Ends the first run as the user would. This sets InstallDone, which is put back below so that
    // the second run starts like a new installer.
    installProgress->closeOrCancel();

    installerState.InstallDone = false;
    // The first run wrote an autostart entry, so switching the wish off now tests its removal and
    // not just that none is made.
    installerState.AutorunWanted = false;
    EXPECT_EQ(run(), QStringLiteral("Инсталляция завершена"));

    EXPECT_EQ(readFile(install + "/Orvanta"), "#!/bin/sh\necho main program\n");
    EXPECT_EQ(readFile(install + "/Data/Help.htm"), "help, newer");
    EXPECT_EQ(readFile(install + "/Save/Профиль/index.mdb"), "the user's profile");
    EXPECT_EQ(readFile(install + "/Data/Autorun.dat"), "True\r\nПрофиль\r\n0\r\n");
    EXPECT_FALSE(entryExists(install + "/Data/Menu1/Deep/Orvanta"));
    EXPECT_EQ(entryKeys(joinPath(menuFolder(), "Orvanta.desktop"))[QStringLiteral("Path")],
              install);
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName)); // autorun off removes the old entry
}

// ---- runs that cannot install ----------------------------------------------------------

// Every run that does not install: the title says so, the error box says it again with the
// reason (naming the folder or file) on its second line, and no menu or autostart entry is
// written. A failure goes back to the main window; a cancel ends the installer.
struct FailCase {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Runs after SetUp, when the windows exist and the package is complete. It can change the
    // files, installerState and the fixture's own paths.
    std::function<void(Installer&)> prepare;
    const char* reason; // what the reason names (Installer::expand)
    bool needsNonRoot;  // permissions do not stop root
    // False also where the case itself puts something into the installation folder, or where the
    // run gets as far as making it before it fails.
    bool nothingMade;   // not even the installation folder may appear
    // This field and the next have defaults, so a case may stop after nothingMade. The values are
    // given by position: a new field belongs at the end, with a default of its own.
    bool cancelled = false;
    std::function<void(Installer&)> after = {};
};
// Found by googletest when it prints a parameter. Without it a failure would show the struct as
// raw bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture with the table of cases, so each case gets a fresh package, fresh windows and
// the full TearDown.
class InstallerFails : public Installer, public ::testing::WithParamInterface<FailCase> {};

TEST_P(InstallerFails, ReportsImpossibleWithTheReasonAndWritesNoEntries) {
    const FailCase& c = GetParam();
    // Skips before prepare, so nothing is changed. Run as root, the write or read that the case
    // blocks would succeed and the installation with it.
    if (c.needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root: test_setup.AsNobody runs this case";
    c.prepare(*this);
    // Autostart is asked for in every case. Otherwise the missing entry checked below would prove
    // nothing about the failure.
    installerState.AutorunWanted = true;
    installerWindow->install();

    EXPECT_EQ(finalTitle, QStringLiteral("Инсталляция невозможна"));
    EXPECT_EQ(installProgress->m_closeButton->text(), QStringLiteral("Готово"));
    EXPECT_FALSE(installerState.InstallOK);
    // Exactly one box: a run that went on after its first failure could report a second one.
    // ASSERT, because the text is indexed next.
    ASSERT_EQ(ui.errors.size(), 1);
    const QStringList lines = ui.errors[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2) << ui.errors[0];
    EXPECT_EQ(lines[0], QStringLiteral("Инсталляция невозможна"));
    // Only a part of the second line is compared, so the wording may change as long as the folder,
    // file or program is still named.
    EXPECT_TRUE(lines[1].contains(expand(QString::fromUtf8(c.reason)))) << lines[1];
    // The three checks from here on tell a failure from a cancel. After a failure InstallDone is
    // false, the main window is back and has not finished; after a cancel InstallDone is true, the
    // window is gone and finished came once.
    EXPECT_EQ(installerState.InstallDone, c.cancelled);
    EXPECT_EQ(installerWindow->isVisible(),
              !c.cancelled); // back to the main window for another try
    EXPECT_EQ(ended->count(), c.cancelled ? 1 : 0);
    // fileExists and not entryExists, because the case MenuEntryCannotBeWritten puts a folder at
    // one of these names and that folder is still there afterwards.
    for (const char* entry : {"/Orvanta.desktop", "/UnInstall.desktop"})
        EXPECT_FALSE(fileExists(menuFolder() + QString::fromUtf8(entry))) << entry;
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
    // Looks at anything under that name, not just a folder. Here install is the path as the case
    // left it.
    if (c.nothingMade) {
        EXPECT_FALSE(entryExists(install));
    }
    if (c.after)
        c.after(*this);
}

// The function at the end turns the field name into the last part of the test's name, so one case
// can be run alone with a filter such as `*SourceMissing`.
INSTANTIATE_TEST_SUITE_P(
    Outcome, InstallerFails,
    ::testing::Values(
        FailCase{"SourceWithoutData",
                 [](Installer& t) { QDir(t.source + "/Data").removeRecursively(); }, "«%s/Data»",
                 false, true},
        FailCase{"SourceMissing",
                 [](Installer& t) { installerState.SourceFolder = t.tmp.path() + "/nowhere"; },
                 "«%t/nowhere/Data»", false, true},
        FailCase{"DataWithoutThePrograms",
                 [](Installer& t) {
                     // The files with the same names in Menu1/Deep and Menu2 stay, so this also
                     // shows that a program counts only at the top of Data. Both are missing, and
                     // the reason names the first, "Orvanta".
                     QFile::remove(t.source + "/Data/Orvanta");
                     QFile::remove(t.source + "/Data/UnInstall");
                     writeFile(t.source + "/Data/readme.txt", "only a note");
                 },
                 "«%s/Data» нет программы «Orvanta»", false, true},
        FailCase{"DataWithoutTheUninstaller",
                 [](Installer& t) { QFile::remove(t.source + "/Data/UnInstall"); },
                 "нет программы «UnInstall»", false, true},
        FailCase{"ProgramIsAFolder",
                 [](Installer& t) {
                     // An entry of the right name is not enough: a folder called Orvanta is
                     // reported in the same way as a missing program.
                     QFile::remove(t.source + "/Data/Orvanta");
                     QDir().mkpath(t.source + "/Data/Orvanta");
                 },
                 "нет программы «Orvanta»", false, true},
        FailCase{"TargetParentIsAFile",
                 [](Installer& t) {
                     QDir(t.parent).removeRecursively();
                     writeFile(t.parent, "a file");
                 },
                 "«%p»", false, true},
        FailCase{"TargetParentUnderAFile",
                 [](Installer& t) {
                     // The parent cannot be made, because a part of its path is a plain file.
                     writeFile(t.tmp.path() + "/file", "a file");
                     installerState.TargetParent = t.tmp.path() + "/file/sub";
                 },
                 "«%t/file/sub»", false, true},
        FailCase{"ChosenTargetParentGoneMeanwhile",
                 [](Installer& t) { QDir(t.parent).removeRecursively(); }, "«%p»", false, true,
                 false, [](Installer& t) { EXPECT_FALSE(entryExists(t.parent)); }},
        FailCase{"PathAMenuEntryCannotHold",
                 [](Installer& t) {
                     // The escape ends before the z, which is no hex digit, so the name is an a,
                     // the character 1 and a z. A desktop entry cannot hold that control
                     // character, and the run has to find out before it copies anything.
                     installerState.TargetParent = t.tmp.path() + QStringLiteral("/a\x01z");
                     // The folder really exists, so a missing parent cannot be what the run
                     // complains about.
                     QDir().mkpath(installerState.TargetParent);
                     t.install = installerState.TargetParent + "/Orvanta 1.0";
                 },
                 "«%i»", false, true},
        FailCase{"IntoTheSourceData",
                 [](Installer& t) {
                     // The installation folder would lie inside the very tree that is copied, so
                     // the copy could run into its own output.
                     installerState.TargetParent = t.source + "/Data";
                     t.install = t.source + "/Data/Orvanta 1.0";
                 },
                 "«%i»", false, true},
        FailCase{"OntoTheSourceItself",
                 [](Installer& t) {
                     // The package folder is itself called "Orvanta 1.0".
                     QDir().rename(t.source, t.install);
                     // After the rename the package sits exactly where the installer would write.
                     // The source is the installation folder, so nothingMade is false, and the
                     // check afterwards makes sure that no package file was deleted or emptied.
                     installerState.SourceFolder = t.install;
                 },
                 "«%i»", false, false, false,
                 [](Installer& t) {
                     EXPECT_EQ(readFile(t.install + "/Data/Favorites.ico"), "icon");
                     EXPECT_EQ(readFile(t.install + "/Data/Help.htm"), "help, new");
                 }},
        FailCase{"InstallFolderIsAFile", [](Installer& t) { writeFile(t.install, "x"); }, "«%i»",
                 false, false},
        FailCase{"InstalledDataIsALinkElsewhere",
                 [](Installer& t) {
                     // Data in the installation is a symbolic link to a folder outside it.
                     // Following the link would write the package there, so the folder has to stay
                     // empty.
                     QDir().mkpath(t.tmp.path() + "/elsewhere");
                     QDir().mkpath(t.install);
                     QFile::link(t.tmp.path() + "/elsewhere", t.install + "/Data");
                 },
                 "«%i/Data»", false, false, false,
                 [](Installer& t) {
                     EXPECT_TRUE(folderEntries(t.tmp.path() + "/elsewhere").isEmpty());
                 }},
        FailCase{"SaveIsAFile", [](Installer& t) { writeFile(t.install + "/Save", "x"); },
                 "«%i/Save»", false, false},
        FailCase{"ProgramCannotBeReplaced",
                 [](Installer& t) {
                     // A folder in the program's place: no delete makes room for the copy.
                     writeFile(t.install + "/Orvanta/busy", "x");
                     writeFile(t.install + "/UnInstall", "old uninstaller");
                 },
                 "«%i/Orvanta»", false, false},
        FailCase{"UninstallerCannotBeReplaced",
                 [](Installer& t) { writeFile(t.install + "/UnInstall/busy", "x"); },
                 "«%i/UnInstall»", false, false},
        FailCase{"DataFileCannotBeReplaced",
                 [](Installer& t) { writeFile(t.install + "/Data/Help.htm/busy", "x"); },
                 "«%i/Data/Help.htm»", false, false},
        FailCase{"MenuEntryCannotBeWritten",
                 [](Installer&) { QDir().mkpath(menuFolder() + "/Orvanta.desktop"); },
                 "Orvanta.desktop", false, false},
        FailCase{"TargetWithoutWritePermission",
                 [](Installer& t) {
                     // The parent can still be listed and entered but takes no new entry, so not
                     // even the installation folder can be made. TearDown gives the permissions
                     // back.
                     QFile::setPermissions(t.parent, QFile::ReadOwner | QFile::ExeOwner);
                 },
                 "«%i»", true, true},
        FailCase{"SourceFolderUnreadable",
                 [](Installer& t) {
                     // No permission at all on one subfolder. Its neighbours are readable, so the
                     // run starts and fails on the way, which is why nothingMade is false.
                     QFile::setPermissions(t.source + "/Data/Menu2", QFileDevice::Permissions());
                 },
                 "«%s/Data/Menu2»", true, false},
        // "Отмена" is seen before every file: the rest of the folder is not copied, no
        // further folder is entered, and after the last file no entry is written.
        FailCase{"CancelWhileAFolderIsCopied",
                 [](Installer& t) {
                     // Names are copied in order, so this file comes right after mnubt11b.jpg in
                     // the same folder and is the first one the cancel must stop.
                     writeFile(t.source + "/Data/Menu1/mnubt12b.jpg", "second file of the folder");
                     writeFile(t.source + "/Data/Menu3/x.jpg", "a folder after the cancel");
                     Installer::cancelAt(QStringLiteral("Копирую mnubt11b.jpg..."));
                 },
                 "«%i»", false, false, true,
                 [](Installer& t) {
                     // The file named in the title when the click was queued is still finished.
                     // The checks after it cover the rest of its folder, a later folder that SetUp
                     // made and one added by this case.
                     EXPECT_TRUE(fileExists(t.install + "/Data/Menu1/mnubt11b.jpg"));
                     EXPECT_FALSE(entryExists(t.install + "/Data/Menu1/mnubt12b.jpg"));
                     EXPECT_FALSE(entryExists(t.install + "/Data/Menu2/button0b.jpg"));
                     EXPECT_FALSE(entryExists(t.install + "/Data/Menu3/x.jpg"));
                     EXPECT_FALSE(installProgress->isVisible());
                 }},
        FailCase{"CancelWhileTheLastFileIsCopied",
                 [](Installer& t) {
                     // The name sorts last, so no further file follows at which the cancel could
                     // be seen. It has to be noticed between the last copy and the menu entries.
                     writeFile(t.source + "/Data/zz.txt", "the last file");
                     Installer::cancelAt(QStringLiteral("Копирую zz.txt..."));
                 },
                 "«%i»", false, false, true,
                 [](Installer& t) { EXPECT_TRUE(fileExists(t.install + "/Data/zz.txt")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh account has no ~/.local/share: the default target is made with its parents, as
// the XDG rules ask (for this user alone).
TEST_F(Installer, TheDefaultTargetIsMadeWithItsParents) {
    // The variable belongs to the whole process, and the other tests rely on it, so the old value
    // is kept and put back below.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const QString home = tmp.path() + "/home";
    QDir().mkpath(home);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
    // Has to follow the change of the variable, from which the default is taken. The windows were
    // made earlier and still hold the old place.
    installerState.TargetParent = defaultTargetParent();
    install = installFolderOf(installerState.TargetParent);
    const QString title = run();
    // Asked while the changed variable is still set, because afterwards menuFolder() names the
    // shared folder again. The entries written here lie in the temporary folder and go with it.
    const QString menu = menuFolder();
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(title, QStringLiteral("Инсталляция завершена")) << ui.errors.join(u'|');
    EXPECT_EQ(readFile(install + "/Orvanta"), "#!/bin/sh\necho main program\n");
    EXPECT_TRUE(fileExists(menu + "/Orvanta.desktop"));
    // The mask covers the group and other digits of Qt's permission flags. A folder with mode 700
    // reads as 0x7700, which leaves 0; mode 755 would leave 0x0055.
    for (const QString& made : {home + "/.local", home + "/.local/share"})
        EXPECT_EQ(QFileInfo(made).permissions() & 0x0077, 0) << made.toStdString();
}

TEST_F(Installer, NothingChangesAfterTheFirstFailure) {
    // A folder with a file in it stands where the program belongs, so the first copy fails. The
    // uninstaller and Data come later and must be left alone.
    writeFile(install + "/Orvanta/busy", "x");
    writeFile(install + "/UnInstall", "old uninstaller");
    EXPECT_EQ(run(), QStringLiteral("Инсталляция невозможна"));
    // A later step that could succeed does not make the run good again.
    EXPECT_EQ(readFile(install + "/UnInstall"), "old uninstaller");
    EXPECT_FALSE(entryExists(install + "/Data/Help.htm"));
}

TEST_F(Installer, AfterAFailedRunTheNextStartsAfreshAndSucceeds) {
    // This folder was never made, and a chosen parent that is missing is not created, so the first
    // attempt fails before it copies anything.
    installerState.TargetParent = tmp.path() + "/nowhere";
    installerWindow->install();
    ASSERT_EQ(finalTitle, QStringLiteral("Инсталляция невозможна"));
    ASSERT_TRUE(installerWindow->isVisible());

    installerState.TargetParent = parent;
    // Replaces SetUp's handler to look at the window before the tick: the title, button and bar of
    // the failed attempt must have been reset.
    ui.onModal = [this](QDialog* d) {
        d->show();
        EXPECT_EQ(installProgress->windowTitle(), QStringLiteral("Инсталлирую..."));
        EXPECT_EQ(installProgress->m_closeButton->text(), QStringLiteral("Отмена"));
        EXPECT_EQ(installProgress->m_progressBar->value(), 0);
        EXPECT_TRUE(
            installProgress->m_startTimer->isActive()); // the run starts 400 ms after the show
        EXPECT_EQ(installProgress->m_startTimer->interval(), 400);
        // The tick is made by hand, so the run itself has to stop the timer. If it stayed active,
        // it could start the installation a second time.
        runTimer();
        EXPECT_FALSE(installProgress->m_startTimer->isActive());
        finalTitle = installProgress->windowTitle();
        installProgress->closeOrCancel();
        return 0;
    };
    installerWindow->install();
    EXPECT_EQ(finalTitle, QStringLiteral("Инсталляция завершена"));
    EXPECT_EQ(ended->count(), 1);
}

TEST_F(Installer, CloseDuringTheRunWaitsForItsEnd) {
    // Queued during the very first file, so the close request arrives while nearly everything is
    // still to be copied. The run must complete, and only then may the window go.
    QObject::connect(
        installProgress, &QWidget::windowTitleChanged, installProgress, [](const QString& title) {
            if (title == QStringLiteral("Копирую Orvanta..."))
                QMetaObject::invokeMethod(installProgress, &QWidget::close, Qt::QueuedConnection);
        });
    EXPECT_EQ(run(), QStringLiteral("Инсталляция завершена"));
    EXPECT_FALSE(installProgress->isVisible());
    EXPECT_FALSE(installerState.InstallDone); // the title bar's close is no "Готово"
}

TEST_F(Installer, BarMovesWithTheCopyAndEndsFull) {
    // Program files below the top are counted but never copied: none here, so it ends full.
    QFile::remove(source + "/Data/Menu1/Deep/Orvanta");
    // With both nested program files gone, the bytes counted and the bytes copied are equal.
    // Otherwise the bar would stop a little short of its end.
    QFile::remove(source + "/Data/Menu2/UnInstall");
    for (int i = 0; i < 20; ++i)
        writeFile(source + QStringLiteral("/Data/Big/part%1.bin").arg(i, 2, 10, QChar(u'0')),
                  QByteArray(4096 + i, 'x'));
    // The bar's value at the moment each file's title appears, so before that file is added:
    // seen[i] stands for the files 0 to i-1. The clock moves on at each look, so no title is left
    // out.
    std::vector<int> seen;
    QObject::connect(installProgress, &QWidget::windowTitleChanged, installProgress,
                     [&seen](const QString& title) {
                         if (title.startsWith(QStringLiteral("Копирую ")))
                             seen.push_back(installProgress->m_progressBar->value());
                     });
    ASSERT_EQ(run(), QStringLiteral("Инсталляция завершена"));
    // The 20 parts and six files of SetUp: the two programs, Favorites.ico, Help.htm and the two
    // pictures. ASSERT, because the loops below index up to 22.
    ASSERT_EQ(seen.size(), 26u); // every file copied had its title
    EXPECT_EQ(seen.front(), 0);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]) << "file " << i;
    // The big files come right after the two programs (names in order), and each moves the
    // bar on by about a twentieth.
    for (size_t i = 3; i <= 22; ++i)
        EXPECT_GT(seen[i], seen[i - 1] + installProgress->m_progressBar->maximum() / 30)
            << "file " << i;
    EXPECT_EQ(installProgress->m_progressBar->value(), installProgress->m_progressBar->maximum());
}

TEST_F(Installer, TitleAndBarArePacedButEndShown) {
    // Replaces SetUp's running clock, so every step after the first seems to come at the same
    // instant and is held back.
    desktopHooks().now = [this] { return clock; }; // no time passes during the run
    int titles = 0;
    QObject::connect(installProgress, &QWidget::windowTitleChanged, installProgress,
                     [&titles] { ++titles; });
    ASSERT_EQ(run(), QStringLiteral("Инсталляция завершена"));
    // The first file's title, then nothing until the outcome; the bar is shown full.
    EXPECT_EQ(titles, 2);
    // The bar ends at the share that was copied. The two nested program files, 24 and 11 bytes,
    // are counted but skipped: 8052 of 8087 bytes, about 99.6 percent. The last value must be
    // shown although no time has passed.
    EXPECT_EQ(installProgress->m_progressBar->value(),
              int(installProgress->m_progressBar->maximum() *
                  (1 - double(24 + 11) / folderSize(source + "/Data"))));
}

TEST(InstallerSize, CountsBeyondTwoGibibytes) {
    QTemporaryDir tmp;
    const QString big = tmp.path() + "/Data/sub/big.bin";
    QDir().mkpath(tmp.path() + "/Data/sub");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Widened before the shift. 3 GiB is 3221225472, beyond the 2147483647 that a 32-bit int can
    // hold, so a sum or a cast in int would show up here.
    const qint64 threeGiB = qint64(3) << 30;
    ASSERT_TRUE(f.resize(threeGiB)); // sparse: no disk space taken
    f.close();
    writeFile(tmp.path() + "/Data/small.txt", "12345");
    EXPECT_EQ(folderSize(tmp.path() + "/Data"), threeGiB + 5);
    // A missing folder counts as empty and is not an error.
    EXPECT_EQ(folderSize(tmp.path() + "/missing"), 0);

    // The bar still maps such a total onto its range.
    QWidget window;
    // Declared after its parent window and so destroyed first, which takes it off the window's
    // list of children. In the other order the window would try to delete an object on the stack.
    QProgressBar bar(&window);
    FileProgress progress(&window, &bar);
    progress.setTotal(threeGiB + 5);
    // One file of half the total. The bar works with int values, so the bytes have to be scaled
    // and not passed on; the tolerance allows for the rounding.
    progress.fileDone(threeGiB / 2);
    EXPECT_NEAR(double(bar.value()) / bar.maximum(), 0.5, 0.001);
}

// ---- main window and folder chooser ----------------------------------------------------

TEST_F(Installer, MainWindowStartsOnTheUsualPlaceAndSwitchesAutorun) {
    // Throws away the folders that SetUp has put in, because this test is about the defaults that
    // a fresh start finds for itself.
    resetSetupState();
    destroyWindows();
    // Must come before createWindows(), which takes the current directory as the package folder.
    setCurrentDir(source);
    createWindows();
    EXPECT_EQ(installerWindow->windowTitle(), QStringLiteral("Инсталляция"));
    EXPECT_EQ(installerState.SourceFolder, source);
    EXPECT_EQ(installerState.TargetParent, qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(installerWindow->m_installFolderEdit->text(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/Orvanta 1.0");
    EXPECT_TRUE(installerWindow->m_installFolderEdit->isReadOnly());

    // The button names what the next press will do, not the present state. Autorun starts off with
    // the second caption; press 1 switches it on and shows captions[0], press 2 switches it off
    // and shows captions[1].
    const QString captions[] = {QStringLiteral("Отменить автозапуск"),
                                QStringLiteral("Использовать автозапуск")};
    EXPECT_EQ(installerWindow->m_autorunButton->text(), captions[1]);
    for (int press = 1; press <= 2; ++press) {
        installerWindow->toggleAutorun();
        EXPECT_EQ(installerState.AutorunWanted, press == 1);
        EXPECT_EQ(installerWindow->m_autorunButton->text(), captions[press - 1]);
    }
    // SetUp's handler accepts only the progress window and would fail on the chooser. Without a
    // handler the recorder just notes which dialog was shown.
    ui.onModal = nullptr;
    installerWindow->chooseFolder();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0], folderChooser);
}

// For a refused text parent and field stay empty and are not looked at: the test then compares
// with the values from before.
struct ChooserCase {
    const char* name;
    QString typed; // "%t" stands for the temporary folder
    bool accepted;
    QString parent; // TargetParent afterwards
    QString field;  // the main window's field afterwards
};
void PrintTo(const ChooserCase& c, std::ostream* os) {
    *os << c.name;
}

class Chooser : public Installer, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(Chooser, OkTakesOnlyAnExistingFolder) {
    const ChooserCase& c = GetParam();
    // Hides the fixture's expand on purpose of this test's table, which knows only "%t".
    const auto expand = [this](QString s) { return s.replace(QStringLiteral("%t"), tmp.path()); };
    QDir().mkpath(tmp.path() + "/chosen");
    // Gives the relative case its base: "chosen" must become the full path in the temporary
    // folder, since a relative target would change its meaning with the current directory.
    setCurrentDir(tmp.path());
    const QString fieldBefore = installerWindow->m_installFolderEdit->text();
    folderChooser->show();
    folderChooser->m_folderEdit->setText(expand(c.typed));
    folderChooser->acceptFolder();
    // A refused text leaves the chooser open for another try, and neither the target nor the main
    // window's field may have moved.
    EXPECT_EQ(folderChooser->isVisible(), !c.accepted);
    EXPECT_EQ(installerState.TargetParent, c.accepted ? expand(c.parent) : parent);
    EXPECT_EQ(installerWindow->m_installFolderEdit->text(),
              c.accepted ? expand(c.field) : fieldBefore);
}

// A trailing slash stays in the target but is not doubled in the field, and "/" gives "/Orvanta
// 1.0". The empty text is refused although the current directory exists. No name function is
// given, so the tests end in numbers and PrintTo supplies the readable name.
INSTANTIATE_TEST_SUITE_P(
    Folders, Chooser,
    ::testing::Values(
        ChooserCase{"Existing", "%t/chosen", true, "%t/chosen", "%t/chosen/Orvanta 1.0"},
        ChooserCase{"TrailingSlash", "%t/chosen/", true, "%t/chosen/", "%t/chosen/Orvanta 1.0"},
        ChooserCase{"Root", "/", true, "/", "/Orvanta 1.0"},
        ChooserCase{"Relative", "chosen", true, "%t/chosen", "%t/chosen/Orvanta 1.0"},
        ChooserCase{"Missing", "%t/missing", false, "", ""},
        ChooserCase{"AFile", "%t/package/Data/Help.htm", false, "", ""},
        ChooserCase{"Empty", "", false, "", ""}));

TEST_F(Installer, ChooserFollowsTheTreeAndCancelChangesNothing) {
    QDir().mkpath(tmp.path() + "/chosen");
    const QString fieldBefore = installerWindow->m_installFolderEdit->text();
    folderChooser->show();
    const QModelIndex node = folderChooser->m_folderModel->index(tmp.path() + "/chosen");
    ASSERT_TRUE(node.isValid());
    // Selecting a folder in the tree has to reach the text field, which is what acceptFolder()
    // reads. Cancelling afterwards must leave the target as it was.
    folderChooser->m_folderTree->setCurrentIndex(node);
    EXPECT_EQ(folderChooser->m_folderEdit->text(), tmp.path() + "/chosen");
    folderChooser->cancel();
    EXPECT_FALSE(folderChooser->isVisible());
    EXPECT_EQ(installerState.TargetParent, parent);
    EXPECT_EQ(installerWindow->m_installFolderEdit->text(), fieldBefore);
}

// ---- shortcuts -------------------------------------------------------------------------

TEST(LinkName, DesktopIsAddedUnlessTheNameEndsInIt) {
    // The ending counts only with its dot and in any case of letters, and an existing one is kept
    // as typed. Another ending such as .lnk is not replaced but gets .desktop after it.
    const struct {
        const char* given;
        const char* file;
    } cases[] = {
        {"Orvanta", "Orvanta.desktop"},
        {"UnInstall", "UnInstall.desktop"},
        {"Orvanta.desktop", "Orvanta.desktop"},
        {"Orvanta.DESKTOP", "Orvanta.DESKTOP"},
        {"desktop", "desktop.desktop"},
        {"Mydesktop", "Mydesktop.desktop"},
        {"a.lnk", "a.lnk.desktop"},
        {".desktop", ".desktop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.file)) << c.given;
}

TEST(ShellFolders, NamedLocationsMapToTheUsersFolders) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    EXPECT_EQ(shellFolder(QStringLiteral("Programs")), data + "/applications");
    EXPECT_EQ(shellFolder(QStringLiteral("Start Menu")), data + "/applications");
    EXPECT_EQ(shellFolder(QStringLiteral("Startup")), config + "/autostart");
    // The names are matched exactly: a small first letter or a space at the end is already
    // unknown, and an unknown name gives an empty string and no default folder.
    for (const char* none : {"SendTo", "Favorites", "programs", "Programs ", ""})
        EXPECT_TRUE(shellFolder(QString::fromUtf8(none)).isEmpty()) << none;

    const QString dirs = config + "/user-dirs.dirs";
    // Without the file the desktop falls back to its usual English name. It lies in the
    // configuration folder that the tests share, so it is removed again at the end.
    QFile::remove(dirs);
    EXPECT_EQ(shellFolder(QStringLiteral("Desktop")), QDir::homePath() + "/Desktop");
    // The comment and the download line come first, so the right key has to be searched for. The
    // value needs its quotes taken off, $HOME replaced and its UTF-8 name with a space kept.
    writeFile(dirs, "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");
    EXPECT_EQ(shellFolder(QStringLiteral("Desktop")), QDir::homePath() + "/Рабочий стол");
    QFile::remove(dirs);
}

TEST(Shortcut, WritesReplacesAndRefuses) {
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/Program Folder/Orvanta";
    writeFile(target, "program");
    const QString folder = tmp.path() + "/links";
    QDir().mkpath(folder);

    // A location that is a folder is used as it is, without the subfolder.
    writeFile(folder + "/Orvanta.desktop", "an older shortcut");
    ASSERT_TRUE(CreateShortcut(folder, target, QString(), "Orvanta", "Sub", tmp.path()));
    EXPECT_FALSE(entryExists(folder + "/Sub"));
    auto keys = entryKeys(folder + "/Orvanta.desktop");
    EXPECT_EQ(keys[QStringLiteral("Exec")], u'"' + target + u'"');
    EXPECT_EQ(keys[QStringLiteral("Path")], tmp.path());
    // Asked with count() because operator[] would add the missing key and hide the difference
    // between no Icon line and an empty one.
    EXPECT_EQ(keys.count(QStringLiteral("Icon")), 0u); // no Data folder beside the target

    // A named location gets its subfolder, made when missing.
    const QString menu = shellFolder(QStringLiteral("Programs")) + "/Test Sub";
    QDir(menu).removeRecursively();
    // Arguments follow the closing quote of the program's path. Inside the quotes they would
    // become part of the file name.
    ASSERT_TRUE(CreateShortcut("Programs", target, "--x", "Orvanta", "Test Sub", tmp.path()));
    EXPECT_EQ(entryKeys(menu + "/Orvanta.desktop")[QStringLiteral("Exec")],
              u'"' + target + QStringLiteral("\" --x"));
    QDir(menu).removeRecursively();

    // Three refusals, each with the other values valid: a target that does not exist, an empty
    // link name and a location that is no known name.
    EXPECT_FALSE(CreateShortcut(folder, tmp.path() + "/none", QString(), "X", "", tmp.path()));
    EXPECT_FALSE(CreateShortcut(folder, target, QString(), "", "", tmp.path()));
    EXPECT_FALSE(CreateShortcut("SendTo", target, QString(), "X", "", tmp.path()));
    // A relative name is no folder of its own, even when the current directory holds one.
    CwdGuard cwd;
    // A folder with the name of the location now lies in the current directory, so a check for an
    // existing folder alone would accept it and write there.
    QDir().mkpath(tmp.path() + "/Favorites");
    setCurrentDir(tmp.path());
    EXPECT_FALSE(CreateShortcut("Favorites", target, QString(), "X", "", tmp.path()));
}

// The autostart entry's rule holds for the menu entries too: a value with a control
// character is never written, wherever it stands.
TEST(Shortcut, AValueNoEntryCanHoldIsRefusedAndNothingIsWritten) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/links";
    const QString target = tmp.path() + "/Program/Orvanta";
    const QString oddTarget = tmp.path() + QStringLiteral("/Pro\x01gram/Orvanta");
    writeFile(target, "program");
    // The odd target exists too, so the refusal can only come from the character in its path and
    // not from a missing program.
    writeFile(oddTarget, "program");
    QDir().mkpath(folder);
    const struct {
        const char* what;
        QString target, arguments, name, workingFolder;
    } cases[] = {
        {"target", oddTarget, QString(), "Orvanta", tmp.path()},
        {"arguments", target, QStringLiteral("--x\x1b[31m"), "Orvanta", tmp.path()},
        {"link name", target, QString(), QStringLiteral("Orv\x7f"), tmp.path()},
        {"working folder", target, QString(), "Orvanta", tmp.path() + QStringLiteral("/\x02")},
        {"half of a surrogate pair", target, QString(), QStringLiteral("Orvanta") + QChar(0xD800),
         tmp.path()},
    };
    // Each case spoils one value and keeps the rest valid. The folder is checked after each call,
    // so not even a partly written entry may stay behind. Half of a surrogate pair is refused
    // because it has no UTF-8 form.
    for (const auto& c : cases) {
        EXPECT_FALSE(CreateShortcut(folder, c.target, c.arguments, c.name, "", c.workingFolder))
            << c.what;
        EXPECT_TRUE(folderEntries(folder).isEmpty()) << c.what;
    }
    // A line break and a tab have escapes: such a value is written.
    EXPECT_TRUE(
        CreateShortcut(folder, target, QStringLiteral("a\tb\nc"), "Orvanta", "", tmp.path()));
}

} // namespace
