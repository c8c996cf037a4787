#include "shell/lettering.h"

#include "store/names.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <unordered_map>

namespace orv {

namespace {

// The highlight of the sphere pictures: the text belongs to the sphere, not on top of it.
const QColor TextColour(235, 248, 255);
constexpr int SmallestPixels = 9;

QFont nameFont(int pixels) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// Words filled into lines no wider than width; false when they need more than maxLines.
bool wrapWords(const QStringList& words, const QFontMetricsF& fm, double width, int maxLines,
               QStringList& lines) {
    lines.clear();
    for (const QString& word : words) {
        if (fm.horizontalAdvance(word) > width)
            return false;
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + u' ' + word) <= width)
            lines.last() += u' ' + word;
        else if (lines.size() < maxLines)
            lines << word;
        else
            return false;
    }
    return true;
}

// Every name of a level has the level's size, unless a word is too wide for it; at the
// smallest size what still does not fit is cut off with an ellipsis.
QStringList fitName(const QString& name, const QSizeF& box, int maxLines, int largest,
                    int& pixels) {
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    const int smallest = std::max(SmallestPixels, largest * 3 / 4);
    QStringList lines;
    for (pixels = largest; pixels >= smallest; --pixels) {
        const QFontMetricsF fm(nameFont(pixels));
        if (wrapWords(words, fm, box.width(), maxLines, lines) &&
            lines.size() * fm.lineSpacing() <= box.height())
            return lines;
    }
    pixels = smallest;
    const QFontMetricsF fm(nameFont(pixels));
    const int fit = std::max(1, std::min(maxLines, int(box.height() / fm.lineSpacing())));
    lines.clear();
    QString rest;
    for (const QString& word : words) {
        if (lines.size() < fit - 1 && !rest.isEmpty() &&
            fm.horizontalAdvance(rest + u' ' + word) > box.width()) {
            lines << fm.elidedText(rest, Qt::ElideRight, box.width());
            rest = word;
        } else {
            rest = rest.isEmpty() ? word : rest + u' ' + word;
        }
    }
    lines << fm.elidedText(rest, Qt::ElideRight, box.width());
    return lines;
}

LetteredName renderName(const QString& name, int level, QSize size) {
    // The face of the sphere: inside the hole a pictogram would fill.
    const bool centre = level >= 3;
    const QSizeF box(size.width() * 0.66, size.height() * (centre ? 0.48 : 0.52));
    const int largest = std::max(SmallestPixels, int(size.height() * (centre ? 0.12 : 0.14)));
    int pixels = largest;
    const QStringList lines = fitName(name, box, centre ? 3 : 2, largest, pixels);
    const QFont font = nameFont(pixels);
    const QFontMetricsF fm(font);
    QPainterPath path;
    const double top = (size.height() - lines.size() * fm.lineSpacing()) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const double x = (size.width() - fm.horizontalAdvance(lines[i])) / 2;
        path.addText(QPointF(x, top + i * fm.lineSpacing() + fm.ascent()), font, lines[i]);
    }
    LetteredName out{QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_RGB32)};
    out.mask.fill(Qt::white);
    out.text.fill(Qt::black);
    {
        QPainter p(&out.mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, std::max(2.0, pixels / 5.0), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::black);
        p.drawPath(path);
    }
    {
        QPainter p(&out.text);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, TextColour);
    }
    return out;
}

} // namespace

bool namesShownAt(int level) {
    return level >= 2;
}

// A name from elsewhere may be of megabytes: no more of it is measured, laid out or kept
// than a sphere can show, about three lines of the smallest letters.
const LetteredName& Letterings::lettered(const QString& name, int level, QSize size,
                                         quint64 generation) {
    const Key key{boundedText(name, ObjectNameLimit), level, size.width(), size.height()};
    auto it = m_kept.find(key);
    if (it == m_kept.end())
        it = m_kept.emplace(key, Lettering{renderName(key.name, level, size)}).first;
    it->second.used = generation;
    return it->second.picture;
}

const LetteredName* Letterings::anyLettered(const QString& name, int level) const {
    const QString shown = boundedText(name, ObjectNameLimit);
    const Lettering* best = nullptr;
    for (const auto& [key, lettering] : m_kept)
        if (key.name == shown && key.level == level && (!best || lettering.used > best->used))
            best = &lettering;
    return best ? &best->picture : nullptr;
}

void Letterings::dropUnused(quint64 generation) {
    std::erase_if(m_kept,
                  [generation](const auto& entry) { return entry.second.used != generation; });
}

} // namespace orv
