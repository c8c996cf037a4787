#pragma once
// Where a profile and its objects live on disk. Every path of the store is built here.

#include <QSize>
#include <QString>

namespace orv {

QString dataFolder();                  // ProgramFolder/Data
QString dataFile(const QString& name); // ProgramFolder/Data/name
QString saveFolder();                  // ProgramFolder/Save
// A profile name and an object identifier each name one folder: an empty one, ".", ".."
// or one holding "/" raises FileError here and in everything built on these.
QString profileFolderOf(const QString& profileName);
QString profileFolder(); // of ProfileName
QString objectFolderIn(const QString& profileFolder, const QString& objectId);
QString objectFolder(const QString& objectId); // in the open profile
// Pictogram used at drawing level 1..3, below an object folder.
QString pictogramFile(const QString& objectFolder, int level);
// Its size in pixels: 391 x 299 at the centre (3), 130 x 100 (2), 43 x 33 (1).
QSize pictogramSize(int level);
QString pictogramFolder(const QString& objectFolder);

QString databasePathOf(const QString& profileName); // value for DatabasePath
// The "connection string" of a data set: the database file of DatabasePath.
QString connectionString();
QString connectionStringOf(const QString& profileName);

inline const QString DatabaseFileName = QStringLiteral("index.mdb");
inline const QString RootObjectID = QStringLiteral("1");
inline const QString NoLink = QStringLiteral("0");

} // namespace orv
