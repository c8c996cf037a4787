#include "store/profiles.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "platform/systemerror.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace orv {

namespace {

// However the work on a profile's database ends, the file is not left held.
struct Unbound {
    DataSet& table;
    ~Unbound() {
        table.close();
        table.setConnection(QString());
    }
};

// Opens Main of the profile and moves to its root row.
void openRoot(DataSet& table, const QString& profileName) {
    table.setConnection(connectionStringOf(profileName));
    table.setTableName(tables::Main);
    table.openTable();
    if (!table.locate(col::ObjectID, RootObjectID))
        throw DatabaseError(QStringLiteral("В базе данных «%1» нет корневого объекта «%2».")
                                .arg(connectionStringOf(profileName), RootObjectID));
}

void makeFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        throw FileError(
            QStringLiteral("Не удаётся создать папку «%1»: %2.").arg(path, systemErrorText(errno)));
}

} // namespace

QFileInfoList saveFolderEntries() {
    QFileInfoList entries =
        QDir(saveFolder())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Unsorted);
    const TextOrder textOrder;
    std::stable_sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        if (a.isDir() != b.isDir())
            return a.isDir();
        const int order = textOrder.compare(a.fileName(), b.fileName());
        return order != 0 ? order < 0 : a.fileName() < b.fileName();
    });
    return entries;
}

bool IsProfile(const QString& name) {
    const QString folder = profileFolderOf(name);
    if (!QFileInfo(folder).isDir())
        return false;
    // An SQLite file begins with these sixteen bytes; anything else would fail on opening.
    QFile file(connectionStringOf(name));
    static const QByteArray header("SQLite format 3\0", 16);
    return QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly) &&
           file.read(header.size()) == header;
}

QString notAProfileMessage(const QString& name) {
    return QStringLiteral("«%1» не является профилем:\nв нём нет базы данных «%2».")
        .arg(name, DatabaseFileName);
}

QString ReadRootName(DataSet& table, const QString& profileName) {
    const Unbound unbound{table};
    openRoot(table, profileName);
    return table.fieldText(col::ObjectName);
}

void RenameProfile(DataSet& table, const QString& oldName, const QString& newName,
                   const QString& rootName) {
    const QString from = profileFolderOf(oldName);
    const QString to = profileFolderOf(newName);
    const bool move = oldName != newName;
    if (move)
        RenameFolder(from, to);
    try {
        const Unbound unbound{table};
        openRoot(table, newName);
        table.edit();
        table.setField(col::ObjectName, rootName);
        table.post();
    } catch (...) {
        // The user sees what stopped the change, not a failure of the way back.
        const std::exception_ptr original = std::current_exception();
        if (move) {
            try {
                RenameFolder(to, from);
            } catch (...) {
            }
        }
        std::rethrow_exception(original);
    }
}

void CreateProfile(DataSet& table, const QString& name, const QString& rootName) {
    const QString folder = profileFolderOf(name);
    const QString building = joinPath(saveFolder(), NewProfileFolderName);
    DeleteDirectory(building); // what a killed creation left; only one copy runs per folder
    makeFolder(building);
    try {
        makeFolder(objectFolderIn(building, RootObjectID));
        // Read through the bounded reader: a pipe in the template's place is refused at once.
        const QString database = joinPath(building, DatabaseFileName);
        writeFileInside(saveFolder(), database,
                        readFile(dataFile(QStringLiteral("New.bas")), {MaxTemplateDatabaseBytes}));
        {
            const Unbound unbound{table};
            table.setConnection(database);
            table.setTableName(tables::Main);
            table.openTable();
            if (!table.locate(col::ObjectID, RootObjectID))
                throw DatabaseError(QStringLiteral("В шаблоне «%1» нет корневого объекта «%2».")
                                        .arg(dataFile(QStringLiteral("New.bas")), RootObjectID));
            table.edit();
            table.setField(col::ObjectName, rootName);
            table.post();
        }
        RenameFolder(building, folder);
    } catch (const Error& e) {
        // The user sees what stopped the creation, and a failed clean-up after it.
        try {
            DeleteDirectory(building);
        } catch (const Error& cleanup) {
            throw FileError(e.message() + u'\n' + cleanup.message());
        }
        throw;
    }
}

} // namespace orv
