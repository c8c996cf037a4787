#pragma once
// The name of an object lettered inside its sphere, so that spheres without a pictogram can
// be told apart: light bold text in a dark outline, combined like a pictogram (AND the
// outline, then OR the text) and kept like the stretched pictures. Over a pictogram the
// name stands on a translucent dark band, legible over any picture.

#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <unordered_map>

namespace orv {

struct LetteredName {
    QImage mask; // white, black under the text and its outline
    QImage text; // black, the text in light colour
};

// The levels whose spheres are large enough for a legible name: the centre and its
// neighbours.
bool namesShownAt(int level);

// Where a name over a pictogram lies on a sphere whose frame covers frame: a band across
// the sphere's lower part.
QRect nameBandRect(const QRect& frame, int level);

// The names lettered so far, each marked with the generation of kept pictures that last
// used it.
class Letterings {
public:
    // The name lettered for a sphere whose frame covers size pixels at the given level.
    const LetteredName& lettered(const QString& name, int level, QSize size, quint64 generation);
    // The same name as last lettered at any size, or null; an animation stretches that one.
    const LetteredName* anyLettered(const QString& name, int level) const;
    // The name on a translucent dark band of size pixels, laid over a pictogram (premultiplied,
    // transparent around the band); and the same as last lettered at any size, or null.
    const QImage& banded(const QString& name, int level, QSize size, quint64 generation);
    const QImage* anyBanded(const QString& name, int level) const;

    void dropUnused(quint64 generation);
    void clear() { m_kept.clear(); }

private:
    struct Key {
        QString name;
        int level, w, h;
        bool band; // over a pictogram
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return qHashMulti(0, k.name, k.level, k.w, k.h, k.band);
        }
    };
    struct Lettering {
        LetteredName picture; // inside a sphere without a pictogram
        QImage band;          // over a pictogram
        quint64 used = 0;
    };
    Lettering& kept(const QString& name, int level, QSize size, bool band, quint64 generation);
    const Lettering* anyKept(const QString& name, int level, bool band) const;
    std::unordered_map<Key, Lettering, KeyHash> m_kept;
};

} // namespace orv
