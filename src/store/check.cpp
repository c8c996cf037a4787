#include "store/check.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/results.h"

#include <QFile>
#include <array>
#include <string>
#include <string_view>

namespace orv {

namespace {

// A folder that cannot be read is not taken for empty.
bool isEmptyFolder(const QString& folder) {
    bool empty = true;
    return visitEntries(QFile::encodeName(folder).constData(),
                        [&](const char*, bool) { empty = false; }) &&
           empty;
}

// The owners of a table's rows; a missing one (null) reads as empty.
QStringList objectsOf(Database& db, const QString& table) {
    Statement st(db, QStringLiteral("SELECT DISTINCT coalesce(ObjectID, '') FROM ") + table);
    QStringList ids;
    while (st.step())
        ids << st.text(0);
    return ids;
}

} // namespace

bool ProfileProblems::empty() const {
    return danglingLinks.empty() && oneSided.empty() && unanswerable.empty() &&
           missingFolders.isEmpty() && linkedFolders.isEmpty() && blockedFolders.isEmpty() &&
           badIds.empty() && foldersWithoutRows.isEmpty() && emptyFoldersWithoutRows.isEmpty() &&
           strayTermObjects.isEmpty() && strayQuestionObjects.isEmpty() &&
           strayResultObjects.isEmpty();
}

bool ProfileProblems::repairable() const {
    return !danglingLinks.empty() || !oneSided.empty() || !missingFolders.isEmpty() ||
           !linkedFolders.isEmpty() || !blockedFolders.isEmpty() || !badIds.empty() ||
           !foldersWithoutRows.isEmpty() || !emptyFoldersWithoutRows.isEmpty() ||
           !strayTermObjects.isEmpty() || !strayQuestionObjects.isEmpty() ||
           !strayResultObjects.isEmpty();
}

bool ProfileProblems::leadsOutside() const {
    return !linkedFolders.isEmpty();
}

ProfileProblems CheckProfile(DataSet& main, const QString& profileFolder) {
    FolderListing listing(profileFolder);
    return CheckProfile(main, listing);
}

ProfileProblems CheckProfile(DataSet& main, FolderListing& listing) {
    // A profile of a version that kept no results gets their table at its open, which always
    // checks it; the older version reads the profile as before.
    addResultsTableIfMissing(main.database());
    // The whole table is read as the stored bytes, without a string per cell: the check runs
    // at every open, also of a profile of a hundred thousand objects.
    const int count = main.recordCount();
    const int idCol = main.columnIndex(col::ObjectID);
    const int nameCol = main.columnIndex(col::ObjectName);
    std::array<int, 6> linkCols;
    for (int k = 1; k <= 6; ++k)
        linkCols[size_t(k - 1)] = main.columnIndex(connectColumn(k));
    // Identifiers and links as numbers where they are short digit strings (all of a sound
    // profile), so the links are followed with integer compares; 0 marks anything else.
    struct KeyRow {
        quint64 id;
        std::array<quint64, 6> links;
    };
    const auto view = [](QByteArrayView b) { return std::string_view(b.data(), size_t(b.size())); };
    const quint64 none = IdIndex::keyOf("0");
    std::vector<KeyRow> rows(static_cast<size_t>(count));
    IdIndex byId(static_cast<size_t>(count));
    const auto text = [](std::string_view v) {
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    };
    for (int i = 0; i < count; ++i) {
        KeyRow& r = rows[size_t(i)];
        const std::string_view id = view(main.cellAt(i, idCol));
        r.id = IdIndex::keyOf(id);
        for (size_t k = 0; k < 6; ++k)
            r.links[k] = IdIndex::keyOf(view(main.cellAt(i, linkCols[k])));
    }
    const auto idOf = [&](size_t row) { return view(main.cellAt(int(row), idCol)); };
    // A short digit string is an identifier; anything else is tested by its text.
    const auto sound = [&](size_t row) { return rows[row].id || isLinkText(text(idOf(row))); };
    ProfileProblems p;
    // A row without an identifier is no object: nothing can lead to it, and it is left out.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + PrefetchAhead < rows.size())
            byId.prefetch(rows[i + PrefetchAhead].id);
        if (sound(i)) {
            byId.add(idOf(i), rows[i].id, i);
        } else {
            p.badIds.push_back({int(i), text(idOf(i)), text(view(main.cellAt(int(i), nameCol)))});
        }
    }
    const auto linkOf = [&](size_t row, int k) {
        return view(main.cellAt(int(row), linkCols[size_t(k - 1)]));
    };

    for (size_t row = 0; row < rows.size(); ++row) {
        const KeyRow& r = rows[row];
        if (!sound(row))
            continue; // moved as a whole by the repair
        if (row + 4 < rows.size())
            for (quint64 ahead : rows[row + 4].links)
                if (ahead != none)
                    byId.prefetch(ahead);
        for (int k = 1; k <= 6; ++k) {
            const quint64 toKey = r.links[size_t(k - 1)];
            if (toKey == none)
                continue;
            // A long or odd value takes the slow way through its text.
            const std::string_view to = toKey ? std::string_view() : linkOf(row, k);
            if (!toKey && to == "0")
                continue;
            const qint64 target = toKey                  ? byId.find({}, toKey)
                                  : isLinkText(text(to)) ? byId.find(to)
                                                         : -1;
            if (target < 0) {
                p.danglingLinks.push_back({text(idOf(row)), k, text(linkOf(row, k))});
                continue;
            }
            const KeyRow& other = rows[size_t(target)];
            bool answered = false;
            if (r.id) {
                for (quint64 back : other.links)
                    answered = answered || back == r.id;
            } else {
                for (int c = 1; c <= 6; ++c)
                    answered = answered || linkOf(size_t(target), c) == idOf(row);
            }
            if (answered)
                continue;
            const QString from = text(idOf(row)), toId = text(linkOf(row, k));
            const int c = answeringConnection(from, k, toId);
            const std::string_view there = c ? linkOf(size_t(target), c) : std::string_view("0");
            if (c && (there == "0" || !byId.contains(there)))
                p.oneSided.push_back({from, k, toId});
            else
                p.unanswerable.push_back({from, k, toId});
        }
    }

    for (const QString& id : objectsOf(main.database(), tables::Terms))
        if (!byId.contains(view(id.toUtf8())))
            p.strayTermObjects << id;
    for (const QString& id : objectsOf(main.database(), tables::Questions))
        if (!byId.contains(view(id.toUtf8())))
            p.strayQuestionObjects << id;
    for (const QString& id : objectsOf(main.database(), tables::Results))
        if (!byId.contains(view(id.toUtf8())))
            p.strayResultObjects << id;

    FolderListing::Result& listed = listing.wait();
    const std::vector<std::string>& folders = listed.folders;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (row + PrefetchAhead < rows.size())
            listed.set->prefetch(rows[row + PrefetchAhead].id);
        if (listed.set->find(idOf(row), rows[row].id) < 0 && sound(row))
            p.missingFolders << text(idOf(row));
    }
    const QString& profileFolder = listing.profileFolder();
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i + PrefetchAhead < folders.size())
            byId.prefetch(listed.keys[i + PrefetchAhead]);
        const std::string& name = folders[i];
        if (allDigits(name) && byId.find(name, listed.keys[i]) < 0) {
            const QString id = QFile::decodeName(QByteArray::fromStdString(name));
            (isEmptyFolder(joinPath(profileFolder, id)) ? p.emptyFoldersWithoutRows
                                                        : p.foldersWithoutRows)
                << id;
        }
    }
    // A link may lead anywhere, whether a row needs the folder or not; anything else is in
    // the way only of a row's folder.
    for (const std::string& name : listed.others) {
        const QString id = QFile::decodeName(QByteArray::fromStdString(name));
        if (entryKind(joinPath(profileFolder, id)) == EntryKind::Link)
            p.linkedFolders << id;
        else if (byId.contains(name))
            p.blockedFolders << id;
    }
    for (QStringList* list :
         {&p.foldersWithoutRows, &p.emptyFoldersWithoutRows, &p.linkedFolders, &p.blockedFolders})
        list->sort();
    p.setAside = listed.setAside;
    return p;
}

} // namespace orv
