#include "store/objectsearch.h"

#include "platform/errors.h"
#include "platform/workers.h"
#include "store/database.h"
#include "store/identifiers.h"
#include "store/names.h"
#include "store/objects.h"
#include "store/questions.h"
#include "store/terms.h"

#include <QStringDecoder>
#include <algorithm>
#include <span>

namespace orv {

namespace {

const QChar TextEnd(u'\0');

std::u16string_view viewOf(QStringView text) {
    return {text.utf16(), size_t(text.size())};
}

// An identifier of 1 to 17 digits as one number: its value and its length, so that "01" and
// "1" stay apart; 0 for any other text.
template <class Char> quint64 idKey(const Char* text, qsizetype size) {
    if (size < 1 || size > 17)
        return 0;
    quint64 value = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned digit = unsigned(text[i]) - unsigned('0');
        if (digit > 9)
            return 0;
        value = value * 10 + digit;
    }
    return value << 5 | quint64(size);
}

size_t slotOf(quint64 key, size_t mask) {
    quint64 h = key * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ h >> 29) & mask;
}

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

bool ObjectSearch::add(int owner, SearchMatch kind, QByteArrayView utf8, qsizetype limit,
                       QStringDecoder& decoder) {
    // A text of megabytes from elsewhere is not converted whole: a character takes four bytes
    // of UTF-8 at most, so the first limit * 4 bytes hold more than is ever shown.
    if (utf8.size() > limit * 4)
        utf8 = utf8.first(limit * 4);
    const qsizetype from = m_texts.size();
    m_texts.resize(from + utf8.size());
    decoder.resetState();
    QChar* const start = m_texts.data() + from;
    const qsizetype size = decoder.appendToBuffer(start, utf8) - start;
    m_texts.resize(from + size);
    bool blank = true;
    for (QChar& c : std::span(start, size_t(size))) {
        if (c == TextEnd)
            c = QChar::ReplacementCharacter; // the end of a text is no character of one
        blank = blank && c.isSpace();
    }
    if (kind != SearchMatch::Name && blank) {
        m_texts.resize(from);
        return false;
    }
    if (size > limit) {
        const QString whole = m_texts.mid(from);
        m_texts.resize(from);
        m_texts += boundedText(whole, limit);
    }
    m_texts += TextEnd;
    m_textStart.push_back(from);
    m_owner.push_back(owner);
    m_kinds.push_back(kind);
    return true;
}

void ObjectSearch::foldTexts() {
    // Qt folds every character into one of the same length (simple case folding), so each
    // folded text stands where its text does, its end still a zero character. Blocks of whole
    // texts (no pair of surrogates parted) are folded side by side on the kept helper threads.
    constexpr qsizetype BlockSize = 1 << 15;
    const int count = int(m_owner.size());
    std::vector<int> firsts;
    for (int t = 0; t < count; ++t)
        if (firsts.empty() ||
            m_textStart[size_t(t) + 1] - m_textStart[size_t(firsts.back())] > BlockSize)
            firsts.push_back(t);
    firsts.push_back(count);
    m_folded.resize(m_texts.size());
    QChar* const out = m_folded.data();
    RunPiecesIf(firsts.size() > 8, int(firsts.size()) - 1, [&](int b) {
        const qsizetype from = m_textStart[size_t(firsts[size_t(b)])];
        const qsizetype size = m_textStart[size_t(firsts[size_t(b) + 1])] - from;
        const QString folded = catalogueKey(m_texts.mid(from, size));
        if (folded.size() != size)
            throw Error(QStringLiteral("Тексты профиля не удаётся сравнить без учёта регистра."));
        std::copy(folded.cbegin(), folded.cend(), out + from);
    });
}

ObjectSearch ObjectSearch::read(Database& db) {
    ObjectSearch s;
    QStringDecoder decoder(QStringDecoder::Utf8);
    Statement objects(db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                              .arg(col::ObjectID, col::ObjectName, tables::Main));
    while (objects.step()) {
        const QString id = objects.text(0);
        // A row no link can lead to is no object the navigator could show.
        if (!isLinkText(id))
            continue;
        s.m_idStart.push_back(s.m_ids.size());
        s.m_ids += id;
        s.add(s.objectCount(), SearchMatch::Name, objects.utf8(1), ObjectNameLimit, decoder);
    }
    s.m_idStart.push_back(s.m_ids.size());
    s.indexObjects();

    Statement terms(db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                            .arg(col::ObjectID, col::Term, tables::Terms));
    while (terms.step())
        if (const int owner = s.objectOf(terms.utf8(0)); owner >= 0)
            s.add(owner, SearchMatch::Term, terms.utf8(1), TermLimit, decoder);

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
        const int owner = s.objectOf(questions.utf8(0));
        if (owner < 0)
            continue;
        for (int c = 1; c < int(columns.size()); ++c)
            s.add(owner, (c - 1) % 5 == 0 ? SearchMatch::Question : SearchMatch::Answer,
                  questions.utf8(c), PageTextLimit, decoder);
    }
    s.m_textStart.push_back(s.m_texts.size());
    s.m_texts.squeeze();
    s.foldTexts();
    return s;
}

QString ObjectSearch::objectIdOf(int object) const {
    const size_t o = size_t(object);
    return m_ids.mid(m_idStart[o], m_idStart[o + 1] - m_idStart[o]);
}

QString ObjectSearch::textOf(int text) const {
    const size_t t = size_t(text);
    return m_texts.mid(m_textStart[t], m_textStart[t + 1] - 1 - m_textStart[t]);
}

QStringView ObjectSearch::foldedOf(int text) const {
    const size_t t = size_t(text);
    return QStringView(m_folded).sliced(m_textStart[t], m_textStart[t + 1] - 1 - m_textStart[t]);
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
        const int text = int(std::upper_bound(m_textStart.begin(), m_textStart.end(), at) -
                             m_textStart.begin()) -
                         1;
        from = m_textStart[size_t(text) + 1]; // the rest of this text adds nothing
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

void ObjectSearch::indexObjects() {
    size_t size = 16;
    while (size < 2 * size_t(objectCount()))
        size *= 2;
    m_idSlots.assign(size, IdSlot());
    m_longIds.clear();
    // Views into the identifiers, made once their buffer no longer grows.
    for (int o = 0; o < objectCount(); ++o) {
        const QStringView id = QStringView(m_ids).sliced(
            m_idStart[size_t(o)], m_idStart[size_t(o) + 1] - m_idStart[size_t(o)]);
        const quint64 key = idKey(id.utf16(), id.size());
        if (key == 0) {
            m_longIds.emplace(viewOf(id), o);
            continue;
        }
        size_t i = slotOf(key, size - 1);
        while (m_idSlots[i].key != 0 && m_idSlots[i].key != key)
            i = (i + 1) & (size - 1);
        m_idSlots[i] = {key, o};
    }
}

int ObjectSearch::objectOfKey(quint64 key) const {
    if (m_idSlots.empty())
        return -1;
    const size_t mask = m_idSlots.size() - 1;
    for (size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
        if (m_idSlots[i].key == key)
            return m_idSlots[i].object;
        if (m_idSlots[i].key == 0)
            return -1;
    }
}

int ObjectSearch::objectOf(QStringView id) const {
    if (const quint64 key = idKey(id.utf16(), id.size()))
        return objectOfKey(key);
    const auto found = m_longIds.find(viewOf(id));
    return found == m_longIds.end() ? -1 : found->second;
}

int ObjectSearch::objectOf(QByteArrayView utf8Id) const {
    if (const quint64 key = idKey(utf8Id.data(), utf8Id.size()))
        return objectOfKey(key);
    return objectOf(QString::fromUtf8(utf8Id));
}

QStringList ObjectSearch::ancestorNames(int object) const {
    const QString id = objectIdOf(object);
    QStringList names;
    forEachOnPath(id, false, [&](QStringView step) {
        const int ancestor = objectOf(step);
        names << (ancestor >= 0 ? nameOf(ancestor) : QStringLiteral("?"));
    });
    return names;
}

} // namespace orv
