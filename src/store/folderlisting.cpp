#include "store/folderlisting.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/branches.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

// Large enough that handing a batch over costs nothing beside listing it, small enough that
// the check starts on the first ones early.
constexpr size_t BatchSize = 1024;
// What one call of the kernel fills: a few thousand entries.
constexpr size_t ListingBufferSize = 64 * 1024;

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
// name that are no folder. The entries are read many at a time straight from the kernel and
// their names parsed where they lie: a profile folder holds one entry per object.
void FolderListing::list() {
    try {
        const auto unreadable = [&] {
            return FileError(
                QStringLiteral("Не удаётся прочитать папку «%1».").arg(m_profileFolder));
        };
        const int fd = ::open(QFile::encodeName(m_profileFolder).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throw unreadable();
        const struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        ListedFolders batch;
        batch.keys.reserve(BatchSize);
        std::vector<char> buffer(ListingBufferSize);
        for (;;) {
            const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
            if (got == 0)
                break;
            // Half a listing would show every folder not yet listed as missing.
            if (got < 0)
                throw unreadable();
            for (ssize_t at = 0; at < got;) {
                const auto& e = *reinterpret_cast<const dirent64*>(buffer.data() + at);
                at += e.d_reclen;
                const char* name = e.d_name;
                if (isDotEntry(name))
                    continue;
                // A link is no folder.
                const bool isFolder = listedEntryKind(fd, name, e.d_type) == EntryKind::Folder;
                // A name of digits alone, as every object folder's, is not set aside.
                if (const quint64 key = IdIndex::keyOf(name)) {
                    if (isFolder)
                        batch.keys.push_back(key);
                    else
                        m_others.emplace_back(name);
                } else if (isSetAsideName(name)) {
                    m_setAside << joinPath(m_profileFolder, QFile::decodeName(name));
                } else if (isFolder && name[0] != '.') {
                    batch.otherNames.emplace_back(name);
                } else if (!isFolder && allDigits(name)) {
                    m_others.emplace_back(name);
                }
                if (batch.size() == BatchSize)
                    hand(batch);
            }
        }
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
