#pragma once
// The program's pass over a Paradox register, run in a child process that the harness can kill
// at a chosen moment or at a chosen write.
//
// The child is forked (no exec) and waits on a pipe until start(). Its writes are seen two
// ways: exactly, by stopping each write call in the kernel until the harness answers it
// (Supervision::WriteCalls), or, for a child running freely, from the `syscw` field of
// /proc/<pid>/io (write-family calls since start(); fdatasync is not counted there).

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace reliability {

// Runs the pass over the register in `dir` exactly as the program's button does: the window's
// components (normalisation::Register) over the Paradox tables in `dir`, and
// normalisation::normalizarCadastro. Throws what the pass throws.
void runRegisterPass(const std::filesystem::path& dir);

// Opens the register in `dir` for writing through the same components and closes it again:
// what the next run of the program does first, undoing the step of a pass that was stopped (the
// table's journal). Throws what opening throws.
void openAndCloseRegister(const std::filesystem::path& dir);

// Makes the Paradox driver of this process (and of the pass children it forks) commit a step
// every `stepJournalBytes` bytes of journal (0: the driver's own step size), with the lock
// scope and waits of the built-in driver.
void useStepSize(std::size_t stepJournalBytes);

// How a child ended.
struct PassEnding {
    bool killed = false;       // ended by our SIGKILL
    int exitStatus = -1;       // when not killed: the exit status (0: the pass completed)
    std::int64_t writes = -1;  // write calls of the pass when it ended; -1 when unknown
    std::chrono::nanoseconds elapsed{0};  // from start() to the kill or the exit
};

// Whether the child's write calls wait for the harness.
enum class Supervision {
    // The child runs freely; its write count is read from /proc/<pid>/io.
    None,
    // Each write-family call on a file of the register (pwrite64, write, pwritev, pwritev2,
    // fdatasync, fsync, ftruncate, and unlink of the journal) stops the child in the kernel until
    // the harness lets it go
    // on (seccomp user notification: the call then runs in the child, unchanged) or kills it.
    // Calls on other files (the error stream) are let through uncounted.
    WriteCalls,
};

class PassChild {
  public:
    // Forks a child that will run runRegisterPass(dir); returns once it waits for start().
    PassChild(const std::filesystem::path& dir, Supervision supervision);
    // Kills and reaps a child still there.
    ~PassChild();
    PassChild(const PassChild&) = delete;
    PassChild& operator=(const PassChild&) = delete;

    // Lets the child run the pass.
    void start();

    // Unsupervised: SIGKILL `delay` after start() (busy-waiting for precision), unless the
    // child has ended by then. The kill can land inside a system call.
    PassEnding killAfter(std::chrono::nanoseconds delay);

    // Supervised: lets every call before write call `call` (numbered from 1) go on, and kills
    // the child at that call: before it runs (the file holds exactly call - 1 writes), or,
    // when `during`, `delay` after letting it run (busy-waiting), so that the kill lands
    // before, inside or after it as the child's wake-up and the delay fall out. The child ends
    // by itself when the pass makes fewer calls.
    PassEnding killAtCall(std::int64_t call, bool during,
                          std::chrono::nanoseconds delay = std::chrono::nanoseconds(0));

    // Waits for the child to end by itself, letting every call go on when supervised.
    PassEnding waitToEnd();

  private:
    enum class AtCall { GoOn, KillBefore, KillDuring };
    PassEnding serveCalls(std::int64_t killAt, AtCall how, std::chrono::nanoseconds delay);
    bool isRegisterFile(std::uint64_t fd) const;
    std::int64_t syscw() const;        // -1 when it cannot be read
    std::int64_t writesSoFar() const;  // since start(); -1 when it cannot be read
    // True, with its exit status, when the child has ended (it is left unreaped).
    bool hasExited(int& status) const;
    // The ending of a child that has exited: its write count, then reaped.
    PassEnding reapExited(int status, std::int64_t writes);
    PassEnding reapKilled(std::int64_t writes);
    std::chrono::nanoseconds sinceStart() const;

    std::string m_dir;  // canonical, with a trailing '/'
    pid_t m_pid = -1;
    int m_goPipe = -1;
    int m_ioFile = -1;
    int m_notify = -1;  // the seccomp listener, when supervised
    std::int64_t m_baseline = 0;
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace reliability
