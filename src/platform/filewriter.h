#pragma once
// The one way the programs write a file. The bytes go to a new hidden file beside the target,
// which is then renamed over it: a link at the file's own name is replaced, never written
// through, and nobody ever reads half a file. The folders from the bound (the profile folder,
// the program folder, or the folder that holds the desktop entries) down to the file are
// entered without following a link. A path not strictly inside the bound, a link among those
// folders, a folder in the file's place or a failed write raises FileError naming the file and
// the reason, and the file stays as it was.

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace orv {

class FileWriter {
public:
    // Creates the hidden file beside path. mode is the new file's mode (less the umask).
    FileWriter(const QString& bound, const QString& path, mode_t mode = 0644);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // Removes the hidden file unless commit() put it in place.
    ~FileWriter();

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Flushes the file to disk and renames it over the target.
    void commit();

    const QString& path() const { return m_path; }

private:
    [[noreturn]] void fail(const QString& why) const;

    QString m_path;
    QByteArray m_name;     // the target's name in its folder
    QByteArray m_tempName; // the hidden file's name in the same folder
    int m_folder = -1;     // the target's folder, opened without following a link
    int m_fd = -1;
    bool m_committed = false;
};

// The whole file at once.
void writeFileInside(const QString& bound, const QString& path, const QByteArray& bytes,
                     mode_t mode = 0644);

// The folder that holds path, opened from bound down without following a link (O_DIRECTORY
// descriptor, close-on-exec); raises FileError as the writer does. The caller closes it.
int openParentInside(const QString& bound, const QString& path);

// A log the program appends to (opened for appending, created when missing): no link at its
// name nor among the folders from bound down. The caller closes the descriptor.
int openForAppendInside(const QString& bound, const QString& path);

} // namespace orv
