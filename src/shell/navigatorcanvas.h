#pragma once
// The navigator's picture. It keeps the canvas every drawing goes to, covers the
// whole window, paints only the part of the screen that changed and hands its mouse events
// to the window's handlers.

#include "raster/bands.h"
#include "shell/fractal.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <vector>

namespace orv {

class NavigatorWindow;

// The changed part of the screen as few rectangles, each flushed to the X server as one
// request: the changes of each band of FlushBandRows rows become one rectangle per stretch
// of them, stretches closer than FlushGap pixels joined, and a band like the one above only
// makes that one taller. A few more pixels cost the server less than a request more.
constexpr int FlushBandRows = 32;
constexpr int FlushGap = 32;
QRegion inFlushBands(const QRegion& changed);

// On the X server: waits until it has carried out every request sent to it so far, the copies
// of the last flush among them. Elsewhere it returns at once.
void waitForWindowServer();

// Everything a view at rest is drawn from, compared exactly: the same inputs drawn again
// over that view give the same pixels.
struct RestInputs {
    struct Sphere {
        qint64 pictogram = 0; // its picture's key: the same key, the same pixels
        QString name;
        quint8 neighbours = 0; // which of the six there are
        bool marked = false;
        bool operator==(const Sphere&) const = default;
    };
    QSize size;
    double scaleX = 0, scaleY = 0;
    std::vector<qint64> pictures; // the navigator's frames and masks
    bool letterNames = false, namesOverPictograms = false;
    quint64 keptForgotten = 0;
    std::vector<Sphere> spheres; // the drawn levels, depth first
    bool operator==(const RestInputs&) const = default;
};
RestInputs restInputsOf(QSize size, const KeptPictures& kept, const NavigatorPictures& pictures,
                        double scaleX, double scaleY, const PSphere* root);

class NavigatorCanvas : public QWidget {
public:
    explicit NavigatorCanvas(NavigatorWindow* shell);
    // A picture of its own, with no window behind it.
    explicit NavigatorCanvas(QWidget* parent = nullptr);

    // The picture every drawing goes to, the size of the window. Where the window keeps one
    // plain picture of its own (xcb, offscreen), the canvas is that picture's memory after
    // the first paint, so nothing is copied to the screen: a copy of the canvas that must
    // keep its pixels is therefore taken with copy().
    QImage Canvas;
    void resizeCanvas(const QSize& size);
    // The canvas, ready to be drawn into by hand (every drawing of its own does this first).
    QImage& drawable() {
        beginDrawing();
        forgetRestView();
        return Canvas;
    }
    // The canvas is the window's own picture.
    bool SharesWindowPicture() const;

    // The view at rest and the frames of a move; each clears only what the last figure
    // covered. Where the screen is a copy of the window's picture (an X server), a view at
    // rest drawn over another view at rest is compared with what the screen shows, so only
    // the tiles that differ are copied; move frames and the first view after them, new
    // nearly everywhere, are flushed without reading them again. A view at rest drawn from
    // the inputs of the one the canvas holds, with nothing drawn since, is not drawn again;
    // drawn again over the picture menus that covered it once it was shown, only what they
    // covered is flushed.
    void DrawAtRest(KeptPictures& kept, const NavigatorPictures& pictures, double scaleX,
                    double scaleY, const PSphere* root);
    void DrawMoveFrame(KeptPictures& kept, const NavigatorPictures& pictures, double scaleX,
                       double scaleY, int step, int returnDirection, const PSphere* root);
    // Any other drawing on the canvas, such as a picture menu: draw(Canvas) returns the
    // rectangle it drew into.
    template <class Draw> void DrawOther(Draw&& draw) {
        beginDrawing();
        const bool overRest = holdsRestView();
        m_compareShown = true;
        m_changes.beginOther(Canvas);
        const QRect drawn = draw(Canvas);
        m_changes.endOther(Canvas, drawn);
        drewOver(overRest, drawn);
    }
    // Asks for the part of the screen that no longer shows the canvas to be painted.
    void ShowChanges();

    QRegion LastPainted; // what the last paint showed of the canvas
    QRegion LastCopied;  // and copied into the window: nothing while the canvas is its picture

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window's own plain picture and where the canvas lies in it, or null where the
    // window keeps no picture the canvas can live in.
    const QImage* windowPicture(QPoint& at) const;
    static uchar* sharedBits(const QImage& picture, QPoint at);
    bool paintedOver() const; // another widget lies over the canvas
    void share(const QImage& picture, QPoint at);
    // Before anything reads or writes the canvas: a window picture that was replaced behind
    // it leaves a black canvas, never a read of memory that is gone.
    void keepCanvas();
    // Before anything writes the canvas: the X server copies a flush out of the shared
    // picture after the request, and a frame drawn over it meanwhile would reach the screen
    // half drawn, so the first drawing after a flush waits for the server.
    void beginDrawing();
    void waitForFlush();
    void unshare();
    // The canvas holds the view m_rest under the drawings m_overRest and nothing else.
    bool holdsRestView() const { return m_restKey != 0 && Canvas.cacheKey() == m_restKey; }
    void drewOver(bool overRest, const QRect& drawn);
    void forgetRestView();

    NavigatorWindow* m_shell = nullptr;
    CanvasChanges m_changes;
    ShownTiles m_shown;              // what the screen shows of the canvas
    bool m_compareShown = true;      // the next changes are compared with it before the flush
    bool m_moving = false;           // the last figure was a move frame
    const uchar* m_shared = nullptr; // the window memory the canvas lives in, or null
    qint64 m_sharedSerial = 0;       // and which of the window's pictures it is
    bool m_flushUnread = false;      // the server may still be copying a flush of it
    RestInputs m_rest;               // the view at rest the canvas holds
    qint64 m_restKey = 0;            // the canvas's key while it does; 0: it does not
    std::vector<QRect> m_overRest;   // drawn over that view since, where
    bool m_restShown = false;        // the view was given to the screen
    bool m_onlyOver = false;         // the next changes lie only in m_showOnly:
    QRegion m_showOnly;              // the view redrawn under what covered it
    QObject* m_watched = nullptr;    // the window whose resizes end the sharing
};

} // namespace orv
