#pragma once
// The index terms of a profile. A term is unique over the whole profile, letter case not
// counted (Атом = атом), so that the catalogue leads from a term to one object. The
// catalogue lists every term of the profile in text order and finds them by their
// beginning: in the code order of the folded texts the terms that begin with one text lie
// side by side, found by two binary searches, where the text order may part them (ёж,
// ежевика, ёлка).

#include "store/dataset.h"

#include <QString>
#include <vector>

namespace orv {

// The terms of one object, in text order.
Query objectTermsQuery(const QString& objectId);
// Every term of every object, in table order: finding a term needs no order.
Query allTermsQuery();

// Adds term to objectId unless it is empty or some object of the profile has it already.
// Afterwards terms holds objectId's terms, standing on term when it is one of them, else
// on the first, also when the database refused the change (whose error goes on).
bool AddTerm(DataSet& terms, const QString& objectId, const QString& term);
// Gives objectId's term oldTerm the text newTerm, unless newTerm is empty or some object
// has it already, or objectId has no term oldTerm. Afterwards as AddTerm, on newTerm.
bool ChangeTerm(DataSet& terms, const QString& objectId, const QString& oldTerm,
                const QString& newTerm);
// Deletes the term terms stands on; false when it holds none.
bool DeleteTerm(DataSet& terms);

// Every term of a profile as the catalogue lists them. The terms stay in the order they
// were read; lists of their numbers give the text order and the code order of the keys.
struct TermCatalogue {
    std::vector<QString> objectIds; // of term i, in the order read
    std::vector<QString> terms;
    std::vector<QString> keys;   // term i folded
    std::vector<int> byText;     // position p of the text order shows term byText[p]
    std::vector<int> positionOf; // the position of term i in text order
    std::vector<int> byKey;      // the terms in the code order of their keys

    int size() const { return int(terms.size()); }
    const QString& termAt(int position) const { return terms[size_t(byText[size_t(position)])]; }
    const QString& objectIdAt(int position) const {
        return objectIds[size_t(byText[size_t(position)])];
    }
};

// Every term of the profile database.
TermCatalogue ReadTermCatalogue(Database& db);
// The positions, in text order, of the terms that begin with prefix without regard to case.
std::vector<int> positionsBeginningWith(const TermCatalogue& catalogue, const QString& prefix);

} // namespace orv
