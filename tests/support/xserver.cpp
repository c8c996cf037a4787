/*
 * Runs Xvfb as a child process, learns its display number through a pipe and puts it into the
 * environment. Qt reads these variables when the application object is made, so the server has to
 * be constructed first. Each failure leaves m_error set and m_pid at -1.
 */
#include "tests/support/xserver.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orv::test {

XServer::XServer(QSize screen) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("no pipe for Xvfb");
        return;
    }
    // The write end is the one descriptor Xvfb inherits: it writes its display number there
    // once it listens (-displayfd).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec; the copy at descriptor 3 lacks that flag and stays open.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const std::string size =
        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    std::vector<std::string> args = {"Xvfb",     "-displayfd", "3",         "-screen",
                                     "0",        size,         "-nolisten", "tcp",
                                     "-noreset", "+extension", "MIT-SHM"};
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy open, read would never see the end of the pipe if Xvfb died.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        m_error = QStringLiteral("Xvfb could not be started (package xvfb)");
        return;
    }
    m_pid = pid;
    std::string number;
    // The timeout holds for each character, not for the whole number.
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    // A loaded machine may take a while to bring the server up.
    while (poll(&wait, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        m_error = QStringLiteral("Xvfb gave no display number");
        stop();
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

XServer::~XServer() {
    stop();
}

void XServer::stop() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Waiting reaps the child; a signal merely restarts the wait.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

} // namespace orv::test
