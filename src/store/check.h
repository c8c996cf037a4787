#pragma once
// The invariants of a profile, checked at every open: every link names a row and is answered
// by the other side, every row has its folder, no folder of an object is left without its
// row, terms, questions and results belong to rows. What fails is returned as data; the
// repair is in store/repair.h, the words the user reads in editing/profilecheck.h.

#include "store/folderlisting.h"

#include <QString>
#include <QStringList>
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
    QStringList strayResultObjects;      // test results of objects that have no row
    QStringList setAside; // not a fault: folders of deleted objects still waiting, whole paths

    bool empty() const;
    // Something a repair would change.
    bool repairable() const;
    // A fault that leads outside the profile: it must not be opened as it is.
    bool leadsOutside() const;
};

// Reads the open table of Main (the cursor is put back), the profile folder's entries and the
// object identifiers of the terms and questions. The one listing of the folder at an open
// also finds the set-aside folders.
ProfileProblems CheckProfile(DataSet& main, const QString& profileFolder);
// The same with a listing started earlier.
ProfileProblems CheckProfile(DataSet& main, FolderListing& listing);

} // namespace orv
