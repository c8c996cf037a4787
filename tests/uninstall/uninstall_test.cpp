// The uninstaller: what it removes, the "Save" rule at every depth, "Отмена" before and
// during the removal, links that lead elsewhere, and the removal script.

#include "autostart/autostartentry.h"
#include "installlayout/installlayout.h"
#include "platform/paths.h"
#include "tests/setup/files.h"
#include "tests/support/fixture.h"
#include "uninstall/uninstallerwindow.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::uninstall;
using namespace orv::test;

namespace {

QString menuFolder() {
    return joinPath(shellFolder(QStringLiteral("Programs")), MenuFolderName);
}

class Uninstaller : public ::testing::Test {
public:
    QTemporaryDir tmp;
    CwdGuard cwd;
    UiRecorder ui;
    QString install;
    QStringList scriptsStarted;
    std::unique_ptr<UninstallerWindow> uninstaller;
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1700000000);

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        install = tmp.path() + QStringLiteral("/Orvanta 1.0");
        writeFile(install + "/Orvanta", QByteArray(1000, 'o'));
        writeFile(install + "/UnInstall", QByteArray(300, 'u'));
        writeFile(install + "/notes.txt", "the user's own file");
        writeFile(install + "/Data/Help.htm", QByteArray(200, 'h'));
        writeFile(install + "/Data/Menu1/mnubt11b.jpg", QByteArray(400, 'm'));
        writeFile(install + "/Save/Профиль/index.mdb", "the user's profile");
        QDir(menuFolder()).removeRecursively();
        writeFile(menuFolder() + "/Orvanta.desktop", "[Desktop Entry]\n");
        writeFile(menuFolder() + "/UnInstall.desktop", "[Desktop Entry]\n");
        writeAutostartEntry(AutostartEntryName, install + "/Orvanta");

        // Every title and bar step is shown: the clock moves on by a second at each look.
        desktopHooks().now = [this] { return clock = clock.addSecs(1); };
        uninstallHooks().programFolder = [this] { return install; };
        uninstallHooks().startRemovalScript = [this](const QString& f) { scriptsStarted << f; };
        uninstaller = std::make_unique<UninstallerWindow>();
        uninstallerWindow = uninstaller.get();
        uninstaller->show();
    }

    void TearDown() override {
        uninstallerWindow = nullptr;
        uninstaller.reset();
        uninstallHooks() = UninstallHooks{};
        QDir(menuFolder()).removeRecursively();
        deleteAutostartEntry(AutostartEntryName);
    }

    // "Отмена" is pressed as the title names the file being deleted.
    void cancelAt(const QString& title) {
        QObject::connect(uninstaller.get(), &QWidget::windowTitleChanged, uninstaller.get(),
                         [this, title](const QString& t) {
                             if (t == title)
                                 QMetaObject::invokeMethod(uninstaller->m_cancelButton,
                                                           &QPushButton::click,
                                                           Qt::QueuedConnection);
                         });
    }
};

TEST_F(Uninstaller, RemovesProgramDataMenuAndAutostartKeepsSaveAndTheFolder) {
    EXPECT_EQ(uninstaller->windowTitle(), QStringLiteral("Удаление"));
    uninstaller->removeProgram();

    EXPECT_FALSE(entryExists(install + "/Orvanta"));
    EXPECT_FALSE(entryExists(install + "/Data"));
    EXPECT_FALSE(entryExists(menuFolder()));
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
    EXPECT_EQ(readFile(install + "/Save/Профиль/index.mdb"), "the user's profile");
    EXPECT_EQ(readFile(install + "/notes.txt"), "the user's own file");
    // The uninstaller itself is the script's to remove, once this process has gone.
    EXPECT_TRUE(fileExists(install + "/UnInstall"));
    EXPECT_EQ(readFile(install + "/del_prg.sh"), removalScript());
    EXPECT_EQ(scriptsStarted, QStringList{install});
    EXPECT_EQ(uninstaller->windowTitle(), QStringLiteral("Удаляю UnInstall..."));
    EXPECT_FALSE(uninstaller->isVisible());
    // The total counted the uninstaller too, so the bar stops short of its end.
    EXPECT_LT(uninstaller->m_progressBar->value(), uninstaller->m_progressBar->maximum());
    EXPECT_GT(uninstaller->m_progressBar->value(), uninstaller->m_progressBar->maximum() / 2);
}

// ---- "Save" at every depth ---------------------------------------------------------------

struct SaveCase {
    const char* name;
    const char* save;    // relative to the installation folder; "@" is the menu folder
    bool isFile;         // an entry "Save" that is a file
    const char* sibling; // a file beside it, which goes
};
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveRule : public Uninstaller, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveRule, IsNeverEnteredNorIsWhatHoldsIt) {
    const SaveCase& c = GetParam();
    const auto place = [this](QString p) {
        return p.startsWith(u'@') ? menuFolder() + p.mid(1) : install + u'/' + p;
    };
    const QString save = place(QString::fromUtf8(c.save));
    const QString kept = c.isFile ? save : save + QStringLiteral("/keep.bin");
    writeFile(kept, QByteArray(5000, 's'));
    writeFile(place(QString::fromUtf8(c.sibling)), "goes");

    const bool inMenu = c.save[0] == '@';
    // The bar's total leaves every "Save" out, whatever it holds.
    EXPECT_EQ(folderSize(install, SaveFolderName), 1000 + 300 + 19 + 200 + 400 + (inMenu ? 0 : 4));

    uninstaller->removeProgram();
    EXPECT_EQ(readFile(kept), QByteArray(5000, 's'));
    EXPECT_FALSE(entryExists(place(QString::fromUtf8(c.sibling))));
    // Every folder that holds it stays, up to the installation or the menu folder.
    const QString top = inMenu ? menuFolder() : install;
    for (QString f = QFileInfo(save).path(); f.size() >= top.size(); f = QFileInfo(f).path())
        EXPECT_TRUE(isRealFolder(f)) << f.toStdString();
    EXPECT_EQ(readFile(install + "/Save/Профиль/index.mdb"), "the user's profile");
}

INSTANTIATE_TEST_SUITE_P(
    Depths, SaveRule,
    ::testing::Values(SaveCase{"InData", "Data/Save", false, "Data/gone.txt"},
                      SaveCase{"Deep", "Data/Menu1/Deep/Save", false, "Data/Menu1/Deep/x.txt"},
                      SaveCase{"AFileNamedSave", "Data/Menu1/Save", true, "Data/Menu1/x.txt"},
                      SaveCase{"InTheMenuFolder", "@/Save", false, "@/x.desktop"}));

// ---- "Отмена" ------------------------------------------------------------------------------

TEST_F(Uninstaller, CancelBeforeRemoveChangesNothing) {
    uninstaller->cancel();
    EXPECT_FALSE(uninstaller->isVisible());
    EXPECT_FALSE(uninstaller->m_keepDeleting);
    for (const char* kept :
         {"/Orvanta", "/UnInstall", "/Data/Help.htm", "/Data/Menu1/mnubt11b.jpg"})
        EXPECT_TRUE(fileExists(install + QString::fromUtf8(kept))) << kept;
    EXPECT_TRUE(fileExists(menuFolder() + "/Orvanta.desktop"));
    EXPECT_TRUE(autostartEntryExists(AutostartEntryName));
    EXPECT_FALSE(entryExists(install + "/del_prg.sh"));
    EXPECT_TRUE(scriptsStarted.isEmpty());
}

TEST_F(Uninstaller, CancelDuringRemovalStopsDeletingButEmptiesNoMore) {
    QDir().mkpath(install + "/Data/Empty");
    cancelAt(QStringLiteral("Удаляю Help.htm..."));
    uninstaller->removeProgram();

    EXPECT_FALSE(entryExists(install + "/Orvanta"));
    EXPECT_FALSE(entryExists(install + "/Data/Help.htm")); // the file being deleted goes
    EXPECT_TRUE(fileExists(install + "/Data/Menu1/mnubt11b.jpg"));
    EXPECT_FALSE(entryExists(install + "/Data/Empty")); // still walked, removed when empty
    EXPECT_TRUE(fileExists(menuFolder() + "/Orvanta.desktop"));
    EXPECT_TRUE(autostartEntryExists(AutostartEntryName));
    EXPECT_TRUE(scriptsStarted.isEmpty());
    EXPECT_FALSE(uninstaller->isVisible());
}

TEST_F(Uninstaller, TitleBarCloseIsCancel) {
    uninstaller->close();
    EXPECT_FALSE(uninstaller->m_keepDeleting);
    EXPECT_FALSE(uninstaller->isVisible());
    EXPECT_TRUE(fileExists(install + "/Orvanta"));
}

// ---- nothing outside ------------------------------------------------------------------------

TEST_F(Uninstaller, LinksAreRemovedNeverFollowed) {
    const QString outside = tmp.path() + "/elsewhere";
    writeFile(outside + "/precious.txt", "not ours");
    ASSERT_TRUE(QFile::link(outside, install + "/Data/folderlink"));
    ASSERT_TRUE(QFile::link(outside + "/precious.txt", install + "/Data/filelink"));
    uninstaller->removeProgram();
    EXPECT_EQ(readFile(outside + "/precious.txt"), "not ours");
    EXPECT_FALSE(entryExists(install + "/Data"));

    // A Data folder that is itself a link to elsewhere is left alone, and so is a menu
    // folder that is one.
    writeFile(install + "/Orvanta", "again");
    QDir(menuFolder()).removeRecursively();
    ASSERT_TRUE(QFile::link(outside, install + "/Data"));
    ASSERT_TRUE(QFile::link(outside, menuFolder()));
    uninstaller->show();
    uninstaller->removeProgram();
    EXPECT_EQ(readFile(outside + "/precious.txt"), "not ours");
    EXPECT_TRUE(entryExists(install + "/Data"));
    QFile::remove(menuFolder());
}

// Outside an installation (the uninstaller beside a Save folder) nothing is removed: not the
// folder's files, and not the menu and autostart entries of the real installation.
TEST_F(Uninstaller, OutsideAnInstallationRefusesWithAMessage) {
    const struct {
        const char* what;
        QString folder;
        const char* missing;
    } cases[] = {
        // The archive's own Data: both programs and the resources, but no Save.
        {"the archive's Data", tmp.path() + "/orvanta-1.0/Data", "«Save»"},
        {"a folder without the uninstaller", tmp.path() + "/other", "«UnInstall»"},
        {"a folder that is gone", tmp.path() + "/gone", "«UnInstall»"},
    };
    writeFile(tmp.path() + "/orvanta-1.0/Data/Orvanta", "program");
    writeFile(tmp.path() + "/orvanta-1.0/Data/UnInstall", "uninstaller");
    writeFile(tmp.path() + "/orvanta-1.0/Data/Menu1/mnubt11b.jpg", "picture");
    writeFile(tmp.path() + "/other/Orvanta", "program");
    QDir().mkpath(tmp.path() + "/other/Data");
    QDir().mkpath(tmp.path() + "/other/Save");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        uninstallHooks().programFolder = [&c] { return c.folder; };
        uninstaller->show();
        uninstaller->removeProgram();
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("Удаление невозможно: папка «") +
                                              c.folder + QStringLiteral("»")))
            << ui.messages[0];
        EXPECT_TRUE(ui.messages[0].contains(QString::fromUtf8(c.missing))) << ui.messages[0];
        EXPECT_FALSE(uninstaller->isVisible());
        EXPECT_TRUE(fileExists(menuFolder() + "/Orvanta.desktop"));
        EXPECT_TRUE(autostartEntryExists(AutostartEntryName));
        EXPECT_TRUE(scriptsStarted.isEmpty());
    }
    EXPECT_TRUE(fileExists(tmp.path() + "/orvanta-1.0/Data/Orvanta"));
    EXPECT_TRUE(fileExists(tmp.path() + "/orvanta-1.0/Data/Menu1/mnubt11b.jpg"));
    EXPECT_TRUE(fileExists(tmp.path() + "/other/Orvanta"));
    EXPECT_TRUE(fileExists(install + "/Orvanta"));
}

// What marks an installation outlasts a removal that was stopped: it can be finished.
TEST_F(Uninstaller, AnInterruptedRemovalCanBeFinished) {
    QFile::remove(install + "/Orvanta");
    QDir(install + "/Data").removeRecursively();
    uninstaller->removeProgram();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u'|');
    EXPECT_FALSE(entryExists(menuFolder()));
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
    EXPECT_EQ(scriptsStarted, QStringList{install});
    EXPECT_EQ(readFile(install + "/Save/Профиль/index.mdb"), "the user's profile");
}

TEST_F(Uninstaller, UnwritableScriptIsReportedAndTheWindowStays) {
    writeFile(install + "/del_prg.sh/blocked", "a folder where the script goes");
    // A click runs through the guard, as the user's would.
    uninstaller->m_removeButton->click();
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("del_prg.sh"))) << ui.errors[0].toStdString();
    EXPECT_TRUE(uninstaller->isVisible());
    EXPECT_TRUE(scriptsStarted.isEmpty());
    EXPECT_TRUE(fileExists(install + "/UnInstall"));
}

// ---- the removal script -----------------------------------------------------------------------

TEST(RemovalScript, RemovesTheUninstallerAndItselfOnly) {
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/del_prg.sh", removalScript());
    writeFile(tmp.path() + "/UnInstall", "uninstaller");
    writeFile(tmp.path() + "/Save/keep", "profile");
    QProcess sh;
    sh.setWorkingDirectory(tmp.path());
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("del_prg.sh")});
    ASSERT_TRUE(sh.waitForFinished(20000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_FALSE(entryExists(tmp.path() + "/UnInstall"));
    EXPECT_FALSE(entryExists(tmp.path() + "/del_prg.sh"));
    EXPECT_EQ(readFile(tmp.path() + "/Save/keep"), "profile");
}

} // namespace
