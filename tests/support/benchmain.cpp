// The main of every benchmark program: a QApplication on the offscreen platform, or with
// --x-server on an Xvfb of its own through Qt's xcb platform; XDG folders in a temporary
// folder; then Google Benchmark.

#include "tests/support/isolation.h"
#include "tests/support/xserver.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<orv::test::XServer> server;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--x-server") == 0) {
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * size_t(argc - i));
            --argc;
            // Room for the largest window the benchmarks show.
            server = std::make_unique<orv::test::XServer>(QSize(3840, 2160));
            if (!server->running()) {
                std::fprintf(stderr, "%s\n", qPrintable(server->error()));
                return 1;
            }
            break;
        }
    QTemporaryDir home;
    orv::test::pointUserFoldersInto(home.path());
    QApplication app(argc, argv);
    ::benchmark::AddCustomContext("platform", QGuiApplication::platformName().toStdString());
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
