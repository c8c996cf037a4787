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
#include <algorithm>
#include <array>
#include <limits>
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
    // The whole table is read as the stored bytes, without a string per cell, and every link
    // is followed once, to a row number: the check runs at every open, also of a profile of
    // half a million objects, and what it holds beside the table is a few bytes a row.
    const size_t count = size_t(main.recordCount());
    const int idCol = main.columnIndex(col::ObjectID);
    const int nameCol = main.columnIndex(col::ObjectName);
    std::array<int, 6> linkCols;
    for (int k = 1; k <= 6; ++k)
        linkCols[size_t(k - 1)] = main.columnIndex(connectColumn(k));
    const auto view = [](QByteArrayView b) { return std::string_view(b.data(), size_t(b.size())); };
    const auto text = [](std::string_view v) {
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    };
    const auto idOf = [&](size_t row) { return view(main.cellAt(int(row), idCol)); };
    const auto linkOf = [&](size_t row, int k) {
        return view(main.cellAt(int(row), linkCols[size_t(k - 1)]));
    };
    ProfileProblems p;

    // Identifiers as numbers where they are short digit strings (all of a sound profile);
    // anything else is tested by its text. The row each row's identifier stands for is itself
    // but for a repeated identifier, whose first row is the one found, as by locate; a row
    // without an identifier (-1) is no object: nothing can lead to it, and it is left out.
    // What the check holds beside the table is its peak at the open of a large profile: each
    // list is let go before the next is made, and the links are kept as a list of those there
    // are, not six places a row.
    if (count > std::numeric_limits<quint32>::max() / 6)
        throw DatabaseError(QStringLiteral("Таблица слишком велика для проверки."));
    IdIndex byId(count);
    std::vector<qint32> standsFor(count, -1);
    {
        // The keys of the rows a little ahead, so their slots are asked for early.
        std::array<quint64, PrefetchAhead> ahead{};
        for (size_t i = 0; i < std::min(count, PrefetchAhead); ++i)
            ahead[i] = IdIndex::keyOf(idOf(i));
        for (size_t i = 0; i < count; ++i) {
            const quint64 key = ahead[i % PrefetchAhead];
            if (i + PrefetchAhead < count) {
                const quint64 next = IdIndex::keyOf(idOf(i + PrefetchAhead));
                ahead[i % PrefetchAhead] = next;
                byId.prefetch(next);
            }
            if (key || isLinkText(text(idOf(i))))
                standsFor[i] = qint32(byId.add(idOf(i), key, i));
            else
                p.badIds.push_back(
                    {int(i), text(idOf(i)), text(view(main.cellAt(int(i), nameCol)))});
        }
    }

    // Every link of a row with an identifier that leads to a row, as that row: the links of
    // row r are those from firstLink[r] on, for the connections whose bits connections[r]
    // holds, in their order. Room for six a row is reserved, so it never moves as it grows;
    // what is reserved but never written costs no memory.
    std::vector<quint32> firstLink(count + 1, 0);
    std::vector<quint8> connections(count, 0);
    std::vector<qint32> targets;
    targets.reserve(count * 6);
    {
        const quint64 none = IdIndex::keyOf("0");
        // The keys of the rows a little ahead, so their slots are asked for early.
        constexpr size_t Ahead = 4;
        std::array<std::array<quint64, 6>, Ahead> ahead{};
        const auto read = [&](size_t row) {
            std::array<quint64, 6>& keys = ahead[row % Ahead];
            for (size_t k = 0; k < 6; ++k) {
                keys[k] = IdIndex::keyOf(view(main.cellAt(int(row), linkCols[k])));
                if (keys[k] != none)
                    byId.prefetch(keys[k]);
            }
        };
        for (size_t row = 0; row < std::min(count, Ahead); ++row)
            read(row);
        for (size_t row = 0; row < count; ++row) {
            const std::array<quint64, 6> keys = ahead[row % Ahead];
            if (row + Ahead < count)
                read(row + Ahead);
            firstLink[row] = quint32(targets.size());
            if (standsFor[row] < 0)
                continue; // moved as a whole by the repair
            for (int k = 1; k <= 6; ++k) {
                const quint64 key = keys[size_t(k - 1)];
                if (key == none)
                    continue;
                // A long or odd value takes the slow way through its text.
                const std::string_view to = key ? std::string_view() : linkOf(row, k);
                const qint64 found = key                    ? byId.find({}, key)
                                     : isLinkText(text(to)) ? byId.find(to)
                                                            : -1;
                if (found < 0) {
                    p.danglingLinks.push_back({text(idOf(row)), k, text(linkOf(row, k))});
                    continue;
                }
                connections[row] |= quint8(1u << (k - 1));
                targets.push_back(qint32(found));
            }
        }
        firstLink[count] = quint32(targets.size());
    }

    // A link is answered when the row it leads to has a link that leads back.
    for (size_t row = 0; row < count; ++row) {
        size_t link = firstLink[row];
        for (int k = 1; k <= 6; ++k) {
            if (!(connections[row] & (1u << (k - 1))))
                continue;
            const qint32 target = targets[link++];
            const qint32* back = targets.data() + firstLink[size_t(target)];
            const qint32* backEnd = targets.data() + firstLink[size_t(target) + 1];
            if (std::find(back, backEnd, standsFor[row]) != backEnd)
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
    // Let go before the folders are looked at, not at the return.
    std::vector<qint32>().swap(targets);
    std::vector<quint32>().swap(firstLink);
    std::vector<quint8>().swap(connections);

    for (const QString& id : objectsOf(main.database(), tables::Terms))
        if (!byId.contains(view(id.toUtf8())))
            p.strayTermObjects << id;
    for (const QString& id : objectsOf(main.database(), tables::Questions))
        if (!byId.contains(view(id.toUtf8())))
            p.strayQuestionObjects << id;
    for (const QString& id : objectsOf(main.database(), tables::Results))
        if (!byId.contains(view(id.toUtf8())))
            p.strayResultObjects << id;

    // Each folder listed marks the row of its identifier, while the rest are still being
    // listed; a folder of digits that no row has is left without its row.
    const QString& profileFolder = listing.profileFolder();
    std::vector<char> hasFolder(count, 0);
    const auto withoutRow = [&](const std::string& name) {
        const QString id = QFile::decodeName(QByteArray::fromStdString(name));
        (isEmptyFolder(joinPath(profileFolder, id)) ? p.emptyFoldersWithoutRows
                                                    : p.foldersWithoutRows)
            << id;
    };
    listing.forEachBatch([&](const ListedFolders& batch) {
        const std::vector<quint64>& keys = batch.keys;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i + PrefetchAhead < keys.size())
                byId.prefetch(keys[i + PrefetchAhead]);
            const qint64 row = byId.find({}, keys[i]);
            if (row >= 0)
                hasFolder[size_t(row)] = 1;
            else
                withoutRow(IdIndex::textOf(keys[i]));
        }
        for (const std::string& name : batch.otherNames) {
            if (!allDigits(name))
                continue;
            const qint64 row = byId.find(name);
            if (row >= 0)
                hasFolder[size_t(row)] = 1;
            else
                withoutRow(name);
        }
    });
    for (size_t row = 0; row < count; ++row)
        if (standsFor[row] >= 0 && !hasFolder[size_t(standsFor[row])])
            p.missingFolders << text(idOf(row));
    // A link may lead anywhere, whether a row needs the folder or not; anything else is in
    // the way only of a row's folder.
    for (const std::string& name : listing.others()) {
        const QString id = QFile::decodeName(QByteArray::fromStdString(name));
        if (entryKind(joinPath(profileFolder, id)) == EntryKind::Link)
            p.linkedFolders << id;
        else if (byId.contains(name))
            p.blockedFolders << id;
    }
    for (QStringList* list :
         {&p.foldersWithoutRows, &p.emptyFoldersWithoutRows, &p.linkedFolders, &p.blockedFolders})
        list->sort();
    p.setAside = listing.setAside();
    return p;
}

} // namespace orv
