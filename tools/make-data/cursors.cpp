/*
 * Draws the program's icon and two animated cursors in code and encodes them by hand as
 * little-endian icon, cursor and RIFF animation files. Writing starts in writeCursorsAndIcon,
 * which draws the frames, has them encoded and hands the bytes on to be written. Still icons and
 * cursors share one directory builder; an animation wraps each frame as a complete cursor file
 * inside nested chunks. Sizes and offsets are worked out from finished byte arrays, so inner parts
 * are built before the headers that describe them.
 */
#include "make-data/cursors.h"

#include "make-data/pictures.h"
#include "platform/paths.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace orv::data {

namespace {

// Low byte first, and bits above the sixteenth are dropped: 0x1234 goes out as 34 12.
void put16(QByteArray& out, quint32 v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The image of one entry: a BITMAPINFOHEADER of double height, the colours bottom-up in
// BGRA, then the AND mask (1 = transparent), rows padded to 32 bits.
QByteArray dibOf(const QImage& source) {
    // Frames are painted premultiplied, but the file gets straight alpha. Without this conversion
    // translucent edges would come out too dark; it also guarantees the 32-bit pixels that the
    // QRgb casts below rely on.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // One bit per pixel, rounded up to whole 32-bit words: a width of 16 gives 4 bytes, 48 gives
    // 8.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, w);
    put32(out, h * 2);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    // Colours plus mask, without the 40-byte header: 4096 + 128 = 4224 for a 32 by 32 image.
    put32(out, w * h * 4 + maskStride * h);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out += char(qBlue(row[x]));
            out += char(qGreen(row[x]));
            out += char(qRed(row[x]));
            out += char(qAlpha(row[x]));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray bits(maskStride, '\0');
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1. Only fully
        // transparent pixels are masked; translucent ones keep a 0 bit and depend on their alpha.
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        out += bits;
    }
    return out;
}

QByteArray iconDirectory(const std::vector<QImage>& images, int type, QPoint hotspot) {
    QByteArray head, body;
    put16(head, 0);
    put16(head, type);
    put16(head, quint32(images.size()));
    // Image data begins after the 6-byte header and all 16-byte entries. With three images the
    // first lies at 54, and each later one follows by the size of the data before it.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const QImage& img : images) {
        const QByteArray dib = dibOf(img);
        // One byte cannot hold 256, so the format writes it as 0; the full size is still in the
        // image's own header.
        head += char(img.width() >= 256 ? 0 : img.width());
        head += char(img.height() >= 256 ? 0 : img.height());
        head += char(0); // no palette
        head += char(0);
        put16(head, type == 2 ? hotspot.x() : 1);  // planes, or the hotspot of a cursor
        put16(head, type == 2 ? hotspot.y() : 32); // bits per pixel, or the hotspot
        put32(head, quint32(dib.size()));
        put32(head, offset);
        offset += quint32(dib.size());
        body += dib;
    }
    return head + body;
}

// The id must supply four characters. The stored size leaves out the padding byte that keeps the
// next chunk on an even offset: a 5-byte payload records 5 but takes 14 bytes in all.
QByteArray chunk(const char* id, const QByteArray& payload) {
    QByteArray out(id, 4);
    put32(out, quint32(payload.size()));
    out += payload;
    if (payload.size() % 2)
        out += char(0);
    return out;
}

QImage transparentImage(int side) {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before painting.
    img.fill(Qt::transparent);
    return img;
}

// A target that breathes: the ring grows and glows, the cross stays still.
QImage attackFrame(int frame, int frames) {
    QImage img = transparentImage(32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // One full sine turn over the frames, so the last leads back into the first without a jump.
    // With 8 frames the radius peaks at 12 in frame 2 and shrinks to 7 in frame 6.
    const double phase = std::sin(frame * 2 * M_PI / frames);
    const double r = 9.5 + 2.5 * phase;
    const QPointF c(16, 16);
    QRadialGradient glow(c, r + 5);
    glow.setColorAt(0, QColor(255, 120, 40, 0));
    // The brightest stop falls exactly on the ring's radius, and the glow fades out both inwards
    // and outwards.
    glow.setColorAt(r / (r + 5), QColor(255, 150, 60, int(110 + 60 * phase)));
    glow.setColorAt(1, QColor(255, 120, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, r + 5, r + 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 220), 3.6));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(255, 200, 90), 1.8));
    p.drawEllipse(c, r, r);
    const QLineF arms[4] = {{16, 1, 16, 11}, {16, 21, 16, 31}, {1, 16, 11, 16}, {21, 16, 31, 16}};
    for (const QLineF& arm : arms) {
        // The wider dark stroke goes first and leaves a rim around the white one, visible on light
        // backgrounds.
        p.setPen(QPen(QColor(0, 0, 0, 230), 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(arm);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(arm);
    }
    p.setPen(QPen(QColor(0, 0, 0, 230), 1));
    p.setBrush(QColor(255, 90, 40));
    p.drawEllipse(c, 2.2, 2.2);
    return img;
}

// A pointer with a light running down from its tip to its tail.
QImage moveFrame(int frame, int frames) {
    QImage img = transparentImage(32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1.5, 1.5);
    arrow.lineTo(1.5, 24);
    arrow.lineTo(7, 18.8);
    arrow.lineTo(11, 27.5);
    arrow.lineTo(15, 25.7);
    arrow.lineTo(11.2, 17.3);
    arrow.lineTo(18.5, 17.3);
    arrow.closeSubpath();

    // Stays below 1: with 10 frames it ends at 0.9, the spot at (13.7, 20).
    const double t = double(frame) / frames;
    const QPointF spot(2 + 13 * t, 2 + 20 * t);
    QRadialGradient halo(spot, 11);
    halo.setColorAt(0, QColor(90, 200, 255, 170));
    halo.setColorAt(1, QColor(90, 200, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(spot, 11, 11);

    QLinearGradient fill(QPointF(1.5, 1.5), QPointF(15, 25));
    const auto band = [&](double at, QColor colour) {
        // Stops outside 0 to 1 would be rejected by Qt, hence the clamp. A later stop replaces one
        // at the same place: in frame 0 the pale stop at -0.18 lands on 0 and the white one then
        // overwrites it, so the calls must keep this order.
        fill.setColorAt(std::clamp(at, 0.0, 1.0), colour);
    };
    fill.setColorAt(0, QColor(215, 232, 255));
    fill.setColorAt(1, QColor(215, 232, 255));
    band(t - 0.18, QColor(215, 232, 255));
    band(t, QColor(255, 255, 255));
    band(t + 0.18, QColor(215, 232, 255));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0, 0, 0), 1.3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 220, 255, 200));
    p.drawEllipse(spot, 1.8, 1.8);
    return img;
}

} // namespace

void paintProgramIcon(QPainter& p, int side) {
    p.setRenderHint(QPainter::Antialiasing);
    const double c = side / 2.0;
    // At 16 pixels the neighbours would be given a size of only 1.44, so a small icon is a single
    // bead.
    if (side < 24) {
        paintBead(p, QPointF(c, c), QSizeF(c, c), brightPalette());
        return;
    }
    // The motif: a sphere and its six neighbours.
    const double ring = side * 0.39, small = side * 0.09;
    for (int i = 0; i < 6; ++i)
        paintBead(p, QPointF(c + std::cos(i * M_PI / 3) * ring, c + std::sin(i * M_PI / 3) * ring),
                  QSizeF(small, small), brightPalette());
    // Painted last, so the sphere lies over the beads where they meet.
    paintSphere(p, QPointF(c, c), QSizeF(side * 0.34, side * 0.34), brightPalette());
}

QImage trayIcon(int side) {
    QImage img = transparentImage(side);
    QPainter p(&img);
    paintProgramIcon(p, side);
    return img;
}

QByteArray encodeIconFile(const std::vector<QImage>& images) {
    return iconDirectory(images, 1, QPoint());
}

QByteArray encodeCursorFile(const QImage& image, QPoint hotspot) {
    return iconDirectory({image}, 2, hotspot);
}

// An empty jiffies list means 6 for each frame, and a single value applies to them all through the
// header. Longer lists add a rate chunk; a jiffy is 1/60 second.
QByteArray encodeAniCursor(const std::vector<QImage>& frames, QPoint hotspot,
                           const std::vector<int>& jiffies) {
    const quint32 count = quint32(frames.size());
    QByteArray header;
    put32(header, 36);
    put32(header, count); // frames
    put32(header, count); // steps
    put32(header, 0);     // width and height: taken from the icons
    put32(header, 0);
    put32(header, 0); // bit count and planes: likewise
    put32(header, 0);
    put32(header, quint32(jiffies.empty() ? 6 : jiffies.front()));
    put32(header, 1); // frames are icons, shown in order
    QByteArray body = chunk("anih", header);
    if (jiffies.size() > 1) {
        QByteArray rate;
        // A list shorter than the frames repeats its last value: {4, 20} over four frames gives 4,
        // 20, 20, 20. Surplus values are ignored.
        for (quint32 i = 0; i < count; ++i)
            put32(rate, quint32(jiffies[std::min<size_t>(i, jiffies.size() - 1)]));
        body += chunk("rate", rate);
    }
    QByteArray list("fram", 4);
    for (const QImage& frame : frames)
        list += chunk("icon", encodeCursorFile(frame, hotspot));
    body += chunk("LIST", list);
    QByteArray out("RIFF", 4);
    // Counts the four bytes of the form type and the body, but not the RIFF tag or this field.
    put32(out, quint32(body.size() + 4));
    out += "ACON";
    out += body;
    return out;
}

void writeCursorsAndIcon(const QString& folder) {
    std::vector<QImage> attack, move;
    for (int i = 0; i < 8; ++i)
        attack.push_back(attackFrame(i, 8));
    for (int i = 0; i < 10; ++i)
        move.push_back(moveFrame(i, 10));
    writeBytes(joinPath(folder, QStringLiteral("Attack.ani")),
               encodeAniCursor(attack, QPoint(16, 16), {5}));
    // The light rests a moment at the tail before it runs again.
    std::vector<int> moveRate(move.size(), 4);
    // One round takes 9 * 4 + 20 = 56 jiffies, a little under a second.
    moveRate.back() = 20;
    writeBytes(joinPath(folder, QStringLiteral("Move2.ani")),
               encodeAniCursor(move, QPoint(1, 1), moveRate));
    writeBytes(joinPath(folder, QStringLiteral("Favorites.ico")),
               encodeIconFile({trayIcon(16), trayIcon(32), trayIcon(48)}));
}

} // namespace orv::data
