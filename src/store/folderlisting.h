#pragma once
// The profile folder's listing, made on a thread of its own from construction on: at an
// open it is started once the recovery of an interrupted change (which may still move
// folders) is done, and runs beside the reading of the table. Joined at destruction.

#include "store/idindex.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv {

class FolderListing {
public:
    explicit FolderListing(const QString& profileFolder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    const QString& profileFolder() const { return m_profileFolder; }

    // What the thread leaves, read only after it is joined.
    struct Result {
        std::vector<std::string> folders; // object folders, by name as the file system spells it
        std::vector<std::string> others;  // no folder, under an identifier's name
        std::vector<quint64> keys;        // IdIndex keys of the folders
        std::optional<IdIndex> set;       // the folders by name
        QStringList setAside;             // whole paths
        std::exception_ptr error;
    };
    // Joins the thread; raises what the listing raised.
    Result& wait();

private:
    QString m_profileFolder;
    std::unique_ptr<Result> m_result;
    std::thread m_thread;
};

} // namespace orv
