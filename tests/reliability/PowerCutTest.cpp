// The power-cut simulator in a bounded run: registers of several steps, keyed and unkeyed, row
// and block lock scope, the POSIX and the Windows model, every state tried without a fault; and
// its teeth: with each sync of the journal's order taken out of the model in turn, it finds a
// state the next open cannot make whole. The long run is power-cut-sim (docs/reliability.md).

#include "reliability/PowerCut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <cstdio>
#include "reliability/RegisterCopy.h"
#include "tests/support/TempDir.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

std::string faultsOf(const PowerCutResult& result) {
    std::string text;
    for (const std::string& fault : result.faults) {
        text += fault + "\n";
    }
    return text;
}

// Guards J1 to J6, C2 and C3 against lost, reordered and torn writes, names that never became
// durable, and a second cut during recovery.
TEST(PowerCutBoundedTest, EveryStateACutLeavesIsMadeWholeByTheNextOpen) {
    struct Case {
        const char* kind;
        bool rowScope;
        DurabilityModel model;
        std::size_t maxEnumerated;
        std::size_t stride;
    };
    const Case cases[] = {
        {"keyed-b1", true, DurabilityModel::Posix, 12, 1},
        {"unkeyed-b1", true, DurabilityModel::Windows, 12, 1},
        {"keyed-b1", false, DurabilityModel::Posix, 4, 5},
        {"unkeyed-b1", false, DurabilityModel::Windows, 4, 5},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string name = std::string(c.kind) + (c.rowScope ? ", row" : ", block") +
                                 (c.model == DurabilityModel::Posix ? ", POSIX" : ", Windows");
        SCOPED_TRACE(name);
        const PreparedRegister reg =
            prepareRegister(c.kind, dir.path() / (name + " pristine"), {}, 1);
        PowerCutOptions options;
        options.seed = 29;
        options.rowScope = c.rowScope;
        options.model = c.model;
        options.stepJournalBytes = 512;  // some five rows a step in block scope
        options.maxEnumerated = c.maxEnumerated;
        options.samples = 8;
        options.cutStride = c.stride;
        const PowerCutResult result = simulatePowerCuts(reg, dir.path() / "run", options);
        EXPECT_TRUE(result.faults.empty()) << faultsOf(result);
        EXPECT_GT(result.states, 40u);
        EXPECT_GT(result.secondStates, 0u);
        std::printf("[ power-cut ] %s: %zu cuts, %zu states, %zu after a second cut, seed %llu\n",
                    name.c_str(), result.cuts, result.states, result.secondStates,
                    static_cast<unsigned long long>(options.seed));
    }
}

// The teeth: without any one of the syncs of J1, J3 and J4 the simulator finds a fault.
TEST(PowerCutBoundedTest, EachSyncTakenOutOfTheModelIsCaught) {
    struct Case {
        const char* name;
        RemovedSync removed;
    };
    const Case cases[] = {
        {"J1, the journal's data", RemovedSync::JournalData},
        {"J1, the directory", RemovedSync::Directory},
        {"J3, the table", RemovedSync::Table},
        {"J4, the emptied journal", RemovedSync::JournalTruncate},
    };
    testsupport::TempDir dir;
    const PreparedRegister reg = prepareRegister("keyed-b1", dir.path() / "pristine", {}, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerCutOptions options;
        options.seed = 29;
        options.stepJournalBytes = 512;
        options.removedSync = c.removed;
        options.maxFaults = 1;
        options.secondCutEvery = 0;
        options.maxEnumerated = 4;
        options.samples = 32;
        const PowerCutResult result = simulatePowerCuts(reg, dir.path() / "run", options);
        EXPECT_FALSE(result.faults.empty()) << "not caught in " << result.states << " states";
        std::printf("[ power-cut ] without %s: caught after %zu states: %s\n", c.name,
                    result.states,
                    result.faults.empty() ? "" : result.faults[0].substr(0, 160).c_str());
    }
}

}  // namespace
}  // namespace reliability
