#pragma once
// A whole profile as one archive file (.tar.zst or .zip, through libarchive), to back it up or
// carry it to another machine. The members are "<profile>/…": the database, copied with
// SQLite's online backup so that it is consistent even while the profile is open, and every
// folder and regular file of the profile folder. An archive is input from others: its import
// writes only below a new profile folder, built under a hidden name and renamed into place
// when whole, takes nothing but folders and regular files, and bounds every size.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace orv {

// Bytes done of the bytes there are; called now and then while a profile is written or read.
using ArchiveProgress = std::function<void(qint64 done, qint64 total)>;

// What an export leaves out: links and entries that are neither folder nor regular file, by
// their path in the profile folder. A link is never followed and an import never makes one.
struct ExportResult {
    QStringList leftOut;
};

// Writes the profile into archivePath, whose ending (".tar.zst" or ".zip") says the kind; the
// file appears whole or not at all. Refused for a profile with a change left half done (its
// journal), and for an archive inside the profile folder itself.
ExportResult ExportProfile(const QString& profileName, const QString& archivePath,
                           const ArchiveProgress& progress = {});

// The most an import takes: bytes of one member, bytes of all, members.
struct ArchiveLimits {
    qint64 memberBytes = 8ll << 30;
    qint64 totalBytes = 64ll << 30;
    qint64 members = 2'000'000;
};

// Reads an archive that ExportProfile wrote into a new profile of the Save folder named by its
// top folder, and returns that name. Refused (FileError naming the archive and the reason,
// nothing left in the Save folder) when the name is no profile name or is taken, a member
// lies outside that top folder or names "." or "..", is a link, a hard link, a pipe, a device
// or anything but a folder or regular file, comes twice, or exceeds a limit, or when the
// archive holds no database. The caller runs the profile check on the new profile.
QString ImportProfile(const QString& archivePath, const ArchiveProgress& progress = {},
                      const ArchiveLimits& limits = {});

// The hidden folder an import builds in ("§" is in no profile name).
inline const QString ImportFolderName = QStringLiteral(".§IMPORT§");

} // namespace orv
