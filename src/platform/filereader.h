#pragma once
// The one way the program reads a file it did not just write itself: regular files only
// (a pipe, a device or a folder is refused, never waited on or read without end), opened
// without blocking, and never more than the limit the caller gives for that kind of file.

#include "platform/errors.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace orv {

struct FileLimit {
    qint64 maxBytes;
    bool cutLonger = false; // a longer file gives its first maxBytes instead of an error
};

// The file's bytes. Raises FileError, whose message names the file and the reason, when
// the file is missing, is not a regular file, is longer than the limit or cannot be read.
QByteArray readFile(const QString& path, FileLimit limit);
// The same, but nothing at all at the path gives no value instead of an error.
std::optional<QByteArray> readFileIfPresent(const QString& path, FileLimit limit);

// The error of a file that cannot be read, naming it and the reason.
FileError readError(const QString& path, const QString& why);

} // namespace orv
