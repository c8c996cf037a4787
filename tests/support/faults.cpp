/*
 * Two guards set a real fault in their constructors and undo it in their destructors. The size
 * limit and the signal action belong to the whole process, the capability sets to one thread, so a
 * PermissionsHold must go on the thread that made it.
 */
#include "tests/support/faults.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &m_savedAction), 0);
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &m_saved), 0);
    // The hard limit stays as it was, so the destructor can raise the soft limit again without
    // privilege.
    const struct rlimit limit { bytes, m_saved.rlim_max };
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    ::sigaction(SIGXFSZ, &m_savedAction, nullptr);
}

namespace {

// The capability sets of the calling thread (raw calls: they act on this thread alone).
bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

// Both capability numbers are below 32, so the mask (2 | 4 = 6) applies to data[0].
constexpr unsigned Overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

PermissionsHold::PermissionsHold() {
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data, false) || (data[0].effective & Overrides) == 0)
        return; // not root: the permissions hold already
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    // The permitted set keeps both bits, which is what lets the destructor make them effective
    // again.
    data[0].effective &= ~Overrides;
    m_changed = capabilities(data, true);
    EXPECT_TRUE(m_changed) << "the capabilities could not be put aside";
}

PermissionsHold::~PermissionsHold() {
    __user_cap_data_struct data[2] = {};
    if (!m_changed || !capabilities(data, false))
        return;
    data[0].effective = m_savedEffective[0];
    data[1].effective = m_savedEffective[1];
    capabilities(data, true);
}

} // namespace orv::test
