// A sphere drawn at rest is kept whole from its second drawing on and copied in place of
// its pictures; the copy must give exactly what drawing its pictures gives.

#include "shell/fractal.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orv;

namespace {

QImage painted(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((seed * 53) % 360, 180, 200));
    QPainter p(&img);
    p.setBrush(QColor::fromHsv((seed * 53 + 120) % 360, 255, 90));
    p.drawEllipse(img.rect().adjusted(w / 6, h / 5, -w / 7, 0));
    return img;
}

NavigatorPictures pictures() {
    NavigatorPictures p;
    p.FrameImages[0][3] = painted(160, 120, 1);
    p.FrameImages[0][2] = painted(50, 40, 2);
    p.FrameImages[0][1] = painted(18, 14, 3);
    p.FrameImages[0][0] = painted(8, 6, 4);
    for (int l = 0; l <= 3; ++l)
        p.FrameImages[1][l] = p.FrameImages[0][l];
    p.MaskImages[3] = painted(150, 110, 5);
    p.MaskImages[2] = painted(45, 35, 6);
    p.MaskImages[1] = painted(16, 12, 7);
    p.LetterNames = false;
    return p;
}

std::unique_ptr<PSphere> view() {
    auto root = std::make_unique<PSphere>();
    root->Pictogram = painted(130, 100, 8);
    for (int i : {0, 3}) {
        root->Neighbours[size_t(i)] = std::make_unique<PSphere>();
        root->Neighbours[size_t(i)]->Pictogram = painted(40, 30, 9 + i);
    }
    return root;
}

QImage canvas(QRgb colour) {
    QImage img(1280, 960, QImage::Format_RGB32);
    img.fill(colour | 0xff000000);
    return img;
}

// The view drawn from its pictures alone, nothing kept.
QImage fromPictures(const NavigatorPictures& p, const PSphere* root, double scale = 1) {
    KeptPictures nothingKept;
    QImage img = canvas(0);
    DrawAtRest(img, nothingKept, p, scale, scale, root);
    return img;
}

TEST(KeptGroups, ASphereKeptWholeDrawsAsItsPictures) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    const auto root = view();
    const QImage expected = fromPictures(p, root.get());
    QImage kept = canvas(0);
    CanvasChanges changes;
    for (int n = 1; n <= 4; ++n) {
        DrawAtRest(kept, changes, keptPictures, p, 1, 1, root.get());
        EXPECT_TRUE(kept == expected) << "drawing " << n;
    }
}

TEST(KeptGroups, OnlyWhatWasDrawnOverBlackIsKept) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    const auto root = view();
    const QImage expected = fromPictures(p, root.get());
    // Drawn straight onto a grey picture: the pictures combine with the grey.
    QImage grey = canvas(0x808080);
    for (int n = 0; n < 3; ++n)
        Fractal(grey, keptPictures, p, 1, 1, 3, 6, 640, 480, 2.0 * 640 / 3, 2.0 * 480 / 3, 2,
                root.get());
    QImage black = canvas(0);
    DrawAtRest(black, keptPictures, p, 1, 1, root.get());
    DrawAtRest(black, keptPictures, p, 1, 1, root.get());
    EXPECT_TRUE(black == expected);
}

TEST(KeptGroups, AKeptSphereThatAnotherNowMeetsIsDrawnFromItsPictures) {
    KeptPictures keptPictures;
    const auto root = view();
    const NavigatorPictures alone = pictures();
    // The same pictures but a centre so wide that its frame reaches under its neighbours,
    // which are drawn after it.
    NavigatorPictures wide = alone;
    wide.FrameImages[0][3] = wide.FrameImages[1][3] = painted(900, 120, 1);
    const QImage expectedAlone = fromPictures(alone, root.get());
    const QImage expectedWide = fromPictures(wide, root.get());
    QImage kept = canvas(0);
    CanvasChanges changes;
    for (int n = 0; n < 3; ++n)
        DrawAtRest(kept, changes, keptPictures, alone, 1, 1, root.get());
    DrawAtRest(kept, changes, keptPictures, wide, 1, 1, root.get());
    EXPECT_TRUE(kept == expectedWide);
    DrawAtRest(kept, changes, keptPictures, alone, 1, 1, root.get());
    EXPECT_TRUE(kept == expectedAlone);
}

// What one owner's figures keep is its own: another owner starts from nothing and draws the
// same, and clearing one leaves the other's.
TEST(KeptGroups, EachOwnerKeepsWhatItsOwnFiguresDrew) {
    const NavigatorPictures p = pictures();
    const double scale = 1.5; // frames and masks stretched, so kept
    const auto root = view();
    const QImage expected = fromPictures(p, root.get(), scale);
    KeptPictures first, second;
    QImage a = canvas(0), b = canvas(0);
    for (int n = 0; n < 3; ++n)
        DrawAtRest(a, first, p, scale, scale, root.get());
    const qint64 kept = first.stretches.bytes();
    EXPECT_GT(kept, 0);
    EXPECT_EQ(second.stretches.bytes(), 0);
    for (int n = 0; n < 3; ++n) {
        DrawAtRest(b, second, p, scale, scale, root.get());
        EXPECT_TRUE(b == expected) << "drawing " << n;
    }
    second.clear();
    EXPECT_EQ(second.stretches.bytes(), 0);
    EXPECT_EQ(first.stretches.bytes(), kept);
    DrawAtRest(a, first, p, scale, scale, root.get());
    EXPECT_TRUE(a == expected);
}

// Moving on to another profile lets its views' pictures go; the navigator's frames and masks,
// the same in every view, stay stretched and draw as before.
TEST(KeptGroups, ForgettingTheViewsKeepsOnlyTheNavigatorsOwnPictures) {
    KeptPictures keptPictures;
    const NavigatorPictures p = pictures();
    const double scale = 1.5; // frames and masks stretched, so kept
    const auto first = view();
    auto second = view();
    second->Pictogram = painted(130, 100, 20);
    const QImage expectedFirst = fromPictures(p, first.get(), scale);
    const QImage expectedSecond = fromPictures(p, second.get(), scale);
    QImage kept = canvas(0);
    CanvasChanges changes;
    for (int n = 0; n < 3; ++n)
        DrawAtRest(kept, changes, keptPictures, p, scale, scale, first.get());
    const qint64 all = keptPictures.stretches.bytes();
    keptPictures.forgetViews(p);
    const qint64 own = keptPictures.stretches.bytes();
    EXPECT_GT(own, 0);
    EXPECT_LT(own, all);
    DrawAtRest(kept, changes, keptPictures, p, scale, scale, second.get());
    EXPECT_TRUE(kept == expectedSecond);
    DrawAtRest(kept, changes, keptPictures, p, scale, scale, first.get());
    EXPECT_TRUE(kept == expectedFirst);
    // Nothing of the views is left to forget a second time.
    keptPictures.forgetViews(p);
    DrawAtRest(kept, changes, keptPictures, p, scale, scale, first.get());
    EXPECT_TRUE(kept == expectedFirst);
}

} // namespace
