/*
 * Writes Qt strings to standard streams, bare through operator<< but quoted through PrintTo, where
 * empty strings and outer spaces stay visible.
 */
#pragma once
// Lets GoogleTest print Qt strings in failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
