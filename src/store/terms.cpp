#include "store/terms.h"

#include "store/database.h"
#include "store/objects.h"

#include <algorithm>
#include <exception>

namespace orv {

Query objectTermsQuery(const QString& objectId) {
    return {tables::Terms, {col::ObjectID, col::Term}, col::ObjectID, objectId, col::Term};
}

Query allTermsQuery() {
    return {tables::Terms, {col::ObjectID, col::Term}, {}, {}, {}};
}

namespace {

// True when some object of the profile has the term, letter case not counted.
bool termTaken(DataSet& terms, const QString& term) {
    terms.openQuery(allTermsQuery());
    return terms.find(col::Term, term) >= 0;
}

void showObjectTerms(DataSet& terms, const QString& objectId, const QString& term) {
    terms.openQuery(objectTermsQuery(objectId));
    if (term.isEmpty() || !terms.locate(col::Term, term))
        terms.first();
}

// Runs change, then puts terms back on the object's terms whatever happened. When the
// change fails, its error is the one that goes on, not a later one.
template <class Change>
bool thenShowObjectTerms(DataSet& terms, const QString& objectId, const QString& term,
                         Change change) {
    bool done = false;
    try {
        done = change();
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
    return done;
}

} // namespace

bool AddTerm(DataSet& terms, const QString& objectId, const QString& term) {
    return thenShowObjectTerms(terms, objectId, term, [&] {
        if (term.isEmpty() || termTaken(terms, term))
            return false;
        terms.append();
        terms.setField(col::ObjectID, objectId);
        terms.setField(col::Term, term);
        terms.post();
        return true;
    });
}

bool ChangeTerm(DataSet& terms, const QString& objectId, const QString& oldTerm,
                const QString& newTerm) {
    return thenShowObjectTerms(terms, objectId, newTerm, [&] {
        if (newTerm.isEmpty() || termTaken(terms, newTerm))
            return false;
        // The object's own row: a namesake of another object (two profiles joined) keeps
        // its term and its object.
        terms.openQuery(objectTermsQuery(objectId));
        if (!terms.locate(col::Term, oldTerm))
            return false;
        terms.edit();
        terms.setField(col::Term, newTerm);
        terms.post();
        return true;
    });
}

bool DeleteTerm(DataSet& terms) {
    if (terms.recordCount() == 0)
        return false;
    terms.remove();
    return true;
}

namespace {

// The first four code units of a key as one number, so that most comparisons of the
// sort are one integer comparison; keys with the same head are compared whole.
quint64 headOf(const QString& key) {
    quint64 head = 0;
    for (int i = 0; i < 4; ++i)
        head = (head << 16) | (i < key.size() ? key.at(i).unicode() : 0);
    return head;
}

} // namespace

TermCatalogue ReadTermCatalogue(DataSet& allTerms) {
    const int n = allTerms.recordCount();
    const int idCol = allTerms.columnIndex(col::ObjectID);
    const int termCol = allTerms.columnIndex(col::Term);

    // Text order; rows of equal text stay in table order.
    struct Sorted {
        QCollatorSortKey key;
        int row;
    };
    std::vector<Sorted> order;
    order.reserve(size_t(n));
    for (int p = 0; p < n; ++p) {
        allTerms.moveTo(p);
        order.push_back({textSortKey(allTerms.fieldAt(termCol)), p});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Sorted& a, const Sorted& b) { return a.key.compare(b.key) < 0; });

    TermCatalogue c;
    c.objectIds.reserve(size_t(n));
    c.terms.reserve(size_t(n));
    c.keys.reserve(size_t(n));
    for (const Sorted& s : order) {
        allTerms.moveTo(s.row);
        c.objectIds.push_back(allTerms.fieldAt(idCol));
        c.terms.push_back(allTerms.fieldAt(termCol));
        c.keys.push_back(foldCase(c.terms.back()));
    }
    if (n > 0)
        allTerms.first();

    struct Keyed {
        quint64 head;
        int row;
    };
    std::vector<Keyed> byKey;
    byKey.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        byKey.push_back({headOf(c.keys[size_t(r)]), r});
    std::sort(byKey.begin(), byKey.end(), [&c](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        return c.keys[size_t(a.row)] < c.keys[size_t(b.row)];
    });
    c.byKey.reserve(size_t(n));
    for (const Keyed& k : byKey)
        c.byKey.push_back(k.row);
    return c;
}

std::vector<int> rowsBeginningWith(const TermCatalogue& c, const QString& prefix) {
    const int n = c.size();
    std::vector<int> rows;
    if (prefix.isEmpty()) {
        rows.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            rows[size_t(r)] = r;
        return rows;
    }
    // In code order the keys that begin with the folded prefix follow each other from the
    // first key not below it.
    const QString key = foldCase(prefix);
    const auto from =
        std::lower_bound(c.byKey.begin(), c.byKey.end(), key,
                         [&c](int r, const QString& k) { return c.keys[size_t(r)] < k; });
    const auto to = std::partition_point(
        from, c.byKey.end(), [&c, &key](int r) { return c.keys[size_t(r)].startsWith(key); });
    const size_t found = size_t(to - from);
    // Back to text order: a sort for a few rows, a pass over marks for many.
    if (found * 16 < size_t(n)) {
        rows.assign(from, to);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<char> hit(size_t(n), 0);
    for (auto it = from; it != to; ++it)
        hit[size_t(*it)] = 1;
    rows.reserve(found);
    for (int r = 0; r < n; ++r)
        if (hit[size_t(r)])
            rows.push_back(r);
    return rows;
}

} // namespace orv
