#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/picturecache.h"
#include "platform/workers.h"
#include "session/programstate.h"
#include "shell/spheretree.h"
#include "shell/view.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

QImage gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return img;
}

// One picture through the cache, its error raised.
QImage loadThrough(PictureCache& cache, const QString& path, QSize cover = {}) {
    PictureLoad load{path, cover, {}, {}};
    cache.load(load);
    if (load.error)
        std::rethrow_exception(load.error);
    return load.image;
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

// Four quarters of four colours: a scaled decode must keep where each one is.
QImage quarters(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return img;
}

bool near(QRgb p, QColor c) {
    return std::abs(qRed(p) - c.red()) < 40 && std::abs(qGreen(p) - c.green()) < 40 &&
           std::abs(qBlue(p) - c.blue()) < 40;
}

// The same file with other dimensions in its frame header (SOF0 or SOF2): what a damaged
// or hostile file claims, with only a few hundred bytes of data behind it.
QByteArray claimingSize(QByteArray jpeg, int w, int h) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i)
        if (quint8(jpeg[i]) == 0xFF &&
            (quint8(jpeg[i + 1]) == 0xC0 || quint8(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(h >> 8);
            jpeg[i + 6] = char(h);
            jpeg[i + 7] = char(w >> 8);
            jpeg[i + 8] = char(w);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

QByteArray corpusFile(const char* name) {
    QFile f(QStringLiteral(ORV_FUZZ_CORPUS "/jpeg/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

QString messageOf(const QByteArray& jpeg, QSize cover,
                  const QString& name = QStringLiteral("p.jpg")) {
    try {
        decodeJpeg(jpeg, name, cover);
    } catch (const JpegError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    const QImage original = gradient(391, 299);
    writeJpeg(original, dir.path(), path);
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
    PictureCache cache;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.jpg");
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    writeJpeg(red, dir.path(), path);
    EXPECT_GT(qRed(loadThrough(cache, path).pixel(10, 10)), 200);
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    writeJpeg(blue, dir.path(), path);
    const QImage again = loadThrough(cache, path);
    EXPECT_EQ(again.width(), 30);
    EXPECT_GT(qBlue(again.pixel(10, 10)), 200);
}

// libjpeg's scales are n/8: the smallest that still covers the size asked for, never more
// than the picture has.
TEST(Jpeg, DecodesAtTheSmallestScaleThatCoversTheSizeAskedFor) {
    const struct {
        QSize picture, cover, decoded;
    } cases[] = {
        {{391, 299}, {1173, 897}, {391, 299}}, // the pictograms the program writes: as they are
        {{130, 100}, {390, 300}, {130, 100}},
        {{43, 33}, {129, 99}, {43, 33}},
        {{391, 299}, {}, {391, 299}}, // nothing to cover: full size
        {{800, 612}, {391, 299}, {400, 306}},
        {{4000, 3000}, {390, 300}, {500, 375}},
        {{4000, 3000}, {1173, 897}, {1500, 1125}},
        {{1000, 100}, {390, 300}, {1000, 100}}, // too low to cover at any smaller scale
        {{100, 101}, {13, 13}, {13, 13}},       // a scale's size is rounded up
    };
    for (const auto& c : cases) {
        const QImage img = decodeJpeg(encodeJpeg(quarters(c.picture.width(), c.picture.height())),
                                      QStringLiteral("p.jpg"), c.cover);
        ASSERT_EQ(img.size(), c.decoded) << c.picture.width() << " for " << c.cover.width();
        const int w = img.width(), h = img.height();
        EXPECT_TRUE(near(img.pixel(w / 4, h / 4), Qt::red));
        EXPECT_TRUE(near(img.pixel(3 * w / 4, h / 4), Qt::green));
        EXPECT_TRUE(near(img.pixel(w / 4, 3 * h / 4), Qt::blue));
        EXPECT_TRUE(near(img.pixel(3 * w / 4, 3 * h / 4), Qt::white));
    }
}

// A file's header may claim any size up to 65500 x 65500: the pixel budget refuses a
// picture before its buffer exists, and libjpeg's own memory is held to a limit too.
TEST(Jpeg, PicturesOverTheBudgetAreRefusedBeforeTheyAreMade) {
    const QByteArray small = encodeJpeg(gradient(64, 48));
    const QString huge = messageOf(claimingSize(small, 65500, 65500), {});
    EXPECT_TRUE(huge.contains(QStringLiteral("слишком велик: 65500 × 65500"))) << huge;
    // Even at libjpeg's smallest scale it stays over the budget.
    const QString eighth = messageOf(claimingSize(small, 65500, 65500), {391, 299});
    EXPECT_TRUE(eighth.contains(QStringLiteral("слишком велик: 8188 × 8188"))) << eighth;
    EXPECT_TRUE(
        messageOf(claimingSize(small, 8192, 4097), {}).contains(QStringLiteral("слишком велик")));
    // Within the budget, the missing data is what is reported.
    const QString truncated = messageOf(claimingSize(small, 20000, 20000), {391, 299});
    EXPECT_TRUE(truncated.contains(QStringLiteral("повреждён"))) << truncated;
    // A progressive picture keeps all its coefficients whatever its scale: 30000 x 30000
    // would need 2.7 GB of them.
    const QByteArray progressive = corpusFile("progressive.jpg");
    EXPECT_EQ(decodeJpeg(progressive, QStringLiteral("p.jpg")).size(), QSize(16, 16));
    const QString coefficients = messageOf(claimingSize(progressive, 30000, 30000), {391, 299});
    EXPECT_TRUE(
        coefficients.contains(QStringLiteral("слишком велик: для чтения его 30000 × 30000")))
        << coefficients;
    // A "%" in the file's name (a profile called "Б%2") is the name's own in both messages.
    const QString name = QStringLiteral("Save/Б%2/1%1/navigator3.jpg");
    for (const QString& message :
         {messageOf(claimingSize(small, 65500, 65500), {}, name),
          messageOf(claimingSize(progressive, 30000, 30000), {391, 299}, name)})
        EXPECT_TRUE(message.startsWith(QStringLiteral("Рисунок «") + name + QStringLiteral("»")))
            << message;
}

// Each scan of a progressive file is a pass over the whole picture: a valid file can hold
// thousands of them. 570 scans of one 8 x 8 picture are refused.
TEST(Jpeg, AProgressiveFileOfTooManyScansIsRefused) {
    const QString message = messageOf(corpusFile("570-scans.jpg"), {});
    EXPECT_TRUE(message.contains(QStringLiteral("more than 500 scans"))) << message;
}

TEST(Jpeg, FilesOverTheSizeLimitAreNotRead) {
    PictureCache cache;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.jpg"));
    QFile sparse(path);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    sparse.write(encodeJpeg(gradient(64, 48)));
    ASSERT_TRUE(sparse.resize(qint64(2) << 30));
    sparse.close();
    EXPECT_THROW(readJpeg(path), FileError);
    // The refusal is kept until the file changes, as for a damaged picture.
    EXPECT_THROW(loadThrough(cache, path, {391, 299}), FileError);
    EXPECT_THROW(loadThrough(cache, path, {391, 299}), FileError);
}

TEST(Jpeg, CacheKeepsOnePictureForEachSizeToCover) {
    PictureCache cache;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    writeJpeg(quarters(1600, 1200), dir.path(), path);
    EXPECT_EQ(loadThrough(cache, path, {200, 150}).size(), QSize(200, 150));
    EXPECT_EQ(loadThrough(cache, path, {390, 300}).size(), QSize(400, 300));
    EXPECT_EQ(loadThrough(cache, path).size(), QSize(1600, 1200));
}

// Pictures loaded side by side on the helper threads answer as one at a time would: missing
// and non-regular files give nothing, a damaged one its error without stopping the others,
// and what is decoded is kept, so that a second load of unchanged files decodes nothing and a
// changed one is decoded again.
TEST(Jpeg, PicturesLoadedSideBySideAnswerAsOneByOne) {
    PictureCache cache;
    QTemporaryDir dir;
    const auto file = [&](const QString& name) { return dir.filePath(name); };
    std::vector<PictureLoad> loads;
    for (int i = 0; i < 40; ++i) {
        const QString path = file(QStringLiteral("p%1.jpg").arg(i));
        switch (i % 4) {
        case 0:
        case 1:
            writeJpeg(gradient(40 + i, 30), dir.path(), path);
            break;
        case 2: { // damaged
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(encodeJpeg(gradient(64, 48)).left(100));
            break;
        }
        case 3: // a folder in the picture's place, or nothing there
            if (i % 8 == 3) {
                ASSERT_TRUE(QDir().mkdir(path));
            }
            break;
        }
        loads.push_back({path, QSize(), {}, {}});
    }
    const auto loadAll = [&] {
        RunPieces(int(loads.size()), [&](int i) { cache.load(loads[size_t(i)]); });
    };
    const auto check = [&](const char* round) {
        loadAll();
        for (size_t i = 0; i < loads.size(); ++i) {
            const PictureLoad& l = loads[i];
            switch (i % 4) {
            case 0:
            case 1:
                EXPECT_EQ(l.image.width(), 40 + int(i)) << round << " " << i;
                EXPECT_FALSE(l.error) << round << " " << i;
                EXPECT_EQ(l.image.cacheKey(), loadThrough(cache, l.path).cacheKey());
                break;
            case 2:
                EXPECT_TRUE(l.image.isNull()) << round << " " << i;
                ASSERT_TRUE(l.error) << round << " " << i;
                EXPECT_THROW(std::rethrow_exception(l.error), JpegError);
                EXPECT_THROW(loadThrough(cache, l.path), JpegError);
                break;
            case 3:
                EXPECT_TRUE(l.image.isNull() && !l.error) << round << " " << i;
                EXPECT_TRUE(loadThrough(cache, l.path).isNull());
                break;
            }
        }
    };
    check("first");
    const qint64 first = loads[0].image.cacheKey();
    check("unchanged");
    EXPECT_EQ(loads[0].image.cacheKey(), first);
    // Rewritten with another size: decoded anew.
    QThread::msleep(20);
    writeJpeg(gradient(90, 30), dir.path(), loads[0].path);
    loadAll();
    EXPECT_EQ(loads[0].image.width(), 90);
}

// The sphere tree asks for its pictograms no larger than a sphere can need: the sizes the
// program writes stay as they are, a large picture costs a fraction of itself.
TEST(Jpeg, PictogramsOfTheTreeAreDecodedNoLargerThanTheirSphereNeeds) {
    TempProgramFolder program;
    State.ProfileName = QStringLiteral("Рисунки");
    State.DatabasePath = databasePathOf(State.ProfileName);
    ProfileBuilder profile(State.ProfileName);
    const QString child = profile.addChild(QStringLiteral("1"), 1, QStringLiteral("Большой"));
    profile.setPictogram(QStringLiteral("1"), 3, quarters(391, 299));
    profile.setPictogram(child, 2, quarters(8000, 6000));
    profile.release();
    DataSet table;
    table.setConnection(connectionString());
    table.openTable();
    TreeCaches caches;
    ASSERT_TRUE(RebuildTree(table, caches, QStringLiteral("1")));
    EXPECT_EQ(View.RootSphere->Pictogram.size(), QSize(391, 299));
    const PSphere* big = View.RootSphere->Neighbours[0].get();
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Pictogram.size(), QSize(1000, 750));
}
