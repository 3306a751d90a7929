// The window system starts on a fresh X server that resets when its last client leaves, as
// a plain Xvfb (and xvfb-run) does: the check that a display answers must not leave the
// server without clients before FLTK connects.
#include <gtest/gtest.h>

#ifdef GITTRON_HAVE_FLTK
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless.hpp"
#include "platform/window.hpp"

namespace gittron {
namespace {

std::string find_xvfb() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string path = std::string(dir) + "Xvfb";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// A fresh Xvfb on a display of its own (ended with this process); its display number.
std::string start_server(const std::string& xvfb, pid_t& server) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    server = ::fork();
    if (server < 0) return {};
    if (server == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number;
}

// FLTK keeps its connection for the life of the process: one server per run. The server
// resets shortly after the last client leaves, so the fault shows in some runs, not all.
TEST(FltkFreshServer, WindowSystemStartsOnAServerThatResetsWithoutClients) {
    const std::string xvfb = find_xvfb();
    if (xvfb.empty()) {
        if (std::getenv("CI")) FAIL() << "Xvfb is missing";
        GTEST_SKIP() << "Xvfb is missing";
    }
    pid_t server = -1;
    const std::string number = start_server(xvfb, server);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    headless::reset();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // FLTK ends the process when it cannot connect, so a failure ends this test too.
    EXPECT_TRUE(start_window_system());
    headless::reset();
    unsetenv("DISPLAY");
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}

}  // namespace
}  // namespace gittron
#endif
