#pragma once
// How a picture is combined with the canvas, and whether its stretched form is kept.

#include <QtGlobal>

namespace orv {

// Or, And and Xor as the painter's raster operations; Over lays a premultiplied picture over
// the canvas as the painter's SourceOver does (a translucent band under a name).
enum class RasterOp { Or, And, Xor, Over };

// Whether a stretched picture is kept for later figures that draw it at the same size: not,
// while the views at rest use it, or lasting (pictures every view and every move draw).
enum class Keep : quint8 { No, WhileUsed, Lasting };

} // namespace orv
