#pragma once
// Paths are built by one helper: parts joined by a single "/", no trailing separator.

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The program folder's two folders: the program's resources, and the profiles.
inline const QString DataFolderName = QStringLiteral("Data");
inline const QString SaveFolderName = QStringLiteral("Save");

QString joinPath(std::initializer_list<QString> parts);
inline QString joinPath(const QString& a, const QString& b) {
    return joinPath({a, b});
}

// Whether a name fits one entry of a folder: at most 255 bytes as the file system spells it.
bool fitsOneName(const QString& name);

bool folderExists(const QString& path);
// Something stands under that name: a folder, a file, or a link (never followed, so a broken
// one counts too).
bool entryExists(const QString& path);
bool fileExists(const QString& path);

// Calls visit with the name, in the file system's bytes, of every entry of an open folder but
// "." and "..", hidden ones included, in the order the file system gives them, and whether it
// is a folder itself (a link is not; told without a stat wherever the listing knows the
// kind); false when the folder cannot be read. The descriptor stays open.
bool visitEntriesOf(int folderFd,
                    const std::function<void(const char* name, bool isFolder)>& visit);
// What stands at a path or in a folder's listing; a link is never followed.
enum class EntryKind { None, Folder, File, Link, Other };
// The kind that an lstat's st_mode tells.
EntryKind entryKindOfMode(unsigned mode);
// "." or "..", which no listing visits.
bool isDotEntry(const char* name);
// The kind of a listed entry: as the listing tells it (a dirent's d_type), or by an lstat of
// the name in the folder where the file system does not say.
EntryKind listedEntryKind(int folderFd, const char* name, unsigned char listedType);
// visitEntriesOf with the kind of each entry (never None), a link told apart. A listing that
// fails half-way is false, never a short listing.
bool visitEntryKindsOf(int folderFd,
                       const std::function<void(const char* name, EntryKind kind)>& visit);
// The same for a folder given by its path in the file system's bytes.
bool visitEntries(const char* folder,
                  const std::function<void(const char* name, bool isFolder)>& visit);
// The names alone.
bool entriesOfFolder(int folderFd, std::vector<std::string>& names);

// An absolute path in the file system's bytes with "." and ".." resolved on the text alone
// (resolving ".." through a link would lead wherever the link points); no doubled or trailing
// "/". A relative path is taken against the current directory.
std::string normalisedPath(const QString& path);
// The non-empty parts of a path between its "/".
std::vector<std::string> pathParts(std::string_view path);
// Whether path names folder or something below it ("/a/13" does not lie in "/a/135").
bool pathWithin(std::string_view path, std::string_view folder);

QString currentDir();
// Changes the process's current directory; false when the folder cannot be entered.
bool setCurrentDir(const QString& path);

// The folder of the running executable, without trailing separator.
QString executableFolder();

} // namespace orv
