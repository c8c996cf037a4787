#pragma once
// The whole main program in a test: every form created over a temporary program folder,
// a profile made in code, and the navigator opened on it at a chosen size.

#include "shell/navigatorwindow.h"
#include "tests/support/fixture.h"

#include <QSize>
#include <memory>

namespace orv::test {

class ShellFixture {
public:
    ShellFixture();
    ~ShellFixture();
    TempProgramFolder program;
    UiRecorder ui;
    // The demo-like profile "Тест" with its root; add objects through profile().
    ProfileBuilder& profile();
    // Sizes the navigator (not shown) and opens the profile as the profile dialog's OK would.
    void open(QSize size = QSize(1280, 960));
    NavigatorWindow& shell() { return *navigatorWindow; }

private:
    std::unique_ptr<ProfileBuilder> m_profile;
};

} // namespace orv::test
