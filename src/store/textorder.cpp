#include "store/textorder.h"

#include "platform/errors.h"

#include <QtEndian>
#include <cstring>
#include <unicode/ucol.h>
#include <utility>

namespace orv {

namespace {

const UChar* utf16(QStringView text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

} // namespace

// Russian, letter case not counted, accents counted, text normalised, digits compared as text
// and punctuation as characters.
TextOrder::TextOrder() {
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open("ru_RU", &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        throw DatabaseError(QStringLiteral("Не удаётся загрузить правила русского алфавита."));
    }
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
}

TextOrder::TextOrder(TextOrder&& other) noexcept
    : m_collator(std::exchange(other.m_collator, nullptr)) {}

TextOrder::~TextOrder() {
    ucol_close(m_collator);
}

int TextOrder::compare(const QString& a, const QString& b) const {
    return ucol_strcoll(m_collator, utf16(a), int32_t(a.size()), utf16(b), int32_t(b.size()));
}

int TextOrder::compareUtf8(const char* a, int aSize, const char* b, int bSize) const {
    return compare(QString::fromUtf8(a, aSize), QString::fromUtf8(b, bSize));
}

void TextSortKeys::reserve(size_t texts) {
    m_start.reserve(texts);
    m_bytes.reserve(texts * 24);
}

void TextSortKeys::append(QStringView text) {
    const size_t at = m_bytes.size();
    m_start.push_back(at);
    // Russian keys take about two bytes a letter; a longer one is asked for again.
    size_t room = 16 + size_t(text.size()) * 3;
    for (;;) {
        m_bytes.resize(at + room);
        const int32_t size = ucol_getSortKey(m_order.m_collator, utf16(text), int32_t(text.size()),
                                             m_bytes.data() + at, int32_t(room));
        if (size_t(size) <= room) {
            m_bytes.resize(at + size_t(size));
            return;
        }
        room = size_t(size);
    }
}

int TextSortKeys::compare(size_t i, const TextSortKeys& other, size_t j) const {
    return std::strcmp(reinterpret_cast<const char*>(m_bytes.data() + m_start[i]),
                       reinterpret_cast<const char*>(other.m_bytes.data() + other.m_start[j]));
}

quint64 TextSortKeys::head(size_t i, size_t from) const {
    const size_t end = i + 1 < m_start.size() ? m_start[i + 1] : m_bytes.size();
    quint64 head = 0;
    if (m_start[i] + from + 8 <= end) {
        std::memcpy(&head, m_bytes.data() + m_start[i] + from, sizeof head);
        return qFromBigEndian(head); // the first byte highest
    }
    for (size_t b = m_start[i] + from; b < m_start[i] + from + 8; ++b)
        head = (head << 8) | (b < end ? m_bytes[b] : 0);
    return head;
}

namespace {

// Qt's case folding of text into out, unit for unit, the Latin and Cyrillic letters without
// a look into Qt's tables; false where a character would fold into one of another length.
bool foldInto(QStringView text, char16_t* out) {
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
        } else if (c >= 0x400 && c < 0x460) { // Cyrillic: Ѐ…Џ, А…Я, а…я, ѐ…џ
            out[i] = char16_t(c < 0x410 ? c + 0x50 : c < 0x430 ? c + 0x20 : c);
        } else if (!QChar::isSurrogate(c)) {
            const char32_t folded = QChar::toCaseFolded(char32_t(c));
            if (QChar::requiresSurrogates(folded))
                return false;
            out[i] = char16_t(folded);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, in[i + 1]));
            if (!QChar::requiresSurrogates(folded))
                return false;
            out[i] = QChar::highSurrogate(folded);
            out[++i] = QChar::lowSurrogate(folded);
        } else {
            out[i] = c; // a lone half of a pair stays as it is
        }
    }
    return true;
}

} // namespace

QString foldCase(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z')) {
            QString folded(text.size(), Qt::Uninitialized);
            if (foldInto(text, reinterpret_cast<char16_t*>(folded.data())))
                return folded;
            return text.toCaseFolded();
        }
    return text; // plain digits and lower-case ASCII need no copy
}

} // namespace orv
