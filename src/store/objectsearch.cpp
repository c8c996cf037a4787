#include "store/objectsearch.h"

#include "store/database.h"
#include "store/identifiers.h"
#include "store/names.h"
#include "store/objects.h"
#include "store/questions.h"
#include "store/terms.h"

#include <algorithm>

namespace orv {

namespace {

// A text of megabytes from elsewhere is not converted whole: a character takes four bytes
// of UTF-8 at most, so the first limit * 4 bytes hold more than is ever shown.
QString boundedColumn(const Statement& row, int column, qsizetype limit) {
    QByteArrayView bytes = row.utf8(column);
    if (bytes.size() > limit * 4)
        bytes = bytes.first(limit * 4);
    return boundedText(QString::fromUtf8(bytes), limit);
}

const QChar TextEnd(u'\0');

} // namespace

QStringList searchWords(const QString& typed) {
    QString plain;
    plain.reserve(typed.size());
    for (QChar c : typed)
        plain += c.category() == QChar::Other_Control ? QChar(u' ') : c;
    QStringList words = catalogueKey(plain).split(u' ', Qt::SkipEmptyParts);
    words.removeDuplicates();
    return words;
}

void ObjectSearch::add(int owner, SearchMatch kind, const QString& text) {
    m_textStart.push_back(m_texts.size());
    m_texts += text;
    m_owner.push_back(owner);
    m_kinds.push_back(kind);
    m_foldedStart.push_back(m_folded.size());
    m_folded += catalogueKey(text);
    m_folded += TextEnd;
}

ObjectSearch ObjectSearch::read(Database& db) {
    ObjectSearch s;
    Statement objects(db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                              .arg(col::ObjectID, col::ObjectName, tables::Main));
    while (objects.step()) {
        const QString id = objects.text(0);
        // A row no link can lead to is no object the navigator could show.
        if (!isLinkText(id))
            continue;
        s.m_idStart.push_back(s.m_ids.size());
        s.m_ids += id;
        s.add(int(s.m_idStart.size()) - 1, SearchMatch::Name,
              boundedColumn(objects, 1, ObjectNameLimit));
    }
    s.m_idStart.push_back(s.m_ids.size());
    // Views into the identifiers, made once the buffer no longer grows.
    s.m_objectOf.reserve(s.objectCount());
    for (int o = 0; o < s.objectCount(); ++o)
        s.m_objectOf.insert(
            QStringView(s.m_ids).sliced(s.m_idStart[size_t(o)],
                                        s.m_idStart[size_t(o) + 1] - s.m_idStart[size_t(o)]),
            o);
    const auto ownerOf = [&s](const Statement& row) {
        return s.m_objectOf.value(QStringView(row.text(0)), -1);
    };

    Statement terms(db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                            .arg(col::ObjectID, col::Term, tables::Terms));
    while (terms.step())
        if (const int owner = ownerOf(terms); owner >= 0)
            s.add(owner, SearchMatch::Term, boundedColumn(terms, 1, TermLimit));

    QStringList columns{col::ObjectID};
    for (int w = 0; w < 2; ++w) {
        const WordingColumns& c = wordingColumns(w);
        columns << c.question;
        for (const QString& a : c.answers)
            columns << a;
    }
    Statement questions(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                .arg(columns.join(QStringLiteral(", ")), tables::Questions));
    while (questions.step()) {
        const int owner = ownerOf(questions);
        if (owner < 0)
            continue;
        for (int c = 1; c < int(columns.size()); ++c) {
            const QString text = boundedColumn(questions, c, PageTextLimit);
            if (!text.trimmed().isEmpty())
                s.add(owner, (c - 1) % 5 == 0 ? SearchMatch::Question : SearchMatch::Answer, text);
        }
    }
    s.m_textStart.push_back(s.m_texts.size());
    s.m_foldedStart.push_back(s.m_folded.size());
    s.m_texts.squeeze();
    s.m_folded.squeeze();
    return s;
}

QString ObjectSearch::objectIdOf(int object) const {
    const size_t o = size_t(object);
    return m_ids.mid(m_idStart[o], m_idStart[o + 1] - m_idStart[o]);
}

QString ObjectSearch::textOf(int text) const {
    const size_t t = size_t(text);
    return m_texts.mid(m_textStart[t], m_textStart[t + 1] - m_textStart[t]);
}

QStringView ObjectSearch::foldedOf(int text) const {
    const size_t t = size_t(text);
    return QStringView(m_folded).sliced(m_foldedStart[t],
                                        m_foldedStart[t + 1] - 1 - m_foldedStart[t]);
}

std::vector<SearchHit> ObjectSearch::find(const QString& typed) const {
    QStringList words = searchWords(typed);
    if (words.isEmpty() || m_textStart.empty())
        return {};
    // The longest word is the rarest as a rule: it alone is looked for in the whole buffer,
    // the others only in the texts it was found in.
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    const QStringView all(m_folded);
    std::vector<char> found(size_t(objectCount()), 0);
    std::vector<SearchHit> hits;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = all.indexOf(words[0], from);
        if (at < 0)
            break;
        const int text = int(std::upper_bound(m_foldedStart.begin(), m_foldedStart.end(), at) -
                             m_foldedStart.begin()) -
                         1;
        from = m_foldedStart[size_t(text) + 1]; // the rest of this text adds nothing
        const int owner = m_owner[size_t(text)];
        if (found[size_t(owner)])
            continue;
        const QStringView folded = foldedOf(text);
        if (std::all_of(words.begin() + 1, words.end(),
                        [&](const QString& w) { return folded.contains(w); })) {
            found[size_t(owner)] = 1;
            hits.push_back({owner, text});
        }
    }
    // Names come first in the buffer, then terms, then questions, so a found object's first
    // hit is already its most telling one; the list is in that order too.
    return hits;
}

QStringList ObjectSearch::ancestorNames(int object) const {
    const QString id = objectIdOf(object);
    QStringList names;
    for (qsizetype length = 1; length < id.size(); ++length) {
        const int ancestor = m_objectOf.value(QStringView(id).left(length), -1);
        names << (ancestor >= 0 ? nameOf(ancestor) : QStringLiteral("?"));
    }
    return names;
}

} // namespace orv
