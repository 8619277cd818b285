// The register report over a large keyed Paradox register against a pass over the same register:
// the report's time and peak memory, the pass's time, and their ratio. Each runs in a child
// process of its own (the report makes the engine's Paradox driver read-only for its process),
// each on a register of its own made alike.
//
// usage: report-bench [--rows N] [--dir DIR]
//   defaults: 1000000 rows, a fresh folder in the system's temporary folder (or in DIR), removed
//   at the end however the run ends.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchRegister.h"
#include "reliability/PassProcess.h"
#include "report/ReportRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "report-bench";

[[noreturn]] void die(const std::string& message) {
    bench::die(kProgram, message);
}

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The report run as the program runs it, from a folder holding Brivanto.ini for `registerDir`.
int runReport(const fs::path& work, const fs::path& registerDir) {
    fs::create_directories(work / "saida");
    std::ofstream(work / "Brivanto.ini", std::ios::binary)
        << "[BDados]\r\nTipo=Standard\r\nCaminho=" << registerDir.string() << "\r\n";
    fs::current_path(work);
    bench::resetPeakMemory();
    const auto start = Clock::now();
    const report::ReportFiles files = report::writeReport((work / "saida").string());
    const double elapsed = seconds(start);
    const long peakKiB = bench::peakMemoryKiB();
    std::printf("report                %.3f s (%lld clients)\n", elapsed,
                static_cast<long long>(files.report.clients));
    std::printf("peak memory of report %.1f MB\n", peakKiB / 1024.0);
    std::printf("csv                   %.1f MB\n", fs::file_size(files.csvPath) / 1048576.0);
    std::fflush(stdout);
    return 0;
}

int runPass(const fs::path& registerDir) {
    const auto start = Clock::now();
    reliability::runRegisterPass(registerDir);
    std::printf("pass                  %.3f s\n", seconds(start));
    std::fflush(stdout);
    return 0;
}

int measure(const fs::path& dir, std::uint32_t rows) {
    const bench::RegisterShape shape = bench::registerShape(rows);
    bench::makeRegister(dir / "report", rows, shape);
    bench::makeRegister(dir / "pass", rows, shape);
    std::printf("rows                  %u (key A%d, blocks of %d KiB)\n", rows, shape.keyWidth,
                shape.blockKiB);
    std::fflush(stdout);
    const auto reportStart = Clock::now();
    if (bench::runInChild([&] { return runReport(dir / "work", dir / "report"); }) != 0) {
        die("the report failed");
    }
    const double report = seconds(reportStart);
    const auto passStart = Clock::now();
    if (bench::runInChild([&] { return runPass(dir / "pass"); }) != 0) {
        die("the pass failed");
    }
    const double pass = seconds(passStart);
    std::printf("ratio report/pass     %.2f (each with its process start)\n", report / pass);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t rows = 1000000;
    fs::path parent = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--dir" && i + 1 < argc) {
            parent = argv[++i];
        } else {
            die("usage: report-bench [--rows N] [--dir DIR]");
        }
    }
    try {
        std::string folder = (parent / "tavelin-bench-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            die("cannot make a folder in " + parent.string());
        }
        return bench::runThenRemove(folder, [&] { return measure(folder, rows); });
    } catch (const std::exception& error) {
        die(error.what());
    }
}
