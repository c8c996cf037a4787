#pragma once
// The index terms of a profile. A term is unique over the whole profile, letter case not
// counted (Атом = атом), so that the catalogue leads from a term to one object. The
// catalogue lists every term of the profile in text order and finds them by their
// beginning: in the code order of the folded texts the terms that begin with one text lie
// side by side, found by two binary searches, where the text order may part them (ёж,
// ежевика, ёлка).

#include "store/dataset.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class QStringDecoder;

namespace orv {

// The terms of one object, in text order.
Query objectTermsQuery(const QString& objectId);
// Every term of every object, in table order: finding a term needs no order.
Query allTermsQuery();

// A term as it is stored: one line without surrounding spaces, every run of spaces, tabs
// and line breaks inside it one space ("атом\n" and " атом" are "атом").
QString termText(const QString& typed);

// What became of a term to add or change.
struct TermOutcome {
    enum Kind {
        Stored,
        Unchanged,   // a change to the same text: nothing to store
        Empty,       // nothing but spaces typed
        Taken,       // some object has the term already
        OldTermGone, // the term to change is no longer the object's
    } kind = Stored;
    QString term; // the text as stored, or as it would have been
    // Taken: the term as stored there, its object and that object's name (empty when the
    // object has no row).
    QString takenTerm, takenObjectId, takenObjectName;

    bool done() const { return kind == Stored || kind == Unchanged; }
};

// Adds the term typed to objectId unless it is empty or some object of the profile has it
// already. Afterwards terms holds objectId's terms, standing on the term when it is one of
// them, else on the first, also when the database refused the change (whose error goes on).
TermOutcome AddTerm(DataSet& terms, const QString& objectId, const QString& typed);
// Gives objectId's term oldTerm the text typed, unless it is empty or another term of the
// profile has it already, or objectId has no term oldTerm. A change of letter case alone is
// a change. Afterwards as AddTerm, on the new term.
TermOutcome ChangeTerm(DataSet& terms, const QString& objectId, const QString& oldTerm,
                       const QString& typed);
// Deletes the term terms stands on; false when it holds none.
bool DeleteTerm(DataSet& terms);

// Texts back to back in one string: filled and freed as one allocation, not one a text.
class PackedTexts {
public:
    int size() const { return int(m_end.size()); }
    QStringView at(int i) const {
        const qsizetype from = i == 0 ? 0 : m_end[size_t(i) - 1];
        return QStringView(m_text).sliced(from, m_end[size_t(i)] - from);
    }
    const QString& whole() const { return m_text; }
    void reserve(int texts, qsizetype units);
    void append(QStringView text);
    // Decodes the UTF-8 text into place (no string of its own on the way).
    void appendUtf8(QByteArrayView utf8, QStringDecoder& decoder);
    // The texts of other, each of the same length as its text here, in place of these.
    void replaceWithSameLengths(QString other) { m_text = std::move(other); }

private:
    QString m_text;
    std::vector<qsizetype> m_end; // where text i ends
};

// Every term of a profile as the catalogue lists them, in blocks of the rows as read (term i
// is row i % BlockRows of block i / BlockRows). Lists of the terms' numbers give the text
// order and the code order of the keys.
struct TermCatalogue {
    static constexpr int BlockRows = 8192;
    struct Block {
        PackedTexts objectIds;
        PackedTexts terms;
        PackedTexts keys; // catalogueKey of each term
    };
    std::vector<Block> blocks;
    std::vector<int> byText;     // position p of the text order shows term byText[p]
    std::vector<int> positionOf; // the position of term i in text order
    std::vector<int> byKey;      // the terms in the code order of their keys

    int size() const { return int(byText.size()); }
    const Block& blockOf(int term) const { return blocks[size_t(term / BlockRows)]; }
    QStringView term(int i) const { return blockOf(i).terms.at(i % BlockRows); }
    QStringView key(int i) const { return blockOf(i).keys.at(i % BlockRows); }
    QStringView objectId(int i) const { return blockOf(i).objectIds.at(i % BlockRows); }
    QString termAt(int position) const { return term(byText[size_t(position)]).toString(); }
    QString objectIdAt(int position) const { return objectId(byText[size_t(position)]).toString(); }
};

// The names of objects by their identifiers, each read when first asked for and cut to what
// is ever shown of a name; empty for an identifier without row. The catalogue asks only for
// the terms in sight: reading every name at the opening would cost more than the terms, the
// rows of the objects being read in the random order of the terms. The database must
// outlive it.
class ObjectNames {
public:
    explicit ObjectNames(Database& db);
    ~ObjectNames();
    QString of(const QString& objectId);

private:
    std::unique_ptr<Statement> m_lookup;
    QHash<QString, QString> m_known;
};

// The text by which the catalogue finds a term: folded without regard to case, and "ё" as
// "е", as the text order sorts them (the keyword "еж" finds "ёж").
QString catalogueKey(const QString& text);

// Every term of the profile database, each cut to what is ever shown of it (a term of
// megabytes from elsewhere is not kept whole).
TermCatalogue ReadTermCatalogue(Database& db);
// The positions, in text order, of the terms whose catalogueKey begins with prefix's.
std::vector<int> positionsBeginningWith(const TermCatalogue& catalogue, const QString& prefix);

} // namespace orv
