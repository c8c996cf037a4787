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

struct ProfileProblems {
    std::vector<LinkFault> danglingLinks; // a link that names no row
    std::vector<LinkFault> oneSided;      // answered where the identifier spells the path
    std::vector<LinkFault> unanswerable;  // one-sided, but the other side holds another link
    QStringList missingFolders;           // rows without their folder
    QStringList foldersWithoutRows;       // only reported: their content is the user's
    QStringList strayTermObjects;         // terms of objects that have no row
    QStringList strayQuestionObjects;     // questions of objects that have no row
    QStringList setAside; // not a fault: folders of deleted objects still waiting, whole paths

    bool empty() const;
    // Something a repair would change.
    bool repairable() const;
    // What is wrong, in a few lines for the user.
    QString describe() const;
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

// Makes the missing folders, clears links that name no row, answers one-sided links where the
// identifier spells the path, and moves terms and questions of missing objects to the
// lost-and-found object under the root (made when needed). One transaction with its folders;
// the table is reopened afterwards, or after a failure, which is raised.
void RepairProfile(DataSet& main, const QString& profileFolder, const ProfileProblems& problems);

} // namespace orv
