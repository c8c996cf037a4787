#include "platform/errors.h"
#include "platform/jpeg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace orv;

namespace {

QImage gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return img;
}

int maxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    const QImage original = gradient(391, 299);
    writeJpeg(original, path);
    const QImage back = readJpeg(path);
    ASSERT_EQ(back.size(), original.size());
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_LT(maxDifference(original, back), 24);
}

TEST(Jpeg, DamagedOrMissingFilesRaise) {
    QTemporaryDir dir;
    const QByteArray good = encodeJpeg(gradient(64, 48));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a jpeg", QByteArray("GIF89a this is not a jpeg at all")},
        {"truncated", good.left(good.size() / 2)},
        {"header only", good.left(200)},
    };
    for (const auto& c : cases)
        EXPECT_THROW(decodeJpeg(c.bytes, QString::fromLatin1(c.what)), JpegError) << c.what;
    EXPECT_THROW(readJpeg(dir.path() + QStringLiteral("/missing.jpg")), FileError);
}

TEST(Jpeg, CacheReadsAChangedPictureAgain) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    writeJpeg(red, path);
    EXPECT_GT(qRed(loadPictureCached(path).pixel(10, 10)), 200);
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    writeJpeg(blue, path);
    const QImage again = loadPictureCached(path);
    EXPECT_EQ(again.width(), 30);
    EXPECT_GT(qBlue(again.pixel(10, 10)), 200);
}
