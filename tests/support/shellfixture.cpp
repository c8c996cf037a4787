/*
 * Creates the windows in the constructor, opens the profile in them on request, and destroys them
 * with the fixture.
 */
#include "tests/support/shellfixture.h"

#include "session/programstate.h"
#include "shell/view.h"
#include "shell/windowcreation.h"

namespace orv::test {

void resetNavigatorState() {
    resetShellState();
}

ShellFixture::ShellFixture() {
    createWindows(program.path());
}

ShellFixture::~ShellFixture() {
    // The windows go first, while the profile they may have open still exists.
    destroyWindows();
    m_profile.reset();
}

ProfileBuilder& ShellFixture::profile() {
    // Made on first use, so open works without earlier calls.
    if (!m_profile)
        m_profile = std::make_unique<ProfileBuilder>(QStringLiteral("Тест"));
    return *m_profile;
}

void ShellFixture::open(QSize size) {
    profile().release();
    navigatorWindow->resize(size);
    navigatorWindow->ApplySize();
    State.ProfileName = QStringLiteral("Тест");
    navigatorWindow->OpenChosenProfile();
}

} // namespace orv::test
