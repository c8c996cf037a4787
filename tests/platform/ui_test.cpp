// Message texts reach the user readable, however long the names they carry.

#include "platform/ui.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

using namespace orv;

// Sends oversized and short texts through errorBox and messageBox and inspects what UiRecorder
// received. Long lines lose their middle and long lists their tail, while texts within the limits
// arrive unchanged.
TEST(MessageTexts, LongLinesAndManyLinesAreElided) {
    test::UiRecorder ui;
    const QString path =
        QStringLiteral("/home/u/Save/") + QString(10'000'000, u'я') + QStringLiteral("/index.mdb");
    errorBox(QStringLiteral("Не удаётся открыть «%1».\nВторая строка.").arg(path));
    ASSERT_EQ(ui.errors.size(), 1);
    const QStringList lines = ui.errors[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    // The ellipsis counts towards the 300, and both ends of the line survive.
    EXPECT_EQ(lines[0].size(), 300);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Не удаётся открыть «/home/u/Save/яя")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("я…я")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("яя/index.mdb».")));
    EXPECT_EQ(lines[1], QStringLiteral("Вторая строка."));

    QStringList many;
    for (int i = 0; i < 1'000'000; ++i)
        many << QString::number(i);
    messageBox(many.join(u'\n'));
    const QStringList shown = ui.messages.value(0).split(u'\n');
    ASSERT_EQ(shown.size(), 30);
    EXPECT_EQ(shown[28], QStringLiteral("28"));
    EXPECT_EQ(shown[29], QStringLiteral("…"));
}

TEST(MessageTexts, ShortTextsAndWholeCharactersStayAsTheyAre) {
    test::UiRecorder ui;
    messageBox(QStringLiteral("Cursor not loaded"));
    // Exactly at the limit, so nothing is cut.
    messageBox(QString(300, u'x'));
    // A character outside the basic plane is never cut in half.
    QString wide;
    // Each emoji takes two UTF-16 units, so 400 of them make 800 and the line must be shortened.
    for (int i = 0; i < 400; ++i)
        wide += QStringLiteral("😀");
    messageBox(wide);
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0], QStringLiteral("Cursor not loaded"));
    EXPECT_EQ(ui.messages[1], QString(300, u'x'));
    EXPECT_TRUE(ui.messages[2].contains(u'…'));
    EXPECT_TRUE(ui.messages[2].isValidUtf16());
}
