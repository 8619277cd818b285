#pragma once
// A second process for the tests of what two processes do to one table: locks one holds while
// the other waits, a pass killed at a random moment. The child runs a role, a function the
// tests register by name: on POSIX in a fork of the test program; on Windows, which cannot fork,
// in the test program started again to run only the role (its arguments in the environment).

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace paradox::test {

// A role gets its arguments and returns the child's exit code.
using ChildRole = int (*)(const std::vector<std::string>& args);

// Makes `role` known as `name`; call it at static initialisation (the return value is for that).
bool registerChildRole(const std::string& name, ChildRole role);

class ChildProcess {
  public:
    ChildProcess(const std::string& role, const std::vector<std::string>& args);
    // Kills the child if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Ends the child at once, as a crash or a kill would, and waits for it.
    void kill();
    // Waits for the child to end; its exit code.
    int wait();
    // Waits, a bounded while, for the child to create `file`; false when it did not, or ended
    // first.
    bool awaitFile(const std::filesystem::path& file,
                   std::chrono::seconds limit = std::chrono::seconds(60));

  private:
    bool running();

#ifdef _WIN32
    void* m_process = nullptr;
#else
    int m_pid = -1;
#endif
    int m_exitCode = -1;
};

}  // namespace paradox::test
