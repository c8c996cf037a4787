// The main of every benchmark program: a QApplication on the offscreen platform, XDG
// folders in a temporary folder, then Google Benchmark.

#include "tests/support/isolation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    QTemporaryDir home;
    orv::test::pointUserFoldersInto(home.path());
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
