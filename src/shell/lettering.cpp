#include "shell/lettering.h"

#include "store/names.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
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

// The band's black: dark enough under light letters over the lightest picture, thin
// enough to show the picture through it.
constexpr int BandAlpha = 165;

// The band: the sphere's lower part, where a pictogram's subject seldom is.
struct BandShape {
    double left, top, right, bottom; // of the frame
    double letters;                  // the largest letters, of the frame's height
    int lines;
};
BandShape bandShape(int level) {
    if (level >= 3)
        return {0.14, 0.62, 0.86, 0.84, 0.085, 2};
    return {0.08, 0.58, 0.92, 0.86, 0.125, 2};
}

// A band with round ends, its edges smoothed: drawn by hand, as the painter's rounded
// rectangle would take most of the band's time. The ends mirror each other.
QImage bandPicture(QSize size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const int w = size.width();
    const double r = size.height() / 2.0;
    const int end = std::min(w / 2, int(std::ceil(r)));
    for (int y = 0; y < size.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::fill(row + end, row + w - end, QRgb(BandAlpha) << 24);
        const double dy = y + 0.5 - r;
        for (int x = 0; x < end; ++x) {
            const double dx = r - (x + 0.5);
            const double coverage = std::clamp(r + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            row[x] = row[w - 1 - x] = QRgb(int(BandAlpha * coverage + 0.5)) << 24;
        }
    }
    return out;
}

QImage renderBand(const QString& name, int level, QSize size) {
    QImage out = bandPicture(size);
    const BandShape shape = bandShape(level);
    const double frameHeight = size.height() / (shape.bottom - shape.top);
    const double radius = size.height() / 2.0;
    const QSizeF box(std::max(1.0, size.width() - radius), size.height() * 0.94);
    const int largest = std::max(SmallestPixels, int(frameHeight * shape.letters));
    int pixels = largest;
    const QStringList lines = fitName(name, box, shape.lines, largest, pixels);
    // Drawn as text, which is several times quicker than outlines, in a font of its own:
    // text drawn in a font changes the outlines that font gives afterwards, and the names
    // lettered as outlines would not come out alike in every figure.
    QFont font = nameFont(pixels);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetricsF fm(font);
    QPainter p(&out);
    p.setFont(font);
    p.setPen(TextColour);
    const double top = (size.height() - lines.size() * fm.lineSpacing()) / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const double x = (size.width() - fm.horizontalAdvance(lines[i])) / 2;
        p.drawText(QPointF(x, top + i * fm.lineSpacing() + fm.ascent()), lines[i]);
    }
    return out;
}

} // namespace

bool namesShownAt(int level) {
    return level >= 2;
}

QRect nameBandRect(const QRect& frame, int level) {
    const BandShape shape = bandShape(level);
    const auto at = [](int from, int length, double share) {
        return from + int(std::lround(length * share));
    };
    return QRect(QPoint(at(frame.left(), frame.width(), shape.left),
                        at(frame.top(), frame.height(), shape.top)),
                 QPoint(at(frame.left(), frame.width(), shape.right) - 1,
                        at(frame.top(), frame.height(), shape.bottom) - 1));
}

// A name from elsewhere may be of megabytes: no more of it is measured, laid out or kept
// than a sphere can show, about three lines of the smallest letters.
Letterings::Lettering& Letterings::kept(const QString& name, int level, QSize size, bool band,
                                        quint64 generation) {
    const Key key{boundedText(name, ObjectNameLimit), level, size.width(), size.height(), band};
    auto it = m_kept.find(key);
    if (it == m_kept.end()) {
        Lettering made;
        if (band)
            made.band = renderBand(key.name, level, size);
        else
            made.picture = renderName(key.name, level, size);
        it = m_kept.emplace(key, std::move(made)).first;
    }
    it->second.used = generation;
    return it->second;
}

const Letterings::Lettering* Letterings::anyKept(const QString& name, int level, bool band) const {
    const QString shown = boundedText(name, ObjectNameLimit);
    const Lettering* best = nullptr;
    for (const auto& [key, lettering] : m_kept)
        if (key.name == shown && key.level == level && key.band == band &&
            (!best || lettering.used > best->used))
            best = &lettering;
    return best;
}

const LetteredName& Letterings::lettered(const QString& name, int level, QSize size,
                                         quint64 generation) {
    return kept(name, level, size, false, generation).picture;
}

const LetteredName* Letterings::anyLettered(const QString& name, int level) const {
    const Lettering* found = anyKept(name, level, false);
    return found ? &found->picture : nullptr;
}

const QImage& Letterings::banded(const QString& name, int level, QSize size, quint64 generation) {
    return kept(name, level, size, true, generation).band;
}

const QImage* Letterings::anyBanded(const QString& name, int level) const {
    const Lettering* found = anyKept(name, level, true);
    return found ? &found->band : nullptr;
}

void Letterings::dropUnused(quint64 generation) {
    std::erase_if(m_kept,
                  [generation](const auto& entry) { return entry.second.used != generation; });
}

} // namespace orv
