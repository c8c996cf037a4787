#include "platform/errors.h"
#include "store/identifiers.h"
#include "store/idindex.h"
#include "store/layout.h"
#include "tests/support/qtprint.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(FindRoot, RotationOfIdentifiers) {
    const struct {
        const char* id;
        int rotation;
    } cases[] = {{"1", 0}, {"11", 3}, {"13", 5}, {"14", 0}, {"132", 3}, {"135", 0}, {"1325", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(FindRoot(QString::fromLatin1(c.id)), c.rotation) << c.id;
    EXPECT_THROW(FindRoot(QStringLiteral("1x")), ConversionError);
}

TEST(FindRoot, ParentIsDrawnOppositeTheChild) {
    // A child lies in direction d from its parent; its own connection 1 points back.
    for (const char* parent : {"1", "13", "132", "1325"}) {
        const QString p = QString::fromLatin1(parent);
        for (int k = (p == RootObjectID ? 1 : 2); k <= 6; ++k) {
            const int d = directionOfConnection(k, FindRoot(p));
            const QString child = childObjectId(p, k);
            EXPECT_EQ(directionOfConnection(1, FindRoot(child)), oppositeDirection(d)) << child;
            EXPECT_EQ(connectionOfDirection(d, FindRoot(p)), k);
        }
    }
}

TEST(IdIndex, KeyGivesBackTheDigitsItWasMadeOf) {
    for (const char* id : {"0", "1", "7", "10", "0012", "1325", "99999999999999999"}) {
        const quint64 key = IdIndex::keyOf(id);
        ASSERT_NE(key, 0u) << id;
        EXPECT_EQ(IdIndex::textOf(key), id);
    }
}
