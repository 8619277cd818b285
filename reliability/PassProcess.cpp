/*
 * Runs the pass over a register in a forked child that the parent can time, count the writes of
 * and kill. The PassChild constructor forks; the child reports over a socket pair, then blocks on
 * a pipe until start() sends one byte. Under write supervision the child first installs a seccomp
 * filter, and the parent duplicates its listener so that serveCalls() can answer each held call.
 * killAfter(), killAtCall() or waitToEnd() then reaps the child and clears m_pid, which the
 * destructor relies on.
 */
#include "reliability/PassProcess.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "normalisation/Register.h"
#include "normalisation/RegisterPass.h"
#include "platform/data/Engine.h"
#include "platform/data/paradox/ParadoxDriver.h"

namespace reliability {
namespace {

constexpr int kExitPassFailed = 3;
constexpr int kExitNoStart = 4;

// Reads errno at the moment of the throw, so a caller that does other work after the failure must
// put the saved value back first, as the fork branch of the constructor does.
[[noreturn]] void failSystem(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "the write-call filter knows no audit architecture for this machine"
#endif

// Sends the write-family calls to the listener; everything else (and calls of another
// architecture's numbering) runs as usual.
int installWriteCallFilter() {
    // The jump distances below follow from the length of this list. A call whose first argument is
    // no file descriptor also needs its own case in serveCalls(), as the unlinks have.
    constexpr std::uint32_t kCalls[] = {__NR_pwrite64,  __NR_write,     __NR_pwritev,
                                        __NR_pwritev2,  __NR_fdatasync, __NR_fsync,
                                        __NR_ftruncate, __NR_unlink,    __NR_unlinkat};
    constexpr auto kCount = static_cast<std::uint8_t>(std::size(kCalls));
    // The architecture is tested before the call number, since the same number can mean another
    // call elsewhere. A match jumps 1 ahead, over the allowing return.
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // With 9 calls, test 0 jumps 9 ahead, over 8 further tests and the allowing return; test 8
    // jumps 1, over that return alone. A failed test falls through to the next.
    for (std::uint8_t i = 0; i < kCount; ++i) {
        // Jump to the notifying return (after the remaining tests and the allowing return).
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kCalls[i],
                                   static_cast<std::uint8_t>(kCount - i), 0));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    const sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return -1;
    }
    return static_cast<int>(
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &fprog));
}

// The child: reports that it is ready (with its listener, when supervised), waits for the go
// byte, runs the pass, and leaves without running the parent's exit handlers or flushing its
// buffers.
[[noreturn]] void childMain(const std::filesystem::path& dir, Supervision supervision, int readyOut,
                            int goIn) {
    // One int carries three outcomes to the parent: 0 without supervision, the listener's
    // descriptor number, or a negated errno.
    int listener = 0;
    if (supervision == Supervision::WriteCalls) {
        listener = installWriteCallFilter();
        if (listener < 0) {
            listener = -errno;
        }
    }
    // send(), not write(): the filter holds write calls until the parent listens.
    char byte = 0;
    // The read blocks until start(). If the parent closes its end without sending the byte, the
    // read returns 0 and the child leaves without touching the register.
    if (::send(readyOut, &listener, sizeof listener, 0) != sizeof listener ||
        ::read(goIn, &byte, 1) != 1) {
        ::_exit(kExitNoStart);
    }
    try {
        runRegisterPass(dir);
    } catch (const std::exception& error) {
        // Under supervision this output is itself a held write call, so the parent must be in
        // serveCalls() for the child to get past it.
        std::fprintf(stderr, "crash-harness: the pass failed: %s\n", error.what());
        ::_exit(kExitPassFailed);
    }
    ::_exit(0);
}

}  // namespace

void runRegisterPass(const std::filesystem::path& dir) {
    normalisation::Register components;
    components.useParadoxDirectory(dir.string());
    normalisation::normalizarCadastro(components.clientes, components.cgc, components.tipo);
}

void useStepSize(std::size_t stepJournalBytes) {
    paradox::DriverOptions options;
    options.lockScope = paradox::LockScope::Block;
    if (stepJournalBytes != 0) {
        options.stepJournalBytes = stepJournalBytes;
    }
    // A PassChild forked after this call inherits the driver; one forked earlier keeps what it
    // had.
    data::Engine::instance().registerDriver(paradox::makeDriver(options));
}

void openAndCloseRegister(const std::filesystem::path& dir) {
    normalisation::Register components;
    components.useParadoxDirectory(dir.string());
    components.clientes.open();
    components.clientes.close();
}

// canonical() throws for a missing directory before anything is forked. The trailing slash keeps
// siblings out of the prefix test in isRegisterFile(): /t/reg2/X does not start with /t/reg/.
PassChild::PassChild(const std::filesystem::path& dir, Supervision supervision)
    : m_dir(std::filesystem::canonical(dir).string() + "/") {
    int ready[2];
    int go[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ready) != 0) {
        failSystem("socketpair");
    }
    if (::pipe2(go, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        failSystem("pipe");
    }
    // Text still buffered at the fork would exist in both processes, and a flush in the child
    // would print it a second time.
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        childMain(dir, supervision, ready[1], go[0]);
    }
    const int forkError = errno;
    ::close(ready[1]);
    ::close(go[0]);
    m_goPipe = go[1];
    if (m_pid < 0) {
        ::close(ready[0]);
        errno = forkError;
        failSystem("fork");
    }
    int listener = 0;
    // The parent's copy of the child's end is closed by now, so a child that dies before reporting
    // gives end of file here instead of a read that blocks forever.
    const bool isReady = ::read(ready[0], &listener, sizeof listener) == sizeof listener;
    ::close(ready[0]);
    if (!isReady) {
        throw std::runtime_error("the pass child did not start");
    }
    if (listener < 0) {
        errno = -listener;
        failSystem("seccomp user notification for the pass child");
    }
    // The number received belongs to the child's descriptor table; pidfd_getfd duplicates that
    // descriptor into this process.
    if (supervision == Supervision::WriteCalls) {
        // Through syscall(): Debian 12's <sys/pidfd.h> lacks C linkage in C++.
        const auto pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        m_notify =
            pidfd < 0 ? -1 : static_cast<int>(::syscall(SYS_pidfd_getfd, pidfd, listener, 0));
        if (pidfd >= 0) {
            ::close(pidfd);
        }
        if (m_notify < 0) {
            failSystem("taking the pass child's seccomp listener");
        }
    }
    const std::string io = "/proc/" + std::to_string(m_pid) + "/io";
    m_ioFile = ::open(io.c_str(), O_RDONLY | O_CLOEXEC);
    // Taken while the child waits for the go byte, so writesSoFar() counts from start(): with a
    // baseline of 2, a later reading of 9 means 7 calls.
    m_baseline = syscw();
    if (m_baseline < 0) {
        throw std::runtime_error(io + " cannot be read");
    }
}

PassChild::~PassChild() {
    // The reaping methods set m_pid to -1; otherwise this kill could hit an unrelated process that
    // was given the same number.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_goPipe >= 0) {
        ::close(m_goPipe);
    }
    if (m_ioFile >= 0) {
        ::close(m_ioFile);
    }
    if (m_notify >= 0) {
        ::close(m_notify);
    }
}

void PassChild::start() {
    // Stamped before the byte is sent, so the child cannot run ahead of the clock. Until the byte
    // arrives the child neither writes nor exits, so waitToEnd() needs start() first.
    m_started = std::chrono::steady_clock::now();
    const char byte = 'g';
    if (::write(m_goPipe, &byte, 1) != 1) {
        failSystem("write to the pass child");
    }
}

std::int64_t PassChild::syscw() const {
    char buffer[512];
    const ssize_t n = ::pread(m_ioFile, buffer, sizeof buffer - 1, 0);
    if (n <= 0) {
        return -1;
    }
    buffer[n] = '\0';
    // The label is 7 characters long with its blank, which is the offset at which the number is
    // parsed.
    const char* field = std::strstr(buffer, "syscw: ");
    return field ? std::strtoll(field + 7, nullptr, 10) : -1;
}

std::int64_t PassChild::writesSoFar() const {
    const std::int64_t count = syscw();
    return count < 0 ? -1 : count - m_baseline;
}

std::chrono::nanoseconds PassChild::sinceStart() const {
    return std::chrono::steady_clock::now() - m_started;
}

bool PassChild::hasExited(int& status) const {
    siginfo_t info{};
    // WNOWAIT leaves an ended child as a zombie, so its pid stays reserved until reapExited()
    // collects it. While it still runs, WNOHANG leaves si_pid at 0.
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        failSystem("waitid");
    }
    if (info.si_pid == 0) {
        return false;
    }
    status = info.si_code == CLD_EXITED ? info.si_status : -1;
    return true;
}

// The write count is passed in because it has to be read before the waitpid() here removes the
// child's /proc entry.
PassEnding PassChild::reapExited(int status, std::int64_t writes) {
    PassEnding ending;
    ending.elapsed = sinceStart();
    ending.writes = writes;
    ending.exitStatus = status;
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return ending;
}

PassEnding PassChild::reapKilled(std::int64_t writes) {
    PassEnding ending;
    ending.elapsed = sinceStart();
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    ending.writes = writes;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        ending.killed = true;
    } else {
        // It ended by itself between the last look and the kill.
        ending.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The caller's count describes a kill that did not end the child, so it is dropped.
        ending.writes = -1;
    }
    return ending;
}

PassEnding PassChild::killAfter(std::chrono::nanoseconds delay) {
    const auto deadline = m_started + delay;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (hasExited(status)) {
            return reapExited(status, writesSoFar());
        }
    }
    ::kill(m_pid, SIGKILL);
    return reapKilled(-1);
}

// readlink() adds no terminator, so its returned length bounds the view. A descriptor that cannot
// be resolved gives false and its call goes uncounted.
bool PassChild::isRegisterFile(std::uint64_t fd) const {
    const std::string link = "/proc/" + std::to_string(m_pid) + "/fd/" + std::to_string(fd);
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 && std::string_view(target, static_cast<std::size_t>(n)).starts_with(m_dir);
}

PassEnding PassChild::serveCalls(std::int64_t killAt, AtCall how, std::chrono::nanoseconds delay) {
    std::int64_t calls = 0;  // counted calls let go on
    // Bounds how long an exit can go unnoticed: after a wait that brings no request, the loop
    // looks whether the child has ended.
    constexpr int kPollMs = 5;
    int status = 0;
    for (;;) {
        pollfd ready{m_notify, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kPollMs);
        if (polled < 0 && errno != EINTR) {
            failSystem("poll on the seccomp listener");
        }
        if (polled <= 0 || !(ready.revents & POLLIN)) {
            if (hasExited(status)) {
                return reapExited(status, calls);
            }
            continue;
        }
        seccomp_notif request{};
        if (::ioctl(m_notify, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            continue;  // the call went away (the child was interrupted or died)
        }
        // The pass removes no file but the register's journal; other calls name their file by
        // descriptor.
        const bool removal = request.data.nr == __NR_unlink || request.data.nr == __NR_unlinkat;
        // The first argument of an unlink is a path pointer or a directory descriptor, so it
        // cannot go through isRegisterFile().
        const bool counted = removal || isRegisterFile(request.data.args[0]);
        // killAt counts from 1 and calls holds those already released: for killAt 3 the match
        // comes with calls at 2. The -1 of waitToEnd() matches no call.
        const AtCall what = counted && calls + 1 == killAt ? how : AtCall::GoOn;
        if (what == AtCall::KillBefore) {
            ::kill(m_pid, SIGKILL);
            return reapKilled(calls);
        }
        seccomp_notif_resp response{};
        response.id = request.id;
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(m_notify, SECCOMP_IOCTL_NOTIF_SEND, &response);  // fails only if it died
        // Counted on release, so a KillDuring ending reports killAt calls even if the kill lands
        // before the last one has done its work.
        calls += counted ? 1 : 0;
        if (what == AtCall::KillDuring) {
            const auto deadline = std::chrono::steady_clock::now() + delay;
            while (std::chrono::steady_clock::now() < deadline) {
            }
            ::kill(m_pid, SIGKILL);
            return reapKilled(calls);
        }
    }
}

PassEnding PassChild::killAtCall(std::int64_t call, bool during, std::chrono::nanoseconds delay) {
    return serveCalls(call, during ? AtCall::KillDuring : AtCall::KillBefore, delay);
}

PassEnding PassChild::waitToEnd() {
    // A supervised child would stay blocked at its first held call if nobody answered the
    // listener, so this wait has to serve calls too.
    if (m_notify >= 0) {
        return serveCalls(-1, AtCall::GoOn, std::chrono::nanoseconds(0));
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) != 0) {
        failSystem("waitid");
    }
    return reapExited(info.si_code == CLD_EXITED ? info.si_status : -1, writesSoFar());
}

}  // namespace reliability
