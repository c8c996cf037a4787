#pragma once
// A profile as a whole: the entries of the Save folder, whether an entry is a profile, the
// name of its root, and renaming it.

#include <QFileInfoList>
#include <QString>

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

} // namespace orv
