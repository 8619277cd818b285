#pragma once
// What the Paradox benchmarks share: a large keyed register made by the independent table maker,
// its shape for a row count, the benchmark's work run in a child process whose folder is removed
// however it ends, and the peak memory of a stretch of work.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace bench {

// The layout of the register Cad_Clientes (Cliente key, CGC A20, Tipo A1, Nome A40) for a row
// count: the key as wide as the base-36 client codes need (at least 4 characters, as the
// program's register), and the smallest block size that keeps the table within the format's
// 32767 blocks (2 KiB up to about a million rows, else 16 or 32 KiB).
struct RegisterShape {
    int keyWidth = 4;
    int blockKiB = 2;
};

// The shape for `rows`; `blockKiB` other than 0 forces the block size. Throws
// std::invalid_argument when no block size holds the rows.
RegisterShape registerShape(std::uint32_t rows, int blockKiB = 0);

// Makes dir/Cad_Clientes with `rows` clients, each CGC 11 bare digits and Tipo empty (so that
// the pass rewrites both in every record), with a fixed update time so that two registers made
// alike are byte-for-byte equal. Runs the maker in a child process, so that its memory does not
// count. Throws std::runtime_error when the maker fails.
void makeRegister(const std::filesystem::path& dir, std::uint32_t rows, const RegisterShape& shape);

// Writes the files of `dir` to disk and drops them from the system's cache, so that the next
// reader finds them cold. Throws std::runtime_error when a file cannot be opened.
void evictFromCache(const std::filesystem::path& dir);

// Runs `work` in a child process and returns its exit status (128 + the signal when a signal
// ended it).
int runInChild(const std::function<int()>& work);

// As runInChild, and `folder` is removed when the child has ended, whatever way it ended; an
// interrupt, hang-up or termination of this process ends the child and every process it started
// first.
int runThenRemove(const std::filesystem::path& folder, const std::function<int()>& work);

// The peak resident memory of this process from now on: resetPeakMemory() sets the high-water
// mark to the current size (Linux keeps it across fork and exec, so a launcher's peak would
// otherwise show), peakMemoryKiB() reads it. Throws std::runtime_error when the system refuses.
void resetPeakMemory();
long peakMemoryKiB();

[[noreturn]] void die(const std::string& program, const std::string& message);

}  // namespace bench
