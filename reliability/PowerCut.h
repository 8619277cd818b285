#pragma once
// The power-cut simulator: what a power cut at any moment of a pass, or of the recovery after
// one, may leave of a register on disk, and whether the next open makes it whole.
//
// The pass runs in this process through the file seam (files::FileCalls), which lets every call
// reach the file system and records what it did to the register's files: writes, truncations,
// syncs of a file's data, syncs of the directory, files created and removed. From that record
// each file has a durable image (its bytes as of its last sync) and an ordered list of pending
// operations; the directory has durable names and pending creations and removals. A cut may
// come before any call, or inside any write. What survives it: each file's durable image and any
// subset of its pending operations, kept in their order (a kept write whole, or torn at 512- or
// 4096-byte sector boundaries with each sector old or new); a pending name may or may not
// exist. The disk is assumed to write a sector whole or not at all; one that writes garbage into
// a sector is outside the model.
//
// Every state with at most `maxEnumerated` pending operations is tried (each subset; each kept
// write whole, then torn at 512, then at 4096 bytes with sectors drawn from the seed); beyond
// that `samples` subsets are drawn from the seed. After each state, the checks of a kill
// (CrashChecker::afterKill) and more: the next open recovers; no journal with content is left;
// every step whose commit sync (J4) returned holds its new bytes; a full pass then completes
// and leaves the rows the pass must. Every `secondCutEvery`-th state is also cut again at every
// call of its recovery (nothing pending kept, all kept whole, all kept torn) and checked the
// same way.
//
// The Windows model: there is no directory sync, and a new file's name is durable once the
// file's data is flushed. The teeth: `removedSync` makes the model treat one kind of sync as
// never made (the calls still run), so that the simulator must find the fault.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability/RegisterCopy.h"

namespace reliability {

enum class DurabilityModel { Posix, Windows };

// The syncs of the journal's order (ParadoxDriver.cpp) a build could leave out.
enum class RemovedSync {
    None,
    JournalData,      // J1: the journal's data before the table is written
    Directory,        // J1: the directory, so that the journal's name survives
    Table,            // J3: the table's data before the commit
    JournalTruncate,  // J4: the emptied journal, the commit point
};

struct PowerCutOptions {
    std::uint64_t seed = 1;
    std::size_t maxEnumerated = 12;
    std::size_t samples = 64;  // per cut, where more operations are pending
    std::size_t secondCutEvery = 16;
    std::size_t cutStride = 1;         // every call of the pass; a bounded run tries every n-th
    bool rowScope = false;             // the driver's lock scope: row, else block
    std::size_t stepJournalBytes = 0;  // 0: the kind's own
    DurabilityModel model = DurabilityModel::Posix;
    RemovedSync removedSync = RemovedSync::None;
    std::size_t maxFaults = 5;  // stops once this many states failed
};

struct PowerCutResult {
    std::size_t cuts = 0;            // cut points of the pass
    std::size_t states = 0;          // states after a cut in the pass
    std::size_t secondStates = 0;    // states after a second cut, in the recovery
    std::size_t enumeratedCuts = 0;  // cuts whose every state was tried
    std::vector<std::string> faults;
};

// Runs the pass over a copy of `reg` in `workDir` (made if needed, emptied), then every state
// a cut may leave, each in a copy of its own.
PowerCutResult simulatePowerCuts(const PreparedRegister& reg, const std::filesystem::path& workDir,
                                 const PowerCutOptions& options);

}  // namespace reliability
