// Animated cursors: our reader against files from our writer and hand-built ones, damaged
// files, and the player on a widget.

#include "make-data/cursors.h"
#include "platform/errors.h"
#include "tests/support/fixture.h"
#include "widgets/animatedcursor.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orv;

namespace {

const QColor Colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// Without antialiasing the centre pixel has exactly the given colour, which centreOf relies on.
// The disc spans 6 to 26 on both axes, so the corner (0, 0) stays transparent.
QImage disc(const QColor& colour) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(16, 16), 10, 10);
    return img;
}

std::vector<QImage> discs(int count) {
    std::vector<QImage> out;
    for (int i = 0; i < count; ++i)
        out.push_back(disc(Colours[i % 3]));
    return out;
}

// Least significant byte first: 300, which is 0x012C, gives the bytes 2C 01 00 00.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The size field counts the payload without its padding. "abc" gets size 3 and one zero byte after
// it, 12 bytes in all; a reader that ignores the padding loses its place at the next chunk.
QByteArray chunk(const char* id, const QByteArray& payload) {
    QByteArray out = QByteArray(id, 4) + le32(quint32(payload.size())) + payload;
    return payload.size() % 2 ? out + '\0' : out;
}

// The extra 4 counts "ACON", which belongs to the RIFF payload.
QByteArray riff(const QByteArray& body) {
    return "RIFF" + le32(quint32(body.size() + 4)) + "ACON" + body;
}

// Nine 32-bit fields make the 36 bytes, and the first field repeats that size. The rate is in
// jiffies of 1/60 second. Flag 1 says that the frames are icons, flag 2 that a "seq " chunk gives
// their order.
QByteArray anih(quint32 frames, quint32 steps, quint32 rate, quint32 flags) {
    QByteArray h = le32(36) + le32(frames) + le32(steps);
    for (int i = 0; i < 4; ++i)
        h += le32(0);
    return chunk("anih", h + le32(rate) + le32(flags));
}

QByteArray iconList(const std::vector<QImage>& frames, QPoint hotspot) {
    QByteArray list("fram");
    for (const QImage& f : frames)
        list += chunk("icon", data::encodeCursorFile(f, hotspot));
    return chunk("LIST", list);
}

// A .cur file whose one image is a PNG of the given size (the entry's size bytes say 256).
QByteArray pngCursor(int side) {
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop.
    QByteArray cur("\0\0\2\0\1\0", 6);
    // 22 is the offset of the PNG: 6 bytes of header, then an entry of 8 + 4 + 4 bytes.
    cur += QByteArray("\0\0\0\0\1\0\1\0", 8) + le32(quint32(png.size())) + le32(22);
    return cur + png;
}

QByteArray pngAnimation(int frames, int side) {
    QByteArray list("fram");
    for (int i = 0; i < frames; ++i)
        list += chunk("icon", pngCursor(side));
    return riff(anih(quint32(frames), quint32(frames), 6, 1) + chunk("LIST", list));
}

QColor centreOf(const QCursor& cursor) {
    return cursor.pixmap().toImage().pixelColor(16, 16);
}

// Each test gets a fresh folder. Within a test, write replaces the earlier file unless another
// name is given, so a path returned before then leads to the new bytes.
class AniFiles : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("c.ani")) {
        const QString path = m_dir.path() + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(AniFiles, RoundTripKeepsFramesHotspotAndTiming) {
    const QString path = write(data::encodeAniCursor(discs(3), QPoint(5, 7), {6, 12, 3}));
    const AnimatedCursor c = readAniCursor(path);
    ASSERT_EQ(c.frames.size(), 3u);
    // Jiffies become milliseconds as n * 1000 / 60: 6 gives 100, 12 gives 200 and 3 gives 50.
    ASSERT_EQ(c.delaysMs, (std::vector<int>{100, 200, 50}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.frames[size_t(i)].pixmap().size(), QSize(32, 32));
        EXPECT_EQ(c.frames[size_t(i)].hotSpot(), QPoint(5, 7));
        EXPECT_EQ(centreOf(c.frames[size_t(i)]), Colours[i]) << i;
        EXPECT_EQ(c.frames[size_t(i)].pixmap().toImage().pixelColor(0, 0).alpha(), 0);
    }
}

// Files of other writers: unknown and odd-sized chunks, a step sequence, one rate for all.
TEST_F(AniFiles, FollowsTheSequenceAndSkipsUnknownChunks) {
    const QByteArray info = chunk("LIST", QByteArray("INFO") + chunk("INAM", "abc"));
    QByteArray seq;
    for (quint32 frame : {1u, 0u, 1u, 1u})
        seq += le32(frame);
    // Both the text before the header and the last chunk have odd sizes, so the padding is tested
    // too. The header names 2 frames but 4 steps, and its rate of 30 jiffies makes every step 500
    // ms, as there is no list of rates.
    const QByteArray body = info + anih(2, 4, 30, 3) + chunk("seq ", seq) +
                            iconList(discs(2), QPoint(3, 4)) + chunk("junk", "x");
    const AnimatedCursor c = readAniCursor(write(riff(body)));
    ASSERT_EQ(c.frames.size(), 4u);
    EXPECT_EQ(c.delaysMs, (std::vector<int>(4, 500)));
    // The reader gives one cursor for each step, not for each stored image, so image 1 appears
    // three times.
    const int expected[4] = {1, 0, 1, 1};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(centreOf(c.frames[size_t(s)]), Colours[expected[s]]) << s;
}

TEST_F(AniFiles, DamagedFilesRaiseAReadableErrorNamingTheFile) {
    const QByteArray good = data::encodeAniCursor(discs(2), QPoint(1, 1), {4});
    QByteArray garbledIcon = good;
    // 8 skips the chunk's id and size, and 30 goes past the 22 bytes of the cursor's directory
    // into its image. The replacement is as long as what it replaces, so the chunk sizes still fit
    // and only the image is wrong.
    garbledIcon.replace(garbledIcon.indexOf("icon") + 8 + 30, 40, QByteArray(40, '\x5A'));
    QByteArray outOfRange;
    // With two images only 0 and 1 exist, so the step to 5 has nothing to show.
    for (quint32 frame : {0u, 5u})
        outOfRange += le32(frame);

    // Each case breaks one rule and keeps the rest as sound as it can. In the case of the long
    // chunk, the header promises 36 bytes, but cutting at 20 leaves 12 after the id and size.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", "this is no cursor at all"},
        {"wave file", "RIFF" + le32(4) + "WAVE"},
        {"no header", riff(iconList(discs(1), QPoint()))},
        {"fewer icons than frames", riff(anih(3, 3, 6, 1) + iconList(discs(2), QPoint()))},
        {"raw frames", riff(anih(1, 1, 6, 0) + iconList(discs(1), QPoint()))},
        {"step to a missing frame",
         riff(anih(2, 2, 6, 3) + chunk("seq ", outOfRange) + iconList(discs(2), QPoint()))},
        {"chunk longer than the file", riff(chunk("anih", QByteArray(36, '\0')).left(20))},
        {"garbled image", garbledIcon},
    };
    for (const auto& c : cases) {
        const QString path = write(c.bytes);
        // Only FileError is caught: an exception of another type leaves the loop and fails the
        // test.
        try {
            readAniCursor(path);
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(path)) << c.what;
        }
    }
    // Cut anywhere, the file is refused, never read past its end.
    for (qsizetype length = 1; length < good.size(); length += 7)
        EXPECT_THROW(readAniCursor(write(good.left(length))), FileError) << length;
    EXPECT_THROW(readAniCursor(m_dir.path() + QStringLiteral("/missing.ani")), FileError);
}

// A frame is at most 256 x 256, and all frames together stay within a pixel budget: a PNG
// frame of one colour is a few hundred bytes on disk and a quarter megabyte in memory.
TEST_F(AniFiles, FramesAreHeldToTheirSizeAndToABudget) {
    // 256 is the largest side allowed, so this pins the limit from its permitted side.
    EXPECT_EQ(readAniCursor(write(pngAnimation(2, 256))).frames.size(), 2u);
    // The directory entry says 256 even for the 300-pixel picture, so the limit has to be held
    // against the PNG's own size. Seventy frames of 256 × 256 make 4,587,520 pixels, though each
    // frame alone is within bounds.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"one frame too large", pngAnimation(1, 300), "кадр больше 256 × 256"},
        {"too many pixels together", pngAnimation(70, 256), "кадры вместе больше"},
    };
    for (const auto& c : cases) {
        // Shows that the files themselves are small, so their size on disk could not give the
        // pixels away.
        ASSERT_LT(c.bytes.size(), 200 * 1024) << c.what;
        try {
            readAniCursor(write(c.bytes));
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message();
        }
    }
}

// The navigator's cursors: the user is told which file failed and why, and start-up goes on
// with the plain cursor.
TEST_F(AniFiles, ACursorThatCannotBeLoadedIsToldWithItsReason) {
    orv::test::UiRecorder ui;
    const QString good = write(data::encodeAniCursor(discs(2), QPoint(1, 1), {4}));
    EXPECT_EQ(loadCursorReported(good).frames.size(), 2u);
    EXPECT_TRUE(ui.messages.isEmpty());

    // Its own name keeps it apart from the good file, which is c.ani.
    const QString damagedFile = write("RIFF" + le32(4) + "WAVE", QStringLiteral("bad.ani"));
    const QString missing = m_dir.path() + QStringLiteral("/missing.ani");
    for (const QString& path : {damagedFile, missing}) {
        // Cleared on each pass, so the count of one holds for this path alone, and the check after
        // the loop sees the message for the missing file.
        ui.messages.clear();
        EXPECT_TRUE(loadCursorReported(path).isNull());
        ASSERT_EQ(ui.messages.size(), 1);
        const QStringList lines = ui.messages[0].split(u'\n');
        ASSERT_EQ(lines.size(), 2) << ui.messages[0];
        EXPECT_EQ(lines[0], QStringLiteral("Cursor not loaded"));
        EXPECT_TRUE(lines[1].contains(path)) << lines[1];
    }
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("не найден"))) << ui.messages[0];
}

TEST_F(AniFiles, PlayerStepsThroughTheFramesAndKeepsAShownCursorRunning) {
    // Frame 0 is shown for one jiffy, frame 1 for a minute.
    const AnimatedCursor c =
        readAniCursor(write(data::encodeAniCursor(discs(2), QPoint(16, 16), {1, 3600})));
    // As on the navigator: the picture inside a window that has the cross cursor.
    QWidget window;
    // A widget without a cursor of its own shows its parent's. Finding the cross again later
    // proves that the player removed its cursor instead of setting a plain one.
    window.setCursor(Qt::CrossCursor);
    QWidget& widget = *new QWidget(&window);
    // Declared after window, so the player is destroyed while its widget still exists.
    CursorPlayer player(&widget);

    player.play(&c);
    EXPECT_EQ(player.playing(), &c);
    EXPECT_EQ(centreOf(widget.cursor()), Colours[0]);
    QElapsedTimer clock;
    clock.start();
    // The frame changes only while events are processed; the limit of 3 seconds keeps a stuck
    // player from hanging the test.
    while (centreOf(widget.cursor()) != Colours[1] && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(centreOf(widget.cursor()), Colours[1]);

    player.play(&c); // the same cursor again: no restart
    // A restart would show colour 0 again. Frame 1 lasts 3600 jiffies, so no ordinary step can
    // disturb this check.
    EXPECT_EQ(centreOf(widget.cursor()), Colours[1]);

    player.play(nullptr);
    EXPECT_EQ(player.playing(), nullptr);
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);

    const AnimatedCursor notLoaded;
    // The running cursor comes first, so that the return to the cross is the work of the empty
    // one, which has to act like nullptr.
    player.play(&c);
    EXPECT_EQ(widget.cursor().shape(), Qt::BitmapCursor);
    player.play(&notLoaded);
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);
}
