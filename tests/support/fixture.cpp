/*
 * Builds the surroundings a test runs in and takes them down again. A temporary program folder
 * gets a copy of the generated data and becomes the folder in the global State; profiles are then
 * made inside it through the store's own functions, so the program folder must exist first and go
 * last. The recorder and the refusing trigger work through process-wide hooks, which their
 * destructors clear, so two of a kind must not overlap.
 */
#include "tests/support/fixture.h"

#include "make-data/generator.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::test {

// The second field of statm is the resident size in pages: 25600 pages of 4096 bytes give 100.
// Zero means that it could not be read.
double residentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1048576 : 0;
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The rest of the path keeps its leading slash, so `from` must not end in one: from "/a",
        // the entry "/a/b/c" becomes `to` + "/b/c".
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else
            QFile::copy(src, dst);
    }
}

QString generatedDataFolder() {
#ifdef ORV_BUILT_DATA
    // Data made by the build is taken only when its stamp file is there; otherwise the folder is
    // generated below.
    if (fileExists(QStringLiteral(ORV_BUILT_DATA "/.stamp")))
        return QStringLiteral(ORV_BUILT_DATA);
#endif
    // Static, so the folder lasts until the program ends and every later call gets the same one.
    // `done` is set only after the writing returns, so a call that threw is tried again by the
    // next.
    static QTemporaryDir dir;
    static bool done = false;
    if (!done) {
        data::writeDataFolder(dir.path() + QStringLiteral("/Data"));
        done = true;
    }
    return dir.path() + QStringLiteral("/Data");
}

static void resetNavigatorIfLinked() {
    if (resetNavigatorState)
        resetNavigatorState();
}

static QString memoryFolder() {
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
               ? shm + QStringLiteral("/Orvanta-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/Orvanta-XXXXXX");
}

TempProgramFolder::TempProgramFolder(InMemory) : m_dir(memoryFolder()), m_savedCwd(currentDir()) {
    prepare();
}

TempProgramFolder::TempProgramFolder() : m_savedCwd(currentDir()) {
    prepare();
}

// ProgramFolder is set after the resets, so it stands whatever they put back.
void TempProgramFolder::prepare() {
    copyTree(generatedDataFolder(), data());
    QDir().mkpath(save());
    resetProgramState();
    resetNavigatorIfLinked();
    State.ProgramFolder = path();
}

TempProgramFolder::~TempProgramFolder() {
    // The current directory is left before m_dir, destroyed after this body, removes the folder.
    setCurrentDir(m_savedCwd);
    resetProgramState();
    resetNavigatorIfLinked();
}

QString TempProgramFolder::data() const {
    return path() + QStringLiteral("/Data");
}
QString TempProgramFolder::save() const {
    return path() + QStringLiteral("/Save");
}

ProfileBuilder::ProfileBuilder(const QString& name, const QString& rootName) : m_name(name) {
    QDir().mkpath(folder() + QStringLiteral("/1"));
    // The template must be in place before setField, which opens the database through table().
    QFile::copy(dataFile(QStringLiteral("New.bas")), database());
    setField(RootObjectID, QStringLiteral("ObjectName"), rootName);
}

ProfileBuilder::~ProfileBuilder() = default;

QString ProfileBuilder::folder() const {
    return profileFolderOf(m_name);
}
QString ProfileBuilder::database() const {
    return connectionStringOf(m_name);
}

// Opened at the first use and kept open until release(); a later use opens it anew.
DataSet& ProfileBuilder::table() {
    if (!m_table) {
        m_table = std::make_unique<DataSet>();
        m_table->setConnection(database());
        m_table->openTable();
    }
    return *m_table;
}

void ProfileBuilder::release() {
    m_table.reset();
}

QString ProfileBuilder::addChild(const QString& parent, int k, const QString& name,
                                 bool makeFolder) {
    const QString id = childObjectId(parent, k);
    if (CreateChild(table(), folder(), parent, k, name) != Creation::Created)
        throw Error(QStringLiteral("cannot create ") + id);
    // CreateChild has made the row and the links by now; without the folder the object stands in
    // the database alone.
    if (!makeFolder)
        QDir(objectFolderIn(folder(), id)).removeRecursively();
    return id;
}

void ProfileBuilder::setField(const QString& id, const QString& column, const QString& value) {
    DataSet& t = table();
    // The edit goes to the row locate() stops at, so a missing id throws before anything is
    // changed.
    if (!t.locate(QStringLiteral("ObjectID"), id))
        throw Error(QStringLiteral("no row ") + id);
    t.edit();
    t.setField(column, value);
    t.post();
}

void ProfileBuilder::setPictogram(const QString& id, int level, const QImage& picture) {
    const QString objFolder = objectFolderIn(folder(), id);
    QDir().mkpath(pictogramFolder(objFolder));
    writeJpeg(picture, folder(), pictogramFile(objFolder, level));
}

// The program member is built before this body and resets the state, so the names set here last.
// The members go in reverse order: table, profile, then the folder that holds their database.
ProfileInTable::ProfileInTable(const QString& name) {
    State.ProfileName = name;
    State.DatabasePath = databasePathOf(name);
    profile = std::make_unique<ProfileBuilder>(name);
}

DataSet& ProfileInTable::open() {
    profile->release();
    table.setConnection(connectionString());
    table.openTable();
    return table;
}

QImage solidPicture(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The hooks capture this recorder, so it must stay in place while they are set. The destructor
// puts back default hooks, not those found here.
UiRecorder::UiRecorder() {
    DesktopHooks& h = desktopHooks();
    h.messageBox = [this](const QString& t) { messages << t; };
    h.errorBox = [this](const QString& t) { errors << t; };
    h.confirmBox = [this](const QString& t) {
        questions << t;
        return confirmAnswer;
    };
    h.showModal = [this](QDialog* d) {
        // Only the pointer is kept; it is of use after the show only while the dialog lives.
        shown.push_back(d);
        return onModal ? onModal(d) : int(QDialog::Rejected);
    };
    h.shellOpen = [this](const QString& t) {
        opened << t;
        return openFailure;
    };
    h.shellStart = [this](const QString& p, const QString&) {
        started << p;
        return startSucceeds;
    };
    h.setCursorPos = [this](const QPoint& p) { cursorMoves.push_back(p); };
}

UiRecorder::~UiRecorder() {
    desktopHooks() = DesktopHooks{};
}

RefusingTrigger::RefusingTrigger(const QString& databaseFile, const QString& trigger)
    : m_file(databaseFile) {
    // A temporary trigger belongs to one connection, so the hook serves those opened later and the
    // exec the one open now. Where open() makes a new connection both run, and IF NOT EXISTS lets
    // the second pass. The hook holds its own copy of the text, as it outlives this constructor.
    const QString sql = QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS refuse ") + trigger;
    Database::openHook() = [sql](Database& db) { db.exec(sql); };
    Database::open(databaseFile)->exec(sql);
}

RefusingTrigger::~RefusingTrigger() {
    // The hook goes first, or an open() below could make the trigger again.
    Database::openHook() = nullptr;
    if (QFileInfo::exists(m_file))
        Database::open(m_file)->exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.refuse"));
}

CwdGuard::CwdGuard() : m_dir(currentDir()) {}
CwdGuard::~CwdGuard() {
    setCurrentDir(m_dir);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList treeContent(const QString& folder) {
    QStringList out;
    // The System filter also lists broken links, pipes and sockets.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(folder.size());
        struct stat st;
        // lstat describes a link itself, where stat would describe its target.
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path;
        if (S_ISLNK(st.st_mode))
            out << rel + QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        else if (S_ISREG(st.st_mode))
            out << rel + QStringLiteral(" = ") + QString::fromUtf8(readFile(path));
        else
            out << rel + QString::fromLatin1(S_ISDIR(st.st_mode) ? "/" : " (other)");
    }
    // The order of a directory listing is not fixed; sorted, two trees can be compared as lists.
    out.sort();
    return out;
}

} // namespace orv::test
