#include "store/terms.h"

#include "store/database.h"
#include "store/names.h"
#include "store/objects.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>

namespace orv {

Query objectTermsQuery(const QString& objectId) {
    return {tables::Terms, {col::ObjectID, col::Term}, col::ObjectID, objectId, col::Term};
}

Query allTermsQuery() {
    return {tables::Terms, {col::ObjectID, col::Term}, {}, {}, {}};
}

QString termText(const QString& typed) {
    return typed.simplified();
}

ObjectNames::ObjectNames(Database& db)
    : m_lookup(std::make_unique<Statement>(db, QStringLiteral("SELECT ") + col::ObjectName +
                                                   QStringLiteral(" FROM ") + tables::Main +
                                                   QStringLiteral(" WHERE ") + col::ObjectID +
                                                   QStringLiteral(" = ?1"))) {}

ObjectNames::~ObjectNames() = default;

QString ObjectNames::of(const QString& objectId) {
    const auto known = m_known.constFind(objectId);
    if (known != m_known.cend())
        return *known;
    // Known from now on, also when the lookup fails: its error is told once, not at every
    // paint of the row.
    m_known.insert(objectId, QString());
    m_lookup->reset();
    m_lookup->bind(1, objectId);
    const QString name =
        m_lookup->step() ? boundedText(m_lookup->text(0), ObjectNameLimit) : QString();
    m_known.insert(objectId, name);
    return name;
}

namespace {

// True when some object of the profile has the term, letter case not counted; the outcome
// then says which.
bool termTaken(DataSet& terms, TermOutcome& outcome) {
    terms.openQuery(allTermsQuery());
    const int at = terms.find(col::Term, outcome.term);
    if (at < 0)
        return false;
    terms.moveTo(at);
    outcome.kind = TermOutcome::Taken;
    outcome.takenTerm = terms.fieldText(col::Term);
    outcome.takenObjectId = terms.fieldText(col::ObjectID);
    outcome.takenObjectName = ObjectNames(terms.database()).of(outcome.takenObjectId);
    return true;
}

void showObjectTerms(DataSet& terms, const QString& objectId, const QString& term) {
    terms.openQuery(objectTermsQuery(objectId));
    if (term.isEmpty() || !terms.locate(col::Term, term))
        terms.first();
}

// Runs change, then puts terms back on the object's terms whatever happened. When the
// change fails, its error is the one that goes on, not a later one.
template <class Change>
void thenShowObjectTerms(DataSet& terms, const QString& objectId, const QString& term,
                         Change change) {
    try {
        change();
    } catch (...) {
        const std::exception_ptr original = std::current_exception();
        try {
            terms.cancel();
            showObjectTerms(terms, objectId, term);
        } catch (...) {
        }
        std::rethrow_exception(original);
    }
    showObjectTerms(terms, objectId, term);
}

} // namespace

namespace {

// The typed term as it would be stored; an empty one is refused, any other goes to change,
// which stores it or says why not. Afterwards terms stands on the object's terms.
template <class Change>
TermOutcome storeTerm(DataSet& terms, const QString& objectId, const QString& typed,
                      Change change) {
    TermOutcome outcome;
    outcome.term = termText(typed);
    thenShowObjectTerms(terms, objectId, outcome.term, [&] {
        if (outcome.term.isEmpty())
            outcome.kind = TermOutcome::Empty;
        else
            change(outcome);
    });
    return outcome;
}

} // namespace

TermOutcome AddTerm(DataSet& terms, const QString& objectId, const QString& typed) {
    return storeTerm(terms, objectId, typed, [&](TermOutcome& outcome) {
        if (termTaken(terms, outcome))
            return;
        terms.append();
        terms.setField(col::ObjectID, objectId);
        terms.setField(col::Term, outcome.term);
        terms.post();
    });
}

TermOutcome ChangeTerm(DataSet& terms, const QString& objectId, const QString& oldTerm,
                       const QString& typed) {
    return storeTerm(terms, objectId, typed, [&](TermOutcome& outcome) {
        // Letter case alone leaves the terms of the profile as unique as they were.
        if (foldCase(oldTerm) != foldCase(outcome.term) && termTaken(terms, outcome))
            return;
        // The object's own row: a namesake of another object (two profiles joined) keeps
        // its term and its object.
        terms.openQuery(objectTermsQuery(objectId));
        if (!terms.locate(col::Term, oldTerm)) {
            outcome.kind = TermOutcome::OldTermGone;
            return;
        }
        if (terms.fieldText(col::Term) == outcome.term) {
            outcome.kind = TermOutcome::Unchanged;
            return;
        }
        terms.edit();
        terms.setField(col::Term, outcome.term);
        terms.post();
    });
}

bool DeleteTerm(DataSet& terms) {
    if (terms.recordCount() == 0)
        return false;
    terms.remove();
    return true;
}

void PackedTexts::reserve(int texts, qsizetype units) {
    m_end.reserve(size_t(texts));
    m_text.reserve(units);
}

void PackedTexts::append(QStringView text) {
    m_text.append(text);
    m_end.push_back(m_text.size());
}

void PackedTexts::appendUtf8(QByteArrayView utf8, QStringDecoder& decoder) {
    const qsizetype from = m_text.size();
    m_text.resize(from + utf8.size()); // a character takes no more code units than bytes
    QChar* const start = m_text.data() + from;
    // Plain ASCII, as identifiers are, needs no decoder.
    if (std::all_of(utf8.begin(), utf8.end(), [](char b) { return uchar(b) < 0x80; }))
        std::copy(utf8.begin(), utf8.end(), reinterpret_cast<char16_t*>(start));
    else
        m_text.resize(from + (decoder.appendToBuffer(start, utf8) - start));
    m_end.push_back(m_text.size());
}

namespace {

constexpr int BlockRows = TermCatalogue::BlockRows;

// A term beside the head of its text: its sort key's first 16 bytes for the text order, its
// key's first 12 code units for the code order. Two heads differ only where their texts do,
// and in the same sense, so nearly all of a sort compares numbers.
using TextHead = std::pair<std::array<quint64, 2>, int>;
using CodeHead = std::pair<std::array<quint64, 3>, int>;

// Four code units of a key from `from` on as one number, the first one highest.
quint64 unitsOf(QStringView key, qsizetype from) {
    if (key.size() >= from + 4) {
        quint64 units;
        std::memcpy(&units, key.utf16() + from, sizeof units);
        units = qFromBigEndian(units); // each unit's two bytes still swapped
        return ((units << 8) & 0xff00ff00ff00ff00) | ((units >> 8) & 0x00ff00ff00ff00ff);
    }
    quint64 units = 0;
    for (qsizetype i = from; i < from + 4; ++i)
        units = (units << 16) | (i < key.size() ? key[i].unicode() : 0);
    return units;
}

// The runs, each sorted by head and term, merged into one list so sorted.
template <typename Head>
std::vector<Head> mergedRuns(const std::vector<const std::vector<Head>*>& runs) {
    std::vector<Head> merged, other;
    std::vector<size_t> ends;
    size_t count = 0;
    for (const std::vector<Head>* run : runs)
        ends.push_back(count += run->size());
    merged.reserve(count);
    for (const std::vector<Head>* run : runs)
        merged.insert(merged.end(), run->begin(), run->end());
    other.resize(count);
    while (ends.size() > 1) { // each pass merges pairs of neighbouring runs
        std::vector<size_t> merges;
        for (size_t r = 0, from = 0; r < ends.size(); r += 2) {
            const size_t middle = ends[r], to = r + 1 < ends.size() ? ends[r + 1] : middle;
            std::merge(merged.begin() + qsizetype(from), merged.begin() + qsizetype(middle),
                       merged.begin() + qsizetype(middle), merged.begin() + qsizetype(to),
                       other.begin() + qsizetype(from));
            merges.push_back(from = to);
        }
        merged.swap(other);
        ends = std::move(merges);
    }
    return merged;
}

// The terms of heads sorted by head and term, with the terms of equal heads put in the order
// compare(term, term) gives their texts, equal texts by term.
template <typename Head, typename Compare>
std::vector<int> termsInOrder(std::vector<Head> heads, const Compare& compare) {
    for (auto run = heads.begin(); run != heads.end();) {
        const auto end = std::find_if(run + 1, heads.end(),
                                      [&run](const Head& h) { return h.first != run->first; });
        if (end - run > 1)
            std::sort(run, end, [&compare](const Head& a, const Head& b) {
                const int c = compare(a.second, b.second);
                return c != 0 ? c < 0 : a.second < b.second;
            });
        run = end;
    }
    std::vector<int> terms;
    terms.reserve(heads.size());
    for (const Head& h : heads)
        terms.push_back(h.second);
    return terms;
}

// The rows of the catalogue as they are read. The reader fills one block after another and
// hands each over when full; a helper thread prepares the blocks handed over (folds their
// keys, makes their sort keys, sorts their heads) while the reader goes on, and what is left
// when the reading ends is prepared on both.
class CatalogueReading {
public:
    struct Prepared {
        std::optional<TextSortKeys> sortKeys;
        std::vector<TextHead> textHeads; // sorted
        std::vector<CodeHead> codeHeads; // sorted
    };

    // A new block to fill; the one before is handed over.
    TermCatalogue::Block& startBlock() {
        const std::lock_guard lock(m_mutex);
        m_handedOver = m_blocks.size();
        m_blocks.emplace_back();
        m_prepared.emplace_back();
        m_handed.notify_one();
        return m_blocks.back();
    }
    // Every block is handed over, also when the reading failed.
    void end() {
        const std::lock_guard lock(m_mutex);
        m_handedOver = m_blocks.size();
        m_ended = true;
        m_handed.notify_all();
    }
    // Prepares the blocks handed over until none is left; while wait, until the reading ends.
    void prepare(const TextOrder& order, bool wait) {
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (wait)
                m_handed.wait(lock, [this] { return m_taken < m_handedOver || m_ended; });
            if (m_taken == m_handedOver)
                return;
            const size_t b = m_taken++;
            TermCatalogue::Block& block = m_blocks[b];
            Prepared& prepared = m_prepared[b];
            lock.unlock();
            prepareBlock(int(b) * BlockRows, block, prepared, order);
        }
    }
    // After the reading and every prepare have ended.
    std::deque<TermCatalogue::Block>& blocks() { return m_blocks; }
    const std::deque<Prepared>& prepared() const { return m_prepared; }

private:
    static void prepareBlock(int first, TermCatalogue::Block& block, Prepared& prepared,
                             const TextOrder& order) {
        const PackedTexts& terms = block.terms;
        // Folding gives nearly every character one of the same length, and then the keys of
        // the whole block are folded at once and stand where their terms do.
        QString folded = catalogueKey(terms.whole());
        if (folded.size() == terms.whole().size()) {
            block.keys = terms;
            block.keys.replaceWithSameLengths(std::move(folded));
        } else {
            block.keys.reserve(terms.size(), terms.whole().size());
            for (int i = 0; i < terms.size(); ++i)
                block.keys.append(catalogueKey(terms.at(i).toString()));
        }
        TextSortKeys& sortKeys = prepared.sortKeys.emplace(order);
        sortKeys.reserve(size_t(terms.size()));
        prepared.textHeads.reserve(size_t(terms.size()));
        prepared.codeHeads.reserve(size_t(terms.size()));
        for (int i = 0; i < terms.size(); ++i) {
            sortKeys.append(terms.at(i));
            prepared.textHeads.push_back(
                {{sortKeys.head(size_t(i)), sortKeys.head(size_t(i), 8)}, first + i});
            const QStringView key = block.keys.at(i);
            prepared.codeHeads.push_back(
                {{unitsOf(key, 0), unitsOf(key, 4), unitsOf(key, 8)}, first + i});
        }
        std::sort(prepared.textHeads.begin(), prepared.textHeads.end());
        std::sort(prepared.codeHeads.begin(), prepared.codeHeads.end());
    }

    std::mutex m_mutex;
    std::condition_variable m_handed;
    std::deque<TermCatalogue::Block> m_blocks; // a deque: a block stays where it is
    std::deque<Prepared> m_prepared;           // of each block
    size_t m_handedOver = 0, m_taken = 0;
    bool m_ended = false;
};

// The sorted heads of every block, merged into one list.
template <typename Head>
std::vector<Head> mergedHeads(const std::deque<CatalogueReading::Prepared>& prepared,
                              std::vector<Head> CatalogueReading::Prepared::*heads) {
    std::vector<const std::vector<Head>*> runs;
    for (const CatalogueReading::Prepared& p : prepared)
        runs.push_back(&(p.*heads));
    return mergedRuns(runs);
}

// A term as the catalogue keeps it: cut to what is ever shown of it (a term of megabytes
// from elsewhere is not kept whole).
void appendTerm(PackedTexts& terms, QByteArrayView utf8, QStringDecoder& decoder) {
    if (utf8.size() <= TermLimit) // no more code units than bytes
        terms.appendUtf8(utf8, decoder);
    else
        terms.append(boundedText(QString::fromUtf8(utf8), TermLimit));
}

} // namespace

QString catalogueKey(const QString& text) {
    return foldCase(text).replace(u'ё', u'е');
}

TermCatalogue ReadTermCatalogue(Database& db) {
    const TextOrder helperOrder; // the helper's own collator: the two make keys side by side
    CatalogueReading reading;
    // On a thread when one can be had, else when the reading is over.
    auto helper = std::async(std::launch::async | std::launch::deferred,
                             [&reading, &helperOrder] { reading.prepare(helperOrder, true); });
    {
        const struct Ending {
            CatalogueReading& reading;
            ~Ending() { reading.end(); } // the helper stops waiting, also after an error
        } ending{reading};
        Statement rows(db, QStringLiteral("SELECT ") + col::ObjectID + QStringLiteral(", ") +
                               col::Term + QStringLiteral(" FROM ") + tables::Terms +
                               QStringLiteral(" ORDER BY rowid"));
        // Stateless: each text decoded on its own, a byte order mark or a cut character at
        // its ends read as QString::fromUtf8 reads them.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        TermCatalogue::Block* block = nullptr;
        for (int row = 0; rows.step(); ++row) {
            if (row % BlockRows == 0) {
                block = &reading.startBlock();
                block->objectIds.reserve(BlockRows, BlockRows * 6);
                block->terms.reserve(BlockRows, BlockRows * 12);
            }
            block->objectIds.appendUtf8(rows.utf8(0), decoder);
            appendTerm(block->terms, rows.utf8(1), decoder);
        }
    }
    reading.prepare(db.textOrder(), false);
    helper.get();

    TermCatalogue c;
    c.blocks.reserve(reading.blocks().size());
    for (TermCatalogue::Block& b : reading.blocks())
        c.blocks.push_back(std::move(b));
    // The two orders are found side by side, as the keys were.
    const auto& prepared = reading.prepared();
    auto code = std::async(std::launch::async | std::launch::deferred, [&c, &prepared] {
        c.byKey = termsInOrder(mergedHeads(prepared, &CatalogueReading::Prepared::codeHeads),
                               [&c](int a, int b) { return c.key(a).compare(c.key(b)); });
    });
    c.byText = termsInOrder(
        mergedHeads(prepared, &CatalogueReading::Prepared::textHeads), [&prepared](int a, int b) {
            return prepared[size_t(a / BlockRows)].sortKeys->compare(
                size_t(a % BlockRows), *prepared[size_t(b / BlockRows)].sortKeys,
                size_t(b % BlockRows));
        });
    code.get();
    c.positionOf.resize(c.byText.size());
    for (size_t p = 0; p < c.byText.size(); ++p)
        c.positionOf[size_t(c.byText[p])] = int(p);
    return c;
}

std::vector<int> positionsBeginningWith(const TermCatalogue& c, const QString& prefix) {
    const int n = c.size();
    std::vector<int> positions;
    if (prefix.isEmpty()) {
        positions.resize(size_t(n));
        for (int p = 0; p < n; ++p)
            positions[size_t(p)] = p;
        return positions;
    }
    // In code order the keys that begin with the folded prefix follow each other from the
    // first key not below it.
    const QString key = catalogueKey(prefix);
    const auto from = std::lower_bound(c.byKey.begin(), c.byKey.end(), key,
                                       [&c](int t, const QString& k) { return c.key(t) < k; });
    const auto to =
        std::partition_point(from, c.byKey.end(), [&](int t) { return c.key(t).startsWith(key); });
    const size_t found = size_t(to - from);
    // Into text order: a sort for a few terms, one pass over marks for many.
    if (found * 16 < size_t(n)) {
        positions.reserve(found);
        for (auto it = from; it != to; ++it)
            positions.push_back(c.positionOf[size_t(*it)]);
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    std::vector<char> hit(size_t(n), 0);
    for (auto it = from; it != to; ++it)
        hit[size_t(c.positionOf[size_t(*it)])] = 1;
    positions.reserve(found);
    for (int p = 0; p < n; ++p)
        if (hit[size_t(p)])
            positions.push_back(p);
    return positions;
}

} // namespace orv
