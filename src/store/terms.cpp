#include "store/terms.h"

#include "store/database.h"
#include "store/names.h"
#include "store/objects.h"

#include <algorithm>
#include <exception>
#include <future>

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

namespace {

// The rows in the text order of their terms; rows of equal text keep their order. The
// keys lie in one block and most comparisons are decided by their heads alone.
std::vector<int> textOrder(const TextOrder& order, const std::vector<QString>& terms) {
    TextSortKeys keys(order);
    keys.reserve(terms.size());
    for (const QString& t : terms)
        keys.append(t);
    struct Keyed {
        quint64 head;
        int row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(terms.size());
    for (size_t r = 0; r < terms.size(); ++r)
        keyed.push_back({keys.head(r), int(r)});
    std::sort(keyed.begin(), keyed.end(), [&keys](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const int c = keys.compare(size_t(a.row), size_t(b.row));
        return c != 0 ? c < 0 : a.row < b.row;
    });
    std::vector<int> rows;
    rows.reserve(keyed.size());
    for (const Keyed& k : keyed)
        rows.push_back(k.row);
    return rows;
}

// Four code units of a key from `from` on as one number, so that nearly every comparison
// of the sort below is an integer comparison.
quint64 unitsOf(const QString& key, int from) {
    quint64 units = 0;
    for (int i = from; i < from + 4; ++i)
        units = (units << 16) | (i < key.size() ? key.at(i).unicode() : 0);
    return units;
}

// The rows in the code order of their keys.
std::vector<int> codeOrder(const std::vector<QString>& keys) {
    struct Keyed {
        quint64 head, next;
        int row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(keys.size());
    for (size_t r = 0; r < keys.size(); ++r)
        keyed.push_back({unitsOf(keys[r], 0), unitsOf(keys[r], 4), int(r)});
    std::sort(keyed.begin(), keyed.end(), [&keys](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.next != b.next)
            return a.next < b.next;
        return keys[size_t(a.row)] < keys[size_t(b.row)];
    });
    std::vector<int> rows;
    rows.reserve(keyed.size());
    for (const Keyed& k : keyed)
        rows.push_back(k.row);
    return rows;
}

} // namespace

QString catalogueKey(const QString& text) {
    return foldCase(text).replace(u'ё', u'е');
}

TermCatalogue ReadTermCatalogue(Database& db) {
    TermCatalogue c;
    Statement rows(db, QStringLiteral("SELECT ") + col::ObjectID + QStringLiteral(", ") +
                           col::Term + QStringLiteral(" FROM ") + tables::Terms +
                           QStringLiteral(" ORDER BY rowid"));
    while (rows.step()) {
        c.objectIds.push_back(rows.text(0));
        c.terms.push_back(boundedText(rows.text(1), TermLimit));
    }
    const size_t n = c.terms.size();

    // The two orders are found at once: the code order of the folded terms on a thread of
    // its own (a thread when one can be had), the text order here, where the collator is.
    auto code = std::async(std::launch::async | std::launch::deferred, [&c, n] {
        c.keys.reserve(n);
        for (const QString& t : c.terms)
            c.keys.push_back(catalogueKey(t));
        c.byKey = codeOrder(c.keys);
    });
    c.byText = textOrder(db.textOrder(), c.terms);
    code.get();
    c.positionOf.resize(n);
    for (size_t p = 0; p < n; ++p)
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
    const auto keyOf = [&c](int term) -> const QString& { return c.keys[size_t(term)]; };
    const auto from = std::lower_bound(c.byKey.begin(), c.byKey.end(), key,
                                       [&](int t, const QString& k) { return keyOf(t) < k; });
    const auto to =
        std::partition_point(from, c.byKey.end(), [&](int t) { return keyOf(t).startsWith(key); });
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
