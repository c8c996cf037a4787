/*
 * Packs a profile folder into one archive file and unpacks such a file into a new profile,
 * streaming both ways through libarchive. Export lists the folder, copies the database to a
 * temporary file, then feeds headers and data to ArchiveWriter, whose callback passes the packed
 * bytes to a FileWriter; the archive has to be closed before that file is committed. Import takes
 * members in archive order, checks path and type before creating anything for them, and counts
 * bytes as they are unpacked. It builds in a hidden folder, and the rename that turns this into a
 * profile comes last, after the database has been opened and the data synced.
 */
#include "store/profilearchive.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "platform/systemerror.h"
#include "store/database.h"
#include "store/folders.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/profiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv {

namespace {

// Bytes moved per read in both directions: 262144, so a file of 600000 bytes is exported in reads
// of at most 262144, 262144 and 75712.
constexpr size_t Chunk = 1 << 18;

// Does not return, so the checks in the import can go on after a call to it as if the condition
// were ruled out.
[[noreturn]] void refuseArchive(const QString& archive, const QString& why) {
    throw FileError(QStringLiteral("Архив «%1» отклонён: %2.").arg(archive, why));
}

// libarchive gives a null text when it has recorded no error, hence the fallback wording.
QString libraryError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("ошибка библиотеки архивов");
}

// Frees readers and writers alike: archive_free dispatches on the kind of handle. For a writer not
// closed yet it also tries to close, which can still call the write callback.
struct ArchiveFree {
    void operator()(archive* a) const { archive_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// Owns a descriptor until the end of the scope, so a throw in the middle of a copy closes it as
// well; -1 means nothing to close.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A regular file opened for reading: never through a link at its name, never blocking on a
// pipe put in its place.
int openRegular(const QString& path, struct stat& st) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw readError(path, systemErrorText(errno));
    // The check is made on the open descriptor, not on the path, so what was checked is what will
    // be read even if the name is given to another file meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw readError(path, S_ISREG(st.st_mode) ? systemErrorText(error)
                                                  : QStringLiteral("это не обычный файл"));
    }
    // The caller owns the descriptor from here on; st is left filled, and the import takes the
    // archive's size from it.
    return fd;
}

// ---- export --------------------------------------------------------------------------------

struct Member {
    // Separated by "/", as the names in the archive are; the export puts the profile name in front
    // for the archive and the folder's path in front for reading.
    QString path; // below the profile folder
    bool folder;
    // The size at the time of listing. It goes into the member's header and into the progress
    // total, so the copy has to deliver this many bytes; 0 for a folder.
    qint64 size;
    qint64 mtime;
};

// The folders and regular files below the profile folder, parents before their contents; the
// database and SQLite's companions of it are taken apart, links and the rest are left out.
void listProfile(const QString& root, const QString& below, std::vector<Member>& members,
                 QStringList& leftOut) {
    const QFileInfoList entries =
        QDir(below.isEmpty() ? root : joinPath(root, below))
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        const QString path = below.isEmpty() ? name : below + u'/' + name;
        // A test by prefix, so that names made of the database's name and a suffix are skipped
        // too. It holds at the top level alone: a file of that name in a subfolder is archived
        // like others.
        if (below.isEmpty() && name.startsWith(DatabaseFileName))
            continue;
        const qint64 mtime = info.lastModified().toSecsSinceEpoch();
        // Has to come first: isDir and isFile look through a link at its target, so a link to a
        // folder would otherwise be walked into.
        if (info.isSymLink()) {
            leftOut << path;
        } else if (info.isDir()) {
            // The folder is added before the call that lists its contents, which is what puts
            // parents first; an empty folder is kept this way too.
            members.push_back({path, true, 0, mtime});
            listProfile(root, path, members, leftOut);
        } else if (info.isFile()) {
            members.push_back({path, false, info.size(), mtime});
        } else {
            leftOut << path;
        }
    }
}

// The database as it stands between two transactions, whoever has it open.
void backUpDatabase(const QString& from, const QString& to) {
    // Held to the end of the function, since the backup reads through this connection's handle.
    const std::shared_ptr<Database> source = Database::open(from);
    sqlite3* target = nullptr;
    // Throws in every case; target has to be closed before the call, as nothing else closes it.
    const auto fail = [&](const QString& why) {
        throw DatabaseError(
            QStringLiteral("Не удаётся скопировать базу данных «%1»: %2.").arg(from, why));
    };
    if (sqlite3_open_v2(QFile::encodeName(to).constData(), &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails: it carries the message and
        // still has to be closed, in this order.
        const QString why = QString::fromUtf8(sqlite3_errmsg(target));
        sqlite3_close(target);
        fail(why);
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source->handle(), "main");
    // A step of -1 copies all remaining pages in one call and ends with SQLITE_DONE. When the
    // backup could not be started, the reason is in the target connection.
    const int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
    sqlite3_backup_finish(backup);
    // Read after finish, which leaves the backup's error in the target connection, and before
    // close, which frees the text. On success it is not used.
    const QString why = QString::fromUtf8(sqlite3_errmsg(target));
    sqlite3_close(target);
    if (rc != SQLITE_DONE)
        fail(why);
}

// libarchive writes through the one file writer, so the archive appears whole or not at all.
struct WriteTarget {
    FileWriter* file;
    // What the callback caught, kept until ArchiveWriter::failed throws it again.
    std::exception_ptr error;
};

// Called by libarchive with packed bytes. An exception must not pass through the library's C
// frames, so it is stored in the target and reported as -1; the library call then fails, and check
// or failed brings the stored exception back with its own message.
la_ssize_t writeToFile(archive* a, void* data, const void* buffer, size_t length) {
    auto* target = static_cast<WriteTarget*>(data);
    try {
        target->file->write(static_cast<const char*>(buffer), qint64(length));
        return la_ssize_t(length);
    } catch (...) {
        target->error = std::current_exception();
        archive_set_error(a, EIO, "write failed");
        return -1;
    }
}

// Turns members into a packed stream. The library keeps the address of m_target from the
// constructor on, so an object of this class must stay where it is, and the FileWriter has to
// outlive it.
class ArchiveWriter {
public:
    ArchiveWriter(const QString& path, FileWriter& file) : m_path(path), m_target{&file, {}} {
        m_archive.reset(archive_write_new());
        if (!m_archive)
            throw FileError(QStringLiteral("Не удаётся создать архив «%1».").arg(path));
        archive* a = m_archive.get();
        const QString lower = path.toLower();
        int rc = ARCHIVE_OK;
        // The ending is compared in lower case, so "Backup.ZIP" is a zip as well.
        if (lower.endsWith(QStringLiteral(".zip"))) {
            rc = archive_write_set_format_zip(a);
            if (rc == ARCHIVE_OK)
                rc = archive_write_set_options(a, "hdrcharset=UTF-8");
        } else if (lower.endsWith(QStringLiteral(".tar.zst"))) {
            rc = archive_write_set_format_pax_restricted(a);
            if (rc == ARCHIVE_OK)
                rc = archive_write_add_filter_zstd(a);
        } else {
            throw FileError(QStringLiteral("Имя архива «%1» должно оканчиваться на «.tar.zst» "
                                           "или «.zip».")
                                .arg(path));
        }
        // Covers whichever step of the chosen branch failed, as each branch stops at its first
        // result that is not ARCHIVE_OK.
        check(rc);
        // Unpadded: zeros after the last zstd frame or after a zip's directory are damage.
        check(archive_write_set_bytes_in_last_block(a, 1));
        check(archive_write_open(a, &m_target, nullptr, writeToFile, nullptr));
    }

    void folder(const QString& name, qint64 mtime) { header(name, AE_IFDIR, 0755, 0, mtime); }

    // The file's bytes, exactly as many as were listed: one that changed meanwhile is an error.
    void file(const QString& name, const QString& source, qint64 size, qint64 mtime,
              const std::function<void(qint64)>& written) {
        struct stat st;
        // Opened before the header is written: a file that cannot be read stops the export before
        // its member is begun.
        const Descriptor in{openRegular(source, st)};
        // The header states the size ahead of the data, which is why the loop below counts against
        // size and not against the end of the file.
        header(name, AE_IFREG, 0644, size, mtime);
        std::vector<char> buffer(Chunk);
        qint64 done = 0;
        while (done < size) {
            // Never asks for more than is left of the listed size, so the data cannot run past
            // what the header says. A listed size of 0 reads nothing.
            const ssize_t n = ::read(in.fd, buffer.data(),
                                     size_t(std::min<qint64>(qint64(buffer.size()), size - done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw readError(source, systemErrorText(errno));
            // The end came before the listed size was reached; the member cannot be completed, so
            // the export stops.
            if (n == 0)
                throw readError(source, QStringLiteral("файл изменился во время экспорта"));
            if (archive_write_data(m_archive.get(), buffer.data(), size_t(n)) < 0)
                failed();
            done += n;
            written(n);
        }
    }

    // Writes out what the library still buffers and the archive's closing records. It is called
    // explicitly because a failure while the handle is merely freed would go unreported.
    void close() { check(archive_write_close(m_archive.get())); }

private:
    void header(const QString& name, unsigned type, int perm, qint64 size, qint64 mtime) {
        const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        const QByteArray utf8 = name.toUtf8();
        archive_entry_update_pathname_utf8(entry.get(), utf8.constData());
        archive_entry_set_filetype(entry.get(), type);
        archive_entry_set_perm(entry.get(), perm);
        archive_entry_set_size(entry.get(), size);
        archive_entry_set_mtime(entry.get(), time_t(mtime), 0);
        check(archive_write_header(m_archive.get(), entry.get()));
    }
    // libarchive's results fall below zero as they get worse, and ARCHIVE_WARN is one of the mild
    // ones: a warning passes, while ARCHIVE_FAILED and ARCHIVE_FATAL throw.
    void check(int rc) {
        if (rc < ARCHIVE_WARN)
            failed();
    }
    [[noreturn]] void failed() {
        // The exception from the file writer comes first: it says what really went wrong, where
        // the library knows only "write failed".
        if (m_target.error)
            std::rethrow_exception(m_target.error);
        throw FileError(QStringLiteral("Не удаётся записать архив «%1»: %2.")
                            .arg(m_path, libraryError(m_archive.get())));
    }

    QString m_path;
    WriteTarget m_target;
    // Declared after m_target so that it is destroyed before it: freeing an archive that was not
    // closed may still call writeToFile with that target.
    ArchivePtr m_archive;
};

// ---- import --------------------------------------------------------------------------------

// The member's path below the top folder, checked: relative, no empty part, no "." or "..",
// all below one top folder, which names the new profile.
QStringList checkedParts(const QString& archivePath, const QString& name) {
    // One trailing slash is dropped, so "P/a/" gives "P", "a", while "P/a//" keeps an empty part
    // and is refused. "P/../x" is refused for its "..", even though it might end up in a harmless
    // place.
    QString path = name;
    if (path.endsWith(u'/'))
        path.chop(1); // how a folder is spelt
    if (path.isEmpty() || path.startsWith(u'/'))
        refuseArchive(archivePath, QStringLiteral("элемент «%1» задан абсолютным путём").arg(name));
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == u'.' || part == QStringLiteral(".."))
            refuseArchive(
                archivePath,
                QStringLiteral("путь элемента «%1» выходит за пределы своей папки").arg(name));
    return parts;
}

// Flushes the whole file system the folder lies on with one call, in place of a flush per imported
// file. A folder that cannot be opened is passed over without an error.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

} // namespace

ExportResult ExportProfile(const QString& profileName, const QString& archivePath,
                           const ArchiveProgress& progress) {
    const QString folder = profileFolderOf(profileName);
    if (!folderExists(folder))
        throw FileError(QStringLiteral("Профиль «%1» не найден.").arg(profileName));
    // The journal marks an operation not finished, so the folder and the database may not agree;
    // an archive of them would carry that state along.
    if (entryExists(journalFile(folder)))
        throw FileError(QStringLiteral("В профиле «%1» осталась незавершённая операция. "
                                       "Откройте профиль, чтобы она была завершена или "
                                       "отменена, и повторите экспорт.")
                            .arg(profileName));
    const QString target = QFileInfo(archivePath).absoluteFilePath();
    // Links are resolved on both sides, so a target folder that reaches the profile through a link
    // is recognised as well.
    const QString targetFolder = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    // The slash added to both keeps names with a common beginning apart: "/save/P2/" does not
    // start with "/save/P/", but "/save/P/sub/" does.
    if ((targetFolder + u'/').startsWith(QFileInfo(folder).canonicalFilePath() + u'/'))
        throw FileError(
            QStringLiteral("Архив «%1» нельзя записать в папку самого профиля.").arg(archivePath));

    ExportResult result;
    std::vector<Member> members;
    listProfile(folder, QString(), members, result.leftOut);

    // Removed with the database copy in it when the function is left, so it has to live until the
    // copy has been packed.
    const QTemporaryDir temporary;
    if (!temporary.isValid())
        throw FileError(QStringLiteral("Не удаётся создать временную папку для экспорта: %1.")
                            .arg(temporary.errorString()));
    const QString database = joinPath(temporary.path(), DatabaseFileName);
    backUpDatabase(joinPath(folder, DatabaseFileName), database);

    // Unpacked bytes, the same unit that written counts: a database of 1000 bytes with files of
    // 300 and 200 gives 1500. Folders add 0.
    qint64 total = QFileInfo(database).size();
    for (const Member& m : members)
        total += m.size;
    qint64 done = 0;
    const auto written = [&](qint64 n) {
        done += n;
        if (progress)
            progress(done, total);
    };

    // Declared before the archive and so destroyed after it, since the archive may still write to
    // it while being freed.
    FileWriter file(QFileInfo(target).absolutePath(), target);
    ArchiveWriter archive(target, file);
    const QString top = profileName + u'/';
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The top folder goes first and the database next; the members then follow in listing order,
    // each folder ahead of its contents.
    archive.folder(profileName, QFileInfo(folder).lastModified().toSecsSinceEpoch());
    archive.file(top + DatabaseFileName, database, QFileInfo(database).size(), now, written);
    for (const Member& m : members) {
        if (m.folder)
            archive.folder(top + m.path, m.mtime);
        else
            archive.file(top + m.path, joinPath(folder, m.path), m.size, m.mtime, written);
    }
    // The order matters: closing sends the last packed bytes to the file, and committing earlier
    // would leave an archive without its end. After any throw above, commit is not reached.
    archive.close();
    file.commit();
    return result;
}

QString ImportProfile(const QString& archivePath, const ArchiveProgress& progress,
                      const ArchiveLimits& limits) {
    struct stat st;
    // Declared before the reader, so the descriptor is closed after the reader that uses it has
    // been freed.
    const Descriptor in{openRegular(archivePath, st)};
    const qint64 archiveSize = qint64(st.st_size);

    const ArchivePtr reader(archive_read_new());
    archive* a = reader.get();
    if (!a)
        throw FileError(QStringLiteral("Не удаётся прочитать архив «%1».").arg(archivePath));
    // Only formats and filters of the library itself: none starts another program.
    archive_read_support_format_tar(a);
    archive_read_support_format_zip(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_xz(a);
    // Names are UTF-8 on this system, whatever the locale of the process.
    archive_read_set_options(a, "hdrcharset=UTF-8");
    const auto failed = [&] {
        throw FileError(QStringLiteral("Не удаётся прочитать архив «%1»: %2.")
                            .arg(archivePath, libraryError(a)));
    };
    if (archive_read_open_fd(a, in.fd, 1 << 16) != ARCHIVE_OK)
        failed();

    const QString building = joinPath(saveFolder(), ImportFolderName);
    // Deleted in full, not reused, so that no file of an earlier attempt ends up in the new
    // profile.
    if (entryExists(building))
        DeleteDirectory(building); // what a killed import left; only one runs per folder
    makeFolderInside(saveFolder(), building);
    // The profile's name, empty until the first member sets it. It stands outside the lambda
    // because it is also the return value.
    QString top;
    // Refusals and errors in here leave by exception, so the rename at the end is reached only
    // when every member was accepted and written.
    BuildOrRemove(building, [&] {
        QSet<QString> seen;
        qint64 members = 0;
        qint64 total = 0;
        std::vector<char> buffer(Chunk);
        archive_entry* entry = nullptr;
        int rc;
        // A warning still delivers a usable entry, so the loop goes on; the end of the archive and
        // a real error both leave it and are told apart below.
        while ((rc = archive_read_next_header(a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
            // Counts each header, folders and the top folder included, before looking at it: with
            // a limit of 3 the fourth member is refused.
            if (++members > limits.members)
                refuseArchive(archivePath,
                              QStringLiteral("в нём больше %1 элементов").arg(limits.members));
            const char* utf8 = archive_entry_pathname_utf8(entry);
            if (!utf8)
                refuseArchive(archivePath, QStringLiteral("имя элемента не прочитать"));
            const QString name = QString::fromUtf8(utf8);
            const QStringList parts = checkedParts(archivePath, name);
            // The first member fixes the name and is checked once; later ones merely have to match
            // it, so a bad or taken name is refused before any data is unpacked.
            if (top.isEmpty()) {
                top = parts[0];
                if (!ProfileNameCorrect(top))
                    refuseArchive(archivePath,
                                  QStringLiteral("«%1» не может быть именем профиля").arg(top));
                if (ProfileExists(top))
                    throw FileError(QStringLiteral("Профиль «%1» уже существует: архив «%2» не "
                                                   "импортирован.")
                                        .arg(top, archivePath));
            } else if (parts[0] != top) {
                refuseArchive(
                    archivePath,
                    QStringLiteral("элемент «%1» лежит вне папки профиля «%2»").arg(name, top));
            }
            const unsigned type = archive_entry_filetype(entry);
            // Asked before the type, since a hard link can be recorded with the type of a regular
            // file.
            if (archive_entry_hardlink(entry))
                refuseArchive(archivePath,
                              QStringLiteral("элемент «%1» — жёсткая ссылка").arg(name));
            if (type == AE_IFLNK || archive_entry_symlink(entry))
                refuseArchive(archivePath,
                              QStringLiteral("элемент «%1» — символическая ссылка").arg(name));
            if (type != AE_IFDIR && type != AE_IFREG)
                refuseArchive(archivePath, QStringLiteral("элемент «%1» — не файл и не папка "
                                                          "(канал, устройство или сокет)")
                                               .arg(name));
            const QStringList below = parts.mid(1);
            // The top folder itself corresponds to the building folder, which exists already, so
            // there is nothing to create.
            if (below.isEmpty()) {
                if (type != AE_IFDIR)
                    refuseArchive(archivePath,
                                  QStringLiteral("«%1» должно быть папкой профиля").arg(name));
                continue;
            }
            // Rebuilt from the checked parts without a trailing slash, so a folder "P/a/" and a
            // file "P/a" both give "a" and count as the same member twice.
            const QString path = below.join(u'/');
            if (seen.contains(path))
                refuseArchive(archivePath,
                              QStringLiteral("элемент «%1» встречается дважды").arg(name));
            seen.insert(path);
            // A member may come before its folder's own.
            QString parent = building;
            // Stops before the last part: for "a/b/c.txt" it makes "a" and "a/b". These are not
            // put into seen, so the folder's own member may still follow; makeFolderInside
            // therefore has to accept a folder that exists.
            for (qsizetype i = 0; i + 1 < below.size(); ++i) {
                parent = joinPath(parent, below[i]);
                makeFolderInside(building, parent);
            }
            const QString target = joinPath(building, path);
            if (type == AE_IFDIR) {
                makeFolderInside(building, target);
                continue;
            }
            // Some archives do not state the size ahead of the data; 0 lets such a member through
            // to the loop, which counts the real bytes.
            const qint64 declared =
                archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
            const auto tooLarge = [&](qint64 size) {
                refuseArchive(archivePath,
                              QStringLiteral("элемент «%1» слишком велик (%2 байт, допустимо не "
                                             "больше %3)")
                                  .arg(name)
                                  .arg(size)
                                  .arg(limits.memberBytes));
            };
            const auto tooMuch = [&] {
                refuseArchive(archivePath,
                              QStringLiteral("в нём больше %1 байт данных").arg(limits.totalBytes));
            };
            if (declared > limits.memberBytes)
                tooLarge(declared);
            // Compared with what is left, because adding a huge declared size to total could
            // overflow. With a limit of 100 and 70 taken, 30 passes and 31 is refused.
            if (declared > limits.totalBytes - total)
                tooMuch();
            FileWriter out(building, target, 0644, FileWriter::Naming::New);
            qint64 got = 0;
            for (;;) {
                const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
                if (n < 0)
                    failed();
                if (n == 0)
                    break;
                // The declared size is just a claim, so both limits are checked again on the bytes
                // unpacked so far, before the chunk is written.
                got += n;
                if (got > limits.memberBytes)
                    tooLarge(got);
                if (got > limits.totalBytes - total)
                    tooMuch();
                out.write(buffer.data(), qint64(n));
                // Measured in packed bytes read from the archive file, as the unpacked total is
                // not known in advance; capped so that done does not exceed the archive's size.
                if (progress)
                    progress(std::min<qint64>(archive_filter_bytes(a, -1), archiveSize),
                             archiveSize);
            }
            // The flush is put off to the one syncFolder call after the loop, which keeps an
            // import of many small files fast.
            out.commit(FileWriter::Flush::Later);
            total += got;
        }
        // Anything but a proper end is an error, so a damaged archive does not pass for a shorter
        // one.
        if (rc != ARCHIVE_EOF)
            failed();
        if (top.isEmpty())
            refuseArchive(archivePath, QStringLiteral("в нём нет профиля"));
        const QString database = joinPath(building, DatabaseFileName);
        if (!fileExists(database))
            refuseArchive(archivePath,
                          QStringLiteral("в нём нет базы данных «%1»").arg(DatabaseFileName));
        // Opened just for the check, with the result dropped at once, so this reference does not
        // hold the database during the rename.
        Database::open(database); // refused when it is no database a profile may have
        // Before the rename, so that the files' data is sent to disk before the folder gets the
        // name of a profile.
        syncFolder(building);
        RenameFolder(building, profileFolderOf(top));
    });
    // Members without data report no progress and the reader may stop short of the file's last
    // byte, so the full amount is reported here.
    if (progress)
        progress(archiveSize, archiveSize);
    return top;
}

} // namespace orv
