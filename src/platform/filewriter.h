#pragma once
// The one way the programs write a file. The bytes go to a new hidden file beside the target,
// which is then renamed over it: a link at the file's own name is replaced, never written
// through, and nobody ever reads half a file. A file that must be new is made at its own name
// instead, which nothing may hold yet. The folders from the bound (the profile folder,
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
    // How the file takes its name.
    enum class Naming {
        Replace, // written beside it and renamed over whatever file or link stands there
        New,     // made at the name, which must be free (O_EXCL never follows a link there):
                 // for the many files of a copy into a folder of its own, or a name just cleared
    };
    // mode is the new file's mode (less the umask).
    FileWriter(const QString& bound, const QString& path, mode_t mode = 0644,
               Naming naming = Naming::Replace);
    // The file name in a folder the caller has opened without following a link (a copy that
    // walks by descriptors); the folder descriptor stays the caller's. shownPath is the path
    // messages name.
    FileWriter(int folder, const QByteArray& name, const QString& shownPath, mode_t mode,
               Naming naming);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // Removes what it wrote unless commit() put it in place.
    ~FileWriter();

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Writes what is left to read of an open file, in the kernel where the file systems allow
    // it; a failed read raises the reader's FileError naming source.
    void writeFrom(int fd, const QString& source);

    enum class Flush {
        ToDisk, // synced before the rename: the file is whole after a crash of the machine too
        Later,  // left to the system: for the many files of a copy, which is a whole only when
                // its caller has put its folder in place
    };
    // Closes the file and, when it replaces, renames it over the target.
    void commit(Flush flush = Flush::ToDisk);

    const QString& path() const { return m_path; }

private:
    void create(mode_t mode, Naming naming);
    void releaseFolder();
    [[noreturn]] void fail(const QString& why) const;

    QString m_path;
    QByteArray m_name;     // the target's name in its folder
    QByteArray m_tempName; // the name written to: a hidden one beside, or the name itself
    int m_folder = -1;     // the target's folder, opened without following a link
    bool m_ownsFolder = true;
    int m_fd = -1;
    bool m_committed = false;
};

// The whole file at once.
void writeFileInside(const QString& bound, const QString& path, const QByteArray& bytes,
                     mode_t mode = 0644);

// Makes the folder at path, its parent reached as the writer reaches a file's folder. True
// when it was made, false when a folder stands there already; a link or a file in its place
// or a failed creation raises FileError naming the folder and the reason.
bool makeFolderInside(const QString& bound, const QString& path);

// The folder that holds path, opened from bound down without following a link (O_DIRECTORY
// descriptor, close-on-exec); raises FileError as the writer does. The caller closes it.
int openParentInside(const QString& bound, const QString& path);

// A log the program appends to (opened for appending, created when missing): no link at its
// name nor among the folders from bound down. The caller closes the descriptor.
int openForAppendInside(const QString& bound, const QString& path);

} // namespace orv
