#include "tests/support/shellfixture.h"

#include "shell/forms.h"
#include "store/state.h"

namespace orv::test {

ShellFixture::ShellFixture() {
    createForms(program.path());
}

ShellFixture::~ShellFixture() {
    destroyForms();
    m_profile.reset();
}

ProfileBuilder& ShellFixture::profile() {
    if (!m_profile)
        m_profile = std::make_unique<ProfileBuilder>(QStringLiteral("Тест"));
    return *m_profile;
}

void ShellFixture::open(QSize size) {
    profile().release();
    FormShell->resize(size);
    FormShell->ApplySize();
    State.ProfileName = QStringLiteral("Тест");
    FormShell->OpenChosenProfile();
}

} // namespace orv::test
