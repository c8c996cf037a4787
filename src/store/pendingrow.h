#pragma once
// The cells set on a row that is being edited or inserted and not posted yet: the value each
// goes to the database as, and its text, which the row shows meanwhile and keeps once posted.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace orv {

class PendingRow {
public:
    void start(int columns) {
        m_values.assign(size_t(columns), std::nullopt);
        m_texts.assign(size_t(columns), QString());
    }
    void clear() {
        m_values.clear();
        m_texts.clear();
    }
    int columns() const { return int(m_values.size()); }
    void set(int column, const QVariant& value, const QString& text) {
        m_values[size_t(column)] = value;
        m_texts[size_t(column)] = text;
    }
    bool isSet(int column) const { return m_values[size_t(column)].has_value(); }
    const QVariant& value(int column) const { return *m_values[size_t(column)]; }
    const QString& text(int column) const { return m_texts[size_t(column)]; }

private:
    std::vector<std::optional<QVariant>> m_values;
    std::vector<QString> m_texts;
};

} // namespace orv
