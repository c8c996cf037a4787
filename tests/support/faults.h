#pragma once
// Faults made real without a file system of their own: a write that stops short as on a full
// disk, and a file that cannot be read, also when the tests run as root.

#include <signal.h>
#include <sys/resource.h>

namespace orv::test {

// While it lives, no file of the process grows beyond `bytes`: a write past it fails (EFBIG)
// as a write to a full disk fails, and the signal that would end the process is ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    struct rlimit m_saved {};
    struct sigaction m_savedAction {};
};

// While it lives, file permissions hold for the calling thread and every thread it starts, as
// for any user: the capabilities that let root pass them are put aside, and given back after.
class PermissionsHold {
public:
    PermissionsHold();
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;
    ~PermissionsHold();

private:
    unsigned m_savedEffective[2] = {};
    bool m_changed = false;
};

} // namespace orv::test
