#include "make-data/generator.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QGuiApplication>
#include <cstdio>

// make-data data <Data folder>
// make-data demo <Save folder> <Data folder>
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A command-line tool: errors go to the terminal, not into a box.
    orv::desktopHooks().errorBox = [](const QString& text) {
        std::fprintf(stderr, "make-data: %s\n", text.toUtf8().constData());
    };
    bool ok = false;
    if (args.size() == 3 && args[1] == QStringLiteral("data"))
        ok = orv::guarded([&] { orv::data::writeDataFolder(args[2]); });
    else if (args.size() == 4 && args[1] == QStringLiteral("demo"))
        ok = orv::guarded([&] { orv::data::writeDemoProfile(args[2], args[3]); });
    else
        std::fprintf(stderr, "usage: make-data data <folder> | demo <save folder> <data folder>\n");
    return ok ? 0 : 1;
}
