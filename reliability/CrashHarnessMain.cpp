// crash-harness: kills the program's pass over copies of Paradox registers with SIGKILL, at
// random moments and at the pass's write points, and checks each copy after every kill and
// after a following pass. See docs/reliability.md.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "reliability/CrashCheck.h"
#include "reliability/PassProcess.h"
#include "reliability/RegisterCopy.h"

namespace {
namespace fs = std::filesystem;
using namespace reliability;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: crash-harness --kills N [--seed S] [--mode random|writepoints|both]\n"
    "                     [--tables KIND,KIND...] [--corpus DIR] [--keep DIR] [--verbose]\n"
    "       crash-harness --list\n"
    "\n"
    "Kills the register pass N times in all (SIGKILL), shared evenly among the table kinds\n"
    "and modes, and checks each register copy after every kill and after a following pass.\n"
    "  --mode random       kill at a random moment of the pass\n"
    "  --mode writepoints  kill when the pass has made its k-th write, k swept over the pass\n"
    "  --corpus DIR        the shared Paradox corpus (for corpus-customer)\n"
    "  --keep DIR          keep a copy of every register found faulty, as the kill left it\n"
    "Exits 0 only when every check passed and every kill was made.\n";

struct Options {
    long kills = 0;
    std::uint32_t seed = 1;
    bool random = true;
    bool writePoints = true;
    std::vector<std::string> tables;
    fs::path corpus = TAVELIN_DEFAULT_CORPUS_DIR;
    fs::path keep;
    bool verbose = false;
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

long parseNumber(const std::string& text, const std::string& option) {
    std::size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < 0) {
        throw UsageError(option + " wants a number, not \"" + text + "\"");
    }
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (const RegisterKind& kind : allRegisterKinds()) {
        options.tables.push_back(kind.name);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw UsageError(arg + " wants a value");
            }
            return argv[++i];
        };
        if (arg == "--kills") {
            options.kills = parseNumber(value(), arg);
        } else if (arg == "--seed") {
            options.seed = static_cast<std::uint32_t>(parseNumber(value(), arg));
        } else if (arg == "--mode") {
            const std::string mode = value();
            if (mode != "random" && mode != "writepoints" && mode != "both") {
                throw UsageError("--mode is random, writepoints or both, not \"" + mode + "\"");
            }
            options.random = mode != "writepoints";
            options.writePoints = mode != "random";
        } else if (arg == "--tables") {
            options.tables = splitKindList(value());
        } else if (arg == "--corpus") {
            options.corpus = value();
        } else if (arg == "--keep") {
            options.keep = value();
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            throw UsageError("unknown argument \"" + arg + "\"");
        }
    }
    if (options.kills <= 0) {
        throw UsageError("--kills N (more than 0) is needed");
    }
    if (options.tables.empty()) {
        throw UsageError("--tables names no table kind");
    }
    return options;
}

// A private directory under the system's temporary directory, removed with the object.
class WorkDir {
  public:
    WorkDir() {
        std::string pattern = (fs::temp_directory_path() / "crash-harness-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary directory in " +
                                     fs::temp_directory_path().string());
        }
        m_path = pattern;
    }
    ~WorkDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

double milliseconds(std::chrono::nanoseconds time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

// What complete passes over fresh copies do.
struct Calibration {
    std::int64_t calls = 0;               // write calls on the register (supervised)
    std::chrono::nanoseconds typical{0};  // median duration, running freely
};

// Figures and faults of one table kind.
struct KindRun {
    long randomKills = 0;
    long randomBeforeFirstWrite = 0;
    long randomMidPass = 0;
    long randomAfterLastWrite = 0;
    long pointKills = 0;
    long pointMidPass = 0;             // left some changed rows new and some old
    std::set<std::int64_t> pointsHit;  // 2 * (call - 1) + (during ? 1 : 0)
    long endedBeforeKill = 0;
    long faultyKills = 0;
};

class KindHarness {
  public:
    KindHarness(const Options& options, const std::string& kindName, const fs::path& work,
                std::mt19937_64& random)
        : m_options(options),
          m_random(random),
          m_reg(prepareRegister(kindName, work / "pristine", options.corpus, options.seed)),
          m_checker(m_reg),
          m_trial(work / "trial") {
        useStepSize(m_reg.kind.stepJournalBytes);
    }

    // Runs complete passes on fresh copies, supervised (to count the write calls) and freely
    // (to time them); each must end well with the expected rows.
    bool calibrate() {
        constexpr int kRuns = 5;
        std::vector<std::chrono::nanoseconds> durations;
        for (int run = 0; run < kRuns; ++run) {
            const bool supervised = run < 2;
            resetCopy(m_reg, m_trial);
            PassChild child(m_trial, supervised ? Supervision::WriteCalls : Supervision::None);
            child.start();
            const PassEnding ending = child.waitToEnd();
            std::vector<std::string> faults = m_checker.afterPass(m_trial);
            if (ending.exitStatus != 0) {
                faults.push_back("a pass on a fresh copy failed (exit status " +
                                 std::to_string(ending.exitStatus) + ")");
            }
            if (supervised && run > 0 && ending.writes != m_calibration.calls) {
                faults.push_back("passes on fresh copies made " +
                                 std::to_string(m_calibration.calls) + " and " +
                                 std::to_string(ending.writes) + " write calls");
            }
            if (!faults.empty()) {
                report("a complete pass", faults);
                return false;
            }
            if (supervised) {
                m_calibration.calls = ending.writes;
                continue;
            }
            durations.push_back(ending.elapsed);
        }
        std::sort(durations.begin(), durations.end());
        m_calibration.typical = durations[durations.size() / 2];
        return true;
    }

    // Half of the kills at a moment of the whole pass, half at a moment of its writes: they
    // take microseconds of a pass that mostly opens the table and syncs it. Where the writes
    // fall is learnt from the kills themselves: between the latest moment that left no row
    // new and the earliest that left every row new.
    void killAtRandomMoments(long kills) {
        const std::int64_t whole = (m_calibration.typical + m_calibration.typical / 10).count();
        std::int64_t noneNew = 0;
        std::int64_t allNew = whole;
        for (long attempt = 0; m_run.randomKills < kills && attempt < attemptLimit(kills);
             ++attempt) {
            const bool inWrites = attempt % 2 == 1 && !m_reg.changedRows.empty();
            // Timing varies from run to run: a window that closed up is opened again.
            if (noneNew >= allNew) {
                std::swap(noneNew, allNew);
                noneNew -= noneNew / 5;
                allNew += allNew / 5;
            }
            const std::chrono::nanoseconds at(
                inWrites ? std::uniform_int_distribution<std::int64_t>(noneNew, allNew)(m_random)
                         : std::uniform_int_distribution<std::int64_t>(0, whole)(m_random));
            const auto check =
                trial("random moment " + std::to_string(at.count() / 1000) + " us",
                      Supervision::None, [&](PassChild& child) { return child.killAfter(at); });
            if (!check) {
                if (inWrites) {
                    allNew = std::min(allNew, at.count());  // the pass had ended by then
                }
                continue;
            }
            ++m_run.randomKills;
            if (check->rowsNew == 0) {
                ++m_run.randomBeforeFirstWrite;
                noneNew = std::max(noneNew, at.count());
            } else if (check->rowsNew < m_reg.changedRows.size()) {
                ++m_run.randomMidPass;
            } else {
                ++m_run.randomAfterLastWrite;
                allNew = std::min(allNew, at.count());
            }
        }
    }

    // The write points of a pass with C write calls: before each call (the file holds exactly
    // the calls before it) and during each (let go on, then killed 0 to 40 us later, about
    // the child's wake-up time, so that some kills land inside the call): 2C - 1 points. Every
    // point once when the budget allows, then again from the first; else evenly spread.
    void killAtWritePoints(long kills) {
        // The point "during the last call" is left out: the pass ends right after that call
        // (the journal's removal), most often before the kill lands.
        const std::int64_t points = 2 * m_calibration.calls - 1;
        if (points <= 0) {
            return;
        }
        for (long i = 0; m_run.pointKills < kills && i < attemptLimit(kills); ++i) {
            const std::int64_t point = kills >= points || kills == 1
                                           ? i % points
                                           : (i % kills) * (points - 1) / (kills - 1);
            const std::int64_t call = point / 2 + 1;
            const bool during = point % 2 == 1;
            const std::chrono::nanoseconds delay(m_duringDelay(m_random));
            const auto check = trial(
                std::string(during ? "during" : "before") + " write call " + std::to_string(call) +
                    " of " + std::to_string(m_calibration.calls),
                Supervision::WriteCalls,
                [&](PassChild& child) { return child.killAtCall(call, during, delay); },
                [&](KillCheck& c) { checkWritePoint(call, during, c); });
            if (check) {
                ++m_run.pointKills;
                m_run.pointMidPass +=
                    check->rowsNew > 0 && check->rowsNew < m_reg.changedRows.size() ? 1 : 0;
                m_run.pointsHit.insert(point);
            }
        }
    }

    void printSummary(std::ostream& out) const {
        out << m_reg.kind.name << ": " << m_reg.before.size() << " rows in " << m_reg.blocks
            << " block(s), " << m_reg.changedRows.size() << " changed by a pass in "
            << m_calibration.calls << " write calls, " << milliseconds(m_calibration.typical)
            << " ms | kills " << kills();
        if (m_options.random) {
            out << "; random " << m_run.randomKills << " (before the first row written "
                << m_run.randomBeforeFirstWrite << ", mid-pass " << m_run.randomMidPass
                << ", after the last " << m_run.randomAfterLastWrite << ")";
        }
        if (m_options.writePoints) {
            out << "; write points " << m_run.pointKills << " (" << m_run.pointsHit.size() << " of "
                << 2 * m_calibration.calls - 1 << " points, mid-pass " << m_run.pointMidPass << ")";
        }
        out << " | ended before the kill " << m_run.endedBeforeKill << " | faults "
            << m_run.faultyKills << "\n";
        out.flush();
    }

    long kills() const { return m_run.randomKills + m_run.pointKills; }
    long faultyKills() const { return m_run.faultyKills; }

  private:
    static long attemptLimit(long kills) { return 4 * kills + 50; }
    std::uniform_int_distribution<std::int64_t> m_duringDelay{0, 40'000};

    // What a kill at a write point must leave, once the next open has undone the step under
    // way: the same rows new as every earlier kill at that point (a pass is deterministic), and
    // no fewer than at an earlier point.
    void checkWritePoint(std::int64_t call, bool during, KillCheck& check) {
        const std::int64_t point = 2 * (call - 1) + (during ? 1 : 0);
        const auto rowsNew = static_cast<std::int64_t>(check.rowsNew);
        if (!during) {
            const auto [seen, fresh] = m_rowsNewAt.emplace(point, rowsNew);
            if (!fresh && seen->second != rowsNew) {
                check.faults.push_back("killed at the same write point before, " +
                                       std::to_string(seen->second) +
                                       " rows held new values; now " + std::to_string(rowsNew));
            }
            for (const auto& [other, rows] : m_rowsNewAt) {
                if ((other < point && rows > rowsNew) || (other > point && rows < rowsNew)) {
                    check.faults.push_back("fewer rows new than after fewer write calls");
                    break;
                }
            }
        }
    }

    // One kill on a fresh copy, its checks, and the completing pass with its checks. Returns
    // nothing when the pass ended before the kill (no kill made).
    template <typename Kill, typename Extra = void (*)(KillCheck&)>
    std::optional<KillCheck> trial(
        const std::string& what, Supervision supervision, Kill kill,
        Extra extra = [](KillCheck&) {}) {
        resetCopy(m_reg, m_trial);
        PassEnding ending;
        {
            PassChild child(m_trial, supervision);
            child.start();
            ending = kill(child);
        }
        if (!ending.killed) {
            ++m_run.endedBeforeKill;
            if (ending.exitStatus != 0) {
                report(what, {"the pass failed without being killed (exit status " +
                              std::to_string(ending.exitStatus) + ")"});
                ++m_run.faultyKills;
            }
            return std::nullopt;
        }
        // The next open undoes the step the kill stopped; the promises hold from then on.
        std::vector<std::string> openFaults;
        try {
            openAndCloseRegister(m_trial);
        } catch (const std::exception& error) {
            openFaults.push_back(std::string("opening the table after the kill failed: ") +
                                 error.what());
        }
        for (const auto& entry : fs::directory_iterator(m_trial)) {
            if (entry.path().filename().string().ends_with("-journal")) {
                openFaults.push_back("the journal " + entry.path().filename().string() +
                                     " is still there after the table was opened and closed");
            }
        }
        KillCheck check = m_checker.afterKill(m_trial);
        check.faults.insert(check.faults.begin(), openFaults.begin(), openFaults.end());
        extra(check);
        if (!check.faults.empty() && !m_options.keep.empty()) {
            keepCopy();
        }
        completeAndCheck(check.faults);
        if (!check.faults.empty()) {
            report(what, check.faults);
            ++m_run.faultyKills;
        } else if (m_options.verbose) {
            std::cout << m_reg.kind.name << ": " << what << ": " << check.rowsNew << " of "
                      << m_reg.changedRows.size() << " rows new, ok\n";
        }
        return check;
    }

    void completeAndCheck(std::vector<std::string>& faults) {
        PassChild child(m_trial, Supervision::None);
        child.start();
        const PassEnding ending = child.waitToEnd();
        if (ending.exitStatus != 0) {
            faults.push_back("the following pass failed (exit status " +
                             std::to_string(ending.exitStatus) + ")");
        }
        for (std::string& fault : m_checker.afterPass(m_trial)) {
            faults.push_back(std::move(fault));
        }
    }

    void keepCopy() {
        const fs::path to = m_options.keep / (m_reg.kind.name + "-" + std::to_string(++m_kept));
        fs::create_directories(to);
        fs::copy(m_trial, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        std::cout << m_reg.kind.name << ": the faulty copy is kept in " << to.string() << "\n";
    }

    void report(const std::string& at, const std::vector<std::string>& faults) {
        for (const std::string& fault : faults) {
            std::cout << "FAULT " << m_reg.kind.name << " (" << at << "): " << fault << "\n";
        }
        std::cout.flush();
    }

    const Options& m_options;
    std::mt19937_64& m_random;
    PreparedRegister m_reg;
    CrashChecker m_checker;
    fs::path m_trial;
    Calibration m_calibration;
    std::map<std::int64_t, std::int64_t> m_rowsNewAt;  // point before a call -> rows new
    KindRun m_run;
    int m_kept = 0;
};

int run(const Options& options) {
    WorkDir work;
    std::mt19937_64 random(options.seed);
    const auto started = Clock::now();
    long kills = 0;
    long faulty = 0;
    long wanted = 0;
    const long kinds = static_cast<long>(options.tables.size());
    for (long k = 0; k < kinds; ++k) {
        const std::string& name = options.tables[static_cast<std::size_t>(k)];
        const long budget = options.kills / kinds + (k < options.kills % kinds ? 1 : 0);
        wanted += budget;
        const fs::path dir = work.path() / name;
        fs::create_directory(dir);
        KindHarness harness(options, name, dir, random);
        if (!harness.calibrate()) {
            ++faulty;
            continue;
        }
        const long randomKills =
            options.random ? (options.writePoints ? (budget + 1) / 2 : budget) : 0;
        harness.killAtRandomMoments(randomKills);
        harness.killAtWritePoints(budget - randomKills);
        harness.printSummary(std::cout);
        kills += harness.kills();
        faulty += harness.faultyKills();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::cout << "kills: " << kills << " of " << wanted << " wanted, in " << seconds << " s (seed "
              << options.seed << ")\n";
    std::cout << "kills survived: " << kills - faulty << ", faults: " << faulty << "\n";
    return faulty == 0 && kills == wanted ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2 && std::string(argv[1]) == "--list") {
            for (const RegisterKind& kind : allRegisterKinds()) {
                std::cout << kind.name << "\t" << kind.description << "\n";
            }
            return 0;
        }
        return run(parseOptions(argc, argv));
    } catch (const UsageError& error) {
        std::cerr << "crash-harness: " << error.what() << "\n\n" << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "crash-harness: " << error.what() << "\n";
        return 2;
    }
}
