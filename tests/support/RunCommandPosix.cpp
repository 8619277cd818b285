// runCommand (ParadoxFixture.h) on POSIX: fork and exec, the input fed by a second child.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/ParadoxFixture.h"

namespace testsupport {
namespace {

void writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the child stopped reading; its exit status tells why
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int runCommand(const std::vector<std::string>& argv, const std::string& input,
               std::string* output) {
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // Feed the input from a second child so a large table cannot dead-lock the two pipes.
    const pid_t feeder = ::fork();
    if (feeder == 0) {
        ::close(fromChild[0]);
        writeAll(toChild[1], input);
        ::_exit(0);
    }
    ::close(toChild[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fromChild[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fromChild[0]);
    int status = 0;
    ::waitpid(feeder, nullptr, 0);
    ::waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = std::move(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace testsupport
