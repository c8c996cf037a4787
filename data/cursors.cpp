#include "data/pictures.h"

#include "platform/paths.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace orv::data {

void writeCursorsAndIcon(const QString& folder) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 170, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.end();
    QByteArray ico;
    QBuffer buf(&ico);
    buf.open(QIODevice::WriteOnly);
    icon.save(&buf, "ICO");
    writeBytes(joinPath(folder, QStringLiteral("Favorites.ico")), ico);
    // The animated cursors come with the cursor writer; an empty file reads as not loaded.
    writeBytes(joinPath(folder, QStringLiteral("Attack.ani")), QByteArray());
    writeBytes(joinPath(folder, QStringLiteral("Move2.ani")), QByteArray());
}

} // namespace orv::data
