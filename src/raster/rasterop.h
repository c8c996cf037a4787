#pragma once
// How a picture is combined with the canvas, and whether its stretched form is kept.

#include <QtGlobal>

namespace orv {

enum class RasterOp { Or, And, Xor };

// Whether a stretched picture is kept for later figures that draw it at the same size: not,
// while the views at rest use it, or lasting (pictures every view and every move draw).
enum class Keep : quint8 { No, WhileUsed, Lasting };

} // namespace orv
