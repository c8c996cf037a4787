#pragma once
// What a profile holds, read straight from its database and folders, and a tree whose every
// object carries a tag in each of its places, so a test can follow an object's contents.

#include "tests/support/fixture.h"

#include <QString>
#include <QStringList>

namespace orv::test {

void addTerm(const QString& database, const QString& objectId, const QString& term);
void addQuestion(const QString& database, const QString& objectId, int number,
                 const QString& question);
// A row of Results as a finished test stores it; time in the stored form.
void addResult(const QString& database, const QString& objectId, const QString& time, double score,
               int questions, int wrongClicks);

// A child whose name, term, question, result and file "notes.txt" all carry its identifier as
// tag.
QString addTaggedChild(ProfileBuilder& profile, const QString& parent, int k);
// The tree of the branch tests: 1 - 12 (12 - 123 - 1234, 12 - 125 - 1253) and 1 - 13; every
// object but the root is tagged. 1253 also has a subfolder with a file.
void buildBranchTree(ProfileBuilder& profile);

// One object as the profile holds it: name, the six links, terms, questions, results and the
// content of its "notes.txt" ("-" without a folder). Empty when there is no row.
QStringList objectContent(const QString& profileFolder, const QString& objectId);
// The same for an object tagged tag with these links.
QStringList taggedContent(const QString& tag, const QStringList& links);

// Everything in the profile: every row of the four tables and every entry below its folder
// (files with their content, links with their target), each list sorted.
struct ProfileContent {
    QStringList main;
    QStringList terms;
    QStringList questions;
    QStringList results;
    QStringList entries;
    bool operator==(const ProfileContent&) const = default;
};
ProfileContent contentOf(const QString& profileFolder);
void PrintTo(const ProfileContent& c, std::ostream* os);

} // namespace orv::test
