#pragma once
// How the program compares texts: the text order of terms, names and profile lists (Russian,
// letter case not counted, accents counted, normalised) and "without regard to case" (Unicode
// case folding, Атом = атом).

#include <QString>
#include <QStringView>
#include <vector>

struct UCollator;

namespace orv {

// The one text order, through its own collator. An open database holds one for its collation
// "RUSSIAN" and its data sets; code without a database makes its own.
class TextOrder {
public:
    // Raises DatabaseError when the rules of the Russian alphabet cannot be loaded.
    TextOrder();
    ~TextOrder();
    TextOrder(TextOrder&& other) noexcept;
    TextOrder& operator=(TextOrder&&) = delete;
    TextOrder(const TextOrder&) = delete;
    TextOrder& operator=(const TextOrder&) = delete;

    int compare(const QString& a, const QString& b) const; // <0, 0, >0
    // The same over UTF-8 texts, as SQLite hands them to a collation.
    int compareUtf8(const char* a, int aSize, const char* b, int bSize) const;

private:
    friend class TextSortKeys;
    UCollator* m_collator;
};

// The sort keys of many texts in one block: two keys compare byte by byte as their order
// compares their texts, so a long list is sorted without comparing a single text.
class TextSortKeys {
public:
    explicit TextSortKeys(const TextOrder& order) : m_order(order) {}
    void reserve(size_t texts);
    void append(QStringView text); // the key of number size()
    size_t size() const { return m_start.size(); }
    int compare(size_t i, size_t j) const { return compare(i, *this, j); }
    // <0, 0, >0 as the order compares text i here and text j of other.
    int compare(size_t i, const TextSortKeys& other, size_t j) const;
    // Eight bytes of key i from byte `from` on as one number (zeros past its end): where the
    // heads of two keys differ, so do the keys, and in the same sense.
    quint64 head(size_t i, size_t from = 0) const;

private:
    const TextOrder& m_order;
    std::vector<unsigned char> m_bytes; // every key ends with a zero byte
    std::vector<size_t> m_start;
};

// "Without regard to case": Unicode case folding (Атом = атом).
QString foldCase(const QString& text);

} // namespace orv
