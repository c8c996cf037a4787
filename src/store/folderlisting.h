#pragma once
// The profile folder's listing, made on a thread of its own from construction on: at an
// open it is started once the recovery of an interrupted change (which may still move
// folders) is done, and runs beside the reading of the table. The object folders are handed
// over in batches as the file system gives them, so the check looks them up while the rest
// are still being listed. Joined at destruction.

#include "store/idindex.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv {

// Object folders, by name as the file system spells it: those named by a short digit string
// (all of a sound profile) as their IdIndex keys, the others by their names.
struct ListedFolders {
    std::vector<quint64> keys;
    std::vector<std::string> otherNames;
    size_t size() const { return keys.size() + otherNames.size(); }
};

class FolderListing {
public:
    explicit FolderListing(const QString& profileFolder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    const QString& profileFolder() const { return m_profileFolder; }

    // Calls visit with every batch of object folders, as they are listed, until the listing
    // ends; then joins the thread and raises what the listing raised. Once only.
    void forEachBatch(const std::function<void(const ListedFolders&)>& visit);

    // What the listing found besides, read after forEachBatch.
    const std::vector<std::string>& others() const { return m_others; } // no folder, digits
    const QStringList& setAside() const { return m_setAside; }          // whole paths

private:
    void list();
    void hand(ListedFolders& batch);

    QString m_profileFolder;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<ListedFolders> m_batches; // listed, not yet taken
    bool m_ended = false;
    std::exception_ptr m_error;
    std::vector<std::string> m_others;
    QStringList m_setAside;
    std::thread m_thread;
};

} // namespace orv
