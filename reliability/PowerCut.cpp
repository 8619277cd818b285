/*
 * Simulates power cuts during a pass over a register and checks that the next open repairs what
 * each cut leaves. Simulation::run() lets a Recorder log the file calls of one real pass, then
 * treats positions in that log as cuts. For each cut it works out which operations no sync had
 * made durable, builds directory contents with chosen subsets of them kept, lost or torn, and
 * writes these to a trial directory. There the register is opened, checked against the steps
 * committed by then, and put through a full pass. Some states also get a second cut during the
 * recovery itself. Positions in the log are the shared currency: cut, pending and tornOp are
 * indices into the same vector.
 */
#include "reliability/PowerCut.h"

#include <fcntl.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>

#include "platform/data/Engine.h"
#include "platform/data/Errors.h"
#include "platform/data/files/FileCalls.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "reliability/CrashCheck.h"
#include "reliability/PassProcess.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDirectory = ".";  // the name the record gives the directory itself

// One logged call, holding its own copy of the bytes, so that a state can be rebuilt from the log
// long after the files have changed.
struct Operation {
    enum class Kind { Write, Truncate, DataSync, DirectorySync, Create, Unlink };
    Operation(Kind kind, std::string name, std::uint64_t offset = 0, std::string bytes = {})
        : kind(kind), name(std::move(name)), offset(offset), bytes(std::move(bytes)) {}
    Kind kind;
    std::string name;      // the file's name in the directory
    std::uint64_t offset;  // a write's offset; a truncation's length
    std::string bytes;     // a write's bytes
};

using Images = std::map<std::string, std::string>;  // the files of a directory, by name

// A file that cannot be opened reads as an empty string, with no error raised.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Images imagesOf(const fs::path& dir) {
    Images images;
    for (const auto& entry : fs::directory_iterator(dir)) {
        images[entry.path().filename().string()] = readBytes(entry.path());
    }
    return images;
}

// The directory is emptied first, because a journal left over from an earlier state would be taken
// for part of this one.
void materialise(const Images& images, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, bytes] : images) {
        std::ofstream(dir / name, std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
}

// Lets every call through but the syncs (durability is the model's, not the disk's: the states
// are made of the record) and records what it did to the files of one directory. Given
// `tableIndex`, the directory's table reads as the file of that index: a state a cut leaves is
// made in files of its own, yet stands for the file the pass wrote.
class Recorder final : public files::FileCalls {
  public:
    // The directory must exist, and is stored in canonical form because nameIn() compares it with
    // the resolved parent of each path.
    explicit Recorder(const fs::path& dir, std::optional<std::uint64_t> tableIndex = {})
        : m_dir(fs::canonical(dir)), m_tableIndex(tableIndex) {}

    int fstat(files::FileHandle file, files::FileStatus& status) override {
        const int rc = files::FileCalls::fstat(file, status);
        // Handles that were not opened through this recorder, and files other than the table, keep
        // their real index.
        if (rc == 0 && m_tableIndex && m_names.count(file) && m_names[file].ends_with(".DB")) {
            status.identity.index = *m_tableIndex;
        }
        return rc;
    }

    const std::vector<Operation>& operations() const { return m_operations; }

    files::FileHandle open(const std::string& path, const files::OpenFlags& how) override {
        const std::optional<std::string> name = nameIn(path);
        // Has to be asked before the open, which may itself create the file; afterwards a new file
        // could not be told from an old one.
        const bool existed = name && fs::exists(m_dir / *name);
        const files::FileHandle handle = files::FileCalls::open(path, how);
        if (handle >= 0 && name) {
            m_names[handle] = *name;
            if (!existed && (how.flags & O_CREAT) != 0) {
                m_operations.emplace_back(Operation{Operation::Kind::Create, *name});
            }
        }
        return handle;
    }
    std::int64_t write(files::FileHandle file, const void* buffer, std::size_t length,
                       files::FileOffset offset) override {
        const std::int64_t n = files::FileCalls::write(file, buffer, length, offset);
        // The record takes the count actually written, not the length asked for: if 4096 of 8192
        // bytes went out, 4096 are logged. A failed write leaves no entry.
        if (n > 0 && m_names.count(file)) {
            m_operations.emplace_back(
                Operation{Operation::Kind::Write, m_names[file], std::uint64_t(offset),
                          std::string(static_cast<const char*>(buffer), std::size_t(n))});
        }
        return n;
    }
    int truncate(files::FileHandle file, files::FileOffset length) override {
        const int rc = files::FileCalls::truncate(file, length);
        if (rc == 0 && m_names.count(file)) {
            m_operations.emplace_back(
                Operation{Operation::Kind::Truncate, m_names[file], std::uint64_t(length)});
        }
        return rc;
    }
    int syncData(files::FileHandle file) override {
        // For a file of the directory the sync is reported as done without reaching the disk, and
        // is logged so that the model can decide what it made durable. Other files get their real
        // sync.
        const int rc = m_names.count(file) ? 0 : files::FileCalls::syncData(file);
        if (rc == 0 && m_names.count(file)) {
            m_operations.emplace_back(Operation{Operation::Kind::DataSync, m_names[file]});
        }
        return rc;
    }
    int sync(files::FileHandle file) override {
        const int rc = m_names.count(file) ? 0 : files::FileCalls::sync(file);
        if (rc == 0 && m_names.count(file)) {
            // A full sync of a file is logged just like a data sync, since the model draws no line
            // between them; on the directory handle it is a kind of its own, which can make
            // creations and removals durable.
            const bool directory = m_names[file] == kDirectory;
            m_operations.emplace_back(
                Operation{directory ? Operation::Kind::DirectorySync : Operation::Kind::DataSync,
                          m_names[file]});
        }
        return rc;
    }
    int unlink(const std::string& path) override {
        const int rc = files::FileCalls::unlink(path);
        // The name can still be found after the removal, since nameIn() resolves the parent
        // directory and not the file.
        if (rc == 0 && nameIn(path)) {
            m_operations.emplace_back(Operation{Operation::Kind::Unlink, *nameIn(path)});
        }
        return rc;
    }

  private:
    // The name of `path` in the directory, "." for the directory itself; nothing elsewhere.
    std::optional<std::string> nameIn(const std::string& path) const {
        std::error_code error;
        const fs::path absolute = fs::absolute(path, error);
        if (fs::equivalent(absolute, m_dir, error)) {
            return std::string(kDirectory);
        }
        // On success this clears any error that equivalent() left, as happens for a path that does
        // not exist, so the test below judges the parent alone.
        const fs::path parent = fs::weakly_canonical(absolute.parent_path(), error);
        if (error || parent != m_dir) {
            return std::nullopt;
        }
        return absolute.filename().string();
    }

    fs::path m_dir;
    std::optional<std::uint64_t> m_tableIndex;
    std::map<files::FileHandle, std::string> m_names;
    std::vector<Operation> m_operations;
};

bool isJournal(const std::string& name) {
    // The length test keeps compare() from starting before the beginning of the name, and leaves
    // out a file called just "-journal".
    return name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0;
}

// Per operation of the record: whether the model keeps it as the sync it was (a removed sync
// is as if never made), and what a sync is in the journal's order.
std::vector<bool> syncsMade(const std::vector<Operation>& ops, RemovedSync removed) {
    // Entries for operations that are no syncs stay false, so pendingAt() can pass over them with
    // the same test that skips removed syncs.
    std::vector<bool> made(ops.size(), false);
    std::map<std::string, Operation::Kind> lastDataOp;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Operation& op = ops[i];
        if (op.kind == Operation::Kind::Write || op.kind == Operation::Kind::Truncate) {
            lastDataOp[op.name] = op.kind;
        }
        if (op.kind == Operation::Kind::DirectorySync) {
            made[i] = removed != RemovedSync::Directory;
        } else if (op.kind == Operation::Kind::DataSync) {
            if (!isJournal(op.name)) {
                made[i] = removed != RemovedSync::Table;
            } else {
                // The same call plays two parts, told apart by what last happened to the journal.
                // In the order journal write, sync, table write, table sync, journal truncate,
                // sync, the first journal sync is JournalData and the last is JournalTruncate. A
                // journal sync with no earlier data operation counts as JournalData.
                const bool afterTruncate =
                    lastDataOp.count(op.name) && lastDataOp[op.name] == Operation::Kind::Truncate;
                made[i] = !(afterTruncate ? removed == RemovedSync::JournalTruncate
                                          : removed == RemovedSync::JournalData);
            }
        }
    }
    return made;
}

// The table writes of the pass committed once the first `cut` operations are done: those made
// before the last journal truncation whose sync returned (J4); and those of the step under way
// at the cut. A step is all or nothing: after the cut and the next open, the step under way
// holds all its new bytes or all its old ones, and every committed write its new bytes.
struct Committed {
    std::vector<const Operation*> before;
    std::vector<const Operation*> underWay;
};

// Goes by the calls the pass made and not by syncsMade(): a removed sync still counts as a commit
// here, which is how its absence can show up as a lost write. The result points into ops, which
// must outlive it.
Committed committedWrites(const std::vector<Operation>& ops, std::size_t cut) {
    Committed committed;
    std::vector<const Operation*> step;
    // True while the journal's latest data operation is a truncation. A sync that follows new
    // journal writes protects a step and does not commit one.
    bool truncated = false;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Operation& op = ops[i];
        if (op.kind == Operation::Kind::Write && !isJournal(op.name)) {
            step.push_back(&op);
        } else if (op.kind == Operation::Kind::Truncate && isJournal(op.name)) {
            truncated = true;
        } else if (op.kind == Operation::Kind::Write && isJournal(op.name)) {
            truncated = false;
        } else if (op.kind == Operation::Kind::DataSync && isJournal(op.name) && truncated) {
            // The scan runs on past the cut to the end of the step, so underWay also holds table
            // writes the cut prevented. Take a table write at 2, a journal truncation at 4 and its
            // sync at 5: with cut 5 the write is under way, with cut 6 it is committed.
            if (i >= cut) {
                committed.underWay = step;
                return committed;
            }
            committed.before.insert(committed.before.end(), step.begin(), step.end());
            step.clear();
        }
    }
    // No committing sync followed these writes, so they count as under way even when the cut lies
    // after the last operation.
    committed.underWay = step;
    return committed;
}

// What a cut after the first `cut` operations (and, when `inWrite`, inside operation `cut`, a
// write) leaves pending: the operations not made durable by a sync before the cut.
std::vector<std::size_t> pendingAt(const std::vector<Operation>& ops, const std::vector<bool>& made,
                                   std::size_t cut, bool inWrite, DurabilityModel model) {
    std::vector<std::size_t> pending;
    // The write the cut came inside is taken in as operation cut. The inner loop looks at syncs
    // before the cut, so nothing can have made that write durable.
    for (std::size_t i = 0; i < cut + (inWrite ? 1 : 0); ++i) {
        const Operation& op = ops[i];
        bool durable = false;
        for (std::size_t j = i + 1; j < cut && !durable; ++j) {
            if (!made[j]) {
                continue;
            }
            switch (op.kind) {
                case Operation::Kind::Write:
                case Operation::Kind::Truncate:
                    // A sync covers its own file: syncing the table does nothing for a pending
                    // journal write.
                    durable = ops[j].kind == Operation::Kind::DataSync && ops[j].name == op.name;
                    break;
                case Operation::Kind::Create:
                case Operation::Kind::Unlink:
                    // Under Posix a name needs a sync of the directory. Under the other model a
                    // creation becomes durable with a data sync of the new file, while a removal
                    // stays pending however many syncs follow.
                    durable = model == DurabilityModel::Posix
                                  ? ops[j].kind == Operation::Kind::DirectorySync
                                  : op.kind == Operation::Kind::Create &&
                                        ops[j].kind == Operation::Kind::DataSync &&
                                        ops[j].name == op.name;
                    break;
                default:
                    durable = true;  // a sync leaves nothing of its own
            }
        }
        const bool data =
            op.kind != Operation::Kind::DataSync && op.kind != Operation::Kind::DirectorySync;
        if (data && !durable) {
            // Indices are added in rising order, which stateAfterCut() relies on when it walks
            // them beside the log.
            pending.push_back(i);
        }
    }
    return pending;
}

// Applies `op` to `images`, a write whole or, when `sectorSize` is not 0, torn: each sector it
// touches old or new as `random` draws.
void apply(const Operation& op, Images& images, std::set<std::string>& names,
           std::size_t sectorSize, std::mt19937_64& random) {
    // Contents and names are kept apart. A write whose file creation was lost still changes the
    // bytes here, but the file does not appear in the resulting state unless its name is in names.
    std::string& bytes = images[op.name];
    switch (op.kind) {
        case Operation::Kind::Create:
            names.insert(op.name);
            break;
        case Operation::Kind::Unlink:
            names.erase(op.name);
            // Cleared so that a file created again under this name starts empty.
            bytes.clear();
            break;
        case Operation::Kind::Truncate:
            bytes.resize(op.offset);
            break;
        case Operation::Kind::Write: {
            const std::uint64_t end = op.offset + op.bytes.size();
            for (std::uint64_t at = op.offset; at < end;) {
                // Cuts the write at sector boundaries of the file, not of the write. With 512-byte
                // sectors, 100 bytes at offset 1000 fall into two pieces, 1000 to 1024 and 1024 to
                // 1100, and each is drawn for separately.
                const std::uint64_t sectorEnd =
                    sectorSize == 0 ? end : std::min(end, (at / sectorSize + 1) * sectorSize);
                if (sectorSize == 0 || random() % 2 == 0) {
                    // When an earlier piece was dropped, or the write starts past the end, the gap
                    // reads as zeros, like a hole in a real file.
                    if (bytes.size() < sectorEnd) {
                        bytes.resize(sectorEnd, '\0');
                    }
                    std::copy_n(op.bytes.data() + (at - op.offset), sectorEnd - at,
                                bytes.begin() + std::ptrdiff_t(at));
                }
                at = sectorEnd;
            }
            break;
        }
        default:
            break;
    }
}

// The files a cut leaves: every operation before the cut that is durable, and those of
// `pending` that `keep` says, writes whole or torn at `sectorSize`.
Images stateAfterCut(const Images& start, const std::vector<Operation>& ops, std::size_t end,
                     const std::vector<std::size_t>& pending, const std::vector<bool>& keep,
                     std::size_t sectorSize, std::size_t tornOp, std::mt19937_64& random) {
    Images images = start;
    std::set<std::string> names;
    for (const auto& [name, bytes] : start) {
        names.insert(name);
    }
    // Position in pending and keep, which run in parallel. One pass over the log is enough because
    // pending is in rising order.
    std::size_t next = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const Operation& op = ops[i];
        // An operation that is not pending was made durable before the cut, so there is no choice
        // about it.
        bool kept = true;
        bool isPending = false;
        if (next < pending.size() && pending[next] == i) {
            isPending = true;
            kept = keep[next++];
        }
        if (kept) {
            // Only a pending write may be torn; the one the cut came inside always is.
            const bool torn = op.kind == Operation::Kind::Write &&
                              ((isPending && sectorSize != 0) || i == tornOp);
            // For apply() a sector size of 0 means a whole write, so the write the cut came inside
            // falls back to 512 when the state asks for no tearing.
            apply(op, images, names, torn ? (sectorSize != 0 ? sectorSize : 512) : 0, random);
        }
    }
    // Leaves out files whose creation was lost or whose removal was kept, although images may
    // still hold an entry for them.
    Images existing;
    for (const std::string& name : names) {
        if (name != kDirectory) {
            existing[name] = images[name];
        }
    }
    return existing;
}

// Holds what the states of one simulation share: the table as it was before the pass, the random
// source and the growing result. It keeps a reference to the register, which must outlive it.
class Simulation {
  public:
    Simulation(const PreparedRegister& reg, const fs::path& workDir, const PowerCutOptions& options)
        : m_reg(reg),
          m_options(options),
          m_checker(reg),
          m_random(options.seed),
          m_recordDir(workDir / "record"),
          m_trialDir(workDir / "trial") {}

    PowerCutResult run() {
        paradox::DriverOptions driver;
        driver.lockScope = m_options.rowScope ? paradox::LockScope::Row : paradox::LockScope::Block;
        // The option takes precedence over the register's own step size; if both are 0 the
        // driver's default stays. The same driver serves the recorded pass and the trials.
        const std::size_t step = m_options.stepJournalBytes != 0 ? m_options.stepJournalBytes
                                                                 : m_reg.kind.stepJournalBytes;
        if (step != 0) {
            driver.stepJournalBytes = step;
        }
        data::Engine::instance().registerDriver(paradox::makeDriver(driver));

        resetCopy(m_reg, m_recordDir);
        // Both copies have to be taken before the pass changes the files: start is the base of
        // each rebuilt state, and m_pristineTable tells checkSteps() what the old bytes were.
        const Images start = imagesOf(m_recordDir);
        m_pristineTable = readBytes(m_reg.dbFile(m_recordDir));
        std::vector<Operation> ops;
        {
            Recorder recorder(m_recordDir);
            const files::ScopedFileCalls calls(recorder);
            runRegisterPass(m_recordDir);
            // Copied out, since the recorder and its log end with this block.
            ops = recorder.operations();
        }
        {
            files::FileStatus status;
            files::FileCalls system;
            if (system.stat(m_reg.dbFile(m_recordDir).string(), status) != 0) {
                throw std::runtime_error("cannot examine the recorded table");
            }
            // Trial tables are new files with indices of their own; the recorders used on them
            // report this one instead.
            m_tableIndex = status.identity.index;
        }
        const std::vector<bool> made = syncsMade(ops, m_options.removedSync);
        // cut is the number of operations finished, so 0 is a cut before the first and ops.size()
        // one after the last. cutStride must be at least 1 for the loop to advance.
        for (std::size_t cut = 0; cut <= ops.size() && !enoughFaults();
             cut += m_options.cutStride) {
            for (const bool inWrite : {false, true}) {
                // A cut inside an operation is modelled for writes alone; other operations have
                // either happened or not.
                if (inWrite && (cut == ops.size() || ops[cut].kind != Operation::Kind::Write)) {
                    continue;
                }
                ++m_result.cuts;
                cutAt(start, ops, made, cut, inWrite);
            }
        }
        return m_result;
    }

  private:
    // Looked at between states, and one state can add several faults, so the list may end up
    // longer than maxFaults.
    bool enoughFaults() const { return m_result.faults.size() >= m_options.maxFaults; }

    void cutAt(const Images& start, const std::vector<Operation>& ops,
               const std::vector<bool>& made, std::size_t cut, bool inWrite) {
        const std::vector<std::size_t> pending =
            pendingAt(ops, made, cut, inWrite, m_options.model);
        const std::size_t end = cut + (inWrite ? 1 : 0);
        // ops.size() is no valid index, so it stands for no torn operation.
        const std::size_t tornOp = inWrite ? cut : ops.size();
        // Given cut and not end: a write the cut came inside does not count as done.
        const Committed committed = committedWrites(ops, cut);
        const std::string where = "cut " + std::to_string(cut) + (inWrite ? " inside a write" : "");
        const auto tryState = [&](const std::vector<bool>& keep, std::size_t sectorSize) {
            ++m_result.states;
            const Images state =
                stateAfterCut(start, ops, end, pending, keep, sectorSize, tornOp, m_random);
            // Picks out states by their running number: with secondCutEvery at 50, states 50, 100
            // and so on also get their recovery cut.
            const bool second =
                m_options.secondCutEvery != 0 && m_result.states % m_options.secondCutEvery == 0;
            check(state, committed, where + ", state " + std::to_string(m_result.states), second);
        };
        const bool enumerate = pending.size() <= m_options.maxEnumerated;
        m_result.enumeratedCuts += enumerate ? 1 : 0;
        // Three pending operations give 8 subsets, tried one by one; above the limit a fixed
        // number of random draws takes their place. maxEnumerated has to stay below 64 for the
        // shift to hold.
        const std::uint64_t subsets =
            enumerate ? std::uint64_t(1) << pending.size() : m_options.samples;
        std::vector<bool> keep(pending.size());
        for (std::uint64_t subset = 0; subset < subsets && !enoughFaults(); ++subset) {
            bool keepsAWrite = false;
            for (std::size_t i = 0; i < pending.size(); ++i) {
                // Bit i of the subset number decides on pending operation i: subset 5, binary 101,
                // keeps the first and third and loses the second.
                keep[i] = enumerate ? ((subset >> i) & 1) != 0 : m_random() % 2 == 0;
                keepsAWrite =
                    keepsAWrite || (keep[i] && ops[pending[i]].kind == Operation::Kind::Write);
            }
            tryState(keep, 0);
            // Tearing changes nothing when no write is kept, so those variants are skipped. With
            // three pending writes, one subset gives 1 state and the other seven give 3 each, 22
            // in all.
            if (keepsAWrite) {
                tryState(keep, 512);
                tryState(keep, 4096);
            }
        }
    }

    // The checks after a cut, then, when `second`, a second cut at every call of the recovery.
    void check(const Images& state, const Committed& committed, const std::string& where,
               bool second) {
        materialise(state, m_trialDir);
        if (second) {
            secondCuts(state, committed, where);
            // Needed again because the recoveries in secondCuts() have rewritten the trial
            // directory.
            materialise(state, m_trialDir);
        }
        std::vector<std::string> faults = recoverAndCheck(committed);
        for (const std::string& fault : faults) {
            m_result.faults.push_back(where + ": " + fault);
        }
    }

    std::vector<std::string> recoverAndCheck(const Committed& committed) {
        // Its log is not used; it is there to report the recorded table's index and to skip the
        // disk syncs.
        Recorder sameTable(m_trialDir, m_tableIndex);
        const files::ScopedFileCalls calls(sameTable);
        std::vector<std::string> faults;
        try {
            openAndCloseRegister(m_trialDir);
        } catch (const std::exception& error) {
            faults.push_back(std::string("the next open did not recover: ") + error.what());
            // The remaining checks describe a recovered register, so after a failed open they
            // would say nothing useful.
            return faults;
        }
        for (const auto& entry : fs::directory_iterator(m_trialDir)) {
            // An empty journal file may stay behind, as a truncated journal is a finished one.
            if (isJournal(entry.path().filename().string()) && fs::file_size(entry.path()) > 0) {
                faults.push_back("a journal with content is left after the open");
            }
        }
        const KillCheck kill = m_checker.afterKill(m_trialDir);
        faults.insert(faults.end(), kill.faults.begin(), kill.faults.end());
        // Has to come before the full pass, which may rewrite the very bytes being compared.
        checkSteps(committed, faults);
        try {
            runRegisterPass(m_trialDir);
            const std::vector<std::string> pass = m_checker.afterPass(m_trialDir);
            faults.insert(faults.end(), pass.begin(), pass.end());
        } catch (const std::exception& error) {
            faults.push_back(std::string("the full pass after the open failed: ") + error.what());
        }
        return faults;
    }

    // Cuts the recovery of `state` at every call: nothing pending kept, all kept whole, all kept
    // torn at 512 bytes.
    // Every committed write holds its new bytes; the step under way all its new bytes or all
    // its old ones (the table's bytes before the pass: no two writes of a pass overlap).
    void checkSteps(const Committed& committed, std::vector<std::string>& faults) const {
        const std::string table = readBytes(m_reg.dbFile(m_trialDir));
        // Both sides are clipped at their end. A write that appended therefore counts as old when
        // the table stops where it stopped before the pass.
        const auto holds = [&](const Operation* write, const std::string& bytes, std::size_t at) {
            return table.compare(write->offset, write->bytes.size(), bytes, at,
                                 write->bytes.size()) == 0;
        };
        for (const Operation* write : committed.before) {
            if (!holds(write, write->bytes, 0)) {
                faults.push_back("a committed write at byte " + std::to_string(write->offset) +
                                 " lost its new bytes");
                return;
            }
        }
        std::size_t stepNew = 0;
        std::size_t stepOld = 0;
        for (const Operation* write : committed.underWay) {
            stepNew += holds(write, write->bytes, 0) ? 1 : 0;
            stepOld += holds(write, m_pristineTable, write->offset) ? 1 : 0;
        }
        const std::size_t writes = committed.underWay.size();
        // Of three writes, 3 new or 3 old is a whole step, while 2 new and 1 old is a fault. A
        // write whose new bytes equal the old ones counts on both sides, and an empty step passes.
        if (stepNew != writes && stepOld != writes) {
            faults.push_back("the step under way is in part: " + std::to_string(stepNew) +
                             " of its " + std::to_string(writes) + " writes new, " +
                             std::to_string(stepOld) + " old");
        }
    }

    // Expects the state to be in the trial directory already. Recovers it once under a recorder,
    // then replays that log up to each cut and recovers again from the result.
    void secondCuts(const Images& state, const Committed& committed, const std::string& where) {
        std::vector<Operation> ops;
        {
            Recorder recorder(m_trialDir, m_tableIndex);
            const files::ScopedFileCalls calls(recorder);
            try {
                openAndCloseRegister(m_trialDir);
            } catch (const std::exception&) {
                return;  // reported by the first check
            }
            ops = recorder.operations();
        }
        const std::vector<bool> made = syncsMade(ops, m_options.removedSync);
        for (std::size_t cut = 0; cut <= ops.size() && !enoughFaults(); ++cut) {
            // Holds operations of the recovery alone, since what the first cut left is taken as
            // durable.
            const std::vector<std::size_t> pending =
                pendingAt(ops, made, cut, false, m_options.model);
            for (int variant = 0; variant < 3 && !enoughFaults(); ++variant) {
                ++m_result.secondStates;
                // One value for all pending operations: variant 0 loses them, variants 1 and 2
                // keep them.
                const std::vector<bool> keep(pending.size(), variant != 0);
                const Images again = stateAfterCut(state, ops, cut, pending, keep,
                                                   variant == 2 ? 512 : 0, ops.size(), m_random);
                materialise(again, m_trialDir);
                // Checked against the commitments of the first cut: an interrupted recovery must
                // not lose a committed write or leave the step in part.
                for (const std::string& fault : recoverAndCheck(committed)) {
                    m_result.faults.push_back(where + ", recovery cut " + std::to_string(cut) +
                                              ": " + fault);
                }
            }
        }
    }

    const PreparedRegister& m_reg;
    PowerCutOptions m_options;
    CrashChecker m_checker;
    std::mt19937_64 m_random;
    fs::path m_recordDir;
    fs::path m_trialDir;
    std::uint64_t m_tableIndex = 0;  // the recorded table's file index
    std::string m_pristineTable;     // the table's bytes before the pass
    PowerCutResult m_result;
};

}  // namespace

// Works in the record and trial directories under workDir, and deletes and rebuilds the trial one
// for each state. The driver registered for the simulation stays in place in this process
// afterwards.
PowerCutResult simulatePowerCuts(const PreparedRegister& reg, const fs::path& workDir,
                                 const PowerCutOptions& options) {
    fs::create_directories(workDir);
    return Simulation(reg, workDir, options).run();
}

}  // namespace reliability
