#pragma once
// Paths are built by one helper: parts joined by a single "/", no trailing separator.

#include <QString>
#include <initializer_list>

namespace orv {

QString joinPath(std::initializer_list<QString> parts);
inline QString joinPath(const QString& a, const QString& b) {
    return joinPath({a, b});
}

bool folderExists(const QString& path);
bool fileExists(const QString& path);

QString currentDir();
// Changes the process's current directory; false when the folder cannot be entered.
bool setCurrentDir(const QString& path);

// The folder of the running executable, without trailing separator.
QString executableFolder();

} // namespace orv
