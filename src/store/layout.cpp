#include "store/layout.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "session/programstate.h"

namespace orv {

namespace {

// A profile name or object identifier names exactly one folder below its parent: an empty
// one, ".", ".." or one with a "/" would make the path the parent itself or a folder
// elsewhere, and a deletion there would take far more than one object or profile.
const QString& folderName(const QString& name, const QString& parent, const char* what) {
    if (name.isEmpty() || name == u'.' || name == QStringLiteral("..") || name.contains(u'/') ||
        name.contains(QChar(0)))
        throw FileError(
            QStringLiteral("%1 «%2» в папке «%3».").arg(QString::fromUtf8(what), name, parent));
    return name;
}

const QString& checkedProfileName(const QString& name) {
    return folderName(name, saveFolder(), "Недопустимое имя профиля");
}

} // namespace

QString dataFolder() {
    return joinPath(State.ProgramFolder, DataFolderName);
}
QString dataFile(const QString& name) {
    return joinPath(dataFolder(), name);
}
QString saveFolder() {
    return joinPath(State.ProgramFolder, SaveFolderName);
}
QString profileFolderOf(const QString& profileName) {
    return joinPath(saveFolder(), checkedProfileName(profileName));
}
QString profileFolder() {
    return profileFolderOf(State.ProfileName);
}
QString objectFolderIn(const QString& profileFolder, const QString& objectId) {
    return joinPath(profileFolder,
                    folderName(objectId, profileFolder, "Недопустимый идентификатор объекта"));
}
QString objectFolder(const QString& objectId) {
    return objectFolderIn(profileFolder(), objectId);
}
QString pictogramFolder(const QString& objectFolder) {
    return joinPath(objectFolder, QStringLiteral("Qel_Data_file"));
}
QString pictogramFile(const QString& objectFolder, int level) {
    return joinPath(pictogramFolder(objectFolder), QStringLiteral("navigator%1.jpg").arg(level));
}
QSize pictogramSize(int level) {
    static const QSize sizes[4] = {{0, 0}, {43, 33}, {130, 100}, {391, 299}};
    return level >= 1 && level <= 3 ? sizes[level] : QSize();
}
QString databasePathOf(const QString& profileName) {
    return joinPath(checkedProfileName(profileName), DatabaseFileName);
}
QString connectionString() {
    return joinPath(saveFolder(), State.DatabasePath);
}
QString connectionStringOf(const QString& profileName) {
    return joinPath(saveFolder(), databasePathOf(profileName));
}

} // namespace orv
