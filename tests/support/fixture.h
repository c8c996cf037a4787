#pragma once
// Test fixtures: a temporary program folder with a generated Data folder, profiles made in
// code, and a recorder that answers the platform's message boxes and modal shows.

#include "store/dataset.h"
#include "tests/support/qtprint.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace orv::test {

// The process's resident memory.
double residentMB();

// Puts the navigator's state back. The shell part of the support (shellfixture.cpp) defines
// it; the tests below the shell do not link the navigator, so there it is null.
[[gnu::weak]] void resetNavigatorState();

// <tmp>/Data (a copy of one generated Data folder) and <tmp>/Save; sets ProgramFolder and
// resets the program state, and the navigator's where it is linked. Restores the current
// directory when it goes.
class TempProgramFolder {
public:
    TempProgramFolder();
    // In memory where the system has a memory file system: for tests that make and remove
    // thousands of folders, which a disk makes slow.
    struct InMemory {};
    explicit TempProgramFolder(InMemory);
    ~TempProgramFolder();
    QString path() const { return m_dir.path(); }
    QString data() const;
    QString save() const;

private:
    void prepare();
    QTemporaryDir m_dir;
    QString m_savedCwd;
};

// A plain copy of a folder tree, for fixtures (the program's own copy refuses anything outside
// the open profile).
void copyTree(const QString& from, const QString& to);

// The Data folder that make-data writes, generated once per test program.
QString generatedDataFolder();

// A profile made in code: folder, index.mdb from the template, objects with both links.
class ProfileBuilder {
public:
    // Creates <Save>/<name> with its database and the root "1" (named rootName).
    ProfileBuilder(const QString& name, const QString& rootName = QStringLiteral("Корень"));
    ~ProfileBuilder();
    QString folder() const;
    QString database() const;
    // A child of parent on connection k: its row, both links and its folder.
    QString addChild(const QString& parent, int k, const QString& name, bool makeFolder = true);
    void setField(const QString& id, const QString& column, const QString& value);
    void setPictogram(const QString& id, int level, const QImage& picture);
    // Closes the builder's own data set, so the database file is not held.
    void release();

private:
    QString m_name;
    std::unique_ptr<DataSet> m_table;
    DataSet& table();
};

// A profile made in code in a temporary program folder, made the open profile, and read by a
// table of its own as the navigator reads it.
class ProfileInTable {
public:
    explicit ProfileInTable(const QString& name);
    // Releases the builder's data set and opens the table on the profile's database.
    DataSet& open();
    TempProgramFolder program;
    std::unique_ptr<ProfileBuilder> profile;
    DataSet table;
};

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);
// Every entry below the folder, sorted, by its path from the folder: "… = content" for a file,
// "… -> target" for a link (listed, never followed), "…/" for a folder, "… (other)" else.
QStringList treeContent(const QString& folder);

// A small picture for a pictogram, filled with one colour.
QImage solidPicture(int w, int h, QColor colour);

// Records message boxes, error boxes and shell opens; answers modal shows.
class UiRecorder {
public:
    UiRecorder();
    ~UiRecorder();
    QStringList messages;
    QStringList errors;
    QStringList questions;
    bool confirmAnswer = false; // the answer to every question: "Нет" unless a test says
    QStringList opened;
    QString openFailure; // why the desktop's opener fails, empty: it opens everything
    QStringList started;
    bool startSucceeds = true;
    std::vector<QPoint> cursorMoves;
    // Called for a modal show; the default answers by rejecting the dialog.
    std::function<int(QDialog*)> onModal;
    std::vector<QDialog*> shown;
};

// Makes the database refuse chosen writes, as a failure in the middle of a change would: a
// temporary trigger "refuse" (no file may hold a trigger) on the connection of the file open
// now and on every connection opened while this lives. `trigger` is what follows the name:
// "BEFORE UPDATE ON Main BEGIN SELECT RAISE(ABORT, 'refused'); END".
class RefusingTrigger {
public:
    RefusingTrigger(const QString& databaseFile, const QString& trigger);
    ~RefusingTrigger();
    RefusingTrigger(const RefusingTrigger&) = delete;
    RefusingTrigger& operator=(const RefusingTrigger&) = delete;

private:
    QString m_file;
};

// Sets the current directory back when it goes.
class CwdGuard {
public:
    CwdGuard();
    ~CwdGuard();

private:
    QString m_dir;
};

} // namespace orv::test
