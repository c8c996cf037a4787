// What the kept pictures take is counted once each, and beyond the figure being drawn it
// stays within a budget set by the canvas, the least recently used going first.

#include "raster/keptstore.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// A canvas of 100 x 100 pixels: a budget of a few times 40,000 bytes.
constexpr int Side = 100;
constexpr qint64 Canvas = Side * Side * 4;

// The group of one picture, told apart by its id, covering a square of side pixels.
GroupKey groupOf(quint64 id, int side) {
    GroupKey key;
    key.count = 1;
    key.ids[0] = id;
    key.rects[0] = QRect(0, 0, side, side);
    key.ops[0] = RasterOp::Or;
    key.size = QSize(side, side);
    return key;
}

QImage canvas() {
    QImage img(Side, Side, QImage::Format_RGB32);
    img.fill(0xff204060);
    return img;
}

// A figure at rest that keeps the given lasting groups of side pixels and uses the kept ones.
void restFigure(KeptStore& kept, const std::vector<quint64>& keep,
                const std::vector<quint64>& use = {}, int side = 50) {
    const QImage picture = canvas();
    kept.beginGeneration();
    for (quint64 id : use)
        EXPECT_NE(kept.findGroup(groupOf(id, side)), nullptr) << "group " << id;
    for (quint64 id : keep)
        kept.keepGroup(groupOf(id, side), picture, QRect(0, 0, side, side), true);
    kept.dropUnused();
}

TEST(KeptStore, AGroupCapturedTwiceInOneFigureIsKeptAndCountedOnce) {
    KeptStore kept;
    const QImage picture = canvas();
    const GroupKey key = groupOf(1, 20);
    kept.keepGroup(key, picture, QRect(10, 10, 20, 20), false);
    const qint64 once = kept.bytes();
    kept.keepGroup(key, picture, QRect(50, 50, 20, 20), false);
    EXPECT_EQ(kept.bytes(), once);
    // Dropped, it leaves nothing counted.
    kept.beginGeneration();
    kept.dropUnused();
    EXPECT_EQ(kept.bytes(), 0);
}

TEST(KeptStore, StretchedPicturesDroppedLeaveNothingCounted) {
    KeptStore kept;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(0xff00ff00);
    std::vector<int> cols, rows;
    // Kept from its second drawing at the size on, at either place, with both places and its
    // maps.
    int drawn = 0;
    for (int n = 0; n < 2; ++n)
        for (const QRect& target : {QRect(0, 0, 70, 50), QRect(3, 7, 70, 50)})
            EXPECT_EQ(kept.stretch(picture, picture, target, RasterOp::Or, false, cols, rows) !=
                          nullptr,
                      drawn++ > 0);
    EXPECT_GT(kept.bytes(), 0);
    kept.beginGeneration();
    kept.dropUnused();
    EXPECT_EQ(kept.bytes(), 0);
}

TEST(KeptStore, WhatLastsStaysWithinTheBudgetOldestUseFirst) {
    KeptStore kept;
    kept.setCanvasSize(QSize(Side, Side));
    ASSERT_GE(kept.budget(), Canvas / 2);
    const qint64 group = 50 * 50 * 4;
    // Group 1 is used by every figure; 2, 3, ... are kept one a figure and never used again.
    restFigure(kept, {1});
    for (quint64 id = 2; id < 20; ++id) {
        restFigure(kept, {id}, {1});
        EXPECT_LE(kept.bytes(), kept.budget()) << "after group " << id;
    }
    EXPECT_GT(kept.bytes(), kept.budget() - group);
    kept.beginGeneration();
    EXPECT_NE(kept.findGroup(groupOf(1, 50)), nullptr) << "the one used by every figure";
    EXPECT_NE(kept.findGroup(groupOf(19, 50)), nullptr) << "the newest";
    EXPECT_EQ(kept.findGroup(groupOf(2, 50)), nullptr) << "the oldest";
}

TEST(KeptStore, TheFigureBeingDrawnKeepsAllItUsesWhateverTheBudget) {
    KeptStore kept;
    kept.setCanvasSize(QSize(Side, Side));
    const qint64 group = 50 * 50 * 4;
    // Four times the budget, in one figure.
    const quint64 n = quint64(4 * kept.budget() / group);
    std::vector<quint64> many;
    for (quint64 id = 1; id <= n; ++id)
        many.push_back(id);
    restFigure(kept, many);
    EXPECT_EQ(kept.bytes(), qint64(n) * group);
    // The next figure, which uses none of them, leaves the budget's worth: the last kept.
    restFigure(kept, {});
    EXPECT_LE(kept.bytes(), kept.budget());
    EXPECT_GT(kept.bytes(), kept.budget() - group);
    kept.beginGeneration();
    EXPECT_NE(kept.findGroup(groupOf(n, 50)), nullptr);
    EXPECT_EQ(kept.findGroup(groupOf(1, 50)), nullptr);
}

TEST(KeptStore, TheBudgetGrowsWithTheCanvas) {
    KeptStore small, large;
    small.setCanvasSize(QSize(1920, 1080));
    large.setCanvasSize(QSize(3840, 2160));
    EXPECT_EQ(large.budget(), 4 * small.budget());
}

} // namespace
