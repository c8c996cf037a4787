// make-icons <folder>: the program's icon for the desktop's icon theme, painted by the code
// that paints the tray icon: <folder>/<n>x<n>/apps/orvanta.png at the theme's usual sizes and
// <folder>/scalable/apps/orvanta.svg.

#include "make-data/pictures.h"
#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace {

const QString IconName = QStringLiteral("orvanta");
// The sizes desktops look for first; the scalable icon serves the others.
constexpr int IconSides[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The scalable icon is drawn with the large icon's motif on a canvas of this side.
constexpr int ScalableSide = 256;

void writeIcon(const QString& theme, const QString& sizeFolder, const QString& extension,
               const QByteArray& bytes) {
    const QString folder = orv::joinPath({theme, sizeFolder, QStringLiteral("apps")});
    if (!QDir().mkpath(folder))
        throw orv::FileError(QStringLiteral("Не удаётся создать папку «%1».").arg(folder));
    orv::writeFileInside(theme, orv::joinPath(folder, IconName + extension), bytes);
}

QByteArray png(int side) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (!orv::data::trayIcon(side).save(&out, "PNG"))
        throw orv::Error(QStringLiteral("Значок %1 × %1 не удаётся записать в PNG.").arg(side));
    return bytes;
}

QByteArray svg() {
    QByteArray bytes;
    QBuffer out(&bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&out);
    generator.setSize(QSize(ScalableSide, ScalableSide));
    generator.setViewBox(QRect(0, 0, ScalableSide, ScalableSide));
    generator.setTitle(QStringLiteral("Orvanta"));
    QPainter p;
    if (!p.begin(&generator))
        throw orv::Error(QStringLiteral("Значок SVG не удаётся нарисовать."));
    orv::data::paintProgramIcon(p, ScalableSide);
    p.end();
    return bytes;
}

void writeIcons(const QString& theme) {
    for (int side : IconSides)
        writeIcon(theme, QStringLiteral("%1x%1").arg(side), QStringLiteral(".png"), png(side));
    writeIcon(theme, QStringLiteral("scalable"), QStringLiteral(".svg"), svg());
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A command-line tool: errors go to the terminal, not into a box.
    orv::desktopHooks().errorBox = [](const QString& text) {
        std::fprintf(stderr, "make-icons: %s\n", text.toUtf8().constData());
    };
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make-icons <folder>\n");
        return 1;
    }
    return orv::guarded([&] { writeIcons(args[1]); }) ? 0 : 1;
}
