/*
 * Checks the name rule, the folder operations and the profile queries against real files,
 * processes and databases in temporary places. Small helpers write, read and hold files; a hold is
 * a shared pointer, and dropping it frees the folder again, which lets one test see both the busy
 * and the free answer. The current directory is state of the whole process that several operations
 * change, so the tests of deleting and copying keep a guard on it. The query tests fill the tables
 * first, open the shell, and call TestProfileFree to connect the queries before they select.
 */
#include "editing/folders.h"
#include "platform/paths.h"
#include "shell/formshell.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/state.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

// Makes the missing parent folders too, so a path such as "/a/b/.hidden" is enough to build a
// tree. An existing file is overwritten.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool isSymlink(const QString& path) {
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the type of its target.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Entries of a folder that carry the rename marker.
QStringList markersIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*§WUN§*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

TEST(TestStrigCorrect, RefusesEmptyAndEveryForbiddenCharacter) {
    EXPECT_FALSE(TestStrigCorrect(QString()));
    // Ten characters: the nine of the message and §. The rename marker is built with §, so a name
    // that held it could match the search in markersIn().
    const QString forbidden = QStringLiteral("\\|/:<>*?\"§");
    for (QChar c : forbidden) {
        // Each character is tried alone, at the end, at the start and in the middle, so a check of
        // one position is not enough to pass.
        for (const QString& text : {QString(c), QStringLiteral("Атом") + c,
                                    c + QStringLiteral("Атом"), QStringLiteral("А") + c + u'я'})
            EXPECT_FALSE(TestStrigCorrect(text)) << text;
    }
    // A single space and "..." pass: the rule refuses the empty text and the forbidden characters,
    // and does not trim or look for dots.
    for (const char* ok : {"Химия", " ", "a.b", "Новый объект 2.0", "...", "x-y_z (1)"})
        EXPECT_TRUE(TestStrigCorrect(QString::fromUtf8(ok))) << ok;
}

TEST(TestStrigCorrect, MessageListsNineCharactersOnTwoLines) {
    EXPECT_EQ(nameCharactersMessage(),
              QStringLiteral("Введите данные без использования\nследующих знаков: \\/:*?\"<>|"));
}

// --- PossibleRename ------------------------------------------------------------------------

struct BusyCase {
    const char* what;
    // Makes the folder busy (or not) and returns what keeps it so until it is released.
    std::function<std::shared_ptr<void>(const QString& folder, const QString& parent)> hold;
    // The answer of PossibleRename while the hold lasts; after the release the test expects true
    // in each case.
    bool expected;
};

// writeFile has closed its own handle when it returns, so the one opened here is the only hold,
// and it ends with the last copy of the pointer.
std::shared_ptr<void> holdFile(const QString& path) {
    writeFile(path, "x");
    auto f = std::make_shared<QFile>(path);
    EXPECT_TRUE(f->open(QIODevice::ReadWrite));
    return f;
}

// The sibling case guards against comparing paths as plain text: "/135/doc" begins with "/13", yet
// it lies outside the folder "/13", which must count as free.
const BusyCase busyCases[] = {
    {"free folder", [](const QString&, const QString&) { return std::shared_ptr<void>(); }, true},
    {"file open in it",
     [](const QString& f, const QString&) { return holdFile(f + QStringLiteral("/doc.txt")); },
     false},
    {"file open two levels down",
     [](const QString& f, const QString&) { return holdFile(f + QStringLiteral("/a/b/.hidden")); },
     false},
    {"file open in a sibling whose name starts alike",
     [](const QString&, const QString& p) { return holdFile(p + QStringLiteral("/135/doc")); },
     true},
    {"our own current directory inside",
     [](const QString& f, const QString&) -> std::shared_ptr<void> {
         QDir().mkpath(f + QStringLiteral("/sub"));
         // Created before the directory changes, so that letting go of it can lead back out of the
         // folder.
         auto guard = std::make_shared<CwdGuard>();
         EXPECT_TRUE(setCurrentDir(f + QStringLiteral("/sub")));
         return guard;
     },
     false},
    {"another process's current directory inside",
     [](const QString& f, const QString&) -> std::shared_ptr<void> {
         // The deleter waits for the killed process to end. Without the wait it could still have
         // its current directory in the folder when the test asks again.
         auto p = std::shared_ptr<QProcess>(new QProcess, [](QProcess* q) {
             q->kill();
             q->waitForFinished();
             delete q;
         });
         p->setWorkingDirectory(f);
         // The sleep just has to outlast the check; the deleter ends it early.
         p->start(QStringLiteral("sleep"), {QStringLiteral("30")});
         EXPECT_TRUE(p->waitForStarted());
         return p;
     },
     false},
};

TEST(PossibleRename, BusyWhileAnythingIsHeldInsideAndNeverLeavesTheMarker) {
    for (const BusyCase& c : busyCases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir parent;
        const QString folder = parent.path() + QStringLiteral("/13");
        writeFile(folder + QStringLiteral("/keep.txt"), "keep");
        {
            // The holder lives to the end of this block, so the three checks below run while the
            // folder is held.
            auto holder = c.hold(folder, parent.path());
            EXPECT_EQ(PossibleRename(folder), c.expected);
            EXPECT_TRUE(folderExists(folder));
            EXPECT_EQ(markersIn(parent.path()), QStringList());
        }
        // Once let go, every folder is free again.
        EXPECT_TRUE(PossibleRename(folder));
        // The trial must leave the folder under its own name with its content, whichever answer it
        // gave.
        EXPECT_EQ(readFile(folder + QStringLiteral("/keep.txt")), "keep");
        EXPECT_EQ(markersIn(parent.path()), QStringList());
    }
}

TEST(PossibleRename, MissingFolderIsNotRenamableAndNothingIsCreated) {
    QTemporaryDir parent;
    const QString folder = parent.path() + QStringLiteral("/14");
    EXPECT_FALSE(PossibleRename(folder));
    // Hidden and System make a stray marker or broken link show up as well; without NoDotAndDotDot
    // the list would not be empty even in an empty folder.
    EXPECT_EQ(QDir(parent.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
}

// --- DeleteDirectory ---------------------------------------------------------------------

TEST(DeleteDirectory, RemovesEverythingButNeverWhatALinkPointsTo) {
    CwdGuard cwd;
    QTemporaryDir root;
    const QString outside = root.path() + QStringLiteral("/outside");
    writeFile(outside + QStringLiteral("/precious.txt"), "precious");
    const QString folder = root.path() + QStringLiteral("/13");
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    writeFile(folder + QStringLiteral("/.hidden"), "h");
    writeFile(folder + QStringLiteral("/.dir/x/y/z/deep.bin"), "d");
    writeFile(folder + QStringLiteral("/ro.txt"), "r");
    // On POSIX systems deleting a file needs write permission on its folder, not on the file, so
    // the read-only file must go as well.
    QFile::setPermissions(folder + QStringLiteral("/ro.txt"), QFileDevice::ReadOwner);
    // One link leads to a folder and one to a file, both outside. Following the first while
    // deleting would empty "outside"; the links themselves have to be removed instead.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/linkToFolder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious.txt"),
                            folder + QStringLiteral("/.dir/linkToFile")));
    const QString elsewhere = root.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    // A directory outside the deleted folder has to be still the current one afterwards.
    ASSERT_TRUE(setCurrentDir(elsewhere));

    DeleteDirectory(folder);

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(readFile(outside + QStringLiteral("/precious.txt")), "precious");
    EXPECT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
              QFileInfo(elsewhere).canonicalFilePath());

    // A folder that is not there changes nothing, the current directory included.
    DeleteDirectory(folder);
    EXPECT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
              QFileInfo(elsewhere).canonicalFilePath());
}

TEST(DeleteDirectory, CurrentDirectoryInsideEndsInTheParent) {
    CwdGuard cwd;
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/13");
    writeFile(folder + QStringLiteral("/sub/f"), "f");
    // The process stands in a folder that is about to vanish, so the deletion has to move it out,
    // here to the folder that contained "13".
    ASSERT_TRUE(setCurrentDir(folder + QStringLiteral("/sub")));

    DeleteDirectory(folder);

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
              QFileInfo(root.path()).canonicalFilePath());
}

// --- CopyDirectory -----------------------------------------------------------------------

TEST(CopyDirectory, CopiesEverythingKeepsExistingFilesAndEndsInTheSourceParent) {
    CwdGuard cwd;
    QTemporaryDir root;
    const QString source = root.path() + QStringLiteral("/src/13");
    const QString target = root.path() + QStringLiteral("/dst/_13");
    writeFile(source + QStringLiteral("/a.txt"), "a");
    writeFile(source + QStringLiteral("/.hidden"), "h");
    writeFile(source + QStringLiteral("/.dir/x/y/deep.bin"), QByteArray(200000, 'd'));
    writeFile(source + QStringLiteral("/keep.txt"), "from source");
    // Already in the target before the copy, with other content, so an overwrite would show.
    writeFile(target + QStringLiteral("/keep.txt"), "target's own");
    // The link points to the folder that contains the source. A copy that followed it would come
    // back to "13" and its link again and again, so it must be made anew as a link.
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/src"), source + QStringLiteral("/up")));
    // Reading a pipe that has no writer would block, so the copy has to pass it over; the target
    // gets no entry for it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + QStringLiteral("/pipe")).constData(), 0600), 0);

    CopyDirectory(source, target);

    EXPECT_EQ(readFile(target + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(readFile(target + QStringLiteral("/.hidden")), "h");
    EXPECT_EQ(readFile(target + QStringLiteral("/.dir/x/y/deep.bin")), QByteArray(200000, 'd'));
    EXPECT_EQ(readFile(target + QStringLiteral("/keep.txt")), "target's own");
    EXPECT_TRUE(isSymlink(target + QStringLiteral("/up")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/pipe")));
    EXPECT_EQ(readFile(source + QStringLiteral("/keep.txt")), "from source");
    // Ends in "src", the parent of the source, although the copied files went to "dst".
    EXPECT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
              QFileInfo(root.path() + QStringLiteral("/src")).canonicalFilePath());
}

TEST(CopyDirectory, TargetInsideTheSourceIsNotCopiedIntoItself) {
    CwdGuard cwd;
    QTemporaryDir root;
    const QString source = root.path() + QStringLiteral("/13");
    writeFile(source + QStringLiteral("/sub/f"), "f");

    // The target appears inside the tree being copied. "sub/f" must arrive as "copy/sub/f", but a
    // walk that also took in the new folder would make "copy/copy" and go on deeper.
    CopyDirectory(source, source + QStringLiteral("/copy"));

    EXPECT_EQ(readFile(source + QStringLiteral("/copy/sub/f")), "f");
    EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("/copy/copy")));
}

// --- profile operations ------------------------------------------------------------------

TEST(TestProfileFree, FreeUnlessAFileOfTheProfileIsHeld) {
    for (const bool holdDocument : {false, true}) {
        SCOPED_TRACE(holdDocument ? "document held" : "nothing held");
        ShellFixture f;
        // The child is added before the shell opens. Number 2 under the object "1" has the
        // identifier "12", which makes two rows with the root.
        f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
        f.open();
        f.shell().LoadTree(QStringLiteral("12"));
        // Loading the tree puts the current directory into the object's own folder, and a current
        // directory inside a folder makes it busy. The check below therefore has to move out
        // first, and ends in the save folder with either answer.
        ASSERT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
                  QFileInfo(objectFolder(QStringLiteral("12"))).canonicalFilePath());
        std::shared_ptr<void> held;
        if (holdDocument)
            held = holdFile(objectFolder(QStringLiteral("12")) + QStringLiteral("/Doc.doc"));

        EXPECT_EQ(TestProfileFree(), !holdDocument);

        EXPECT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
                  QFileInfo(saveFolder()).canonicalFilePath());
        DataSet& table = f.shell().ADOTable1;
        EXPECT_TRUE(table.active());
        EXPECT_EQ(table.recordCount(), 2);
        EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("1"));
        // The queries get their connection just when the profile is free; after a busy answer both
        // stay without one. The table is open on its first row in both cases.
        const QString expected = holdDocument ? QString() : connectionString();
        EXPECT_EQ(f.shell().ADOQuery1.connection(), expected);
        EXPECT_EQ(f.shell().ADOQuery2.connection(), expected);
        EXPECT_EQ(markersIn(saveFolder()), QStringList());
    }
}

// Terms and questions of several objects, one of them with quotes in its identifier.
class SelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.profile();
        {
            // The block closes this data set before the shell opens and the profile is tested.
            DataSet rows;
            rows.setConnection(connectionStringOf(QStringLiteral("Тест")));
            rows.setTableName(QStringLiteral("AlphabeticalaIndex"));
            rows.openTable();
            for (const auto& [id, term] : terms) {
                rows.append();
                rows.setField(QStringLiteral("ObjectID"), id);
                rows.setField(QStringLiteral("Term"), term);
                rows.post();
            }
            rows.setTableName(QStringLiteral("Questions"));
            rows.openTable();
            for (const auto& [id, question] : terms) {
                rows.append();
                rows.setField(QStringLiteral("ObjectID"), id);
                // Each question is the term with "?" added, so one list serves both tables and the
                // expected texts follow from it.
                rows.setField(QStringLiteral("Question_F"), question + QStringLiteral("?"));
                rows.setField(QStringLiteral("NumberOfTheQuestion"), qint64(1));
                rows.post();
            }
        }
        f.open();
        // Needed for more than its answer: it gives both queries the connection that the
        // selections use.
        ASSERT_TRUE(TestProfileFree());
    }
    ShellFixture f;
    // Holds both kinds of quotes, a bracket, a semicolon and the start of an SQL comment. Pasted
    // into the statement as text it would end the literal early. It is declared before terms,
    // whose initializer uses it, as members are initialized in the order of declaration.
    const QString odd = QStringLiteral("1\"2'3\"); --");
    // "11" occurs twice with another object in between, and "1" and "111" resemble it. A match by
    // prefix would also bring in "Чужой".
    const std::vector<std::pair<QString, QString>> terms = {
        {QStringLiteral("11"), QStringLiteral("Атом")},
        {QStringLiteral("1"), QStringLiteral("Мир")},
        {QStringLiteral("11"), QStringLiteral("Ядро")},
        {odd, QStringLiteral("Кавычки")},
        {QStringLiteral("111"), QStringLiteral("Чужой")}};
};

// Starts at the first row on each call, so several columns can be read one after another; the
// query is left at its end.
QStringList column(DataSet& q, const QString& name) {
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldText(name);
    return out;
}

TEST_F(SelectTest, OnlyTheRowsOfThatObjectAsStored) {
    DataSet& q1 = f.shell().ADOQuery1;
    DataSet& q2 = f.shell().ADOQuery2;
    SelectTermsOf(q1, QStringLiteral("11"));
    EXPECT_EQ(column(q1, QStringLiteral("Term")),
              QStringList({QStringLiteral("Атом"), QStringLiteral("Ядро")}));
    EXPECT_EQ(column(q1, QStringLiteral("ObjectID")),
              QStringList({QStringLiteral("11"), QStringLiteral("11")}));
    EXPECT_FALSE(q1.hasField(QStringLiteral("Question_F")));
    // Selecting again on the same query replaces the earlier rows.
    SelectTermsOf(q1, odd);
    EXPECT_EQ(column(q1, QStringLiteral("Term")), QStringList({QStringLiteral("Кавычки")}));

    SelectQuestionsOf(q2, QStringLiteral("11"));
    EXPECT_EQ(column(q2, QStringLiteral("Question_F")),
              QStringList({QStringLiteral("Атом?"), QStringLiteral("Ядро?")}));
    for (const char* c :
         {"NumberOfTheQuestion", "Answer4_F", "Question_S", "NumberOfTheCorrectAnswer_S"})
        EXPECT_TRUE(q2.hasField(QString::fromLatin1(c))) << c;
    SelectQuestionsOf(q2, odd);
    EXPECT_EQ(column(q2, QStringLiteral("Question_F")), QStringList({QStringLiteral("Кавычки?")}));
    // An object without questions gives an empty result, not an error.
    SelectQuestionsOf(q2, QStringLiteral("12"));
    EXPECT_EQ(q2.recordCount(), 0);

    // Released queries hold nothing of the profile: it is free again.
    ReleaseQueries();
    // Both must be closed and have lost their connection, because an open one could keep the
    // profile's file in use and make the last check fail.
    for (DataSet* q : {&q1, &q2}) {
        EXPECT_FALSE(q->active());
        EXPECT_EQ(q->connection(), QString());
    }
    EXPECT_TRUE(TestProfileFree());
}

} // namespace
