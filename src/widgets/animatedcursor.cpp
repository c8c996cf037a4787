#include "widgets/animatedcursor.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace orv {

namespace {

constexpr quint32 IconFrames = 1; // anih flag: the frames are .ico/.cur images
constexpr quint32 Sequenced = 2;  // anih flag: a "seq " chunk orders the steps
constexpr int MaxFrames = 4096;
// A cursor file is a few hundred kilobytes at most; its frames are at most 256 x 256 (the
// size field of an icon entry), and all frames together are held to a pixel budget, as a
// compressed frame can be tiny on disk and large in memory.
constexpr qint64 MaxCursorFileBytes = 8 << 20;
constexpr int MaxFrameSide = 256;
constexpr qint64 MaxCursorPixels = 4 << 20;

[[noreturn]] void damaged(const QString& path, const QString& why) {
    throw FileError(QStringLiteral("Файл курсора «%1» повреждён: %2.").arg(path, why));
}

// Reads little-endian values from a byte range, failing instead of running past its end.
class Bytes {
public:
    Bytes(const QByteArray& data, const QString& path) : m_data(data), m_path(path) {}
    qsizetype size() const { return m_data.size(); }
    [[noreturn]] void fail(const QString& why) const { damaged(m_path, why); }
    void need(qsizetype at, qsizetype count, const char* what) const {
        if (at < 0 || count < 0 || at > m_data.size() - count)
            damaged(m_path, QString::fromUtf8(what));
    }
    quint16 u16(qsizetype at) const {
        need(at, 2, "данные обрываются");
        return quint16(byte(at) | byte(at + 1) << 8);
    }
    quint32 u32(qsizetype at) const {
        need(at, 4, "данные обрываются");
        return quint32(u16(at)) | quint32(u16(at + 2)) << 16;
    }
    QByteArray tag(qsizetype at) const {
        need(at, 4, "данные обрываются");
        return m_data.mid(at, 4);
    }
    QByteArray mid(qsizetype at, qsizetype count) const {
        need(at, count, "данные обрываются");
        return m_data.mid(at, count);
    }

private:
    quint32 byte(qsizetype at) const { return quint8(m_data.at(at)); }
    const QByteArray& m_data;
    const QString& m_path;
};

struct Chunk {
    QByteArray id;
    qsizetype start; // of the payload
    qsizetype size;
};

// The chunks between begin and end; each must fit. A missing pad byte at the very end
// is tolerated, as some writers leave it out.
std::vector<Chunk> chunksOf(const Bytes& b, qsizetype begin, qsizetype end) {
    std::vector<Chunk> chunks;
    qsizetype at = begin;
    while (end - at >= 8) {
        const QByteArray id = b.tag(at);
        const quint32 size = b.u32(at + 4);
        if (size > quint64(end - at - 8))
            b.fail(QStringLiteral("часть файла обрезана"));
        chunks.push_back({id, at + 8, qsizetype(size)});
        at += 8 + qsizetype(size) + (size % 2);
    }
    return chunks;
}

struct Frame {
    QImage image;
    QPoint hotspot;
};

// Counts a frame against the budgets by the size its PNG or bitmap header declares, before
// anything is decoded.
void countFrame(const QByteArray& image, const QString& path, qint64& pixels) {
    const Bytes b(image, path);
    qint64 width = 0, height = 0;
    if (image.startsWith("\x89PNG")) {
        b.need(16, 8, "заголовок кадра обрывается");
        width = qFromBigEndian<quint32>(image.constData() + 16);
        height = qFromBigEndian<quint32>(image.constData() + 20);
    } else {
        // A bitmap holds the picture and its mask one above the other: twice the height.
        width = std::abs(qint64(qint32(b.u32(4))));
        height = std::abs(qint64(qint32(b.u32(8)))) / 2;
    }
    if (width > MaxFrameSide || height > MaxFrameSide)
        damaged(path, QStringLiteral("кадр больше %1 × %1 точек").arg(MaxFrameSide));
    pixels += width * height;
    if (pixels > MaxCursorPixels)
        damaged(path, QStringLiteral("кадры вместе больше %1 миллионов точек")
                          .arg(MaxCursorPixels / (1 << 20)));
}

// One .ico/.cur image. A cursor carries its hotspot in the directory entry, where an
// icon has planes and bit count; Qt's reader takes icons only, so the entry is rewritten.
Frame decodeIcon(const QByteArray& icon, const QString& path, qint64& pixels) {
    const Bytes b(icon, path);
    const quint16 reserved = b.u16(0), type = b.u16(2), count = b.u16(4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0)
        damaged(path, QStringLiteral("кадр не является значком или курсором"));
    int best = -1;
    qint64 bestArea = -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype e = 6 + 16 * i;
        b.need(e, 16, "каталог кадра обрывается");
        const int w = quint8(icon[e]) ? quint8(icon[e]) : 256;
        const int h = quint8(icon[e + 1]) ? quint8(icon[e + 1]) : 256;
        if (qint64(w) * h > bestArea) {
            bestArea = qint64(w) * h;
            best = i;
        }
    }
    const qsizetype entry = 6 + 16 * best;
    const quint32 size = b.u32(entry + 8), offset = b.u32(entry + 12);
    if (size == 0 || offset > quint32(icon.size()) || size > quint32(icon.size()) - offset)
        damaged(path, QStringLiteral("изображение кадра выходит за его пределы"));
    const QByteArray image = b.mid(offset, size);
    countFrame(image, path, pixels);

    QImage decoded;
    if (image.startsWith("\x89PNG")) {
        decoded = QImage::fromData(image, "PNG");
    } else {
        QByteArray single;
        single.reserve(22 + image.size());
        single += icon.mid(0, 6);
        single[2] = 1; // an icon
        single[4] = 1; // with one entry
        single[5] = 0;
        QByteArray e = icon.mid(entry, 16);
        qToLittleEndian<quint16>(1, e.data() + 4); // planes
        qToLittleEndian<quint16>(0, e.data() + 6); // bit count: from the bitmap header
        qToLittleEndian<quint32>(22, e.data() + 12);
        single += e;
        single += image;
        decoded = QImage::fromData(single, "ICO");
    }
    if (decoded.isNull())
        damaged(path, QStringLiteral("изображение кадра не читается"));
    if (decoded.width() > MaxFrameSide || decoded.height() > MaxFrameSide)
        damaged(path, QStringLiteral("кадр больше %1 × %1 точек").arg(MaxFrameSide));
    // An icon has no hotspot of its own; its middle is the point.
    QPoint hotspot(decoded.width() / 2, decoded.height() / 2);
    if (type == 2)
        hotspot = QPoint(b.u16(entry + 4), b.u16(entry + 6));
    hotspot.setX(std::clamp(hotspot.x(), 0, decoded.width() - 1));
    hotspot.setY(std::clamp(hotspot.y(), 0, decoded.height() - 1));
    return {decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied), hotspot};
}

int jiffiesToMs(quint32 jiffies) {
    // One jiffy is 1/60 s; a zero rate would spin the timer.
    return int((std::clamp<quint32>(jiffies, 1, 60 * 60) * 1000 + 30) / 60);
}

} // namespace

QIcon readIconFile(const QString& path) {
    QByteArray bytes = readFile(path, {MaxCursorFileBytes});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ICO");
    // Qt's reader makes no image over this many megabytes (4 bytes a pixel).
    reader.setAllocationLimit(int(MaxFrameSide * MaxFrameSide * 4 >> 20) + 1);
    QIcon icon;
    qint64 pixels = 0;
    for (int i = 0; i < reader.imageCount() && i < MaxFrames; ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull() || image.width() > MaxFrameSide || image.height() > MaxFrameSide)
            continue;
        pixels += qint64(image.width()) * image.height();
        if (pixels > MaxCursorPixels)
            break;
        icon.addPixmap(QPixmap::fromImage(image));
    }
    if (icon.isNull() || icon.availableSizes().isEmpty())
        throw FileError(QStringLiteral("Не удаётся загрузить значок «%1».").arg(path));
    return icon;
}

AnimatedCursor readAniCursor(const QString& path) {
    return decodeAniCursor(readFile(path, {MaxCursorFileBytes}), path);
}

AnimatedCursor loadCursorReported(const QString& path) {
    try {
        return readAniCursor(path);
    } catch (const Error& e) {
        messageBox(QStringLiteral("Cursor not loaded\n") + e.message());
        return AnimatedCursor();
    }
}

AnimatedCursor decodeAniCursor(const QByteArray& data, const QString& path) {
    if (data.isEmpty())
        throw FileError(QStringLiteral("Файл курсора «%1» пуст.").arg(path));
    const Bytes b(data, path);
    if (data.size() < 12 || b.tag(0) != "RIFF" || b.tag(8) != "ACON")
        damaged(path, QStringLiteral("это не анимированный курсор"));
    const quint32 riff = b.u32(4);
    if (riff < 4 || riff > quint64(data.size() - 8))
        damaged(path, QStringLiteral("файл обрезан"));

    bool haveHeader = false;
    quint32 frameCount = 0, stepCount = 0, rate = 0, flags = 0;
    std::vector<quint32> rates, sequence;
    std::vector<QByteArray> icons;
    const auto numbers = [&](const Chunk& c) {
        std::vector<quint32> out;
        for (qsizetype i = 0; i + 4 <= c.size && out.size() < MaxFrames; i += 4)
            out.push_back(b.u32(c.start + i));
        return out;
    };
    for (const Chunk& c : chunksOf(b, 12, 8 + qsizetype(riff))) {
        if (c.id == "anih") {
            if (c.size < 36)
                damaged(path, QStringLiteral("заголовок слишком короткий"));
            frameCount = b.u32(c.start + 4);
            stepCount = b.u32(c.start + 8);
            rate = b.u32(c.start + 28);
            flags = b.u32(c.start + 32);
            haveHeader = true;
        } else if (c.id == "rate") {
            rates = numbers(c);
        } else if (c.id == "seq ") {
            sequence = numbers(c);
        } else if (c.id == "LIST" && c.size >= 4 && b.tag(c.start) == "fram") {
            for (const Chunk& sub : chunksOf(b, c.start + 4, c.start + c.size))
                if (sub.id == "icon" && icons.size() < MaxFrames)
                    icons.push_back(b.mid(sub.start, sub.size));
        }
    }
    if (!haveHeader)
        damaged(path, QStringLiteral("нет заголовка"));
    if (!(flags & IconFrames))
        damaged(path, QStringLiteral("кадры не в формате значков"));
    if (frameCount == 0 || frameCount > MaxFrames || icons.size() < frameCount)
        damaged(path, QStringLiteral("не хватает кадров"));
    if (stepCount == 0)
        stepCount = frameCount;
    if (stepCount > MaxFrames)
        damaged(path, QStringLiteral("слишком много шагов"));
    const bool sequenced = (flags & Sequenced) && !sequence.empty();
    if (sequenced && sequence.size() < stepCount)
        damaged(path, QStringLiteral("последовательность кадров обрывается"));

    std::vector<QCursor> cursors;
    qint64 pixels = 0;
    for (quint32 i = 0; i < frameCount; ++i) {
        const Frame f = decodeIcon(icons[i], path, pixels);
        cursors.emplace_back(QPixmap::fromImage(f.image), f.hotspot.x(), f.hotspot.y());
    }
    AnimatedCursor result;
    for (quint32 s = 0; s < stepCount; ++s) {
        const quint32 frame = sequenced ? sequence[s] : s % frameCount;
        if (frame >= frameCount)
            damaged(path, QStringLiteral("шаг указывает на несуществующий кадр"));
        result.frames.push_back(cursors[frame]);
        result.delaysMs.push_back(jiffiesToMs(s < rates.size() ? rates[s] : rate));
    }
    return result;
}

namespace {

void showFrame(QWidget* target, const AnimatedCursor& cursor, size_t frame, QTimer& timer) {
    target->setCursor(cursor.frames[frame]);
    if (cursor.frames.size() > 1)
        timer.start(frame < cursor.delaysMs.size() ? cursor.delaysMs[frame] : 100);
}

} // namespace

CursorPlayer::CursorPlayer(QWidget* target) : m_target(target) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { step(); }); });
}

void CursorPlayer::play(const AnimatedCursor* cursor) {
    if (cursor && cursor->isNull())
        cursor = nullptr; // a cursor that could not be loaded: the plain one
    if (cursor == m_cursor)
        return; // already shown: it keeps its frame and its timing
    m_timer.stop();
    m_cursor = cursor;
    m_frame = 0;
    if (!m_target)
        return;
    if (!cursor)
        m_target->unsetCursor();
    else
        showFrame(m_target, *cursor, 0, m_timer);
}

void CursorPlayer::step() {
    if (!m_target || !m_cursor || m_cursor->frames.empty())
        return;
    m_frame = (m_frame + 1) % m_cursor->frames.size();
    showFrame(m_target, *m_cursor, m_frame, m_timer);
}

} // namespace orv
