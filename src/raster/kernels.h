#pragma once
// The pixel loops every drawing is made of, over rows of 32-bit pixels.

#include "raster/rasterop.h"

#include <QImage>

namespace orv {

constexpr quint32 Opaque = 0xff000000u;

// x * a / 255 per channel, rounded as the painter rounds it.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// The raster operations as the painter applies them to 32-bit pixels.
template <RasterOp op> inline quint32 apply(quint32 d, quint32 s) {
    if constexpr (op == RasterOp::Or)
        return d | s;
    else if constexpr (op == RasterOp::And)
        return (d & s) | Opaque;
    else if constexpr (op == RasterOp::Xor)
        return (d ^ s) | Opaque;
    else
        return (s + byteMul(d, 255 - (s >> 24))) | Opaque;
}

// Blocks of eight with a fixed count are what the compiler vectorises at -O2.
template <RasterOp op>
inline void combineRow(quint32* __restrict d, const quint32* __restrict s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            d[i + j] = apply<op>(d[i + j], s[i + j]);
    for (; i < n; ++i)
        d[i] = apply<op>(d[i], s[i]);
}

// d[i] = s[i] | Opaque: an OR onto black, written without reading what is there.
inline void writeRow(quint32* __restrict d, const quint32* __restrict s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            d[i + j] = s[i + j] | Opaque;
    for (; i < n; ++i)
        d[i] = s[i] | Opaque;
}

inline void fillRow(quint32* d, int n, quint32 value) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            d[i + j] = value;
    for (; i < n; ++i)
        d[i] = value;
}

// out[x] = row[cols[x]]: the stretch of a row. (AVX2's gather is faster only while the
// picture is in the cache; reading a picture the first time it is half again as slow.)
inline void gatherRow(quint32* out, const quint32* row, const int* cols, int n) {
    for (int x = 0; x < n; ++x)
        out[x] = row[cols[x]];
}

// d[x] = op(d[x], row[cols[x]]): a stretched row combined as it is read.
template <RasterOp op>
inline void gatherCombine(quint32* __restrict d, const quint32* __restrict row, const int* cols,
                          int n) {
    for (int x = 0; x < n; ++x)
        d[x] = apply<op>(d[x], row[cols[x]]);
}

inline const quint32* sourceRow(const QImage& picture, int y) {
    return reinterpret_cast<const quint32*>(picture.constScanLine(y));
}

} // namespace orv
