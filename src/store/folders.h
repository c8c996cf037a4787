#pragma once
// The folder operations of a profile. None of them shows a message; the callers decide what
// to tell the user.

#include "platform/paths.h"

#include <QString>
#include <QStringList>

namespace orv {

// What stands at a path, a link at it not followed.
EntryKind entryKind(const QString& path);

// True when the folder exists and nothing holds it: no process we may inspect has a file
// or its current directory inside it, and a rename of it succeeds now.
bool PossibleRename(const QString& folder);

// Delete and copy resolve "." and ".." on the text of a path, never through a link, follow
// no link at all below the Save folder, and raise FileError, changing nothing, for an empty
// path, a path outside their bound, or a link on the way to it.

// Removes the folder with everything in it; a link given as the folder goes itself. Bound:
// the Save folder, because the branch delete removes object folders and the profile editor
// a whole profile. The current directory is restored, or is the parent when it lay inside.
void DeleteDirectory(const QString& folder);
// Copies the source folder's content into the target, never overwriting. Bound: the Save
// folder for the source (the integration reads another profile), the open profile's folder
// for the target, which is all the integration writes. A source or target that is a link
// is refused. A link inside is copied as the link only when it leads into the copied tree
// (relative, climbing no higher than the tree's top); any other is left out. A file or
// folder that cannot be read or written raises FileError naming it and the reason, with
// what was copied so far left for the caller to remove. Afterwards the current directory
// is the source's parent.
void CopyDirectory(const QString& source, const QString& target);
// The links that copies of the named folders of folder leave out, as paths.
QStringList LinksLeftOutOfCopy(const QString& folder, const QStringList& names);

// Renames an entry of the Save folder (a folder, or a link, renamed as a link) to a name that
// is free, both strictly inside the Save folder, never replacing what stands at the new name
// and never following a link on the way; raises FileError naming both and the reason when it
// cannot, changing nothing.
void RenameFolder(const QString& from, const QString& to);
// The same, but a rename the file system refuses gives false instead of an error.
bool RenameIfFree(const QString& from, const QString& to);

// Many renames inside one folder strictly inside the Save folder, as RenameFolder does each:
// the folder is reached once, at the first rename, without following a link, and the entries
// are named in it.
class FolderRenames {
public:
    explicit FolderRenames(const QString& folder);
    ~FolderRenames();
    FolderRenames(const FolderRenames&) = delete;
    FolderRenames& operator=(const FolderRenames&) = delete;
    // Names of entries of the folder, without "/"; raises FileError as RenameFolder does.
    void rename(const QString& fromName, const QString& toName);

private:
    QString m_folder;
    int m_fd = -1;
};

} // namespace orv
