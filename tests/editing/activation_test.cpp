// Activation opens the strongest target the mode and the settings allow; the choice dialog
// stores the program or file to start.

#include "editing/activation.h"
#include "editing/activationtargetdialog.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/objects.h"
#include "tests/editing/rowfields.h"
#include "tests/support/shellfixture.h"
#include "widgets/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The root "1" of "Тест" with a program, two documents and some files in its folder, and
// a folder "Tools" outside the profile.
class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString obj = objectFolderIn(f.profile().folder(), RootObjectID);
        writeFile(obj + QStringLiteral("/prog"), "#!/bin/sh\n", true);
        writeFile(obj + QStringLiteral("/Первый.doc"), "{\\rtf1 один}");
        writeFile(obj + QStringLiteral("/Второй.doc"), "{\\rtf1 два}");
        writeFile(obj + QStringLiteral("/notes.txt"), "notes");
        writeFile(obj + QStringLiteral("/data.pdf"), "%PDF-1.4", true);
        writeFile(obj + QStringLiteral("/Programs/run.sh"), "#!/bin/sh\n", true);
        writeFile(f.program.path() + QStringLiteral("/Tools/calc"),
                  "\x7f"
                  "ELF",
                  true);
        setFields(QStringLiteral("prog"), QString(), QStringLiteral("Первый"),
                  QStringLiteral("Второй"));
        f.open();
        // Starts are recorded with their working folder.
        desktopHooks().shellStart = [this](const QString& program, const QString& folder) {
            started << program + QStringLiteral(" @ ") + folder;
            return true;
        };
        f.ui.messages.clear();
    }
    void setFields(const QString& name, const QString& path, const QString& doc1,
                   const QString& doc2) {
        ProfileBuilder& p = f.profile();
        p.setField(RootObjectID, col::ActivateName, name);
        p.setField(RootObjectID, col::ActivatePath, path);
        p.setField(RootObjectID, col::ConnectDoc1, doc1);
        p.setField(RootObjectID, col::ConnectDoc2, doc2);
        p.release();
    }
    // The same through the open shell's table.
    void setRow(const QString& name, const QString& path, const QString& doc1 = {},
                const QString& doc2 = {}) {
        DataSet& t = f.shell().m_objects;
        ASSERT_TRUE(locateObject(t, RootObjectID));
        t.edit();
        t.setField(col::ActivateName, name);
        t.setField(col::ActivatePath, path);
        t.setField(col::ConnectDoc1, doc1);
        t.setField(col::ConnectDoc2, doc2);
        t.post();
    }
    void allow(const char* bits) { // program, document 1, document 2, folder
        QCheckBox* boxes[4] = {settingsDialog->m_startProgramBox,
                               settingsDialog->m_openDocument1Box,
                               settingsDialog->m_openDocument2Box, settingsDialog->m_openFolderBox};
        for (int i = 0; i < 4; ++i)
            boxes[i]->setChecked(bits[i] == '1');
    }
    void clear() {
        started.clear();
        f.ui.opened.clear();
        f.ui.messages.clear();
        State.RecentreCursor = false;
    }
    QString obj() const { return objectFolder(RootObjectID); }
    // A text of the tables below: $OBJ is the object's folder, $TMP the program folder,
    // $SH the shell found on the search path.
    QString expand(const char* text) const {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("$OBJ"), obj())
            .replace(QStringLiteral("$TMP"), f.program.path())
            .replace(QStringLiteral("$SH"), QStandardPaths::findExecutable(QStringLiteral("sh")));
    }
    // What one activation did: 'P' the program, '1' and '2' the documents, 'F' the folder,
    // '-' nothing; '?' anything else or more than one thing.
    char actuate(ActivationMode mode) {
        clear();
        activateCurrentObject(mode);
        char what = '-';
        if (started == QStringList{obj() + QStringLiteral("/prog @ ") + obj()})
            what = 'P';
        else if (f.ui.opened == QStringList{obj() + QStringLiteral("/Первый.doc")})
            what = '1';
        else if (f.ui.opened == QStringList{obj() + QStringLiteral("/Второй.doc")})
            what = '2';
        else if (f.ui.opened == QStringList{obj()})
            what = 'F';
        const int actions = int(started.size() + f.ui.opened.size() + f.ui.messages.size());
        if (actions != (what == '-' ? 0 : 1))
            return '?';
        EXPECT_EQ(State.RecentreCursor, what != '-') << "mode " << int(mode);
        return what;
    }
    QString actuateAll() {
        QString out;
        for (const ActivationMode mode :
             {ActivationMode::Nothing, ActivationMode::FromFolder, ActivationMode::FromDocument2,
              ActivationMode::FromDocument1, ActivationMode::FromProgram})
            out += QLatin1Char(actuate(mode));
        return out;
    }
    ShellFixture f;
    QStringList started;
};

// What the five modes open when all four targets exist, for each setting of the four boxes.
struct SettingsRow {
    const char* allowed; // program, document 1, document 2, folder
    const char* modes; // outcome of Nothing, FromFolder, FromDocument2, FromDocument1, FromProgram
};

const SettingsRow settingsTable[] = {
    {"0000", "-----"}, {"0001", "-FFFF"}, {"0010", "--222"}, {"0011", "-F222"},
    {"0100", "---11"}, {"0101", "-FF11"}, {"0110", "--211"}, {"0111", "-F211"},
    {"1000", "----P"}, {"1001", "-FFFP"}, {"1010", "--22P"}, {"1011", "-F22P"},
    {"1100", "---1P"}, {"1101", "-FF1P"}, {"1110", "--21P"}, {"1111", "-F21P"},
};

TEST_F(ActivationTest, EachModeOpensTheStrongestAllowedTargetAndRecentresAfterIt) {
    for (const SettingsRow& row : settingsTable) {
        allow(row.allowed);
        EXPECT_EQ(actuateAll(), QString::fromLatin1(row.modes)) << "settings " << row.allowed;
    }
}

// Targets that are missing fall through to the next weaker kind.
struct FallThroughRow {
    const char* what;
    const char* name; // ActivateName
    const char* doc1;
    const char* doc2;
    const char* modes;
};

const FallThroughRow fallThroughTable[] = {
    {"no program", "", "Первый", "Второй", "-F211"},
    {"no program, document 1 without its file", "", "Нет", "Второй", "-F222"},
    {"no program, no documents", "", "", "", "-FFFF"},
    {"no documents", "prog", "", "", "-FFFP"},
    // a stored name that no dialog could store names no document
    {"document 1 names a path", "", "../1/Первый", "Второй", "-F222"},
};

TEST_F(ActivationTest, MissingTargetsFallThroughToTheWeakerKinds) {
    allow("1111");
    // A file called ".doc" is what an empty name would spell; it is no document.
    writeFile(obj() + QStringLiteral("/.doc"), "x");
    for (const FallThroughRow& row : fallThroughTable) {
        setRow(QString::fromUtf8(row.name), QString(), QString::fromUtf8(row.doc1),
               QString::fromUtf8(row.doc2));
        EXPECT_EQ(actuateAll(), QString::fromLatin1(row.modes)) << row.what;
    }
}

TEST_F(ActivationTest, RowOfTheCentreIsFoundWhereverTheCursorStands) {
    allow("1111");
    DataSet& t = f.shell().m_objects;
    t.last(); // a dialog may have left the cursor anywhere
    EXPECT_EQ(actuate(ActivationMode::FromProgram), 'P');
    State.CurrentObjectID = QStringLiteral("17"); // no such row: nothing to open
    EXPECT_EQ(actuate(ActivationMode::FromProgram), '-');
}

// How the program or file of an object is reached.
struct TargetRow {
    const char* what;
    const char* path;
    const char* name;
    const char* started; // "program @ working folder", or ""
    const char* opened;  // or ""
};

const TargetRow targetTable[] = {
    {"program in a global folder", "$TMP/Tools", "calc", "$TMP/Tools/calc @ $TMP/Tools", ""},
    {"program in a folder of the object", "Programs", "run.sh",
     "$OBJ/Programs/run.sh @ $OBJ/Programs", ""},
    {"program typed with its folder", "", "Programs/run.sh", "$OBJ/Programs/run.sh @ $OBJ", ""},
    {"file in the object's folder", "", "notes.txt", "", "$OBJ/notes.txt"},
    {"executable bit without a program in it", "", "data.pdf", "", "$OBJ/data.pdf"},
    {"folder", "", "Programs", "", "$OBJ/Programs"},
    {"web address", "", "https://example.org/a?b=1&c=2", "", "https://example.org/a?b=1&c=2"},
    {"web address without scheme", "", "www.example.org", "", "http://www.example.org"},
    {"program on the search path", "$TMP/Tools", "sh", "$SH @ $TMP/Tools", ""},
};

TEST_F(ActivationTest, ProgramsAreStartedInTheirFolderAndEverythingElseOpened) {
    allow("1111");
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty());
    for (const TargetRow& row : targetTable) {
        SCOPED_TRACE(row.what);
        setRow(expand(row.name), expand(row.path));
        clear();
        activateCurrentObject(ActivationMode::FromProgram);
        const QString s = expand(row.started), o = expand(row.opened);
        EXPECT_EQ(started, s.isEmpty() ? QStringList() : QStringList{s});
        EXPECT_EQ(f.ui.opened, o.isEmpty() ? QStringList() : QStringList{o});
        EXPECT_EQ(f.ui.messages, QStringList());
        EXPECT_TRUE(State.RecentreCursor);
    }
}

TEST_F(ActivationTest, TypedCommandsAreNeverRun) {
    allow("1111");
    for (const QString& name :
         {QStringLiteral("touch pwned"), QStringLiteral("x; touch pwned"),
          QStringLiteral("$(touch pwned)"), QStringLiteral("sh -c 'touch pwned'"),
          QStringLiteral("Programs/run.sh; touch pwned")}) {
        SCOPED_TRACE(name.toStdString());
        setRow(name, QString());
        clear();
        activateCurrentObject(ActivationMode::FromProgram);
        EXPECT_EQ(started, QStringList());
        EXPECT_EQ(f.ui.opened, QStringList());
        ASSERT_EQ(f.ui.messages.size(), 1);
        EXPECT_TRUE(f.ui.messages[0].contains(obj() + QLatin1Char('/') + name));
        EXPECT_TRUE(State.RecentreCursor) << "an attempt counts as an opening";
    }
    EXPECT_FALSE(QFileInfo::exists(obj() + QStringLiteral("/pwned")));
}

// Nothing on this desktop opens the document: the user is told which, and activation does
// not go on to open the folder instead.
TEST_F(ActivationTest, ADocumentNothingOpensIsToldAndEndsTheActivation) {
    allow("1111");
    f.ui.openFailure = QStringLiteral("в системе нет программы xdg-open");
    clear();
    activateCurrentObject(ActivationMode::FromDocument1);
    EXPECT_EQ(f.ui.opened, QStringList({obj() + QStringLiteral("/Первый.doc")}));
    ASSERT_EQ(f.ui.messages.size(), 1);
    EXPECT_TRUE(f.ui.messages[0].contains(obj() + QStringLiteral("/Первый.doc")))
        << f.ui.messages[0];
    EXPECT_TRUE(f.ui.messages[0].contains(f.ui.openFailure)) << f.ui.messages[0];
    EXPECT_TRUE(State.RecentreCursor) << "an attempt counts as an opening";
}

// The choice dialog over the same object.
class ChoiceTest : public ActivationTest {
protected:
    ActivationTargetDialog& d() { return *activationTargetDialog; }
    // ActivatePath and ActivateName as the database holds them.
    QStringList stored() {
        return storedFields(RootObjectID, {col::ActivatePath, col::ActivateName});
    }
    // The entries below the tree's root arrive from the model's reader thread.
    void waitForEntries() {
        const QTreeView* tree = d().m_fileTree;
        auto entries = [tree] {
            return tree->model()->rowCount(tree->model()->index(0, 0, tree->rootIndex()));
        };
        QElapsedTimer wait;
        wait.start();
        while (entries() < 2 && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    void TearDown() override {
        d().hide();
        d().m_globalPathBox->setChecked(false);
        d().m_driveBox->setEnabled(false);
    }
};

struct SplitRow {
    const char* typed;
    const char* path; // stored ActivatePath
    const char* name; // stored ActivateName
};

const SplitRow splitTable[] = {
    {"Programs/run.sh", "Programs", "run.sh"},
    {"$TMP/Tools/calc", "$TMP/Tools", "calc"},
    // directly in the object's folder: the earlier folder does not stay
    {"notes.txt", "", "notes.txt"},
    {"Programs", "", "Programs"},
    {"Programs/", "", "Programs/"},
    {"https://example.org", "", "https://example.org"},
    {"missing.txt", "", "missing.txt"},
    {"", "", ""},
};

TEST_F(ChoiceTest, OkSplitsAnExistingFileAndStoresAnythingElseWhole) {
    for (const SplitRow& row : splitTable) {
        SCOPED_TRACE(row.typed);
        setRow(QStringLiteral("prog"), QStringLiteral("Старая"));
        d().show();
        d().m_pathEdit->setText(expand(row.typed));
        d().m_okButton->click();
        EXPECT_FALSE(d().isVisible());
        EXPECT_EQ(stored(), QStringList({expand(row.path), expand(row.name)}));
        EXPECT_EQ(QDir(currentDir()).canonicalPath(), QDir(obj()).canonicalPath());
    }
    // Cancel stores nothing.
    const QStringList before = stored();
    d().show();
    d().m_pathEdit->setText(QStringLiteral("notes.txt"));
    d().m_cancelButton->click();
    EXPECT_FALSE(d().isVisible());
    EXPECT_EQ(stored(), before);
}

TEST_F(ChoiceTest, TreeOfTheObjectsFolderGivesRelativePathsThatActivationStarts) {
    setRow(QStringLiteral("calc"), f.program.path() + QStringLiteral("/Tools"));
    d().show();
    // The present choice is shown; the tree's preparation does not overwrite it.
    EXPECT_EQ(d().m_pathEdit->text(), f.program.path() + QStringLiteral("/Tools/calc"));
    EXPECT_EQ(d().treeRoot(), obj());
    EXPECT_FALSE(d().m_driveBox->isEnabled());
    d().m_fileTree->setFocus();
    d().onTreeEntered(); // entering the tree with nothing chosen keeps the text
    EXPECT_EQ(d().m_pathEdit->text(), f.program.path() + QStringLiteral("/Tools/calc"));

    ASSERT_TRUE(d().selectPath(obj()));
    EXPECT_EQ(d().m_pathEdit->text(), QString()) << "the object's own folder is the empty path";
    ASSERT_TRUE(d().selectPath(obj() + QStringLiteral("/Programs/run.sh")));
    EXPECT_EQ(d().m_pathEdit->text(), QStringLiteral("Programs/run.sh"));
    EXPECT_FALSE(d().selectPath(f.program.path() + QStringLiteral("/Tools/calc")))
        << "outside the object's folder is not in the tree";
    d().m_okButton->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Programs"), QStringLiteral("run.sh")}));

    allow("1000");
    clear();
    activateCurrentObject(ActivationMode::FromProgram);
    EXPECT_EQ(started, QStringList{obj() + QStringLiteral("/Programs/run.sh @ ") + obj() +
                                   QStringLiteral("/Programs")});

    // Choosing the object's folder itself and OK leaves nothing to start.
    d().show();
    ASSERT_TRUE(d().selectPath(obj()));
    d().m_okButton->click();
    EXPECT_EQ(stored(), QStringList({QString(), QString()}));
}

TEST_F(ChoiceTest, GlobalPathShowsAMountPointAndKeepsItsStateBetweenOpenings) {
    const QString tools = f.program.path() + QStringLiteral("/Tools");
    d().show();
    ASSERT_GT(d().m_driveBox->count(), 0);
    const int slash = d().m_driveBox->findData(QStringLiteral("/"));
    ASSERT_GE(slash, 0) << "the root file system is one of the drives";

    d().m_globalPathBox->click();
    EXPECT_TRUE(d().m_driveBox->isEnabled());
    d().m_driveBox->setCurrentIndex(slash);
    EXPECT_EQ(d().treeRoot(), QStringLiteral("/"));
    ASSERT_TRUE(d().selectPath(tools + QStringLiteral("/calc")));
    EXPECT_EQ(d().m_pathEdit->text(), tools + QStringLiteral("/calc"));
    d().m_okButton->click();
    EXPECT_EQ(stored(), QStringList({tools, QStringLiteral("calc")}));

    // The drive of the temporary folder, when it is a mount point of its own.
    const QString own = QStorageInfo(tools).rootPath();
    d().show();
    EXPECT_TRUE(d().m_globalPathBox->isChecked());
    EXPECT_TRUE(d().m_driveBox->isEnabled());
    EXPECT_EQ(d().treeRoot(), QStringLiteral("/"));
    EXPECT_EQ(d().m_pathEdit->text(), tools + QStringLiteral("/calc"));
    const int mine = d().m_driveBox->findData(own);
    if (mine >= 0) {
        d().m_driveBox->setCurrentIndex(mine);
        EXPECT_EQ(d().treeRoot(), own);
        EXPECT_TRUE(d().selectPath(tools));
        EXPECT_EQ(d().m_pathEdit->text(), tools);
    }

    // Back to the object's folder.
    d().m_globalPathBox->click();
    EXPECT_FALSE(d().m_driveBox->isEnabled());
    EXPECT_EQ(d().treeRoot(), obj());
    d().m_cancelButton->click();
}

TEST_F(ChoiceTest, ClosingMakesTheObjectsFolderCurrentAgain) {
    d().show();
    setCurrentDir(f.program.save());
    d().hide(); // the title bar's close button ends the same way
    EXPECT_EQ(QDir(currentDir()).canonicalPath(), QDir(obj()).canonicalPath());
}

TEST_F(ChoiceTest, DialogLooksUsable) {
    setRow(QStringLiteral("run.sh"), QStringLiteral("Programs"));
    d().show();
    ASSERT_TRUE(d().selectPath(obj() + QStringLiteral("/Programs/run.sh")));
    waitForEntries();
    EXPECT_EQ(d().windowTitle(), QStringLiteral("Выбор запускаемого объекта"));
    EXPECT_EQ(d().m_title->text(), QStringLiteral("Выбор объекта"));
    EXPECT_EQ(d().m_globalPathBox->text(), QStringLiteral("Глобальный путь"));
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    for (const bool global : {false, true}) {
        if (global) {
            d().m_globalPathBox->click();
            d().m_driveBox->setCurrentIndex(d().m_driveBox->findData(QStringLiteral("/")));
            waitForEntries();
        }
        const QImage shot = d().grab().toImage();
        EXPECT_EQ(shot.size(), d().size());
        if (!png.isEmpty())
            shot.save(png + (global ? QStringLiteral("/choice-started-object-global.png")
                                    : QStringLiteral("/choice-started-object.png")));
    }
}

} // namespace
