#pragma once
// Object identifiers found at once, also among a hundred thousand: a short digit string is one
// number (its value and its length), kept in an open-addressing table; anything longer goes to
// a plain hash. The check of a profile finds every link and folder through it.

#include <QtGlobal>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

// How far ahead a loop over an index asks for the slot it will look at.
constexpr size_t PrefetchAhead = 16;

inline bool allDigits(std::string_view v) {
    return !v.empty() &&
           std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class IdIndex {
public:
    explicit IdIndex(size_t count) {
        size_t size = 16;
        while (size < count * 2)
            size *= 2;
        m_slots.assign(size, Slot{});
    }
    // A short digit string as one number: its value and its length; 0 for anything else.
    static quint64 keyOf(std::string_view id) {
        if (id.empty() || id.size() > 17)
            return 0;
        quint64 n = 0;
        for (char c : id) {
            if (c < '0' || c > '9')
                return 0;
            n = n * 10 + quint64(c - '0');
        }
        return (n << 5) | id.size();
    }
    // The digit string of a key that keyOf gave.
    static std::string textOf(quint64 key) {
        std::string id(size_t(key & 31), '0');
        for (quint64 n = key >> 5, i = id.size(); n && i; n /= 10)
            id[--i] = char('0' + n % 10);
        return id;
    }
    // Returns the row the identifier stands for: the first row added with it, as by locate.
    size_t add(std::string_view id, size_t row) { return add(id, keyOf(id), row); }
    size_t add(std::string_view id, quint64 key, size_t row) {
        if (!key)
            return m_long.emplace(id, row).first->second;
        size_t s = slotOf(key);
        while (m_slots[s].key && m_slots[s].key != key)
            s = (s + 1) & (m_slots.size() - 1);
        if (!m_slots[s].key)
            m_slots[s] = Slot{key, quint32(row)};
        return m_slots[s].row;
    }
    // The row of the identifier, or -1.
    qint64 find(std::string_view id) const { return find(id, keyOf(id)); }
    qint64 find(std::string_view id, quint64 key) const {
        if (!key) {
            const auto it = m_long.find(id);
            return it == m_long.end() ? -1 : qint64(it->second);
        }
        for (size_t s = slotOf(key); m_slots[s].key; s = (s + 1) & (m_slots.size() - 1))
            if (m_slots[s].key == key)
                return qint64(m_slots[s].row);
        return -1;
    }
    bool contains(std::string_view id) const { return find(id) >= 0; }
    // The table does not fit the caches: a lookup asked for early has its slot there in time.
    void prefetch(quint64 key) const {
        if (key)
            __builtin_prefetch(&m_slots[slotOf(key)]);
    }

private:
    // Twelve bytes, not sixteen: at half a million rows the table is a large part of what the
    // check holds beside the rows. Fewer than 2^32 rows.
#pragma pack(push, 4)
    struct Slot {
        quint64 key = 0; // 0: free
        quint32 row = 0;
    };
#pragma pack(pop)
    size_t slotOf(quint64 key) const {
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
    }
    std::vector<Slot> m_slots;
    std::unordered_map<std::string_view, size_t> m_long;
};

} // namespace orv
