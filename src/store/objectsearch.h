#pragma once
// Search over everything a profile says of its objects: every name, every index term and
// every question and answer of both wordings. The texts are read once, folded as the
// catalogue folds its keys (letter case not counted, "ё" as "е"), and kept back to back
// in one buffer, so that a search is one pass of a plain text search over it.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <string_view>
#include <unordered_map>
#include <vector>

class QStringDecoder;

namespace orv {

class Database;

// What matched in an object.
enum class SearchMatch : quint8 { Name, Term, Question, Answer };

struct SearchHit {
    int object = -1; // index into the objects read
    int text = -1;   // the text that matched
};

class ObjectSearch {
public:
    // Every object of Main with its name, every term and every question of an object that
    // has a row, each cut to what is ever shown of it.
    static ObjectSearch read(Database& db);

    // The words of typed, separated by spaces: one per object whose name, one of whose
    // terms or one of whose questions or answers holds every word, letter case not counted
    // and "ё" as "е". An object's name comes first, then its terms, then its questions; the
    // objects by where their first matching text stands: names in table order, then terms,
    // then questions. Nothing for an empty text.
    std::vector<SearchHit> find(const QString& typed) const;

    int objectCount() const { return m_idStart.empty() ? 0 : int(m_idStart.size()) - 1; }
    QString objectIdOf(int object) const;
    QString nameOf(int object) const { return textOf(object); }
    QString textOf(int text) const;
    SearchMatch matchOf(int text) const { return m_kinds[size_t(text)]; }
    // The names of the object's ancestors, the root first, found by the identifier rule
    // (an identifier is its parent's with one more digit); empty for the root. A missing
    // ancestor shows as "?".
    QStringList ancestorNames(int object) const;
    bool isEmpty() const { return m_textStart.empty(); }

private:
    QString m_ids;                    // the identifiers back to back
    std::vector<qsizetype> m_idStart; // and where the last one ends
    // The objects by identifier. One of at most 17 digits is a number in one flat table, so a
    // lookup reads memory once (a hash of strings read it four times: a term's lookup cost as
    // much as reading it); a longer one is found by its text in m_ids.
    struct IdSlot {
        quint64 key = 0; // 0: free
        int object = -1;
    };
    std::vector<IdSlot> m_idSlots; // a power of two, at most half full
    std::unordered_map<std::u16string_view, int> m_longIds;
    void indexObjects();
    int objectOfKey(quint64 key) const;
    int objectOf(QStringView id) const;
    int objectOf(QByteArrayView utf8Id) const;
    // Text t: m_texts from m_textStart[t] to the zero character before m_textStart[t + 1];
    // the first objectCount() are the names of the objects in order.
    QString m_texts;
    std::vector<qsizetype> m_textStart;
    std::vector<int> m_owner;
    std::vector<SearchMatch> m_kinds;
    // The texts folded, where the texts stand: each followed by a zero character that no word
    // holds (a zero in a text is read as U+FFFD).
    QString m_folded;

    // Adds the UTF-8 text of a cell, as far as it is ever shown; a term, question or answer
    // of nothing but spaces is left out (false).
    bool add(int owner, SearchMatch kind, QByteArrayView utf8, qsizetype limit,
             QStringDecoder& decoder);
    void foldTexts();
    QStringView foldedOf(int text) const;
};

// The words of a search text, folded: split at spaces, control characters dropped.
QStringList searchWords(const QString& typed);

} // namespace orv
