// The main of the tests on a real X server: Xvfb of their own started first, then the
// application on Qt's xcb platform, XDG folders inside a temporary folder.

#include "tests/support/isolation.h"
#include "tests/support/xserver.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests, as the build does, needs no server.
    std::unique_ptr<orv::test::XServer> server;
    if (!::testing::GTEST_FLAG(list_tests)) {
        server = std::make_unique<orv::test::XServer>(QSize(1280, 960));
        if (!server->running()) {
            std::fprintf(stderr, "%s\n", qPrintable(server->error()));
            return 1;
        }
    }
    QTemporaryDir home;
    orv::test::pointUserFoldersInto(home.path());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
