#pragma once
// An X server of the test's own (Xvfb), on a display it chooses, for the window tests that need
// a real window system: a window manager's messages, real keyboard and mouse input. The display
// is empty when Xvfb is not installed. A connection is held for the server's life: an X server
// resets itself when its last client leaves, and a test that starts its application meanwhile
// finds no server.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <string>

extern char** environ;

namespace uitest {

class XServer {
  public:
    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),   "-nolisten", "tcp",
                              "-screen", "0",          "640x480x24", nullptr};
        if (::posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            m_pid = -1;
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        ::close(fds[1]);
        // The display's name is read in place after its ":", then taken whole: GCC 12 at -O2
        // takes ":" + std::string(...) for an overlapping copy (a false -Wrestrict).
        char name[32] = {':'};
        const ssize_t n = ::read(fds[0], name + 1, sizeof name - 2);
        ::close(fds[0]);
        if (n > 0) {
            m_display = std::string(name, 1 + std::strcspn(name + 1, "\n"));
            m_keepAlive = xcb_connect(m_display.c_str(), nullptr);
        }
    }
    ~XServer() {
        if (m_keepAlive != nullptr) {
            xcb_disconnect(m_keepAlive);
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
    xcb_connection_t* m_keepAlive = nullptr;
};

}  // namespace uitest
