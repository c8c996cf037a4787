#include "store/database.h"
#include "store/schema.h"
#include "store/textorder.h"
#include "tests/support/qtprint.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

struct OrderCase {
    const char* shows;
    const char* a;
    const char* b;
    int order; // sign of a compared with b
};

const OrderCase orderCases[] = {
    {"letter case is not counted", "Атом", "атом", 0},
    {"the alphabet comes before case", "атлас", "Атом", -1},
    {"ё is a letter of its own after е", "еж", "ёж", -1},
    {"accents are counted", "cafe", "café", -1},
    {"digits are compared as text", "10", "9", -1},
    {"punctuation is a character", "ab", "a-b", 1},
    {"a shorter text comes before its extension", "атом", "атомы", -1},
};

TEST(TextOrder, ComparesAsTheProgramOrdersTexts) {
    const TextOrder order;
    for (const OrderCase& c : orderCases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(order.compare(a, b)), c.order) << c.shows;
        EXPECT_EQ(sign(order.compare(b, a)), -c.order) << c.shows;
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        EXPECT_EQ(
            sign(order.compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
            c.order)
            << c.shows;
    }
}

// Sorting by keys and by heads must give what comparing the texts gives, or the catalogue
// of terms comes out in another order than the lookups assume.
TEST(TextOrder, SortKeysAndTheirHeadsAgreeWithTheComparison) {
    const TextOrder order;
    TextSortKeys keys(order);
    QStringList texts;
    for (const OrderCase& c : orderCases)
        texts << QString::fromUtf8(c.a) << QString::fromUtf8(c.b);
    texts << QString() << QStringLiteral("очень длинный термин, длиннее восьми байт ключа");
    for (const QString& t : texts)
        keys.append(t);
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = 0; j < texts.size(); ++j) {
            const int expected = sign(order.compare(texts[i], texts[j]));
            EXPECT_EQ(sign(keys.compare(size_t(i), size_t(j))), expected) << texts[i] << texts[j];
            if (keys.head(size_t(i)) != keys.head(size_t(j))) {
                EXPECT_EQ(keys.head(size_t(i)) < keys.head(size_t(j)), expected < 0)
                    << texts[i] << texts[j];
            }
        }
}

// foldCase takes the Latin and Cyrillic letters past Qt's tables: for every character, a pair
// of halves, a half alone and a mixed text it folds as Qt folds.
TEST(TextOrder, FoldCaseFoldsAsQtFolds) {
    QStringList texts = {QStringLiteral("ЁЖИК Ѐ Џ ёж Ѳ ΣΑΣ ς ß İ Ǆ"),
                         QString(QChar(0xd801)) + QStringLiteral("a"), // a first half alone
                         QStringLiteral("a") + QChar(0xdc00)};         // a second half alone
    for (char32_t c = 0; c < 0x110000; ++c)
        if (!QChar::isSurrogate(c))
            texts << QString::fromUcs4(&c, 1) + QStringLiteral("Я");
    for (const QString& t : texts)
        ASSERT_EQ(foldCase(t), t.toCaseFolded()) << t;
}

// Each connection holds its own text order: one closed leaves the other's collation sound.
TEST(TextOrder, TheCollationOfAConnectionOutlivesAnotherConnection) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.mdb"));
    const QString second = dir.filePath(QStringLiteral("second.mdb"));
    writeTemplateDatabase(first);
    writeTemplateDatabase(second);
    auto kept = Database::open(second);
    Database::open(first).reset();
    Statement st(*kept, QStringLiteral("SELECT 'Атом' = 'атом' COLLATE RUSSIAN, "
                                       "'еж' < 'ёж' COLLATE RUSSIAN"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 1);
    EXPECT_EQ(st.integer(1), 1);
}

} // namespace
