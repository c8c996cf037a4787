#pragma once
// The name of an object lettered inside its sphere, so that spheres without a pictogram can
// be told apart: light bold text in a dark outline, combined like a pictogram (AND the
// outline, then OR the text) and kept like the stretched pictures.

#include <QImage>
#include <QSize>
#include <QString>

namespace orv {

struct LetteredName {
    QImage mask; // white, black under the text and its outline
    QImage text; // black, the text in light colour
};

// The levels whose spheres are large enough for a legible name: the centre and its
// neighbours.
bool namesShownAt(int level);

// The name lettered for a sphere whose frame covers size pixels at the given level.
const LetteredName& letteredName(const QString& name, int level, QSize size);
// The same name as last lettered at any size, or null; an animation stretches that one.
const LetteredName* anyLetteredName(const QString& name, int level);

void dropUnusedLetterings();
void clearLetterings();

} // namespace orv
