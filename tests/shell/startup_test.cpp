#include "autostart/autostartentry.h"
#include "platform/instancelock.h"
#include "platform/paths.h"
#include "profiles/profilechooser.h"
#include "session/programstate.h"
#include "shell/aboutdialog.h"
#include "shell/view.h"
#include "shell/windowcreation.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

// The profile dialog answered as if the user chose a profile.
auto choose(const QString& name) {
    return [name](QDialog*) {
        State.ProfileName = name;
        return int(QDialog::Accepted);
    };
}

TEST(StartUp, LoadProfileOpensTheAutorunProfileWithoutAsking) {
    ShellFixture f;
    f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    f.profile().release();
    f.shell().resize(1280, 960);
    f.shell().ApplySize();
    State.Autorun = AutorunChoice{true, QStringLiteral("Тест"), 0};
    f.shell().LoadProfile();
    EXPECT_TRUE(f.ui.shown.empty());
    EXPECT_FALSE(State.Autorun.Active);
    EXPECT_TRUE(profileChooser->m_autorunBox->isChecked());
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
    EXPECT_EQ(View.NeighbourIDs[0], QStringLiteral("11"));
    EXPECT_TRUE(f.shell().m_objects.active());
    EXPECT_TRUE(f.shell().MouseAttached);
    EXPECT_TRUE(View.ShellReady);
    EXPECT_EQ(QDir(currentDir()).canonicalPath(),
              QDir(objectFolder(QStringLiteral("1"))).canonicalPath());
}

TEST(StartUp, AutorunProfileWithoutFolderAsksWithTheBoxTicked) {
    ShellFixture f;
    f.profile().release();
    f.shell().resize(1280, 960);
    f.shell().ApplySize();
    State.Autorun = AutorunChoice{true, QStringLiteral("Удалённый"), 2};
    bool tickedWhenAsked = false;
    bool readyWhileAsked = true;
    f.ui.onModal = [&](QDialog* d) {
        tickedWhenAsked = profileChooser->m_autorunBox->isChecked();
        readyWhileAsked = View.ShellReady;
        return choose(QStringLiteral("Тест"))(d);
    };
    f.shell().LoadProfile();
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0], profileChooser);
    EXPECT_TRUE(tickedWhenAsked);
    EXPECT_FALSE(readyWhileAsked);
    EXPECT_TRUE(View.ShellReady);
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
}

TEST(StartUp, NoProfileChosenClosesTheNavigator) {
    ShellFixture f;
    f.shell().show();
    f.ui.onModal = choose(QString());
    f.shell().LoadProfile();
    EXPECT_FALSE(f.shell().isVisible());
    EXPECT_FALSE(f.shell().m_objects.active());
}

// The profile dialog answered by a list of choices, one per show; "" is "Выход".
auto chooseInTurn(std::vector<QString>& names) {
    return [&names](QDialog* d) {
        if (names.empty())
            ADD_FAILURE() << "the profile dialog came back once too often";
        const QString name = names.empty() ? QString() : names.front();
        if (!names.empty())
            names.erase(names.begin());
        return choose(name)(d);
    };
}

TEST(StartUp, ProfileThatCannotBeOpenedIsReportedAndTheDialogComesBack) {
    ShellFixture f;
    f.profile().release();
    const QString db = f.profile().database();
    QFile file(db);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(2048, '\x5a'));
    file.close();
    ProfileBuilder good(QStringLiteral("Второй"));
    good.release();
    f.shell().resize(1280, 960);
    f.shell().ApplySize();
    std::vector<QString> answers = {QStringLiteral("Тест"), QStringLiteral("Второй")};
    f.ui.onModal = chooseInTurn(answers);
    f.shell().LoadProfile();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(f.ui.errors.size(), 1);
    EXPECT_EQ(State.ProfileName, QStringLiteral("Второй"));
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
    EXPECT_TRUE(f.shell().MouseAttached);
    EXPECT_TRUE(View.ShellReady);
    QFile again(db);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray(2048, '\x5a'));
}

// While a dialog is open, the tray's menu stays out, but a left click brings the program and
// its dialog back: a window manager may have minimised both, and nothing else would show them.
TEST(StartUp, TrayClickWhileADialogIsOpenBringsTheProgramAndTheDialogBack) {
    ShellFixture f;
    f.shell().hide();
    aboutDialog->setWindowModality(Qt::ApplicationModal);
    aboutDialog->show();
    aboutDialog->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(aboutDialog->isMinimized());
    View.ShellReady = false;
    f.shell().onTrayClick(TrayClick::Right);
    EXPECT_FALSE(f.shell().m_trayMenu->isVisible());
    EXPECT_FALSE(f.shell().isVisible());
    f.shell().onTrayClick(TrayClick::Left);
    EXPECT_TRUE(f.shell().isVisible());
    EXPECT_TRUE(aboutDialog->isVisible());
    EXPECT_FALSE(aboutDialog->isMinimized());
    aboutDialog->hide();
    aboutDialog->setWindowModality(Qt::NonModal);
    View.ShellReady = true;
    f.shell().hide();
    f.shell().onTrayClick(TrayClick::Left);
    EXPECT_TRUE(f.shell().isVisible());
}

TEST(StartUp, AboutBoxBlocksTheTrayWhileOpen) {
    ShellFixture f;
    bool readyInside = true;
    f.ui.onModal = [&](QDialog* d) {
        readyInside = View.ShellReady;
        EXPECT_EQ(d, aboutDialog);
        return 0;
    };
    f.shell().showAbout();
    EXPECT_FALSE(readyInside);
    EXPECT_TRUE(View.ShellReady);
}

TEST(StartUp, TrayAutorunItemSwitchesTheRunValueOnAndOff) {
    ShellFixture f;
    deleteAutostartEntry(AutostartEntryName);
    f.shell().toggleAutostart();
    EXPECT_TRUE(autostartEntryExists(AutostartEntryName));
    f.shell().onTrayClick(TrayClick::Right);
    EXPECT_EQ(f.shell().m_autostartAction->text(), QStringLiteral("Автозапуск отменить"));
    f.shell().m_trayMenu->hide();
    f.shell().toggleAutostart();
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
    f.shell().onTrayClick(TrayClick::Right);
    EXPECT_EQ(f.shell().m_autostartAction->text(), QStringLiteral("Автозапуск включить"));
    f.shell().m_trayMenu->hide();
}

// From the package the session starts the launcher, which finds the user's program folder
// and, with its option, leaves the program to begin in the tray.
TEST(StartUp, FromThePackageTheAutostartEntryStartsTheLauncher) {
    ShellFixture f;
    deleteAutostartEntry(AutostartEntryName);
    State.Launcher = QStringLiteral("/usr/bin/orvanta");
    f.shell().toggleAutostart();
    EXPECT_TRUE(readFile(autostartEntryFile(AutostartEntryName))
                    .split('\n')
                    .contains(QByteArray(R"(Exec="/usr/bin/orvanta" --autostart)")));
    f.shell().toggleAutostart();
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
}

TEST(StartUp, MissingPictureIsNamedAndTheProgramGoesOn) {
    TempProgramFolder program;
    QFile::remove(dataFile(QStringLiteral("frame12.jpg")));
    UiRecorder ui;
    createWindows(program.path());
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("frame12.jpg")));
    // Drawing and hit tests cope with what did load.
    navigatorWindow->resize(1280, 960);
    navigatorWindow->ApplySize();
    navigatorWindow->DrawAtRest();
    destroyWindows();
}

TEST(StartUp, EscapeClosesTheNavigator) {
    ShellFixture f;
    f.shell().show();
    f.shell().onKeyDown(Qt::Key_Space);
    EXPECT_TRUE(f.shell().isVisible());
    f.shell().onKeyDown(Qt::Key_Escape);
    EXPECT_FALSE(f.shell().isVisible());
}

// Environment of a started copy: offscreen, its own runtime and temp folders unless given.
QProcessEnvironment copyEnvironment(const QString& runtime, const QString& temp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A program folder of its own (the program, Data and Save), so that a started copy's lock in
// its program folder meets no other run of the built program.
class ProgramCopy {
public:
    ProgramCopy() {
        const QByteArray built = QFile::encodeName(QStringLiteral(ORVANTA_BINARY));
        if (::link(built.constData(), QFile::encodeName(binary()).constData()) != 0)
            QFile::copy(QStringLiteral(ORVANTA_BINARY), binary()); // another file system
        copyTree(generatedDataFolder(), m_dir.filePath(QStringLiteral("Data")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("Save")));
    }
    QString folder() const { return m_dir.path(); }
    QString binary() const { return m_dir.filePath(QStringLiteral("Orvanta")); }

private:
    QTemporaryDir m_dir;
};

// The runtime and temp folders of this test process, pointed into fresh ones for a test.
class SessionFolders {
public:
    SessionFolders() : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_temp(qgetenv("TMPDIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    ~SessionFolders() {
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        qputenv("TMPDIR", m_temp);
    }
    QTemporaryDir runtime, temp;

private:
    QByteArray m_runtime, m_temp;
};

// A copy started and waited for; what it wrote on standard error.
struct Ended {
    int code;
    QByteArray said;
};
Ended runToItsEnd(const QString& binary, const QProcessEnvironment& env) {
    QProcess copy;
    copy.setProcessEnvironment(env);
    copy.start(binary, {});
    EXPECT_TRUE(copy.waitForFinished(10000));
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    return {copy.exitCode(), copy.readAllStandardError()};
}

TEST(StartUp, SecondInstanceExitsWithCodeOne) {
    // This test process holds the lock, as a running copy would.
    SessionFolders session;
    InstanceLock held(QStringLiteral("MySemaphoreName"));
    ASSERT_EQ(held.result(), InstanceLock::Result::Taken);
    ProgramCopy program;
    // Even started without a runtime folder, it meets the lock in the temp folder.
    for (const QString& runtimeOfSecond : {session.runtime.path(), QString()})
        EXPECT_EQ(
            runToItsEnd(program.binary(), copyEnvironment(runtimeOfSecond, session.temp.path()))
                .code,
            1)
            << runtimeOfSecond.toStdString();

    // With its own folders nobody holds the lock: that copy keeps running.
    QTemporaryDir ownRuntime, ownTemp;
    QProcess first;
    first.setProcessEnvironment(copyEnvironment(ownRuntime.path(), ownTemp.path()));
    first.start(program.binary(), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    EXPECT_FALSE(first.waitForFinished(1500));
    first.kill();
    first.waitForFinished(5000);
}

// The second copy still ends with code 1, says on one line that another copy runs, and the
// running copy is asked to come to the front.
TEST(StartUp, ASecondStartBringsTheRunningCopyForwardAndSaysSo) {
    const struct {
        const char* what;
        bool listening;
        QByteArray said;
    } cases[] = {
        {"the running copy listens", true,
         QStringLiteral("Другая копия Orvanta уже запущена; её окно выведено вперёд.\n").toUtf8()},
        {"nobody listens beside the lock", false,
         QStringLiteral("Другая копия Orvanta уже запущена.\n").toUtf8()},
    };
    ProgramCopy program;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionFolders session;
        const InstanceLock held(QStringLiteral("MySemaphoreName"));
        int asked = 0;
        std::optional<FrontRequests> front;
        if (c.listening)
            front.emplace(held, [&asked] { ++asked; });
        const Ended second = runToItsEnd(
            program.binary(), copyEnvironment(session.runtime.path(), session.temp.path()));
        EXPECT_EQ(second.code, 1);
        EXPECT_EQ(second.said, c.said) << second.said.toStdString();
        if (c.listening) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 5000));
        }
        EXPECT_EQ(asked, c.listening ? 1 : 0);
    }
}

// Two sessions with runtime and temp folders of their own start one program folder: the
// second copy meets the first there, and ends.
TEST(StartUp, TwoSessionsOnOneProgramFolderRunOneCopy) {
    ProgramCopy program;
    QTemporaryDir runtime1, temp1, runtime2, temp2;
    QProcess first;
    first.setProcessEnvironment(copyEnvironment(runtime1.path(), temp1.path()));
    first.start(program.binary(), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Up when it listens beside its lock in the program folder.
    const QString socket = program.folder() + QStringLiteral("/MySemaphoreName.socket");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 10000));
    const Ended second =
        runToItsEnd(program.binary(), copyEnvironment(runtime2.path(), temp2.path()));
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(
        second.said.startsWith(QStringLiteral("Другая копия Orvanta уже запущена").toUtf8()))
        << second.said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

// Where no place can hold the lock the copy says so and does not start.
TEST(StartUp, WithoutAnyLockTheProgramSaysSoAndEnds) {
    QTemporaryDir dir;
    const QString notAFolder = dir.path() + QStringLiteral("/file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    ProgramCopy program;
    QDir().mkdir(program.folder() + QStringLiteral("/MySemaphoreName.lock"));
    QProcess copy;
    copy.setProcessEnvironment(copyEnvironment(notAFolder, notAFolder));
    copy.setReadChannel(QProcess::StandardError);
    copy.start(program.binary(), {});
    ASSERT_TRUE(copy.waitForStarted(5000));
    QByteArray said;
    while (!said.contains("Программа будет закрыта") && copy.waitForReadyRead(10000))
        said += copy.readAllStandardError();
    EXPECT_TRUE(QString::fromUtf8(said).contains(notAFolder)) << said.toStdString();
    EXPECT_TRUE(QString::fromUtf8(said).contains(program.folder())) << said.toStdString();
    EXPECT_EQ(copy.state(), QProcess::Running); // waiting on its error box
    copy.kill();
    copy.waitForFinished(5000);
}

// A second start's request: an open dialog comes back from being minimised and stays on top;
// otherwise the navigator comes out of the tray, as the tray's click brings it.
TEST(StartUp, ARequestToComeForwardShowsTheDialogOrTheNavigator) {
    ShellFixture f;
    f.shell().hide();
    View.ShellReady = true;
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.setWindowState(Qt::WindowMinimized);
    f.shell().BringToFront();
    EXPECT_FALSE(dialog.isMinimized());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(f.shell().isVisible()); // the dialog is what the user answers first
    dialog.hide();
    f.shell().BringToFront();
    EXPECT_TRUE(f.shell().isVisible());
}

} // namespace
