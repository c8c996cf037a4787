#include "shell/navigatorcanvas.h"
#include "shell/view.h"
#include "tests/support/fixture.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/xcb.h>

using namespace orv;

namespace {

// The navigator's picture on its own, in a window of the X server.
class XWindowPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        pictures.FrameImages[0][3] = test::solidPicture(200, 150, QColor(0x2a4c8e));
        pictures.FrameImages[0][2] = test::solidPicture(60, 50, QColor(0x208040));
        pictures.FrameImages[0][1] = test::solidPicture(20, 16, QColor(0x802040));
        pictures.FrameImages[0][0] = test::solidPicture(8, 6, QColor(0x404040));
        root = std::make_unique<PSphere>();
        for (int i = 0; i < 6; ++i)
            root->Neighbours[size_t(i)] = std::make_unique<PSphere>();
        picture.resize(640, 480);
        picture.resizeCanvas(picture.size());
        picture.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture));
        paint();
    }
    void paint() {
        picture.ShowChanges();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
    }
    // A picture menu, say, drawn over the canvas.
    void fillOver(const QRect& rect, QColor colour = Qt::white) {
        picture.DrawOther([&](QImage& canvas) {
            QPainter(&canvas).fillRect(rect, colour);
            return rect;
        });
    }
    const QImage& window() { return *static_cast<QImage*>(picture.backingStore()->paintDevice()); }
    // What the X server shows in the window, read back from it.
    QImage onServer() {
        return picture.screen()
            ->grabWindow(picture.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage expected(double scale) {
        QImage img = test::solidPicture(640, 480, Qt::black);
        KeptPictures nothingKept;
        orv::DrawAtRest(img, nothingKept, pictures, scale, scale, root.get());
        return img;
    }
    NavigatorPictures pictures;
    KeptPictures keptPictures;
    std::unique_ptr<PSphere> root;
    NavigatorCanvas picture;
};

TEST_F(XWindowPictureTest, APaintCopiesNoPictureAndTheServerShowsTheFigure) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture())
        << "window picture format " << int(window().format());
    EXPECT_GE(picture.Canvas.constBits(), window().constBits());
    EXPECT_LT(picture.Canvas.constBits(), window().constBits() + window().sizeInBytes());

    picture.DrawAtRest(keptPictures, pictures, 0.4, 0.4, root.get());
    picture.LastPainted = QRegion();
    paint();
    EXPECT_FALSE(picture.LastPainted.isEmpty()) << "the changed part was painted";
    EXPECT_TRUE(picture.LastCopied.isEmpty()) << "but nothing was copied into the window";
    EXPECT_EQ(picture.Canvas, expected(0.4));
    EXPECT_EQ(onServer(), expected(0.4)) << "the flush brought the figure to the server";
}

double area(const QRegion& region) {
    double a = 0;
    for (const QRect& r : region)
        a += double(r.width()) * r.height();
    return a;
}

// Only the pixels that differ from what the server shows are flushed, and a figure that
// differs from the frame before reaches the server whole.
TEST_F(XWindowPictureTest, TheServerGetsOnlyWhatDiffersFromWhatItShows) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    picture.LastPainted = QRegion();
    paint();
    EXPECT_TRUE(picture.LastPainted.isEmpty()) << "the same view again";

    const QRect menu(20, 20, 40, 30);
    fillOver(menu);
    paint();
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    picture.LastPainted = QRegion();
    paint();
    EXPECT_TRUE(picture.LastPainted.contains(menu)) << "the menu closed";
    EXPECT_LT(area(picture.LastPainted), 4.0 * menu.width() * menu.height());
    EXPECT_EQ(onServer(), expected(0.5));

    // A move frame is flushed without comparing; the view after it is the one shown before
    // it, and must reach the server all the same.
    picture.DrawMoveFrame(keptPictures, pictures, 0.5, 0.5, AnimationSteps / 2, 3, root.get());
    paint();
    ASSERT_NE(onServer(), expected(0.5)) << "the move frame shows something else";
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    EXPECT_EQ(onServer(), expected(0.5));
}

TEST_F(XWindowPictureTest, TheChangesReachTheServerInFewRectangles) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    picture.DrawAtRest(keptPictures, pictures, 0.45, 0.45, root.get());
    paint();
    EXPECT_FALSE(picture.LastPainted.isEmpty());
    EXPECT_LE(picture.LastPainted.rectCount(), 480 / FlushBandRows + 1)
        << "about one rectangle per band of rows";
    EXPECT_EQ(onServer(), expected(0.45));
}

// A view drawn under a menu before it was ever shown reaches the server whole when it is
// drawn again, not only where the menu was.
TEST_F(XWindowPictureTest, AViewNotYetShownReachesTheServerWholeAfterAMenu) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    picture.DrawAtRest(keptPictures, pictures, 0.45, 0.45, root.get());
    fillOver(QRect(300, 220, 40, 40));
    picture.DrawAtRest(keptPictures, pictures, 0.45, 0.45, root.get());
    paint();
    EXPECT_EQ(onServer(), expected(0.45));
}

// Another client of the X server that holds it: the server carries out no request of ours
// until released.
class ServerHold {
public:
    ServerHold() : m_connection(xcb_connect(nullptr, nullptr)) {
        xcb_grab_server(m_connection);
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~ServerHold() { xcb_disconnect(m_connection); }
    bool holding() const { return !xcb_connection_has_error(m_connection); }
    void release() {
        xcb_ungrab_server(m_connection);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
};

// The server copies a flush out of the shared picture some time after the request: a frame
// drawn meanwhile must not reach the screen in place of the one flushed.
TEST_F(XWindowPictureTest, DrawingWaitsUntilTheServerHasCopiedTheLastFlush) {
    picture.DrawAtRest(keptPictures, pictures, 0.5, 0.5, root.get());
    paint();
    ASSERT_TRUE(picture.SharesWindowPicture());
    // A change far from the next one, so the next paint does not wait for its flush.
    fillOver(QRect(0, 0, 64, 32));
    paint();

    const QRect flushed(512, 416, 64, 32);
    fillOver(flushed, Qt::red);
    ServerHold hold;
    ASSERT_TRUE(hold.holding());
    paint(); // its copy waits in the server
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hold.release();
    });
    fillOver(flushed, Qt::blue); // drawn, not yet shown
    releaser.join();
    EXPECT_EQ(onServer().pixel(flushed.center()), QColor(Qt::red).rgb())
        << "the server shows the frame flushed, not the one drawn after it";
    EXPECT_EQ(picture.Canvas.pixel(flushed.center()), QColor(Qt::blue).rgb());
}

} // namespace
