#include "store/folderlisting.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/branches.h"
#include "store/folders.h"

#include <QFile>

namespace orv {

namespace {

// The object folders are the profile folder's folders whose names do not start with a dot,
// by name as the file system spells it; the set-aside entries are gathered apart, and so
// are the entries under an identifier's name that are no folder.
void foldersIn(const QString& profileFolder, std::vector<std::string>& names,
               std::vector<std::string>& others, QStringList& setAside) {
    const bool read = visitEntries(
        QFile::encodeName(profileFolder).constData(), [&](const char* name, bool isFolder) {
            if (isSetAsideName(name))
                setAside << joinPath(profileFolder, QFile::decodeName(name));
            else if (isFolder && name[0] != '.')
                names.emplace_back(name);
            else if (!isFolder && allDigits(name))
                others.emplace_back(name);
        });
    if (!read)
        throw FileError(QStringLiteral("Не удаётся прочитать папку «%1».").arg(profileFolder));
}

} // namespace

FolderListing::FolderListing(const QString& profileFolder)
    : m_profileFolder(profileFolder), m_result(std::make_unique<Result>()) {
    m_thread = std::thread([folder = profileFolder, &r = *m_result] {
        try {
            foldersIn(folder, r.folders, r.others, r.setAside);
            r.keys.resize(r.folders.size());
            for (size_t i = 0; i < r.folders.size(); ++i)
                r.keys[i] = IdIndex::keyOf(r.folders[i]);
            r.set.emplace(r.folders.size());
            for (size_t i = 0; i < r.folders.size(); ++i) {
                if (i + PrefetchAhead < r.folders.size())
                    r.set->prefetch(r.keys[i + PrefetchAhead]);
                r.set->add(r.folders[i], r.keys[i], i);
            }
        } catch (...) {
            r.error = std::current_exception();
        }
    });
}

FolderListing::~FolderListing() {
    if (m_thread.joinable())
        m_thread.join();
}

FolderListing::Result& FolderListing::wait() {
    if (m_thread.joinable())
        m_thread.join();
    if (m_result->error)
        std::rethrow_exception(m_result->error);
    return *m_result;
}

} // namespace orv
