// The canvas lives in the window's own picture: nothing is copied to the screen, and a
// window picture that is replaced never leaves the canvas in memory that is gone.

#include "shell/navigatorpicture.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// The fill value is a raw pixel, so the alpha byte is set here; passing 0 gives opaque black, the
// ground that expected() draws on.
QImage solid(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour | 0xff000000);
    return img;
}

class WindowPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures.FrameImages[0][3] = solid(200, 150, 0x2a4c8e);
        pictures.FrameImages[0][2] = solid(60, 50, 0x208040);
        root = std::make_unique<PSphere>();
        root->Neighbours[0] = std::make_unique<PSphere>();
        picture.resize(640, 480);
        picture.resizeCanvas(picture.size());
        picture.show();
        // Showing a window takes several events; without these rounds the backing store that
        // window() reads might not have its picture yet.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Delivers the posted update requests at once, whoever they are addressed to, so no event loop
    // has to run before the checks that follow.
    void paint() {
        picture.ShowChanges();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    // Works with a raster backing store, whose paint device is a QImage; the cast does not check
    // this. The reference is to the live picture, so fetch it anew after anything that may resize
    // the backing store.
    const QImage& window() { return *static_cast<QImage*>(picture.backingStore()->paintDevice()); }
    QImage screen() { return window().copy(picture.rect()); }
    // The view drawn on a canvas of its own.
    QImage expected(double scale) {
        QImage img = solid(640, 480, 0);
        orv::DrawAtRest(img, pictures, scale, scale, root.get());
        return img;
    }
    NavigatorPictures pictures;
    std::unique_ptr<PSphere> root;
    TNavigatorPicture picture;
};

TEST_F(WindowPictureTest, AfterTheFirstPaintTheFigureIsDrawnStraightIntoTheWindow) {
    picture.DrawAtRest(pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture());
    // Equal addresses prove one shared buffer, where equal pixels would also fit a copy.
    // constBits() matters here: bits() could detach a shared image and change the address.
    EXPECT_EQ(picture.Canvas.constBits(), window().constBits());

    picture.DrawAtRest(pictures, 0.4, 0.4, root.get());
    EXPECT_EQ(screen(), expected(0.4)) << "in the window before any paint";
    paint();
    EXPECT_FALSE(picture.LastPainted.isEmpty());
    EXPECT_EQ(screen(), expected(0.4));
    EXPECT_EQ(picture.Canvas, expected(0.4));
}

TEST_F(WindowPictureTest, ANewSizeKeepsThePictureAndSharesTheNewWindowPicture) {
    picture.DrawAtRest(pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture());
    picture.resize(700, 520);
    EXPECT_FALSE(picture.SharesWindowPicture());
    EXPECT_EQ(picture.Canvas, expected(0.5)) << "taken along before the window's picture goes";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picture.SharesWindowPicture());
    // The window is now 700 by 520; the picture drawn before covers its top left 640 by 480.
    EXPECT_EQ(screen().copy(0, 0, 640, 480), expected(0.5));
}

TEST_F(WindowPictureTest, AWindowPictureReplacedBehindTheCanvasLeavesItBlack) {
    picture.DrawAtRest(pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture());
    // As a change of scale would: the window gets a new picture without a resize event.
    picture.backingStore()->resize(QSize(800, 600));
    picture.DrawAtRest(pictures, 0.4, 0.4, root.get());
    EXPECT_FALSE(picture.SharesWindowPicture());
    EXPECT_EQ(picture.Canvas, expected(0.4)) << "drawn afresh on black";
    paint();
    EXPECT_TRUE(picture.SharesWindowPicture());
    EXPECT_EQ(screen(), expected(0.4));
}

} // namespace
