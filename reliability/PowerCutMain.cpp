// power-cut-sim: the power-cut simulator's long run (reliability/PowerCut.h) over the registers
// the crash harness knows, in both lock scopes and both durability models. Prints the seed, and
// per register, scope and model the cuts and states tried and every fault found.

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "reliability/PowerCut.h"
#include "reliability/RegisterCopy.h"

namespace {

namespace fs = std::filesystem;
using namespace reliability;

const char* const kUsage =
    "usage: power-cut-sim [--tables K1,K2,...] [--seed N] [--step BYTES] [--enumerate N]\n"
    "                     [--samples N] [--second-cut-every N] [--stride N] [--corpus DIR]\n"
    "Cuts the pass over each register kind (default: every kind) at every call and inside\n"
    "every write, in row and block lock scope, with the POSIX and the Windows durability\n"
    "model, and checks every state a cut may leave. Exits 0 only when every state passed.\n";

}  // namespace

// Each register is prepared once and then run four times, in either lock scope under either model.
// The exit status is 2 for bad arguments, 1 when a run reported a fault and 0 otherwise.
int main(int argc, char** argv) {
    std::vector<std::string> tables;
    for (const RegisterKind& kind : allRegisterKinds()) {
        tables.push_back(kind.name);
    }
    PowerCutOptions options;
    // A fresh seed on each start makes repeated runs draw different samples. It is printed before
    // the work begins, so a failing run can be repeated with --seed.
    options.seed = std::random_device{}();
    // A non-zero value here takes the place of the step size the kind carries, so the kinds of
    // 4096 bytes also run with 1024. Passing --step 0 gives each kind its own size back.
    options.stepJournalBytes = 1024;
    fs::path corpus = TAVELIN_DEFAULT_CORPUS_DIR;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Captures `i` by reference and moves it on to the value, so that the loop's own
            // increment then steps past it. With an option as the last argument there is nothing
            // to take, and the throw ends in the usage text.
            const auto value = [&]() -> std::string {
                if (i + 1 >= argc) {
                    throw std::invalid_argument(arg + " wants a value");
                }
                return argv[++i];
            };
            if (arg == "--tables") {
                tables = splitKindList(value());
            } else if (arg == "--seed") {
                options.seed = std::stoull(value());
            } else if (arg == "--step") {
                options.stepJournalBytes = std::stoul(value());
            } else if (arg == "--enumerate") {
                options.maxEnumerated = std::stoul(value());
            } else if (arg == "--samples") {
                options.samples = std::stoul(value());
            } else if (arg == "--second-cut-every") {
                options.secondCutEvery = std::stoul(value());
            } else if (arg == "--stride") {
                // A stride of 0 is raised to 1, which means every call.
                options.cutStride = std::max<std::size_t>(1, std::stoul(value()));
            } else if (arg == "--corpus") {
                corpus = value();
            } else {
                throw std::invalid_argument("unknown argument \"" + arg + "\"");
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "power-cut-sim: " << error.what() << "\n" << kUsage;
        return 2;
    }
    std::cout << "seed " << options.seed << "\n";
    const fs::path work =
        fs::temp_directory_path() / ("power-cut-sim-" + std::to_string(options.seed));
    std::size_t faults = 0;
    for (const std::string& table : tables) {
        // `prepareRegister` creates just the last level of its directory and copies into it
        // without overwriting, so `work` must exist and hold nothing of the previous table.
        fs::remove_all(work);
        fs::create_directories(work);
        // The register's own seed is fixed at 1, apart from `options.seed`, so its rows stay the
        // same whatever seed draws the cuts.
        const PreparedRegister reg = prepareRegister(table, work / "pristine", corpus, 1);
        for (const bool rowScope : {false, true}) {
            for (const DurabilityModel model : {DurabilityModel::Posix, DurabilityModel::Windows}) {
                PowerCutOptions run = options;
                run.rowScope = rowScope;
                run.model = model;
                // "run" lies beside "pristine", not above it: the simulator empties its directory,
                // and the four runs share the one prepared register.
                const PowerCutResult result = simulatePowerCuts(reg, work / "run", run);
                std::cout << table << (rowScope ? " row" : " block") << " scope, "
                          << (model == DurabilityModel::Posix ? "POSIX" : "Windows")
                          << " model: " << result.cuts << " cuts (" << result.enumeratedCuts
                          << " enumerated whole), " << result.states << " states, "
                          << result.secondStates << " after a second cut, " << result.faults.size()
                          << " faults" << std::endl;
                for (const std::string& fault : result.faults) {
                    std::cout << "  " << fault << "\n";
                }
                faults += result.faults.size();
            }
        }
    }
    fs::remove_all(work);
    return faults == 0 ? 0 : 1;
}
