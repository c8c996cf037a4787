#include "store/folderlisting.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/branches.h"
#include "store/folders.h"

#include <QFile>

namespace orv {

namespace {

// Large enough that handing a batch over costs nothing beside listing it, small enough that
// the check starts on the first ones early.
constexpr size_t BatchSize = 1024;

} // namespace

FolderListing::FolderListing(const QString& profileFolder)
    : m_profileFolder(profileFolder), m_thread([this] { list(); }) {}

FolderListing::~FolderListing() {
    if (m_thread.joinable())
        m_thread.join();
}

void FolderListing::hand(ListedFolders& batch) {
    {
        const std::lock_guard lock(m_mutex);
        m_batches.push_back(std::move(batch));
    }
    m_ready.notify_one();
    batch = {};
    batch.keys.reserve(BatchSize);
}

// The object folders are the profile folder's folders whose names do not start with a dot;
// the set-aside entries are gathered apart, and so are the entries under an identifier's
// name that are no folder.
void FolderListing::list() {
    try {
        ListedFolders batch;
        batch.keys.reserve(BatchSize);
        const bool read = visitEntries(
            QFile::encodeName(m_profileFolder).constData(), [&](const char* name, bool isFolder) {
                if (isSetAsideName(name)) {
                    m_setAside << joinPath(m_profileFolder, QFile::decodeName(name));
                } else if (isFolder && name[0] != '.') {
                    if (const quint64 key = IdIndex::keyOf(name))
                        batch.keys.push_back(key);
                    else
                        batch.otherNames.emplace_back(name);
                    if (batch.size() == BatchSize)
                        hand(batch);
                } else if (!isFolder && allDigits(name)) {
                    m_others.emplace_back(name);
                }
            });
        if (!read)
            throw FileError(
                QStringLiteral("Не удаётся прочитать папку «%1».").arg(m_profileFolder));
        if (batch.size() != 0)
            hand(batch);
    } catch (...) {
        const std::lock_guard lock(m_mutex);
        m_error = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_ready.notify_one();
}

void FolderListing::forEachBatch(const std::function<void(const ListedFolders&)>& visit) {
    for (;;) {
        ListedFolders batch;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return !m_batches.empty() || m_ended; });
            if (m_batches.empty())
                break;
            batch = std::move(m_batches.front());
            m_batches.pop_front();
        }
        visit(batch);
    }
    m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
}

} // namespace orv
