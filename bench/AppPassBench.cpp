// The pass inside the real program against the same pass run bare. The program's window is made
// as the program makes it (the application object, the window from the settings file of the
// working directory), and its button is clicked; the bare run is the engine and the pass alone.
// Both run in fresh processes, alternately, over fresh copies of one register, and the medians
// of the rounds are compared: what the application object brings into the process (its
// libraries, their start-up) must not make the pass slower.
//
// usage: app-pass-bench [--rows N] [--rounds N] [--dir DIR]   (defaults: 1000000 rows, 5 rounds)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/UTavelin.h"
#include "bench/BenchRegister.h"
#include "bench/Spread.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/TApplication.h"
#include "reliability/PassProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kProgram = "app-pass-bench";
constexpr const char* kCompletion = "Processo realizado com sucesso";

[[noreturn]] void die(const std::string& message) {
    bench::die(kProgram, message);
}

// Answers every dialog at once; the pass must end with the completion message and no error.
class AnsweringPresenter : public ui::DialogPresenter {
  public:
    void showError(const std::string& /*caption*/, const std::string& text) override {
        die("the program reported: " + text);
    }
    void showMessage(const std::string& /*caption*/, const std::string& text) override {
        completed = text == kCompletion;
    }
    bool completed = false;
};

void copyRegister(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        fs::copy_file(entry.path(), to / entry.path().filename());
    }
}

// What one pass took: elapsed time, and the processor time the process spent in its own code
// (user time; the system's time for the writes is the same in both runs) in that stretch.
struct Timing {
    double seconds = 0;
    double cpuSeconds = 0;
};

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
}

template <class Pass>
Timing timed(Pass&& pass) {
    const double cpuStart = processCpuSeconds();
    const auto start = Clock::now();
    pass();
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            processCpuSeconds() - cpuStart};
}

// Runs `run` in a fresh process, which writes its timing to `result`.
Timing timeInChild(const fs::path& result, const std::function<Timing()>& run) {
    const int status = bench::runInChild([&] {
        const Timing timing = run();
        std::ofstream(result) << timing.seconds << ' ' << timing.cpuSeconds;
        return 0;
    });
    if (status != 0) {
        die("a run failed (status " + std::to_string(status) + ")");
    }
    Timing timing;
    std::ifstream(result) >> timing.seconds >> timing.cpuSeconds;
    return timing;
}

Timing bareRun(const fs::path& dir) {
    return timed([&] { reliability::runRegisterPass(dir); });
}

Timing programRun(const fs::path& dir) {
    std::ofstream(dir / "Brivanto.ini")
        << "[BDados]\r\nTipo=Standard\r\nCaminho=" << dir.string() << "\r\n";
    fs::current_path(dir);
    if (std::getenv("DISPLAY") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static char name[] = "Tavelin";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    ui::TApplication application(argc, argv);
    AnsweringPresenter presenter;
    const ui::ScopedDialogPresenter answering(presenter);
    application.createForm(FTavelin);
    const Timing timing = timed([] { FTavelin->Button1.click(); });
    if (!presenter.completed) {
        die("the pass did not end with the completion message");
    }
    return timing;
}

int measure(const fs::path& dir, std::uint32_t rows, int rounds) {
    const bench::RegisterShape shape = bench::registerShape(rows);
    bench::makeRegister(dir / "register", rows, shape);
    std::vector<Timing> bare;
    std::vector<Timing> program;
    for (int round = 0; round < rounds; ++round) {
        const fs::path bareDir = dir / ("bare-" + std::to_string(round));
        const fs::path programDir = dir / ("program-" + std::to_string(round));
        copyRegister(dir / "register", bareDir);
        copyRegister(dir / "register", programDir);
        bare.push_back(timeInChild(dir / "seconds", [&] { return bareRun(bareDir); }));
        program.push_back(timeInChild(dir / "seconds", [&] { return programRun(programDir); }));
        fs::remove_all(bareDir);
        fs::remove_all(programDir);
    }
    std::printf("rows                   %u, %d rounds (min / median / max)\n", rows, rounds);
    const auto print = [](const char* label, const std::vector<Timing>& runs,
                          double Timing::*member) {
        std::vector<double> values;
        for (const Timing& run : runs) {
            values.push_back(run.*member);
        }
        const bench::Spread f = bench::spreadOf(values);
        std::printf("%-22s %.3f / %.3f / %.3f s\n", label, f.minimum, f.median, f.maximum);
        return f.median;
    };
    print("pass, bare", bare, &Timing::seconds);
    print("pass, in the program", program, &Timing::seconds);
    const double bareCpu = print("user time, bare", bare, &Timing::cpuSeconds);
    const double programCpu = print("user time, program", program, &Timing::cpuSeconds);
    std::printf("user time: program / bare = %.2f\n", programCpu / bareCpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t rows = 1000000;
    int rounds = 5;
    fs::path parent = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--dir" && i + 1 < argc) {
            parent = argv[++i];
        } else {
            die("usage: app-pass-bench [--rows N] [--rounds N] [--dir DIR]");
        }
    }
    std::string folder = (parent / "tavelin-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        die("cannot make a folder in " + parent.string());
    }
    return bench::runThenRemove(folder, [&] { return measure(folder, rows, rounds); });
}
