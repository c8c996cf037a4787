#pragma once
// Where a picture menu and its buttons land on the navigator: the menu picture centred on
// (cx, cy) and scaled by (sx, sy); every edge rounded on its own, halves to even.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace orv {

// The rectangle the menu mask covers.
QRect menuRect(int cx, int cy, QSize menuMask, double sx, double sy);

// The rectangle of a button whose top-left corner lies at position inside a menu
// picture of size background; buttonMask gives the button's extent.
QRect buttonRect(int cx, int cy, QSize background, QPoint position, QSize buttonMask, double sx,
                 double sy);

} // namespace orv
