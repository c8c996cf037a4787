#pragma once
// A profile as a whole: the entries of the Save folder, whether an entry is a profile, the
// name of its root, and renaming it.

#include <QFileInfoList>
#include <QString>
#include <functional>

namespace orv {

class DataSet;

// Every entry of the Save folder, hidden ones included: folders first, then files, each in
// Russian text order.
QFileInfoList saveFolderEntries();

// True when the entry is a folder holding a readable database "index.mdb". A file, a
// folder without it, or a file that is no database is not a profile.
bool IsProfile(const QString& name);
QString notAProfileMessage(const QString& name);

// ObjectName of the profile's root, read through the data set, which is unbound afterwards.
QString ReadRootName(DataSet& table, const QString& profileName);
// Gives the profile folder the new name and the root the new root name, together: when the
// root cannot be renamed the folder gets its old name back and the error goes on. The data
// set is unbound afterwards.
void RenameProfile(DataSet& table, const QString& oldName, const QString& newName,
                   const QString& rootName);

// Makes the profile: its folder with the root's folder "1" and a copy of the template
// "New.bas" whose root row is named rootName. It is built under a hidden name in Save and
// renamed into place when whole, so a failure or a kill never leaves part of a profile under
// its name; a failure removes what it made and raises the error naming what failed. The
// data set is unbound afterwards.
void CreateProfile(DataSet& table, const QString& name, const QString& rootName);
// Runs build, which makes a profile in the hidden folder building; when it fails, the folder
// goes, and the error raised names what stopped it and a failed clean-up after it.
void BuildOrRemove(const QString& building, const std::function<void()>& build);
// The hidden folder a profile is built in ("§" is in no profile name).
inline const QString NewProfileFolderName = QStringLiteral(".§NEW§");

} // namespace orv
