#pragma once
// Object identifiers spell the path from the root: "1", then one digit per connection.
// The rotation FindRoot turns an object's connection numbers into screen directions.

#include <QString>
#include <QStringView>

namespace orv {

// Rotation r of an object: its connection k is drawn in direction (k - 1 + r) mod 6.
// Raises ConversionError for a character that is not a digit.
int FindRoot(const QString& objectId);
int directionOfConnection(int connection, int rotation);
// The connection number (1..6) that a free direction (slot) 0..5 of the object takes.
int connectionOfDirection(int direction, int rotation);
QString childObjectId(const QString& parentId, int connection);
// The first connection that may lead to a child: connection 1 of any object but the root
// leads to its parent.
int firstChildConnection(const QString& objectId);
// "ConnectObject1" .. "ConnectObject6".
QString connectColumn(int connection);
inline int oppositeDirection(int d) {
    return (d + 3) % 6;
}
// The longest identifier: its folder's name must fit the file system (255 bytes).
constexpr qsizetype MaxObjectIdLength = 255;
// A text that may be followed as a link, and the identifier an object must have: a
// non-empty string of decimal digits no longer than MaxObjectIdLength.
bool isLinkText(const QString& value);
// The connection at which `to` must answer a link of `from` on connection k, when the
// identifiers spell the path between them; 0 when they do not.
int answeringConnection(const QString& from, int k, const QString& to);

// The objects on the way from the root down to an object are the beginnings of its
// identifier (every connection adds one digit): f gets each, the root first, the object itself
// last when withSelf.
template <class F> void forEachOnPath(QStringView id, bool withSelf, F&& f) {
    const qsizetype end = withSelf ? id.size() : id.size() - 1;
    for (qsizetype n = 1; n <= end; ++n)
        f(id.left(n));
}

} // namespace orv
