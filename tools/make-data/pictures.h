#pragma once
// The parts of the Data folder, each written by its own file of data/, and the drawing
// pieces they share: the sizes of the levels, the sphere and the pictogram window.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace orv::data {

// A link at the file's name is replaced, never written through.
void writeBytes(const QString& path, const QByteArray& bytes);
// Pictures are stored at a better quality than pictograms: they are drawn at every start.
void savePicture(const QImage& image, const QString& folder, const QString& name);

// Frames, masks, navigator shape, backgrounds (pictures.cpp); the menus (menus.cpp).
void writePictures(const QString& folder);
void writeMenuPictures(const QString& folder);
// Attack.ani, Move2.ani, Favorites.ico (cursors.cpp).
void writeCursorsAndIcon(const QString& folder);
// The program's icon, a side × side square: the tray's, the menus' and the package's.
void paintProgramIcon(QPainter& p, int side);
QImage trayIcon(int side);
// Help.htm, g.htm, Index.doc (texts.cpp).
void writeTexts(const QString& folder);

// Frame picture of drawing level 0..3 (3 = centre); pictogram and its mask of level 1..3.
QSize frameSize(int level);
QSize pictogramSize(int level);

// The sphere fills its frame up to SphereEdge of the half-extent; the glow lies beyond.
// The bright rim starts at RimStart; the hole punched for a pictogram ends at HoleEdge,
// inside the rim, so that a pictogram never covers the rim.
inline constexpr double SphereEdge = 0.94;
inline constexpr double RimStart = 0.84;
inline constexpr double HoleEdge = 0.81;

// The ellipse where the pictogram of a level shows, in the pictogram's own pixels, when the
// pictogram is drawn centred on its frame at its own size.
QRectF pictogramWindow(int level);
// White inside the pictogram window when whiteInside (the editor's "Mask.jpg"), else black
// inside and white around (the "Clear" mask punched under a pictogram).
QImage pictogramMask(int level, bool whiteInside);

struct SpherePalette {
    QColor glow;  // halo beyond the sphere
    QColor rim;   // the bright ring
    QColor edge;  // outside of the ring
    QColor body;  // inside, next to the ring
    QColor core;  // inside, at the centre
    QColor shine; // highlight on the ring
};
const SpherePalette& normalPalette();
const SpherePalette& markedPalette();
// Lighter inside, for decorations that are seen on their own (icon, backgrounds).
const SpherePalette& brightPalette();

// A glowing sphere whose halo fills the ellipse of the given half-extent.
void paintSphere(QPainter& p, QPointF centre, QSizeF halfExtent, const SpherePalette& palette);
// A small sphere drawn as a bright bead (level 0 and decorations).
void paintBead(QPainter& p, QPointF centre, QSizeF halfExtent, const SpherePalette& palette);
// The program's motif: a sphere with six smaller ones, each again with smaller ones.
void paintSphereFamily(QPainter& p, QPointF centre, double radius, double spreadX, double spreadY,
                       int depth);
// A starry dark-blue ground.
void paintNight(QPainter& p, const QSize& size, int stars, unsigned seed);

// A whole RTF document: a bold title and paragraphs; Cyrillic is written as \u escapes.
QByteArray rtfDocument(const QString& title, const QStringList& paragraphs);

} // namespace orv::data
