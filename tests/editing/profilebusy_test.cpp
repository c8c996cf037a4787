/*
 * Tests, on temporary folders, the operations that changes to a profile rest on: checking a name,
 * finding out whether a folder is in use, deleting and copying folder trees, freeing the open
 * profile and selecting the terms and questions of one object. Dangerous paths are kept in tables
 * and run through one runner, which compares snapshots of the disk from before and after. The
 * current directory and State.ProfileName belong to the whole process, so each test puts them
 * where it needs them before the call. The queries can be used after TestProfileFree has found the
 * profile free and connected them.
 */
#include "editing/profilebusy.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/navigatorwindow.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace orv;
using namespace orv::test;

namespace {

// Makes the missing parent folders too and replaces a file that is already there. The file is
// closed when the function returns, so writing alone never keeps a folder busy.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

bool isSymlink(const QString& path) {
    struct stat st;
    // lstat looks at the link itself, so a link whose target is missing still counts as one, and a
    // missing path does not.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Entries of a folder that carry the rename marker.
QStringList markersIn(const QString& folder) {
    // Hidden and system entries are included, since a leftover marker must be found whatever kind
    // of entry carries it.
    return QDir(folder).entryList({QStringLiteral("*§WUN§*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

TEST(TestStrigCorrect, RefusesEmptyAndEveryForbiddenCharacter) {
    EXPECT_FALSE(TestStrigCorrect(QString()));
    const QString forbidden = QStringLiteral("\\|/:<>*?\"§");
    // Each of the ten characters is tried alone, at the end, at the start and in the middle, which
    // makes forty texts.
    for (QChar c : forbidden) {
        for (const QString& text : {QString(c), QStringLiteral("Атом") + c,
                                    c + QStringLiteral("Атом"), QStringLiteral("А") + c + u'я'})
            EXPECT_FALSE(TestStrigCorrect(text)) << text;
    }
    // A single space and a name of dots alone are accepted: the check asks for a text that is not
    // empty and has none of the ten characters.
    for (const char* ok : {"Химия", " ", "a.b", "Новый объект 2.0", "...", "x-y_z (1)"})
        EXPECT_TRUE(TestStrigCorrect(QString::fromUtf8(ok))) << ok;
}

// The message names nine of the ten refused characters. The tenth, "§", also occurs in the rename
// marker.
TEST(TestStrigCorrect, MessageListsNineCharactersOnTwoLines) {
    EXPECT_EQ(nameCharactersMessage(),
              QStringLiteral("Введите данные без использования\nследующих знаков: \\/:*?\"<>|"));
}

// --- PossibleRename ------------------------------------------------------------------------

struct BusyCase {
    // One way of keeping a folder in use. The holder is a shared_ptr<void>, which remembers how to
    // destroy what it was made from, so dropping it closes a file, ends a process or restores a
    // directory alike.
    const char* what;
    // Makes the folder busy (or not) and returns what keeps it so until it is released.
    std::function<std::shared_ptr<void>(const QString& folder, const QString& parent)> hold;
    bool expected;
};

// The file stays open for as long as the returned pointer lives; a file that merely exists does
// not make its folder busy.
std::shared_ptr<void> holdFile(const QString& path) {
    writeFile(path, "x");
    auto f = std::make_shared<QFile>(path);
    EXPECT_TRUE(f->open(QIODevice::ReadWrite));
    return f;
}

// The sibling "135" begins with the name of the folder under test, "13", so comparing paths as
// bare prefixes would wrongly report the folder as busy.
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
         // The guard is made before the directory changes, so that releasing it leads back out of
         // the folder.
         auto guard = std::make_shared<CwdGuard>();
         EXPECT_TRUE(setCurrentDir(f + QStringLiteral("/sub")));
         return guard;
     },
     false},
    {"another process's current directory inside",
     [](const QString& f, const QString&) -> std::shared_ptr<void> {
         // Killing alone is not enough: the deleter waits until the process has ended, because it
         // would otherwise still have its current directory in the folder when the test asks
         // again.
         auto p = std::shared_ptr<QProcess>(new QProcess, [](QProcess* q) {
             q->kill();
             q->waitForFinished();
             delete q;
         });
         p->setWorkingDirectory(f);
         // The process ends by itself after 30 seconds, even if the test breaks off and never
         // kills it.
         p->start(QStringLiteral("sleep"), {QStringLiteral("30")});
         // Once the start is confirmed, the process runs with the folder as its current directory;
         // asking earlier could find the folder still free.
         EXPECT_TRUE(p->waitForStarted());
         return p;
     },
     false},
};

TEST(PossibleRename, BusyWhileAnythingIsHeldInsideAndNeverLeavesTheMarker) {
    for (const BusyCase& c : busyCases) {
        SCOPED_TRACE(c.what);
        // The temporary folder is declared before the holder, so it outlives whatever is held
        // inside it.
        QTemporaryDir parent;
        const QString folder = parent.path() + QStringLiteral("/13");
        writeFile(folder + QStringLiteral("/keep.txt"), "keep");
        {
            auto holder = c.hold(folder, parent.path());
            EXPECT_EQ(PossibleRename(folder), c.expected);
            EXPECT_TRUE(folderExists(folder));
            // Whatever the answer, the folder must be back under its own name and no entry may be
            // left with the marker.
            EXPECT_EQ(markersIn(parent.path()), QStringList());
        }
        // Once let go, every folder is free again.
        EXPECT_TRUE(PossibleRename(folder));
        // The trial must not cost the folder any of its contents.
        EXPECT_EQ(readFile(folder + QStringLiteral("/keep.txt")), "keep");
        EXPECT_EQ(markersIn(parent.path()), QStringList());
    }
}

TEST(PossibleRename, MissingFolderIsNotRenamableAndNothingIsCreated) {
    QTemporaryDir parent;
    const QString folder = parent.path() + QStringLiteral("/14");
    // A missing folder counts as not renamable, the same answer as for a busy one.
    EXPECT_FALSE(PossibleRename(folder));
    EXPECT_EQ(QDir(parent.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
}

// --- DeleteDirectory and CopyDirectory ---------------------------------------------------

// Every entry below root but Data, with what a file holds and where a link points; links
// are listed, never followed.
QStringList snapshot(const QString& root) {
    // The result can be compared as a whole: one list from before an operation and one from after
    // it show anything added, removed or changed.
    QStringList out = treeContent(root);
    out.removeIf([](const QString& entry) { return entry.startsWith(QStringLiteral("/Data")); });
    return out;
}

// The target text is stored as given, so a relative one is resolved from the folder of the link
// and not from the current directory.
void makeLink(const QString& target, const QString& link) {
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(target, link)) << link;
}

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// A program folder with the open profile "P", the profile "Other" and, beside Save, a
// folder "outside" that no delete or copy may ever change.
struct Tree {
    // The member holding the temporary folder is built before this body runs, so at() can already
    // be used here. "P" is made the open profile because CopyDirectory accepts targets below the
    // open one.
    Tree() {
        State.ProfileName = QStringLiteral("P");
        writeFile(outside() + QStringLiteral("/precious.txt"), "precious");
        // This folder has the name of an object folder, so a path that slips through a link to
        // "outside" would meet something real and the loss would show.
        writeFile(outside() + QStringLiteral("/13/precious.txt"), "precious 13");
        writeFile(at("Save/P/13/a.txt"), "a");
        writeFile(at("Save/P/13/sub/b.txt"), "b");
        writeFile(at("Save/Other/13/c.txt"), "c");
        writeFile(at("Save/Other/13/sub/d.txt"), "d");
    }
    // Plain concatenation: a trailing "/" or "/." of a case must reach the call.
    QString at(const char* rel) const {
        // An empty path stands for the program folder itself, without a trailing slash.
        return *rel ? program.path() + u'/' + QString::fromUtf8(rel) : program.path();
    }
    QString outside() const { return at("outside"); }

    TempProgramFolder program;
};

// Asks about the entry itself: a link whose target has vanished is still there, which a check that
// follows links would miss.
bool gone(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0;
}

// A dangerous input, paths below the program folder. A refused call raises FileError
// naming `named` and changes nothing at all, the current directory included; one that goes
// on is checked by `after`. Either way "outside" stays as it was.
struct FolderCase {
    const char* what;
    std::vector<const char*> args;
    const char* linkToOutside = nullptr; // made first
    // An empty string differs from nullptr: it names the program folder, and the call must still
    // be refused.
    const char* named = nullptr;         // nullptr: the call is not refused
    // The default does nothing, so the runner can call both functions without checking whether a
    // case has set them.
    std::function<void(Tree&)> prepare = [](Tree&) {};
    std::function<void(Tree&)> after = [](Tree&) {};
};

// Builds a fresh tree for each case, so no case sees what an earlier one did. The link is made
// first, then the case's own preparation runs, and the snapshots are taken last, so they describe
// the disk just before the call.
void runCase(const FolderCase& c, const std::function<void(QStringList)>& call) {
    SCOPED_TRACE(c.what);
    Tree t;
    if (c.linkToOutside)
        makeLink(t.outside(), t.at(c.linkToOutside));
    c.prepare(t);
    QStringList args;
    for (const char* a : c.args)
        args << t.at(a);
    // The start is a known folder other than the default, so a refused call that moved the current
    // directory would be noticed.
    ASSERT_TRUE(setCurrentDir(t.at("Save/Other")));
    const QStringList before = snapshot(t.program.path());
    // The whole tree is compared for refused calls alone, so the outside folder needs a snapshot
    // of its own for calls that go through.
    const QStringList outsideBefore = snapshot(t.outside());
    if (c.named) {
        try {
            call(args);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& e) {
            // The quotation marks belong to the comparison: they make the message name exactly
            // this path, so «…/Save/P» does not pass for «…/Save».
            EXPECT_TRUE(e.message().contains(u'«' + t.at(c.named) + u'»')) << e.message();
        }
        EXPECT_EQ(snapshot(t.program.path()), before);
        EXPECT_EQ(canonical(currentDir()), canonical(t.at("Save/Other")));
    } else {
        call(args);
        c.after(t);
    }
    EXPECT_EQ(snapshot(t.outside()), outsideBefore);
}

// A trailing slash or "/." makes the system follow a link, so these cases check that the link is
// removed and not the folder it leads to. A link further up the path is refused instead, because
// everything below it lies elsewhere.
const FolderCase deleteCases[] = {
    {.what = "trailing slash on a link to a folder outside",
     .args = {"Save/P/14/"},
     .linkToOutside = "Save/P/14",
     .after =
         [](Tree& t) {
             EXPECT_TRUE(gone(t.at("Save/P/14")));
             EXPECT_EQ(readFile(t.at("Save/P/13/a.txt")), "a");
         }},
    {.what = "a link to a folder outside, given with /.",
     .args = {"Save/P/14/."},
     .linkToOutside = "Save/P/14",
     .after = [](Tree& t) { EXPECT_TRUE(gone(t.at("Save/P/14"))); }},
    {.what = "\"..\" after a link is resolved on the text, not where the link points",
     .args = {"Save/P/x/../13"}, // through the link this is outside/13
     .prepare = [](Tree& t) { makeLink(t.at("outside/13"), t.at("Save/P/x")); },
     .after =
         [](Tree& t) {
             // On the text, "Save/P/x/../13" is "Save/P/13", which must be gone, while the link
             // "x" that was merely passed stays.
             EXPECT_TRUE(gone(t.at("Save/P/13")));
             EXPECT_TRUE(isSymlink(t.at("Save/P/x")));
         }},
    {.what = "\"..\" leading out of Save",
     .args = {"Save/P/../../outside/13"},
     .named = "outside/13"},
    {.what = "a link in the parent chain",
     .args = {"Save/L/13"},
     .linkToOutside = "Save/L",
     .named = "Save/L"},
    {.what = "a link deeper in the parent chain",
     .args = {"Save/P/13/sub/up/13/"},
     .linkToOutside = "Save/P/13/sub/up",
     .named = "Save/P/13/sub/up"},
    {.what = "the Save folder itself", .args = {"Save/"}, .named = "Save"},
    {.what = "the program folder", .args = {"Save/.."}, .named = ""},
    {.what = "a folder outside Save", .args = {"outside"}, .named = "outside"},
};

// The runner hands over finished paths, so the trailing parts of a case reach DeleteDirectory
// unchanged.
TEST(FolderTest, DeleteDirectoryDangerousInputs) {
    for (const FolderCase& c : deleteCases)
        runCase(c, [](const QStringList& a) { DeleteDirectory(a[0]); });
}

TEST(FolderTest, DeleteDirectoryRemovesEverythingButNeverWhatALinkPointsTo) {
    Tree t;
    const QString folder = t.at("Save/P/13");
    writeFile(folder + QStringLiteral("/.hidden"), "h");
    writeFile(folder + QStringLiteral("/.dir/x/y/z/deep.bin"), "d");
    writeFile(folder + QStringLiteral("/ro.txt"), "r");
    // A file the owner may not write to must not stop the deletion.
    QFile::setPermissions(folder + QStringLiteral("/ro.txt"), QFileDevice::ReadOwner);
    // One link lies at the top and one deeper down, one to a folder and one to a file. Each must
    // vanish as a link while its target stays.
    makeLink(t.outside(), folder + QStringLiteral("/linkToFolder"));
    makeLink(t.outside() + QStringLiteral("/precious.txt"),
             folder + QStringLiteral("/.dir/linkToFile"));
    ASSERT_TRUE(setCurrentDir(t.at("Save/Other")));
    const QStringList outsideBefore = snapshot(t.outside());

    DeleteDirectory(folder);

    EXPECT_TRUE(gone(folder));
    EXPECT_EQ(snapshot(t.outside()), outsideBefore);
    EXPECT_TRUE(folderExists(t.at("Save/P")));
    EXPECT_EQ(canonical(currentDir()), canonical(t.at("Save/Other")));

    // A folder that is not there changes nothing, the current directory included.
    DeleteDirectory(folder);
    EXPECT_EQ(canonical(currentDir()), canonical(t.at("Save/Other")));
}

TEST(FolderTest, DeleteDirectoryWithTheCurrentDirectoryInsideEndsInTheParent) {
    Tree t;
    // The program itself stands inside the folder to be deleted, so the deletion has to step out
    // first and ends in the nearest folder that remains.
    ASSERT_TRUE(setCurrentDir(t.at("Save/P/13/sub")));

    DeleteDirectory(t.at("Save/P/13"));

    EXPECT_TRUE(gone(t.at("Save/P/13")));
    EXPECT_EQ(canonical(currentDir()), canonical(t.at("Save/P")));
}

// A whole profile folder directly below Save may be deleted, whereas Save itself is refused in the
// table above.
TEST(FolderTest, DeleteDirectoryRemovesAWholeProfile) {
    Tree t;
    DeleteDirectory(t.at("Save/Other"));
    EXPECT_TRUE(gone(t.at("Save/Other")));
    EXPECT_EQ(readFile(t.at("Save/P/13/a.txt")), "a");
}

// A target must lie below the folder of the open profile, and a source below Save, neither reached
// through a link. "Save/P/13/.." comes out as "Save/P", the profile folder itself, and is refused
// as well. Cases without a refusal show what the copy passes over on its way.
const FolderCase copyCases[] = {
    {.what = "target is a link to a folder outside",
     .args = {"Save/Other/13", "Save/P/_13"},
     .linkToOutside = "Save/P/_13",
     .named = "Save/P/_13"},
    {.what = "target is a link given with a trailing slash",
     .args = {"Save/Other/13", "Save/P/_13/"},
     .linkToOutside = "Save/P/_13",
     .named = "Save/P/_13"},
    {.what = "a link in the target's parent chain",
     .args = {"Save/Other/13", "Save/P/up/_13"},
     .linkToOutside = "Save/P/up",
     .named = "Save/P/up"},
    {.what = "target in another profile",
     .args = {"Save/P/13", "Save/Other/_13"},
     .named = "Save/Other/_13"},
    {.what = "target climbing out with \"..\"",
     .args = {"Save/Other/13", "Save/P/../../outside/_13"},
     .named = "outside/_13"},
    {.what = "target is the open profile itself",
     .args = {"Save/Other/13", "Save/P/13/.."},
     .named = "Save/P"},
    {.what = "no profile is open",
     .args = {"Save/Other/13", "Save/P/_13"},
     .named = "Save",
     .prepare = [](Tree&) { State.ProfileName.clear(); }},
    {.what = "source is a link to a folder outside",
     .args = {"Save/Other/14/", "Save/P/_14"},
     .linkToOutside = "Save/Other/14",
     .named = "Save/Other/14"},
    {.what = "a link in the source's parent chain",
     .args = {"Save/L/13", "Save/P/_13"},
     .linkToOutside = "Save/L",
     .named = "Save/L"},
    {.what = "source outside Save", .args = {"outside", "Save/P/_13"}, .named = "outside"},
    {.what = "a link inside the target is not entered",
     .args = {"Save/Other/13", "Save/P/_13"},
     .linkToOutside = "Save/P/_13/sub",
     .after =
         [](Tree& t) {
             // The files beside the link are still copied. The link keeps its place, and the
             // runner confirms that nothing was written through it to the outside folder.
             EXPECT_EQ(readFile(t.at("Save/P/_13/c.txt")), "c");
             EXPECT_TRUE(isSymlink(t.at("Save/P/_13/sub")));
         }},
    {.what = "a fifo inside the copied tree",
     .args = {"Save/Other/13", "Save/P/_13"},
     .prepare =
         [](Tree& t) {
             // Opening a fifo for reading waits for a writer, so a copy that treated it like a
             // file would hang here.
             EXPECT_EQ(
                 ::mkfifo(QFile::encodeName(t.at("Save/Other/13/sub/pipe")).constData(), 0600), 0);
         },
     .after =
         [](Tree& t) {
             // The neighbour of the fifo in the same folder is copied, so skipping the one does
             // not end the other.
             EXPECT_EQ(readFile(t.at("Save/P/_13/sub/d.txt")), "d");
             EXPECT_TRUE(gone(t.at("Save/P/_13/sub/pipe")));
         }},
};

TEST(FolderTest, CopyDirectoryDangerousInputs) {
    for (const FolderCase& c : copyCases)
        runCase(c, [](const QStringList& a) { CopyDirectory(a[0], a[1]); });
}

TEST(FolderTest, EmptyPathIsRefusedAndChangesNothing) {
    Tree t;
    // The current directory is an existing object folder on purpose: an empty path taken as
    // relative would mean this very folder, and the deletion would be seen.
    ASSERT_TRUE(setCurrentDir(t.at("Save/P/13")));
    const QStringList before = snapshot(t.program.path());
    EXPECT_THROW(DeleteDirectory(QString()), FileError);
    // Source and target are tried empty in turn, since each is a path of its own to check.
    EXPECT_THROW(CopyDirectory(QString(), t.at("Save/P/_13")), FileError);
    EXPECT_THROW(CopyDirectory(t.at("Save/Other/13"), QString()), FileError);
    EXPECT_EQ(snapshot(t.program.path()), before);
    EXPECT_EQ(canonical(currentDir()), canonical(t.at("Save/P/13")));
}

TEST(FolderTest, CopyDirectoryCopiesEverythingKeepsExistingFilesAndEndsInTheSourceParent) {
    Tree t;
    const QString source = t.at("Save/Other/13");
    const QString target = t.at("Save/P/_13");
    writeFile(source + QStringLiteral("/.hidden"), "h");
    // The content is compared at its full 200000 bytes, so a copy that stops after a first portion
    // fails.
    writeFile(source + QStringLiteral("/.dir/x/y/deep.bin"), QByteArray(200000, 'd'));
    writeFile(source + QStringLiteral("/keep.txt"), "from source");
    // The same name exists on both sides with different content, which shows that the target's
    // file wins and that the source is not changed either.
    writeFile(target + QStringLiteral("/keep.txt"), "target's own");
    // The start differs from the parent of the source, so the move to "Save/Other" can be seen
    // afterwards.
    ASSERT_TRUE(setCurrentDir(t.at("Save/P")));

    CopyDirectory(source, target);

    EXPECT_EQ(readFile(target + QStringLiteral("/c.txt")), "c");
    EXPECT_EQ(readFile(target + QStringLiteral("/sub/d.txt")), "d");
    EXPECT_EQ(readFile(target + QStringLiteral("/.hidden")), "h");
    EXPECT_EQ(readFile(target + QStringLiteral("/.dir/x/y/deep.bin")), QByteArray(200000, 'd'));
    EXPECT_EQ(readFile(target + QStringLiteral("/keep.txt")), "target's own");
    EXPECT_EQ(readFile(source + QStringLiteral("/keep.txt")), "from source");
    EXPECT_EQ(canonical(currentDir()), canonical(t.at("Save/Other")));

    // A source that is not there changes nothing, the current directory included.
    ASSERT_TRUE(setCurrentDir(t.at("Save/P")));
    CopyDirectory(t.at("Save/Other/14"), t.at("Save/P/_14"));
    // Not even an empty target folder may be made for a missing source.
    EXPECT_TRUE(gone(t.at("Save/P/_14")));
    EXPECT_EQ(canonical(currentDir()), canonical(t.at("Save/P")));
}

QString linkText(const QString& path) {
    char text[PATH_MAX];
    // readlink adds no terminating zero, so the text is taken by the returned length. It gives the
    // target as written, which is what must be compared here, and a failure gives an empty string.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(text, int(n)));
}

// A link is copied as the link only when it must lead into the copied tree wherever the tree
// is: relative, climbing only at its start and no higher than the top. Every other one is left
// out, and named by LinksLeftOutOfCopy. "@" in a target is the source folder.
TEST(FolderTest, CopyDirectoryKeepsOnlyTheLinksThatLeadIntoTheCopiedTree) {
    // The climbs count from the folder that holds the link. From "sub", one ".." reaches the top
    // of the tree and is allowed; "../../14" goes one further and is left out. From the top
    // itself, "../14" already leads out.
    const struct {
        const char* what;
        const char* link; // below the source folder
        const char* target;
        bool kept;
    } cases[] = {
        {"down into the tree", "down", "sub/d.txt", true},
        {"up from below, staying inside", "sub/up", "../c.txt", true},
        {"to the top itself from below", "sub/top", "..", true},
        {"to a file of the tree, by its absolute path", "absolute", "@/c.txt", false},
        {"out of the profiles", "system", "/etc/hostname", false},
        {"to another object's folder", "sibling", "../14", false},
        {"above the top from below", "sub/over", "../../14", false},
        {"a climb after a step down, leading out", "zigzag", "sub/../../14", false},
        // Through a link "sub" this would lead elsewhere: only the text is known.
        {"a climb after a step down, even one that stays inside", "detour", "sub/../c.txt", false},
    };
    Tree t;
    const QString source = t.at("Save/Other/13");
    const QString target = t.at("Save/P/_13");
    QStringList leftOut;
    for (const auto& c : cases) {
        // Only the absolute case contains "@", so the other targets pass through unchanged.
        makeLink(QString::fromUtf8(c.target).replace(u'@', source),
                 source + u'/' + QString::fromUtf8(c.link));
        // The list holds the paths of the links in the source, since that is how they are
        // reported.
        if (!c.kept)
            leftOut << source + u'/' + QString::fromUtf8(c.link);
    }

    CopyDirectory(source, target);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = target + u'/' + QString::fromUtf8(c.link);
        EXPECT_EQ(isSymlink(copy), c.kept);
        if (c.kept) {
            // A kept link has its relative text unchanged, which is why it points into the copy
            // and not back into the source.
            EXPECT_EQ(linkText(copy), QString::fromUtf8(c.target));
        }
    }
    // The links are looked up in the source from the profile folder and a list of object
    // identifiers, independently of the copy made above.
    QStringList named = LinksLeftOutOfCopy(t.at("Save/Other"), {QStringLiteral("13")});
    // The order of the report is not part of the test, so both lists are sorted before they are
    // compared.
    named.sort();
    leftOut.sort();
    EXPECT_EQ(named, leftOut);
}

TEST(FolderTest, CopyDirectoryTargetInsideTheSourceIsNotCopiedIntoItself) {
    Tree t;
    const QString source = t.at("Save/P/13");

    // The target comes to lie in the tree being read. Without care the copy would meet its own
    // output and descend into "copy/copy" and further.
    CopyDirectory(source, source + QStringLiteral("/copy"));

    EXPECT_EQ(readFile(source + QStringLiteral("/copy/sub/b.txt")), "b");
    EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("/copy/copy")));
}

// --- profile operations ------------------------------------------------------------------

TEST(TestProfileFree, FreeUnlessAFileOfTheProfileIsHeld) {
    for (const bool holdDocument : {false, true}) {
        SCOPED_TRACE(holdDocument ? "document held" : "nothing held");
        ShellFixture f;
        f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
        f.open();
        f.shell().LoadTree(QStringLiteral("12"));
        // The shell has made the object's folder the current directory, which alone would keep the
        // profile busy. TestProfileFree can answer true only after leaving it.
        ASSERT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
                  QFileInfo(objectFolder(QStringLiteral("12"))).canonicalFilePath());
        std::shared_ptr<void> held;
        if (holdDocument)
            held = holdFile(objectFolder(QStringLiteral("12")) + QStringLiteral("/Doc.doc"));

        // The call does more than answer. Afterwards the current directory is the Save folder, and
        // the shell's table is open again on its first row, "1", whatever the answer was.
        EXPECT_EQ(TestProfileFree(), !holdDocument);

        EXPECT_EQ(QFileInfo(currentDir()).canonicalFilePath(),
                  QFileInfo(saveFolder()).canonicalFilePath());
        DataSet& table = f.shell().m_objects;
        EXPECT_TRUE(table.active());
        EXPECT_EQ(table.recordCount(), 2);
        EXPECT_EQ(table.fieldText(QStringLiteral("ObjectID")), QStringLiteral("1"));
        // The two queries get the profile's connection when it is free; when a document is held
        // they are left with none.
        const QString expected = holdDocument ? QString() : connectionString();
        EXPECT_EQ(f.shell().m_firstBranchQuery.connection(), expected);
        EXPECT_EQ(f.shell().m_secondBranchQuery.connection(), expected);
        EXPECT_EQ(markersIn(saveFolder()), QStringList());
    }
}

// Terms and questions of several objects, one of them with quotes in its identifier.
class SelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.profile();
        {
            DataSet rows;
            // The profile is addressed by its name, because the shell opens it only further down.
            rows.setConnection(connectionStringOf(QStringLiteral("Тест")));
            rows.setTableName(QStringLiteral("AlphabeticalaIndex"));
            rows.openTable();
            for (const auto& [id, term] : terms) {
                rows.append();
                rows.setField(QStringLiteral("ObjectID"), id);
                rows.setField(QStringLiteral("Term"), term);
                rows.post();
            }
            // The same data set moves on to the second table. Each question is its term with a
            // question mark, so "Атом" gives "Атом?" and the expected values can be read off one
            // list.
            rows.setTableName(QStringLiteral("Questions"));
            rows.openTable();
            for (const auto& [id, question] : terms) {
                rows.append();
                rows.setField(QStringLiteral("ObjectID"), id);
                rows.setField(QStringLiteral("Question_F"), question + QStringLiteral("?"));
                rows.setField(QStringLiteral("NumberOfTheQuestion"), qint64(1));
                rows.post();
            }
        }
        f.open();
        // This is needed and not just a check: it gives the two queries their connection, without
        // which the selections below could not run.
        ASSERT_TRUE(TestProfileFree());
    }
    ShellFixture f;
    // The quotes and the comment sign would end or alter a statement that had the identifier
    // pasted into its text. The member must stay above the list, which uses it while being
    // initialised.
    const QString odd = QStringLiteral("1\"2'3\"); --");
    // "1", "11" and "111" begin alike, so a selection by prefix instead of by the whole identifier
    // would bring in foreign rows. The rows of "11" are not next to each other either.
    const std::vector<std::pair<QString, QString>> terms = {
        {QStringLiteral("11"), QStringLiteral("Атом")},
        {QStringLiteral("1"), QStringLiteral("Мир")},
        {QStringLiteral("11"), QStringLiteral("Ядро")},
        {odd, QStringLiteral("Кавычки")},
        {QStringLiteral("111"), QStringLiteral("Чужой")}};
};

// Starts from the first row wherever the cursor stood and leaves it past the last one. An empty
// result gives an empty list.
QStringList column(DataSet& q, const QString& name) {
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldText(name);
    return out;
}

TEST_F(SelectTest, OnlyTheRowsOfThatObjectAsStored) {
    DataSet& q1 = f.shell().m_firstBranchQuery;
    DataSet& q2 = f.shell().m_secondBranchQuery;
    SelectTermsOf(q1, QStringLiteral("11"));
    EXPECT_EQ(column(q1, QStringLiteral("Term")),
              QStringList({QStringLiteral("Атом"), QStringLiteral("Ядро")}));
    EXPECT_EQ(column(q1, QStringLiteral("ObjectID")),
              QStringList({QStringLiteral("11"), QStringLiteral("11")}));
    // The terms query must not bring along columns of the questions table.
    EXPECT_FALSE(q1.hasField(QStringLiteral("Question_F")));
    // A second selection on the same query replaces the first: the two rows of "11" are gone.
    SelectTermsOf(q1, odd);
    EXPECT_EQ(column(q1, QStringLiteral("Term")), QStringList({QStringLiteral("Кавычки")}));

    SelectQuestionsOf(q2, QStringLiteral("11"));
    EXPECT_EQ(column(q2, QStringLiteral("Question_F")),
              QStringList({QStringLiteral("Атом?"), QStringLiteral("Ядро?")}));
    // A sample of the columns that SetUp did not fill; they must be in the result too.
    for (const char* c :
         {"NumberOfTheQuestion", "Answer4_F", "Question_S", "NumberOfTheCorrectAnswer_S"})
        EXPECT_TRUE(q2.hasField(QString::fromLatin1(c))) << c;
    SelectQuestionsOf(q2, odd);
    EXPECT_EQ(column(q2, QStringLiteral("Question_F")), QStringList({QStringLiteral("Кавычки?")}));
    SelectQuestionsOf(q2, QStringLiteral("12"));
    // An object without questions gives an empty result and not an error.
    EXPECT_EQ(q2.recordCount(), 0);

    // Released queries hold nothing of the profile: it is free again.
    ReleaseQueries();
    for (DataSet* q : {&q1, &q2}) {
        EXPECT_FALSE(q->active());
        EXPECT_EQ(q->connection(), QString());
    }
    // Asking again confirms the release from outside: no file of the profile is still held by a
    // query.
    EXPECT_TRUE(TestProfileFree());
}

} // namespace
