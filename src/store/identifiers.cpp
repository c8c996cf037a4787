/*
 * Converts between identifier strings, connection numbers 1 to 6 and directions 0 to 5, by
 * arithmetic on the digits alone, with no state beyond a constant name table.
 */
#include "store/identifiers.h"

#include "platform/errors.h"

namespace orv {

int FindRoot(const QString& objectId) {
    int r = 0;
    for (qsizetype i = 1; i < objectId.size(); ++i) {
        const QChar c = objectId.at(i);
        if (c < u'0' || c > u'9')
            throw ConversionError(QStringLiteral("«%1» не является числом.").arg(QString(c)));
        // A child's connection 1 points back at its parent, so its rotation is the parent's
        // direction to it, (digit - 1 + r), plus 3. For "13" that gives 5, opposite direction 2.
        r = (r + (c.unicode() - u'0') + 2) % 6;
    }
    return r;
}

int directionOfConnection(int connection, int rotation) {
    return (connection - 1 + rotation) % 6;
}

int connectionOfDirection(int direction, int rotation) {
    // Adding 6 keeps the remainder non-negative for rotations 0 to 5: direction 0 with rotation 5
    // gives connection 2.
    return ((direction + 6 - rotation) % 6) + 1;
}

QString childObjectId(const QString& parentId, int connection) {
    return parentId + QChar(u'0' + connection);
}

QString connectColumn(int connection) {
    static const QString names[6] = {
        QStringLiteral("ConnectObject1"), QStringLiteral("ConnectObject2"),
        QStringLiteral("ConnectObject3"), QStringLiteral("ConnectObject4"),
        QStringLiteral("ConnectObject5"), QStringLiteral("ConnectObject6")};
    // Unchecked index: connection must be 1 to 6.
    return names[connection - 1];
}

bool isLinkText(const QString& value) {
    if (value.isEmpty() || value.size() > MaxObjectIdLength)
        return false;
    for (QChar c : value)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int answeringConnection(const QString& from, int k, const QString& to) {
    if (to == childObjectId(from, k))
        return 1; // a child answers with its parent link
    // From "13" on connection 1 to "1", the answer is 3.
    if (k == 1 && from.size() == to.size() + 1 && from.startsWith(to)) {
        const int digit = from.back().unicode() - u'0';
        if (digit >= 1 && digit <= 6)
            return digit; // the parent holds the child on the connection its last digit names
    }
    return 0;
}

} // namespace orv
