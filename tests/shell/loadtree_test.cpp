// The one rebuild is all or nothing: a view is published whole or the previous one stays
// with its state, current directory, table cursor and picture.

#include "platform/paths.h"
#include "profiles/profilechooser.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/fractal.h"
#include "shell/lettering.h"
#include "shell/navigation.h"
#include "shell/view.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/support/shellfixture.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

namespace {

// What a user could tell about the navigator at a moment.
struct Snapshot {
    // Identifier of the centre object, taken from the program state and not from the tree, so a
    // state that moved on without its tree shows up.
    QString centre;
    QString cwd;
    // Identifier in the row the table cursor stands on, or empty while the table is closed, since
    // no field can be read then.
    QString cursorRow;
    // Held only to compare addresses, never followed: a failed rebuild may already have freed the
    // tree it points to.
    const PSphere* root;
    std::array<QString, 6> neighbours;
    // A deep copy of the pixels; a plain QImage assignment would only share them with the canvas.
    QImage canvas;
};

// Drives the real window over a small profile in one chain of objects. snap and expectUnchanged
// show that a refused rebuild left everything alone, while expectPublishedAt shows that a
// successful one brought state, folder, cursor, tree and picture to the same object.
class LoadTreeTest : public ::testing::Test {
protected:
    // Only writes the profile; each test opens it itself, so it can first damage it or look at the
    // window without a profile.
    void SetUp() override {
        settingsDialog->m_learningModeBox->setChecked(false);
        // 1 - 11 (direction 0 of the root) - 112 - 1122
        f.profile().addChild(RootObjectID, 1, QStringLiteral("Физика"));
        // An identifier is the parent's with the connection number appended: connection 2 of "11"
        // gives "112", and connection 2 of that gives "1122".
        f.profile().addChild(QStringLiteral("11"), 2, QStringLiteral("Механика"));
        f.profile().addChild(QStringLiteral("112"), 2, QStringLiteral("Статика"));
        // Sizes grow with the level (12 x 9, 24 x 18, 36 x 27), and each object gets all three
        // because its level depends on how far it is from the centre.
        for (const char* id : {"1", "11", "112", "1122"})
            for (int level = 1; level <= 3; ++level)
                f.profile().setPictogram(QString::fromLatin1(id), level,
                                         solidPicture(12 * level, 9 * level, Qt::red));
    }
    NavigatorWindow& shell() { return f.shell(); }
    Snapshot snap() {
        return {State.CurrentObjectID,
                QDir(currentDir()).canonicalPath(),
                shell().m_objects.active() ? shell().m_objects.fieldText(col::ObjectID) : QString(),
                View.RootSphere.get(),
                View.NeighbourIDs,
                shell().Canvas().copy()};
    }
    // The tree must be the same object, not merely an equal one, so rebuilding the old view after
    // a failure would not pass.
    void expectUnchanged(const Snapshot& before) {
        const Snapshot now = snap();
        EXPECT_EQ(now.centre, before.centre);
        EXPECT_EQ(now.cwd, before.cwd);
        EXPECT_EQ(now.cursorRow, before.cursorRow);
        EXPECT_EQ(now.root, before.root);
        EXPECT_EQ(now.neighbours, before.neighbours);
        EXPECT_EQ(now.canvas, before.canvas);
    }
    // The view at rest around id, as published: centre, folder, cursor and tree agree.
    void expectPublishedAt(const QString& id) {
        EXPECT_EQ(State.CurrentObjectID, id);
        EXPECT_EQ(QDir(currentDir()).canonicalPath(), QDir(objectFolder(id)).canonicalPath());
        EXPECT_EQ(shell().m_objects.fieldText(col::ObjectID), id);
        // A missing tree ends this helper only; the calling test goes on after it.
        ASSERT_TRUE(View.RootSphere);
        EXPECT_EQ(View.RootSphere->Folder, objectFolder(id));
        // Checked in one direction only: a drawn neighbour needs an identifier, but an identifier
        // without a sphere is no failure here.
        for (int d = 0; d < 6; ++d)
            if (View.RootSphere->Neighbours[size_t(d)]) {
                EXPECT_NE(View.NeighbourIDs[size_t(d)], NoLink) << d;
            }
        // The pixels start out uninitialised, so the comparison below holds only if DrawAtRest
        // paints the whole picture.
        QImage rest(shell().Canvas().size(), QImage::Format_RGB32);
        KeptPictures nothingKept; // the reference, drawn from its pictures alone
        DrawAtRest(rest, nothingKept, shell().Pictures, View.ScaleX, View.ScaleY,
                   View.RootSphere.get());
        EXPECT_EQ(shell().Canvas(), rest);
    }
    // Points at the neighbour in the given direction and plays the animation through, as a user's
    // mouse would.
    void moveTo(int direction) {
        const QPointF p = neighbourPosition(direction);
        // neighbourPosition answers in unscaled coordinates, while the mouse handler takes canvas
        // pixels.
        shell().onMouseMove(roundHalfEven(p.x() * View.ScaleX), roundHalfEven(p.y() * View.ScaleY));
        // The callers look at the new view at once, so these ticks have to reach the end of the
        // animation; a longer animation needs more of them here.
        for (int k = 0; k < 7; ++k)
            shell().onAnimationTick();
    }
    // Goes through the menu's click handler with the command already chosen, so the jump takes the
    // same way as one picked from the menu.
    void jumpTo(const QString& id) {
        State.MarkedObjectID = id;
        View.MenuState = ObjectMenuShown;
        shell().m_objectMenu->Command = ObjectMenu::JumpToMarked;
        shell().onObjectMenuClick(0, 0);
    }
    ShellFixture f;
};

// The sphere of object id in the view around the root: level 3, 2 or 1 along 1-11-112.
const PSphere* sphereAt(int level) {
    // The steps add up: level 3 takes neither, level 2 the first, level 1 both. A sphere missing
    // on the way gives null, which callers must check before use.
    const PSphere* s = View.RootSphere.get();
    if (level <= 2 && s)
        s = s->Neighbours[0].get();
    // The place of "112" around "11" is not its connection number: it also depends on what
    // FindRoot gives for "11", so it is worked out and not written as a constant.
    if (level <= 1 && s)
        s = s->Neighbours[size_t(directionOfConnection(2, FindRoot(QStringLiteral("11"))))].get();
    return s;
}

// Runs nine rounds, three objects by three ways of reaching the root. Each cuts one pictogram file
// in half and expects a complete view, one message naming that file and a sphere with an empty
// picture.
TEST_F(LoadTreeTest, DamagedPictogramIsToldOnceAndItsSphereDrawnWithoutIt) {
    const struct {
        int level;
        const char* object; // the object drawn at that level around the root
    } damaged[] = {{3, "1"}, {2, "11"}, {1, "112"}};
    const char* ways[] = {"profile open", "move", "menu jump"};
    for (const auto& d : damaged) {
        for (const char* way : ways) {
            SCOPED_TRACE(testing::Message() << "level " << d.level << ", " << way);
            const QString file = pictogramFile(
                objectFolderIn(f.profile().folder(), QString::fromLatin1(d.object)), d.level);
            // The three ways share one file and the round before left it cut, so it is written
            // whole again before being halved.
            f.profile().setPictogram(QString::fromLatin1(d.object), d.level,
                                     solidPicture(12 * d.level, 9 * d.level, Qt::red));
            QFile jpeg(file);
            // ReadWrite keeps the content on opening; WriteOnly alone would empty the file before
            // its length is known.
            ASSERT_TRUE(jpeg.open(QIODevice::ReadWrite));
            const QByteArray whole = jpeg.readAll();
            jpeg.resize(whole.size() / 2); // truncated, as an interrupted copy leaves it
            jpeg.close();
            f.ui.errors.clear();

            if (QString::fromLatin1(way) == u"profile open") {
                shell().CloseProfile();
                f.open(QSize(1280, 960));
            } else {
                if (!shell().m_objects.active())
                    f.open(QSize(1280, 960));
                // Starting from "11" makes the move or the jump a real change of centre. Around
                // "11" the objects stand at other levels ("1" at 2, "11" at 3, "112" at 2), so the
                // damaged file belongs to the view built next.
                ASSERT_TRUE(shell().LoadTree(QStringLiteral("11")));
                // Drops whatever the view around "11" reported, so the count below covers the move
                // or jump alone.
                f.ui.errors.clear();
                if (QString::fromLatin1(way) == u"move")
                    moveTo(3); // the parent of "11" is drawn at 3
                else
                    jumpTo(RootObjectID);
            }
            expectPublishedAt(RootObjectID);
            ASSERT_EQ(f.ui.errors.size(), 1);
            EXPECT_TRUE(f.ui.errors[0].contains(file)) << f.ui.errors[0];
            // Must stop here when the sphere is missing, as the next line reads through the
            // pointer.
            ASSERT_TRUE(sphereAt(d.level));
            EXPECT_TRUE(sphereAt(d.level)->Pictogram.isNull());
            // The same damaged file is not told again on every rebuild.
            ASSERT_TRUE(shell().LoadTree(RootObjectID));
            EXPECT_EQ(f.ui.errors.size(), 1);
        }
        // Makes the file whole before the next object's rounds; otherwise two files would be
        // damaged at once and the count of one message would not hold.
        f.profile().setPictogram(QString::fromLatin1(d.object), d.level,
                                 solidPicture(12 * d.level, 9 * d.level, Qt::red));
    }
}

// Each case tries to leave "11" and has to fail. The cases run in order on one open profile, and
// the one that closes the table must stay last because the others need it open.
TEST_F(LoadTreeTest, RefusedOrFailedRebuildKeepsTheWholeView) {
    // Gives "12" a row in the table but no folder, whereas "19" below has no row at all.
    f.profile().addChild(RootObjectID, 2, QStringLiteral("Без папки"), false);
    f.open(QSize(1280, 960));
    ASSERT_TRUE(shell().LoadTree(QStringLiteral("11")));
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"object without folder", [&] { EXPECT_FALSE(shell().LoadTree(QStringLiteral("12"))); }},
        {"identifier without row", [&] { EXPECT_FALSE(shell().LoadTree(QStringLiteral("19"))); }},
        {"not an identifier", [&] { EXPECT_FALSE(shell().LoadTree(QStringLiteral("1/.."))); }},
        {"pointing at the parent whose folder has gone",
         [&] {
             const QString root = objectFolder(RootObjectID);
             // The folder is away only during the move and is put back before the comparison, so
             // the next cases find the profile complete.
             ASSERT_TRUE(QDir().rename(root, root + QStringLiteral("~")));
             moveTo(3);
             QDir().rename(root + QStringLiteral("~"), root);
         }},
        {"a table that has been closed",
         [&] {
             shell().m_objects.close();
             // A closed table is reported by an exception, not by the false that a refused
             // identifier gives.
             EXPECT_ANY_THROW(shell().LoadTree(RootObjectID));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot before = snap();
        c.act();
        // With the table closed there is no cursor row left to match the one noted before, so
        // expectUnchanged would fail; the rest is compared piece by piece.
        if (!shell().m_objects.active()) {
            EXPECT_EQ(State.CurrentObjectID, before.centre);
            EXPECT_EQ(QDir(currentDir()).canonicalPath(), before.cwd);
            EXPECT_EQ(View.RootSphere.get(), before.root);
            EXPECT_EQ(shell().Canvas(), before.canvas);
            continue;
        }
        expectUnchanged(before);
    }
}

// Task switchers show the program, the profile and the centre object, whatever changed them.
TEST_F(LoadTreeTest, TitleNamesTheProfileAndTheCentre) {
    EXPECT_EQ(shell().windowTitle(), QStringLiteral("Orvanta"));
    f.open(QSize(1280, 960));
    const QString profile = State.ProfileName;
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_EQ(shell().windowTitle(), QStringLiteral("Orvanta — %1: Корень").arg(profile));
    moveTo(0);
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
    EXPECT_EQ(shell().windowTitle(), QStringLiteral("Orvanta — %1: Физика").arg(profile));
    // renamed where the title cannot show it whole: one line, cut
    DataSet& t = shell().m_objects;
    // Puts the cursor on the row that the following edit changes.
    ASSERT_TRUE(locateObject(t, QStringLiteral("11")));
    t.edit();
    // Holds a line break and more than 500 characters, so the title has to do both: turn the break
    // into a space and cut the end to "…".
    t.setField(col::ObjectName, QStringLiteral("Оптика\nи свет ") + QString(500, u'я'));
    t.post();
    // The centre stays the same; rebuilding around it is what brings the new name into the title.
    ASSERT_TRUE(shell().LoadTree(QStringLiteral("11")));
    const QString title = shell().windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Orvanta — %1: Оптика и свет яя").arg(profile)))
        << title;
    EXPECT_TRUE(title.endsWith(u'…')) << title;
    EXPECT_LT(title.size(), 200);
    EXPECT_FALSE(title.contains(u'\n'));
    // a refused rebuild keeps the title of the view that stays
    EXPECT_FALSE(shell().LoadTree(QStringLiteral("19")));
    EXPECT_EQ(shell().windowTitle(), title);
    shell().CloseProfile();
    EXPECT_EQ(shell().windowTitle(), QStringLiteral("Orvanta"));
}

// A screen reader says where the user is: the navigator's accessible name is the centre's
// name after every rebuild, and a refused one keeps it.
TEST_F(LoadTreeTest, AccessibleNameIsTheCentreAfterEveryRebuild) {
    // Asks for the interface anew at each call, so the answer is the name as it is now.
    const auto spoken = [&] {
        return QAccessible::queryAccessibleInterface(&shell())->text(QAccessible::Name);
    };
    f.open(QSize(1280, 960));
    EXPECT_EQ(spoken(), QStringLiteral("Корень"));
    moveTo(0);
    EXPECT_EQ(spoken(), QStringLiteral("Физика"));
    ASSERT_TRUE(shell().LoadTree(QStringLiteral("112")));
    EXPECT_EQ(spoken(), QStringLiteral("Механика"));
    EXPECT_FALSE(shell().LoadTree(QStringLiteral("19")));
    EXPECT_EQ(spoken(), QStringLiteral("Механика"));
    shell().CloseProfile();
    // Only the old centre's name is ruled out; what is spoken without a profile is left open.
    EXPECT_NE(spoken(), QStringLiteral("Механика"));
}

// The settings' box decides, at the next drawing, whether the names stand over the
// pictograms; the centre "Корень" has one.
TEST_F(LoadTreeTest, NamesOverPictogramsFollowTheSettingsBox) {
    f.open(QSize(1280, 960));
    QCheckBox* box = settingsDialog->m_namesOverPictogramsBox;
    // The centre and its neighbour "Физика" in direction 0 have pictograms.
    const QRect bands[2] = {nameBandRect(QRect(440, 327, 400, 306), 3),
                            nameBandRect(QRect(1000, 429, 133, 102), 2)};
    box->setChecked(false);
    shell().DrawAtRest();
    const QImage plain = shell().Canvas().copy();
    box->setChecked(true);
    shell().DrawAtRest();
    const QImage named = shell().Canvas().copy();
    QImage outside = named.copy(), plainOutside = plain.copy();
    // Each band has to differ between the two drawings and is then blacked out in both copies, so
    // that any difference left lies outside the bands.
    for (const QRect& band : bands) {
        EXPECT_NE(named.copy(band), plain.copy(band));
        for (QImage* img : {&outside, &plainOutside})
            QPainter(img).fillRect(band, Qt::black);
    }
    EXPECT_EQ(outside, plainOutside) << "only the band changes";
    box->setChecked(false);
    shell().DrawAtRest();
    EXPECT_EQ(shell().Canvas(), plain);

    // Ticked in the dialog of the first picture menu: the picture shows it once it closes.
    f.ui.onModal = [box](QDialog*) {
        box->setChecked(true);
        return int(QDialog::Rejected);
    };
    View.MenuState = ObjectMenuShown;
    shell().m_objectMenu->Show(640, 480, View.ScaleX, View.ScaleY, shell().Canvas());
    shell().m_objectMenu->Command = ObjectMenu::OpenSettings;
    shell().onObjectMenuClick(300, 230);
    // Equality with the earlier drawing also means that nothing of the menu remains in the
    // picture.
    EXPECT_EQ(shell().Canvas(), named);
}

// Offers three names that cannot be opened, a plain file, a folder without a table and a profile
// without its root folder, then closes the dialog. That makes four dialogs and three messages.
TEST_F(LoadTreeTest, FailedProfileChangeFromTheMenuAsksAgainAndKeepsNoStaleTree) {
    f.open(QSize(1280, 960));
    ASSERT_TRUE(shell().LoadTree(QStringLiteral("11")));
    QFile note(f.program.save() + QStringLiteral("/заметки.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    QDir().mkpath(f.program.save() + QStringLiteral("/Пустой")); // no index.mdb
    ProfileBuilder noRoot(QStringLiteral("Без корня"));
    noRoot.release();
    QDir(noRoot.folder() + QStringLiteral("/1")).removeRecursively();

    std::vector<QString> answers = {QStringLiteral("заметки.txt"), QStringLiteral("Пустой"),
                                    QStringLiteral("Без корня")};
    // One entry for each dialog: whether a tree or an open table was still there while the user
    // was being asked.
    std::vector<bool> treeWhileAsked;
    f.ui.onModal = [&](QDialog* d) {
        EXPECT_EQ(d, profileChooser);
        // Noted before the check for remaining answers, so the fourth dialog, closed without a
        // choice, is covered too.
        treeWhileAsked.push_back(View.RootSphere != nullptr || shell().m_objects.active());
        if (answers.empty())
            return int(QDialog::Rejected); // closed without a choice
        // The choice is handed over through the state; Accepted only says that one was made.
        State.ProfileName = answers.front();
        answers.erase(answers.begin());
        return int(QDialog::Accepted);
    };
    View.MenuState = ObjectMenuShown;
    shell().m_objectMenu->Command = ObjectMenu::ChangeProfile;
    shell().onObjectMenuClick(0, 0);

    EXPECT_EQ(f.ui.shown.size(), 4u) << "the dialog came back after every failed open";
    EXPECT_EQ(f.ui.errors.size(), 3);
    // Repeats the check as a stop, since the message at index 2 is read next.
    ASSERT_GE(f.ui.errors.size(), 3);
    EXPECT_TRUE(f.ui.errors[2].contains(QStringLiteral("корневого"))) << f.ui.errors[2];
    EXPECT_EQ(treeWhileAsked, std::vector<bool>(4, false));
    // Closed without a choice: the profile that was open before stays.
    EXPECT_EQ(State.ProfileName, QStringLiteral("Тест"));
    expectPublishedAt(RootObjectID);
    EXPECT_TRUE(shell().MouseAttached);
}

// The row of "1122" stays while its folder goes. Refusing the repair leaves the folder missing and
// accepting brings it back; that order lets both rounds start from the same damage.
TEST_F(LoadTreeTest, OpeningADamagedProfileOffersTheRepair) {
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair);
        QDir(objectFolderIn(f.profile().folder(), QStringLiteral("1122"))).removeRecursively();
        f.ui.questions.clear();
        // Has to be set before the opening, which asks the question on its way.
        f.ui.confirmAnswer = repair;
        shell().CloseProfile();
        f.open(QSize(1280, 960));
        ASSERT_EQ(f.ui.questions.size(), 1);
        EXPECT_TRUE(f.ui.questions[0].contains(QStringLiteral("1122"))) << f.ui.questions[0];
        EXPECT_EQ(folderExists(objectFolder(QStringLiteral("1122"))), repair);
        expectPublishedAt(RootObjectID); // either way the profile opens
    }
}

// A fault that leads outside the profile is set right or the profile stays closed: «Нет» to
// the repair brings the profile choice back with nothing entered or written outside, «Да»
// sets it right and opens.
TEST_F(LoadTreeTest, AFaultLeadingOutsideOpensOnlyOnceRepaired) {
    const QString outside = f.program.path() + QStringLiteral("/Снаружи");
    const struct {
        const char* what;
        std::function<void()> plant;
        std::function<void()> repaired; // what the repair left
    } cases[] = {
        {"an object's folder a link to a folder outside",
         [&] {
             // The real folder must go first, because the link takes its name.
             QDir(objectFolder(QStringLiteral("11"))).removeRecursively();
             ASSERT_TRUE(QFile::link(outside, objectFolder(QStringLiteral("11"))));
         },
         [&] {
             // The repair puts a real folder in place and keeps the link under a longer name
             // instead of deleting it.
             EXPECT_TRUE(QFileInfo(objectFolder(QStringLiteral("11"))).isDir());
             EXPECT_FALSE(QFileInfo(objectFolder(QStringLiteral("11"))).isSymLink());
             EXPECT_TRUE(
                 QFileInfo(objectFolder(QStringLiteral("11")) + QStringLiteral(" (не папка)"))
                     .isSymLink());
         }},
        {"a journal that is a pipe",
         [&] {
             // A pipe in place of a file is a trap for a reader: an ordinary open for reading
             // waits until someone opens it for writing.
             ASSERT_EQ(::mkfifo(QFile::encodeName(joinPath(profileFolder(), ".journal")), 0600), 0);
         },
         [&] {
             EXPECT_FALSE(entryExists(joinPath(profileFolder(), ".journal")));
             EXPECT_TRUE(entryExists(joinPath(profileFolder(), ".journal.refused")));
         }},
    };
    f.profile().release();
    // The size is given by hand because this test calls LoadProfile directly and not the fixture's
    // open.
    shell().resize(1280, 960);
    shell().ApplySize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target has to exist before the link is planted, so that the link leads to a real
        // folder. In the second round it is already there, which mkpath accepts.
        ASSERT_TRUE(QDir().mkpath(outside));
        State.ProfileName = QStringLiteral("Тест");
        c.plant();
        shell().CloseProfile();
        f.ui.shown.clear();
        f.ui.questions.clear();
        f.ui.confirmAnswer = false;
        f.ui.onModal = [&](QDialog*) {
            // The first dialog picks the profile and the repair is refused. The second finds
            // nothing open, changes the answer to yes and picks the same profile again, so the
            // load ends after two dialogs and two questions.
            if (f.ui.shown.size() == 2) {
                // Back after «Нет»: nothing of the profile is open or entered.
                EXPECT_EQ(f.ui.questions.size(), 1);
                EXPECT_FALSE(shell().m_objects.active());
                EXPECT_EQ(View.RootSphere, nullptr);
                EXPECT_FALSE(currentDir().startsWith(outside));
                f.ui.confirmAnswer = true;
            }
            State.ProfileName = QStringLiteral("Тест");
            return int(QDialog::Accepted);
        };
        shell().LoadProfile();
        // The handler is meant for this load only; a later dialog must not be answered by it.
        f.ui.onModal = nullptr;
        EXPECT_EQ(f.ui.shown.size(), 2u) << "the choice came back once";
        ASSERT_EQ(f.ui.questions.size(), 2);
        EXPECT_TRUE(f.ui.questions[0].contains(QStringLiteral("не будет открыт")))
            << f.ui.questions[0];
        expectPublishedAt(RootObjectID);
        c.repaired();
        // Nothing was written through the link, neither in the refused attempt nor during the
        // repair.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        EXPECT_FALSE(currentDir().startsWith(outside));
    }
}

// A stored name that climbs out of the profiles' folder must lead to the choice instead of being
// opened, and closing that choice ends the program.
TEST_F(LoadTreeTest, ClosingTheChoiceAtStartUpEndsTheProgramWhateverNameWasStored) {
    // Shown first, so that being invisible at the end proves the window was closed.
    shell().show();
    State.Autorun = AutorunChoice{true, QStringLiteral("../../вне/профиль"), 0};
    // Creates a folder for the stored name to lead to, so that its absence cannot be the reason
    // for the refusal.
    QDir().mkpath(f.program.path() + QStringLiteral("/../вне/профиль"));
    shell().resize(1280, 960);
    shell().ApplySize();
    shell().LoadProfile();
    ASSERT_EQ(f.ui.shown.size(), 1u) << "a name outside Save is not opened";
    EXPECT_FALSE(shell().isVisible());
    EXPECT_FALSE(shell().m_objects.active());
}

TEST_F(LoadTreeTest, WithoutATrayTheWindowStaysReachable) {
    // The offscreen platform has no tray, as a desktop without a panel.
    ASSERT_FALSE(shell().HasTray());
    EXPECT_FALSE(shell().StartHidden);
    f.open(QSize(1280, 960));
    shell().show();
    shell().setWindowState(Qt::WindowMinimized);
    // The handling of a changed window state may run from the event queue, so it is given its turn
    // before the check. Qt counts a minimised window as visible, but not a hidden one.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell().isVisible()) << "minimised, not hidden away";
    shell().setWindowState(Qt::WindowNoState);

    // The tray's menu is on the navigator instead: a right click away from the centre.
    const QPoint far(roundHalfEven(100 * View.ScaleX), roundHalfEven(100 * View.ScaleY));
    shell().onMouseDown(Qt::RightButton, far.x(), far.y());
    EXPECT_TRUE(shell().m_trayMenu->isVisible());
    shell().m_trayMenu->hide();
    // The click opened the tray's menu alone and left the object menu closed.
    EXPECT_EQ(View.MenuState, NoMenu);
}

} // namespace
