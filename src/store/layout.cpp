#include "store/layout.h"

#include "platform/paths.h"
#include "store/state.h"

namespace orv {

QString dataFolder() {
    return joinPath(State.ProgramFolder, QStringLiteral("Data"));
}
QString dataFile(const QString& name) {
    return joinPath(dataFolder(), name);
}
QString saveFolder() {
    return joinPath(State.ProgramFolder, QStringLiteral("Save"));
}
QString profileFolderOf(const QString& profileName) {
    return joinPath(saveFolder(), profileName);
}
QString profileFolder() {
    return profileFolderOf(State.ProfileName);
}
QString objectFolderIn(const QString& profileFolder, const QString& objectId) {
    return joinPath(profileFolder, objectId);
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
QString databasePathOf(const QString& profileName) {
    return joinPath(profileName, DatabaseFileName);
}
QString connectionString() {
    return joinPath(saveFolder(), State.DatabasePath);
}
QString connectionStringOf(const QString& profileName) {
    return joinPath(saveFolder(), databasePathOf(profileName));
}

} // namespace orv
