#pragma once
// The invariants of a profile, checked at every open: every link names a row and is answered
// by the other side, every row has its folder, no folder of an object is left without its
// row, terms and questions belong to rows. A repair that loses nothing is offered where they
// fail.

#include <QString>
#include <QStringList>
#include <memory>
#include <thread>
#include <vector>

namespace orv {

class DataSet;

struct LinkFault {
    QString from;   // the row holding the link
    int connection; // 1..6
    QString to;     // the value stored there
};

// A row whose ObjectID is no identifier: null, empty, too long, or not digits.
struct BadIdRow {
    int position; // in the table the check read
    QString id;   // as stored (null reads as empty)
    QString name;
};

struct ProfileProblems {
    std::vector<LinkFault> danglingLinks; // a link that names no row
    std::vector<LinkFault> oneSided;      // answered where the identifier spells the path
    std::vector<LinkFault> unanswerable;  // one-sided, but the other side holds another link
    QStringList missingFolders;           // rows without their folder
    QStringList linkedFolders;            // a link under an identifier's name: it may lead anywhere
    QStringList blockedFolders;           // a file or the like where a row's folder goes
    std::vector<BadIdRow> badIds;
    QStringList foldersWithoutRows;      // holding files: the user's
    QStringList emptyFoldersWithoutRows; // what a killed creation of an older version left
    QStringList strayTermObjects;        // terms of objects that have no row (empty: none at all)
    QStringList strayQuestionObjects;    // questions of objects that have no row
    QStringList setAside; // not a fault: folders of deleted objects still waiting, whole paths

    bool empty() const;
    // Something a repair would change.
    bool repairable() const;
    // A fault that leads outside the profile: it must not be opened as it is.
    bool leadsOutside() const;
    // What is wrong, in a few lines for the user.
    QString describe() const;
    // What the repair would do, for the question that offers it.
    QString repairPlan() const;
};

// The profile folder's listing, made on a thread of its own from construction on: at an
// open it is started once the recovery of an interrupted change (which may still move
// folders) is done, and runs beside the reading of the table. Joined at destruction.
class FolderListing {
public:
    explicit FolderListing(const QString& profileFolder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    const QString& profileFolder() const { return m_profileFolder; }
    struct Result;
    // Joins the thread; raises what the listing raised.
    Result& wait();

private:
    QString m_profileFolder;
    std::unique_ptr<Result> m_result;
    std::thread m_thread;
};

// Reads the open table of Main (the cursor is put back), the profile folder's entries and the
// object identifiers of the terms and questions. The one listing of the folder at an open
// also finds the set-aside folders.
ProfileProblems CheckProfile(DataSet& main, const QString& profileFolder);
// The same with a listing started earlier.
ProfileProblems CheckProfile(DataSet& main, FolderListing& listing);

// The name of the object under the root that receives terms and questions of lost objects.
QString lostAndFoundName();

// The name a link or a file in an object folder's place is given by the repair.
QString notAFolderName(const QString& profileFolder, const QString& id);

// Puts links and files in object folders' places aside, makes the missing folders, clears
// links that name no row, answers one-sided links where the identifier spells the path and
// removes empty folders without rows. What has lost its place goes to the lost-and-found
// object under the root (made when needed): terms and questions of missing objects, rows with
// a bad identifier (with their folder, found under that identifier's name) and folders
// without rows that hold files, each of these two as a new object below it. One journaled
// change with its folders; the table is reopened afterwards, or after a failure, which is
// raised.
void RepairProfile(DataSet& main, const QString& profileFolder, const ProfileProblems& problems);

} // namespace orv
