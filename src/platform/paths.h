#pragma once
// Paths are built by one helper: parts joined by a single "/", no trailing separator.

#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

namespace orv {

QString joinPath(std::initializer_list<QString> parts);
inline QString joinPath(const QString& a, const QString& b) {
    return joinPath({a, b});
}

bool folderExists(const QString& path);
// Something stands under that name: a folder, a file, or a link (never followed, so a broken
// one counts too).
bool entryExists(const QString& path);
bool fileExists(const QString& path);

// Every entry of an open folder but "." and "..", hidden ones included, in the order the
// file system gives them; false when the folder cannot be read. The descriptor stays open.
bool entriesOfFolder(int folderFd, std::vector<std::string>& names);

QString currentDir();
// Changes the process's current directory; false when the folder cannot be entered.
bool setCurrentDir(const QString& path);

// The folder of the running executable, without trailing separator.
QString executableFolder();

} // namespace orv
