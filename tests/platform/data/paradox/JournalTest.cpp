// The journal and the neighbours a live site has: a pass stopped at any point is undone by the
// next open, a program outside our locks keeps its changes, and the original engine's lock
// files keep the driver from writing.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/data/ClientYield.h"
#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileCalls.h"
#include "platform/data/files/FileTexts.h"
#include "platform/data/files/JournalFormat.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/data/paradox/TableLayout.h"
#include "tests/platform/data/paradox/ChildProcess.h"
#include "tests/platform/data/paradox/TableFiles.h"

namespace paradox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFields = "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40";
constexpr int kRows = 40;  // 1 KiB blocks of 15 records: three blocks
// The fields the pass changes, as it names them when it opens the register, and as its journal
// records them (by number, from 1, and name).
const std::vector<std::string> kPassFields = {"CGC", "Tipo"};
const std::vector<files::ChangeableField> kPassJournalFields = {{2, "CGC"}, {3, "Tipo"}};

std::string cliente(int i) {
    char text[12];
    std::snprintf(text, sizeof text, "%04d", i + 1);
    return text;
}

std::string nome(int i) {
    return "Cliente " + std::to_string(i + 1);
}

std::string writtenCpf(const std::string& digits) {
    return digits.substr(0, 3) + "." + digits.substr(3, 3) + "." + digits.substr(6, 3) + "-" +
           digits.substr(9);
}

// Before: bare digits and no Tipo; after: the written form and "F".
std::vector<testsupport::Row> registerRows(bool after, int count = kRows) {
    std::vector<testsupport::Row> rows;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(20000000000LL + i * 7919LL);
        rows.push_back(
            {cliente(i), after ? writtenCpf(digits) : digits, after ? "F" : "", nome(i)});
    }
    return rows;
}

const std::vector<testsupport::Row> kBefore = registerRows(false);

// The line naming a lock file, up to its modification time.
std::string lockFileLineStart(const fs::path& file) {
    const std::string line = paradox::texts::lockFileLine(file.string(), "");
    return line.substr(0, line.size() - 1);
}
const std::vector<testsupport::Row> kAfter = registerRows(true);

// Runs the pass through the driver (an 11-digit CGC gets its written form and Tipo "F"); returns
// the error's message, "" when it completed.
std::string runPass(const fs::path& dir, LockScope scope, int stopAfterRow = -1,
                    const std::function<void()>& atStop = {}) {
    return engineErrorOf([&] {
        auto cursor =
            openTable(dir, "Cad_Clientes", {2000ms, scope}, data::OpenMode::ReadWrite, kPassFields);
        const std::size_t cgc = columnIndex(*cursor, "CGC");
        const std::size_t tipo = columnIndex(*cursor, "Tipo");
        for (int row = 0; row < cursor->recordCount(); ++row) {
            cursor->edit();
            std::string digits;
            for (const char c : cursor->value(cgc).value_or("")) {
                if (c >= '0' && c <= '9') {
                    digits += c;
                }
            }
            if (digits.size() == 11) {
                cursor->post({{cgc, writtenCpf(digits)}, {tipo, std::string("F")}});
            } else {
                cursor->post({});
            }
            if (row == stopAfterRow) {
                atStop();
            }
            cursor->next();
        }
        cursor->close();
    });
}

// Overwrites, outside every lock of ours, the first occurrence of `from` in the file.
void writeOutside(const fs::path& file, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes = readFile(file);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    stream.seekp(std::streamoff(at));
    stream.write(to.data(), std::streamsize(to.size()));
}

// A Nome field's stored bytes: the text, then NULs to the field's width.
std::string storedNome(const std::string& text) {
    return text + std::string(40 - text.size(), '\0');
}

bool isJournal(files::FileHandle file) {
    return pathOfHandle(file).ends_with("-journal");
}

// Ends the process in the middle of its `nth` write to the table, with half of that write in
// the file: what a kill, a crash or a power cut can leave. The table lies on a disk that keeps
// its file indexes, whatever the test's file system does.
class StopInTableWrite final : public files::FileCalls {
  public:
    explicit StopInTableWrite(int nth) : m_nth(nth) {}
    int fstat(files::FileHandle file, files::FileStatus& status) override {
        const int rc = files::FileCalls::fstat(file, status);
        status.identity.indexKept = status.identity.regularFile && !isJournal(file);
        return rc;
    }
    std::int64_t write(files::FileHandle file, const void* buffer, std::size_t length,
                       files::FileOffset offset) override {
        if (!isJournal(file) && ++m_writes == m_nth) {
            files::FileCalls::write(file, buffer, length / 2 + 1, offset);
            std::_Exit(9);
        }
        return files::FileCalls::write(file, buffer, length, offset);
    }

  private:
    int m_nth;
    int m_writes = 0;
};

// Child: runs the pass over the register in args[0] with the scope args[1] ("row" or "block")
// and ends the process in the middle of its table write number args[2].
int stopPassInWriteRole(const std::vector<std::string>& args) {
    StopInTableWrite stop(std::stoi(args[2]));
    files::ScopedFileCalls calls(stop);
    runPass(args[0], args[1] == "row" ? LockScope::Row : LockScope::Block);
    return 0;
}

const bool kRoleRegistered = registerChildRole("stop-pass-in-write", stopPassInWriteRole);

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override { makeRegister(m_dir.path()); }
    static void makeRegister(const fs::path& dir) {
        testsupport::makeTable(dir, "Cad_Clientes", kFields, kBefore, {"--block-size", "1"});
    }
    fs::path table() const { return m_dir.path() / "Cad_Clientes.DB"; }
    fs::path journal() const { return m_dir.path() / "Cad_Clientes.DB-journal"; }
    std::vector<testsupport::Row> rows() const { return testsupport::dumpTable(table()).rows; }
    void openAndClose() const {
        openTable(m_dir.path(), "Cad_Clientes", {}, data::OpenMode::ReadWrite, kPassFields)
            ->close();
    }

    // Runs a pass in a child process that stops in the middle of its `nth` table write.
    void stopPassInWrite(LockScope scope, int nth) const {
        ChildProcess child("stop-pass-in-write",
                           {m_dir.path().string(), scope == LockScope::Row ? "row" : "block",
                            std::to_string(nth)});
        EXPECT_EQ(child.wait(), 9);
    }

    TempDir m_dir;
};

// Guards W2 and P3 of the driver's design note.
TEST_F(JournalTest, AProgramOutsideOurLocksKeepsItsChangesToRowsOfTheBlocksWeHold) {
    for (const LockScope scope : {LockScope::Block, LockScope::Row}) {
        SCOPED_TRACE(scope == LockScope::Block ? "block scope" : "row scope");
        const fs::path dir = m_dir.path() / (scope == LockScope::Block ? "block" : "row");
        fs::create_directory(dir);
        makeRegister(dir);
        // Row 7 has just been posted (its block is held, its step not yet committed): another
        // program renames row 5 (posted earlier), row 7 itself and row 8 (not yet visited).
        const std::string error = runPass(dir, scope, 6, [&] {
            for (int i : {4, 6, 7}) {
                writeOutside(dir / "Cad_Clientes.DB", storedNome(nome(i)),
                             storedNome("Outro " + std::to_string(i + 1)));
            }
        });
        ASSERT_EQ(error, "");
        std::vector<testsupport::Row> expected = kAfter;
        for (int i : {4, 6, 7}) {
            expected[i][3] = "Outro " + std::to_string(i + 1);
        }
        EXPECT_EQ(testsupport::dumpTable(dir / "Cad_Clientes.DB").rows, expected);
    }
}

// Guards J2: a step of many rows lets the caller in while it writes them into the table, not
// only before and after, so that a window served on the pass's thread keeps answering.
TEST_F(JournalTest, ACommitOfManyRowsLetsTheCallerInWhileItWritesThem) {
    constexpr int kManyRows = 3000;  // one step in block scope: committed at close
    const fs::path dir = m_dir.path() / "many";
    fs::create_directory(dir);
    testsupport::makeTable(dir, "Cad_Clientes", kFields, registerRows(false, kManyRows));
    const fs::path file = dir / "Cad_Clientes.DB";
    // A written CPF holds one hyphen; the bare digits none.
    const auto hyphens = [&file] {
        const std::string bytes = testsupport::readFileBytes(file);
        return static_cast<int>(std::count(bytes.begin(), bytes.end(), '-'));
    };
    const int hyphensBefore = hyphens();
    std::vector<int> writtenAtYield;
    {
        const data::ScopedClientYield yield(
            [&] { writtenAtYield.push_back(hyphens() - hyphensBefore); });
        ASSERT_EQ(runPass(dir, LockScope::Block), "");
    }
    EXPECT_EQ(hyphens() - hyphensBefore, kManyRows);
    const auto midway =
        std::count_if(writtenAtYield.begin(), writtenAtYield.end(),
                      [](int written) { return written > 0 && written < kManyRows; });
    EXPECT_GE(midway, kManyRows / 300) << "the commit kept its caller out while it wrote";

    // Outside a yield's scope nothing is called.
    writtenAtYield.clear();
    ASSERT_EQ(runPass(dir, LockScope::Block), "");
    EXPECT_TRUE(writtenAtYield.empty());
}

// Guards J1 to J5, C1, C2 and C3, and W4: row scope makes a step of each post, block scope one
// of the pass.
TEST_F(JournalTest, APassStoppedInAnyTableWriteIsUndoneByTheNextOpen) {
    // Block scope puts the whole pass in one step; row scope makes a step of each row, so a
    // stop in row 5's write leaves rows 1 to 4 committed (one write a row: CGC and Tipo are
    // adjacent fields).
    struct Case {
        LockScope scope;
        int nth;
        int rowsCommitted;
    };
    for (const Case c : {Case{LockScope::Block, 1, 0}, Case{LockScope::Block, 23, 0},
                         Case{LockScope::Row, 5, 4}}) {
        SCOPED_TRACE("write " + std::to_string(c.nth));
        fs::remove_all(m_dir.path());
        fs::create_directory(m_dir.path());
        makeRegister(m_dir.path());
        stopPassInWrite(c.scope, c.nth);
        ASSERT_TRUE(fs::exists(journal()));
        EXPECT_GT(fs::file_size(journal()), 0u);

        openAndClose();
        EXPECT_FALSE(fs::exists(journal()));
        std::vector<testsupport::Row> expected = kBefore;
        std::copy_n(kAfter.begin(), c.rowsCommitted, expected.begin());
        EXPECT_EQ(rows(), expected);
        std::string report;
        EXPECT_TRUE(testsupport::checkTable(table(), &report)) << report;

        EXPECT_EQ(runPass(m_dir.path(), LockScope::Block), "");
        EXPECT_EQ(rows(), kAfter);
    }
}

// Guards J5: a range holding anything but our bytes is left alone.
TEST_F(JournalTest, UndoingLeavesAloneARangeAnotherProgramWroteAfterTheStop) {
    stopPassInWrite(LockScope::Block, 30);
    // The stopped step wrote the first rows' CGC and Tipo; another program then rewrites row
    // 2's CGC. That row's range (CGC and Tipo) now holds bytes of neither: it stays as it is.
    const std::string written = kAfter[1][1];
    writeOutside(table(), written, "999.999.999-99");
    openAndClose();
    std::vector<testsupport::Row> expected = kBefore;
    expected[1][1] = "999.999.999-99";
    expected[1][2] = "F";
    EXPECT_EQ(rows(), expected);
}

// Guards J5: a read-only open cannot undo a step, and says so.
TEST_F(JournalTest, AReadOnlyOpenReportsAStepLeftUnfinished) {
    stopPassInWrite(LockScope::Block, 3);
    patchByte(table(), 0x38, 1);  // write-protected: opened read-only
    const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "Cad_Clientes"); });
    EXPECT_EQ(error.rfind(files::texts::kStoppedMidChange, 0), 0u) << error;
    EXPECT_NE(error.find(files::texts::journalLine(journal().string())), std::string::npos)
        << error;
    EXPECT_TRUE(fs::exists(journal()));
}

// Guards P3 and W1: refused, nothing written, the lock files never touched.
TEST_F(JournalTest, TheOriginalEnginesLockFilesInAnyCaseKeepThePassFromWriting) {
    for (const std::string name :
         {"PARADOX.LCK", "pdoxusrs.lck", "PDOXUSRS.LCK", "Cad_Clientes.LCK", "CAD_CLIENTES.lck"}) {
        SCOPED_TRACE(name);
        writeFile(m_dir.path() / name, std::string("\x01\x02", 2));
        const auto before = snapshot(m_dir.path());

        const std::string error = runPass(m_dir.path(), LockScope::Block);
        EXPECT_EQ(error.rfind(paradox::texts::kOriginalEngineLocks, 0), 0u) << error;
        EXPECT_NE(error.find(lockFileLineStart(m_dir.path() / name) + "20"), std::string::npos)
            << error;
        EXPECT_NE(error.find(paradox::texts::kCloseParadoxPrograms), std::string::npos);
        EXPECT_EQ(snapshot(m_dir.path()), before);  // nothing written, the lock file untouched

        // Reading stays allowed.
        auto cursor = openTable(m_dir.path(), "Cad_Clientes");
        EXPECT_EQ(cursor->value(columnIndex(*cursor, "CGC")), kBefore[0][1]);
        cursor->close();

        fs::remove(m_dir.path() / name);
    }
    EXPECT_EQ(runPass(m_dir.path(), LockScope::Block), "");
    EXPECT_EQ(rows(), kAfter);
}

#ifdef __linux__
// A copy whose pages are not all allocated (a sparse copy, or one sharing extents with its
// original) on a full disk: the pass's write of a row reaches an allocated page and fails on
// the next one. The step is put back, and every row stays whole. Needs a file system of its own
// (a small tmpfs in a private mount namespace): skipped without root. Guards W5 and J5.
TEST_F(JournalTest, AFullDiskUnderASparseCopyLeavesEveryRowWhole) {
    // Records of 89 bytes (Nome 64, Cliente 4, CGC 20, Tipo 1) in 16 KiB blocks after a 2 KiB
    // header: a page boundary falls right before the Tipo of record 115 of the first block, so
    // the write of that row's CGC and Tipo starts in one page and ends in the next.
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kBlock = 16384;
    constexpr std::size_t kRecord = 89;
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system of its own needs root";
    }
    EXPECT_EXIT(
        {
            const auto fail = [](const std::string& why) {
                std::fprintf(stderr, "%s\n", why.c_str());
                std::_Exit(1);
            };
            const fs::path mountPoint = m_dir.path() / "small-disk";
            fs::create_directory(mountPoint);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tavelin-test", mountPoint.c_str(), "tmpfs", 0, "size=512k") != 0) {
                fail("cannot mount a private file system");
            }
            const fs::path dir = mountPoint / "reg";
            fs::create_directory(dir);
            std::vector<testsupport::Row> rows;
            for (const testsupport::Row& row : registerRows(false, 300)) {
                rows.push_back({row[3], row[0], row[1], row[2]});
            }
            testsupport::makeTable(dir, "Cad_Clientes", "Nome:A64,Cliente:A4,CGC:A20,Tipo:A1", rows,
                                   {"--block-size", "16"});
            const fs::path db = dir / "Cad_Clientes.DB";
            const std::size_t header = readWord(db, 0x02);
            std::size_t hole = 0;
            for (std::size_t page = kPage; page < header + kBlock && hole == 0; page += kPage) {
                const std::size_t inBlock = page - header;
                if (page > header && inBlock > 6 && (inBlock - 6) % kRecord == kRecord - 1) {
                    hole = page;
                }
            }
            if (hole == 0) {
                fail("no page boundary right before a Tipo");
            }
            // The page is given back to the file system (it reads as zeros: its rows are
            // empty); the journal's room is reserved; then the disk is filled.
            const int table = ::open(db.c_str(), O_RDWR);
            if (::fallocate(table, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(hole),
                            off_t(kPage)) != 0) {
                fail("cannot punch a hole");
            }
            ::close(table);
            const fs::path journalPath = dir / "Cad_Clientes.DB-journal";
            const int journal = ::open(journalPath.c_str(), O_RDWR | O_CREAT, 0644);
            if (::fallocate(journal, FALLOC_FL_KEEP_SIZE, 0, 16 * off_t(kPage)) != 0) {
                fail("cannot reserve the journal's room");
            }
            ::close(journal);
            const auto before = testsupport::dumpTable(db).rows;
            {
                std::ofstream filler(mountPoint / "filler", std::ios::binary);
                const std::string chunk(kPage, 'x');
                while (filler.write(chunk.data(), std::streamsize(chunk.size()))) {
                }
            }

            const std::string error = runPass(dir, LockScope::Block);
            if (error.rfind(files::texts::kCannotWrite, 0) != 0 ||
                error.find("No space left on device") == std::string::npos ||
                error.find(files::texts::kPutBack) == std::string::npos) {
                fail("unexpected outcome: " + error);
            }
            if (testsupport::dumpTable(db).rows != before) {
                fail("rows changed after the failed pass");
            }
            fs::remove(mountPoint / "filler");
            if (runPass(dir, LockScope::Block) != "") {
                fail("the pass after freeing room failed");
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

// Guards P3: only the table's own lock file counts besides the directory's. Guards W1: a pass
// beside another table's lock file and the network control file writes neither (bytes and
// modification times as they were), and leaves no file but the table changed.
TEST_F(JournalTest, AnotherTablesLockFileIsNoReasonAndThePassLeavesTheLockFilesAlone) {
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::map<std::string, fs::file_time_type> stamped;  // as the file system keeps it
    for (const char* name : {"CUSTOMER.LCK", "PDOXUSRS.NET"}) {
        writeFile(m_dir.path() / name, std::string("\x01\x00lock", 6));
        fs::last_write_time(m_dir.path() / name, anHourAgo);
        stamped[name] = fs::last_write_time(m_dir.path() / name);
    }
    auto before = snapshot(m_dir.path());
    EXPECT_EQ(runPass(m_dir.path(), LockScope::Block), "");
    EXPECT_EQ(rows(), kAfter);
    auto after = snapshot(m_dir.path());
    before.erase("Cad_Clientes.DB");
    after.erase("Cad_Clientes.DB");
    EXPECT_EQ(after, before);
    for (const char* name : {"CUSTOMER.LCK", "PDOXUSRS.NET"}) {
        EXPECT_EQ(fs::last_write_time(m_dir.path() / name), stamped[name]) << name;
    }
}

// --- What binds a journal to its table, and how its file is opened (J7 to J11) ---------------

constexpr std::size_t kRecordSize = 65;  // Cliente 4, CGC 20, Tipo 1, Nome 40
constexpr std::size_t kCgcAt = 4;
constexpr std::size_t kRecordsPerBlock = 15;

// The offset of record `row` (0-based) of the register as the maker lays it out: 1 KiB blocks
// in chain order from the header's end.
std::uint64_t recordAt(const fs::path& table, int row) {
    const std::uint64_t headerSize = readWord(table, 0x02);
    return headerSize + std::uint64_t(row / kRecordsPerBlock) * 1024 + 6 +
           std::uint64_t(row % kRecordsPerBlock) * kRecordSize;
}

// The bytes of a register row's CGC and Tipo as stored.
std::string cgcAndTipo(const testsupport::Row& row) {
    std::string bytes = row[1] + std::string(20 - row[1].size(), '\0');
    return bytes + (row[2].empty() ? std::string(1, '\0') : row[2]);
}

struct CraftedRange {
    std::uint64_t offset;
    std::string oldBytes;
    std::string newBytes;
    std::uint64_t recordStart;
};

// A journal of the current format with checksums that hold, bound to `table` as it is now.
std::string craftJournal(const fs::path& table, const std::vector<CraftedRange>& ranges,
                         const std::vector<files::ChangeableField>& fields = kPassJournalFields) {
    const files::File file(table.string(), files::File::Mode::ReadOnly);
    files::JournalStep step;
    for (const CraftedRange& range : ranges) {
        step.add(range.offset, range.oldBytes.data(), range.newBytes.data(), range.oldBytes.size(),
                 range.recordStart, 0);
    }
    std::vector<char> bytes;
    files::serialiseJournal(step, snapshotOf(file), fields, 1, bytes);
    return {bytes.begin(), bytes.end()};
}

// A journal as the first format wrote it: "TAVJRNL1", ranges of offset, length, old and new
// bytes, under the same checksum.
std::string formerJournal(const std::vector<CraftedRange>& ranges) {
    std::string payload;
    const auto put = [](std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out += char((value >> (8 * i)) & 0xFF);
        }
    };
    for (const CraftedRange& range : ranges) {
        put(payload, range.offset, 8);
        put(payload, range.oldBytes.size(), 4);
        payload += range.oldBytes + range.newBytes;
    }
    std::string header = "TAVJRNL1";
    put(header, ranges.size(), 4);
    put(header, 0, 4);
    put(header, payload.size(), 8);
    put(header, 0x1234, 8);
    put(header, files::journalDigest(payload, files::journalDigest(header)), 8);
    return header + payload;
}

// A journal as the second format wrote it: "TAVJRNL2", bound to `table` as it is now (its
// volume, file index, size and watched header bytes), ranges with their records, under the
// former checksum.
std::string boundFormerJournal(const fs::path& table, const std::vector<CraftedRange>& ranges) {
    const auto put = [](std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out += char((value >> (8 * i)) & 0xFF);
        }
    };
    std::string payload;
    for (const CraftedRange& range : ranges) {
        put(payload, range.offset, 8);
        put(payload, range.oldBytes.size(), 4);
        put(payload, range.recordStart, 8);
        put(payload, 0, 8);
        payload += range.oldBytes + range.newBytes;
    }
    const files::File file(table.string(), files::File::Mode::ReadOnly);
    const files::TableSnapshot now = snapshotOf(file);
    std::string header = "TAVJRNL2";
    put(header, ranges.size(), 4);
    put(header, 0, 4);
    put(header, payload.size(), 8);
    put(header, 0x1234, 8);
    std::string bound;
    put(bound, file.identity().volume, 8);
    put(bound, file.identity().index, 8);
    put(bound, now.size, 8);
    bound.append(now.header.begin(), now.header.end());
    const std::uint64_t sum = files::journalDigest(bound + payload, files::journalDigest(header));
    put(header, sum, 8);
    return header + bound + payload;
}

// The refusal of a journal that does not belong where it would write: named, left as it is,
// and the table untouched; the read-only open reports the same; once the journal is moved out
// of the directory, the pass runs.
void expectRefusedAndLeftAsItIs(const fs::path& dir, const fs::path& journal,
                                const std::string& firstLine, const std::string& reason) {
    const auto before = snapshot(dir);
    const std::string error = runPass(dir, LockScope::Block);
    EXPECT_EQ(error.rfind(firstLine, 0), 0u) << error;
    EXPECT_NE(error.find(files::texts::journalLine(journal.string())), std::string::npos) << error;
    const std::size_t reasonAt = error.find("\n" + data::reasonLine(""));
    EXPECT_NE(reasonAt, std::string::npos) << error;
    EXPECT_NE(error.find(reason, reasonAt), std::string::npos) << error;
    EXPECT_NE(error.find(files::texts::kMoveTheJournalAside), std::string::npos) << error;
    EXPECT_TRUE(snapshot(dir) == before) << "a file of the directory changed";

    const fs::path table = dir / "Cad_Clientes.DB";
    patchByte(table, 0x38, 1);  // write-protected: opened read-only
    const std::string readError = engineErrorOf([&] { openTable(dir, "Cad_Clientes"); });
    EXPECT_EQ(readError.rfind(firstLine, 0), 0u) << readError;
    patchByte(table, 0x38, 0);
    EXPECT_TRUE(snapshot(dir) == before) << "a file of the directory changed";
}

// Puts `bytes` under the journal's name in `dir` and runs the pass: refused with `firstLine`
// and the instruction to move the file out, the file kept byte for byte, the table untouched.
void expectPassRefusedOver(const fs::path& dir, const std::string& bytes,
                           const std::string& firstLine) {
    const fs::path journal = dir / "Cad_Clientes.DB-journal";
    const std::string tableBefore = readFile(dir / "Cad_Clientes.DB");
    writeFile(journal, bytes);
    const std::string error = runPass(dir, LockScope::Block);
    EXPECT_EQ(error.rfind(firstLine, 0), 0u) << error.substr(0, 300);
    EXPECT_NE(error.find(files::texts::kMoveTheJournalAside), std::string::npos);
    EXPECT_TRUE(readFile(journal) == bytes) << "the file changed";
    EXPECT_TRUE(readFile(dir / "Cad_Clientes.DB") == tableBefore) << "the table changed";
}

// Guards J1 and J10: what a power cut can leave of a journal of ours before its sync returned
// (our header whole and the rest short or torn; a first sector of zeros, its header never
// written; nothing) was never followed by a table write: it is emptied and removed, the table
// untouched.
TEST_F(JournalTest, AJournalThatNeverBecameWholeIsDiscardedWithoutTouchingTheTable) {
    const std::string before = readFile(table());
    const std::string whole =
        craftJournal(table(), {{recordAt(table(), 0) + kCgcAt, "20", "99", recordAt(table(), 0)}});
    std::string tornPayload = whole;
    tornPayload.back() = char(tornPayload.back() ^ 0x5A);
    std::string zeroSectorThenData(512, '\0');
    zeroSectorThenData += whole.substr(0, 64);
    for (const std::string& bytes : {whole.substr(0, whole.size() - 1), tornPayload,
                                     std::string(600, '\0'), zeroSectorThenData, std::string()}) {
        writeFile(journal(), bytes);
        openAndClose();
        EXPECT_EQ(readFile(table()), before);
        EXPECT_FALSE(fs::exists(journal()));
    }
}

// Guards J10: a file under the journal's name is ours only with our whole magic and a checksum
// that holds, or as a cut leaves a new journal; anything else is another program's, refused and
// kept byte for byte, and the pass does not run.
TEST_F(JournalTest, AFileUnderTheJournalsNameThatIsNotOursIsKeptByteForByte) {
    std::string zeros(std::size_t(100) << 20, '\0');
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text beginning with our magic", "TAVJRNL2 are the first bytes of this note\n"},
        {"part of our magic", "TAV"},
        {"a former journal whose checksum fails", "TAVJRNL1" + std::string(40, '\x07')},
        {"a former bound journal whose checksum fails", "TAVJRNL2" + std::string(120, '\x07')},
        {"a journal whose header's checksum fails", "TAVJRNL3" + std::string(120, '\x07')},
        {"100 MB of zeros", zeros},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        expectPassRefusedOver(m_dir.path(), bytes, files::texts::kNotOurJournal);
        fs::remove(journal());
    }
}

// What a restart can do to the numbers the system gives the table file: another device number
// (the file system mounted through another device, a share mounted again), another file index
// made up by a network client that keeps none, or a local disk that keeps its file indexes.
class TableSeenAfterARestart final : public files::FileCalls {
  public:
    enum class Change { OtherDevice, MadeUpIndex, IndexKept };
    explicit TableSeenAfterARestart(Change change) : m_change(change) {}
    int fstat(files::FileHandle file, files::FileStatus& status) override {
        const int rc = files::FileCalls::fstat(file, status);
        if (rc == 0 && pathOfHandle(file).ends_with(".DB")) {
            files::FileIdentity& identity = status.identity;
            switch (m_change) {
                case Change::OtherDevice:
                    identity.volume += 7;
                    break;
                case Change::MadeUpIndex:
                    identity.index += 1000 + std::uint64_t(++m_calls);
                    identity.indexKept = false;
                    break;
                case Change::IndexKept:
                    identity.indexKept = true;
                    break;
            }
        }
        return rc;
    }

  private:
    Change m_change;
    int m_calls = 0;
};

// Guards J7: a journal is bound to what a restart keeps of its table. The same table seen
// after a remount through another device, or through a client that makes up file indexes, gets
// its stopped step put back; a table restored from a copy onto a disk that keeps file indexes
// is still another file.
TEST_F(JournalTest, AStoppedStepIsPutBackAfterARestartThatRenumberedTheTable) {
    using Change = TableSeenAfterARestart::Change;
    for (const Change change : {Change::OtherDevice, Change::MadeUpIndex}) {
        SCOPED_TRACE(change == Change::OtherDevice ? "another device" : "a made-up index");
        fs::remove_all(m_dir.path());
        fs::create_directory(m_dir.path());
        makeRegister(m_dir.path());
        stopPassInWrite(LockScope::Block, 23);
        ASSERT_GT(fs::file_size(journal()), 0u);
        {
            TableSeenAfterARestart restarted(change);
            const files::ScopedFileCalls calls(restarted);
            openAndClose();
        }
        EXPECT_FALSE(fs::exists(journal()));
        EXPECT_EQ(rows(), kBefore);
        EXPECT_EQ(runPass(m_dir.path(), LockScope::Block), "");
        EXPECT_EQ(rows(), kAfter);
    }
}

// Guards J5: a row is put back whole or left whole. With Nome between CGC and Tipo each row's
// change is two ranges; another program that rewrote one of them after the stop (CGC set to
// EXTERIOR, the Tipo it saw kept) keeps the row exactly as it left it.
TEST_F(JournalTest, ARowAnotherProgramWroteAfterTheStopIsLeftWhole) {
    fs::remove_all(m_dir.path());
    fs::create_directory(m_dir.path());
    std::vector<testsupport::Row> before;
    for (const testsupport::Row& row : kBefore) {
        before.push_back({row[0], row[1], row[3], row[2]});
    }
    testsupport::makeTable(m_dir.path(), "Cad_Clientes", "Cliente:A4:key,CGC:A20,Nome:A40,Tipo:A1",
                           before, {"--block-size", "1"});
    // One step of the whole pass, stopped in its eighth range: rows 1 to 3 written whole.
    stopPassInWrite(LockScope::Block, 8);
    const std::string exterior = "EXTERIOR";
    writeOutside(table(), kAfter[0][1], exterior + std::string(kAfter[0][1].size() - 8, '\0'));
    openAndClose();
    std::vector<testsupport::Row> expected = before;
    expected[0][1] = exterior;
    expected[0][3] = "F";
    EXPECT_EQ(rows(), expected);
    std::string report;
    EXPECT_TRUE(testsupport::checkTable(table(), &report)) << report;
}

// Guards J7 and J9: a journal left by a stopped pass is not put back into a table that another
// program has since replaced, changed in its header, or whose rows it has moved.
TEST_F(JournalTest, ALeftoverJournalIsNeverAppliedToAnotherVersionOfTheTable) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& table)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"restored from a copy",
         [](const fs::path& table) {
             // A new file put in the table's place, as a restore does (a rename over it keeps
             // the old file's number from being reused).
             const fs::path copy = table.string() + ".restored";
             writeFile(copy, readFile(table));
             fs::rename(copy, table);
         },
         files::texts::kTableReplaced},
        {"a counter of the header moved",
         [](const fs::path& table) {
             patchByte(table, 0x2D, std::uint8_t(readFile(table)[0x2D] + 1));
         },
         files::texts::kRowsMoved},
        {"two rows swapped in place",
         [](const fs::path& table) {
             std::string bytes = readFile(table);
             const std::size_t first = recordAt(table, 0);
             const std::size_t other = recordAt(table, 9);
             std::swap_ranges(bytes.begin() + std::ptrdiff_t(first),
                              bytes.begin() + std::ptrdiff_t(first + kRecordSize),
                              bytes.begin() + std::ptrdiff_t(other));
             writeFile(table, bytes);
         },
         "n\xE3o \xE9 mais o que a passagem alterou"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir.path());
        fs::create_directory(m_dir.path());
        makeRegister(m_dir.path());
        // A local disk that keeps file indexes, whatever the test's file system does.
        TableSeenAfterARestart localDisk(TableSeenAfterARestart::Change::IndexKept);
        const files::ScopedFileCalls calls(localDisk);
        stopPassInWrite(LockScope::Block, 3);
        c.change(table());
        expectRefusedAndLeftAsItIs(m_dir.path(), journal(), files::texts::kStaleJournal, c.reason);
        fs::rename(journal(), m_dir.path().parent_path() / "moved-journal");
        EXPECT_EQ(runPass(m_dir.path(), LockScope::Block), "");
        fs::remove(m_dir.path().parent_path() / "moved-journal");
    }
}

// Guards J8: whatever its checksum says, a journal that would write anywhere but inside the
// fields a post may change, of a record of the chain, writes nothing.
TEST_F(JournalTest, AJournalThatWouldWriteWhereAPassNeverWritesIsRefused) {
    const std::uint64_t first = recordAt(table(), 0);
    const std::uint64_t lastOfBlock = recordAt(table(), 14);
    const std::uint64_t block3 = recordAt(table(), 30) - 6;
    const std::string header = readFile(table()).substr(6, 4);
    struct Case {
        const char* name;
        std::vector<CraftedRange> ranges;
    };
    const std::vector<Case> cases = {
        {"the header's record count", {{6, header, std::string(4, '\0'), 0}}},
        {"a block header", {{block3, "ab", "cd", block3}}},
        {"past the last record of a block",
         {{recordAt(table(), 39) + kRecordSize + kCgcAt, "x", "y",
           recordAt(table(), 39) + kRecordSize}}},
        {"the key field", {{first, "0001", "0000", first}}},
        {"from CGC back into the key", {{first + 2, "01xx", "0000", first}}},
        {"a record slot that is not the range's", {{lastOfBlock + kCgcAt, "2", "3", first}}},
        {"two ranges over one byte",
         {{first + kCgcAt, "20", "99", first}, {first + kCgcAt + 1, "0", "9", first}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(journal(), craftJournal(table(), c.ranges));
        expectRefusedAndLeftAsItIs(m_dir.path(), journal(), files::texts::kDamagedJournal, "");
    }
    fs::remove(journal());
    EXPECT_EQ(rows(), kBefore);
}

// Guards J8: a table opened for a change of CGC and Tipo refuses a post to any other field,
// before anything is noted.
TEST_F(JournalTest, APostToAFieldTheOpenerDidNotNameIsRefused) {
    auto cursor =
        openTable(m_dir.path(), "Cad_Clientes", {}, data::OpenMode::ReadWrite, kPassFields);
    cursor->edit();
    const std::string error = engineErrorOf([&] {
        cursor->post({{columnIndex(*cursor, "Nome"), std::string("Outro nome")}});
    });
    EXPECT_EQ(error.rfind(paradox::texts::kFieldNotNamed, 0), 0u) << error;
    cursor->cancel();
    cursor->close();
    EXPECT_EQ(rows(), kBefore);
}

// Guards J8 and J11: a journal writes only inside the fields the pass's opener names (CGC and
// Tipo), whichever format wrote it, even in an unkeyed table where every Alpha field could be
// written; a version-3 journal that names another field is refused for it.
TEST_F(JournalTest, AJournalWritesOnlyInsideTheFieldsThePassNames) {
    fs::remove_all(m_dir.path());
    fs::create_directory(m_dir.path());
    testsupport::makeTable(m_dir.path(), "Cad_Clientes", "Cliente:A4,CGC:A20,Tipo:A1,Nome:A40",
                           kBefore, {"--block-size", "1"});
    const std::uint64_t first = recordAt(table(), 0);
    const std::uint64_t nomeAt = first + kCgcAt + 21;
    const CraftedRange cliente{first, "0001", "9999", first};
    const CraftedRange nomeRange{nomeAt, "Cliente 1", "Ninguem 1", first};
    const std::vector<files::ChangeableField> withNome = {{2, "CGC"}, {3, "Tipo"}, {4, "Nome"}};
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a bound former journal over Cliente", boundFormerJournal(table(), {cliente})},
        {"a bound former journal over Nome", boundFormerJournal(table(), {nomeRange})},
        {"a first-format journal over Nome", formerJournal({nomeRange})},
        {"a journal over Nome", craftJournal(table(), {nomeRange})},
        {"a journal naming Nome", craftJournal(table(), {nomeRange}, withNome)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        expectPassRefusedOver(m_dir.path(), bytes, files::texts::kDamagedJournal);
    }
    EXPECT_NE(runPass(m_dir.path(), LockScope::Block).find("o campo 4 (\"Nome\")"),
              std::string::npos);
    fs::remove(journal());
}

// Guards W1: a header that contradicts its file is read as it stands but never written under,
// and the refusal names the header's field that disagrees.
TEST_F(JournalTest, AHeaderThatContradictsItsFileIsNeverWrittenUnder) {
    struct Case {
        const char* name;
        int rows;
        const char* blockSizeKiB;
        std::function<void(const fs::path& table)> change;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"blocks in use beyond the chain", kRows, "1",
         [](const fs::path& t) { patchWord(t, 0x0A, 1000); }, "blocos em uso (0x0A)"},
        {"2 KiB appended", kRows, "1",
         [](const fs::path& t) { writeFile(t, readFile(t) + std::string(2048, '\0')); },
         "blocos no arquivo (0x0C)"},
        {"a block size code that does not match its one block", 10, "2",
         [](const fs::path& t) { patchByte(t, 0x05, 1); }, "tamanho do bloco, 0x05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir.path());
        fs::create_directory(m_dir.path());
        testsupport::makeTable(m_dir.path(), "Cad_Clientes", kFields, registerRows(false, c.rows),
                               {"--block-size", c.blockSizeKiB});
        c.change(table());
        const std::string before = readFile(table());
        const std::string error = runPass(m_dir.path(), LockScope::Block);
        EXPECT_EQ(error.rfind(paradox::texts::kHeaderContradictsFile, 0), 0u) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_EQ(readFile(table()), before);
        EXPECT_FALSE(fs::exists(journal()));
        EXPECT_EQ(
            openTable(m_dir.path(), "Cad_Clientes", {}, data::OpenMode::ReadOnly)->recordCount(),
            c.rows);
    }

    // A step left unfinished (a first-format journal, bound to nothing) is not undone under such
    // a header either: the open says so, and the journal stays.
    fs::remove_all(m_dir.path());
    fs::create_directory(m_dir.path());
    makeRegister(m_dir.path());
    const std::uint64_t at = recordAt(table(), 0) + kCgcAt;
    writeFile(journal(), formerJournal({{at, cgcAndTipo(kBefore[0]), cgcAndTipo(kAfter[0]), 0}}));
    writeFile(table(), readFile(table()) + std::string(2048, '\0'));
    const std::string journalBefore = readFile(journal());
    const std::string error = runPass(m_dir.path(), LockScope::Block);
    EXPECT_EQ(error.rfind(files::texts::kStoppedMidChange, 0), 0u) << error;
    EXPECT_NE(error.find("blocos no arquivo (0x0C)"), std::string::npos) << error;
    EXPECT_EQ(readFile(journal()), journalBefore);
}

#ifdef __linux__
// Guards J10: what stands under the journal's name and is not a plain file of its own is never
// opened for writing, truncated or removed, and the pass does not run.
TEST_F(JournalTest, ALinkOrAnotherFileUnderTheJournalsNameIsLeftAsItIs) {
    TempDir outside;
    const fs::path victim = outside.path() / "victim.txt";
    writeFile(victim, "someone's data");
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a symbolic link to a file elsewhere", [&] { fs::create_symlink(victim, journal()); },
         files::texts::kIsSymbolicLink},
        {"a symbolic link to the table", [&] { fs::create_symlink(table(), journal()); },
         files::texts::kIsSymbolicLink},
        {"a hard link to the primary index",
         [&] { fs::create_hard_link(m_dir.path() / "Cad_Clientes.PX", journal()); },
         "nomes (links r\xEDgidos)"},
        {"a hard link to a file elsewhere", [&] { fs::create_hard_link(victim, journal()); },
         "nomes (links r\xEDgidos)"},
        {"a directory", [&] { fs::create_directory(journal()); }, ""},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(journal().c_str(), 0600), 0); },
         files::texts::kNotPlainFile},
        {"another program's file", [&] { writeFile(journal(), "not a journal at all"); },
         files::texts::kNotJournalContent},
        {"a journal of a later version", [&] { writeFile(journal(), "TAVJRNL7 and more"); },
         files::texts::kOnlyThatVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const std::string victimBefore = readFile(victim);
        const std::string first = std::string(c.name) == "a journal of a later version"
                                      ? files::texts::kNewerJournal
                                      : files::texts::kNotOurJournal;
        expectRefusedAndLeftAsItIs(m_dir.path(), journal(), first, c.reason);
        EXPECT_EQ(readFile(victim), victimBefore);
        EXPECT_TRUE(fs::exists(fs::symlink_status(journal())));
        fs::remove(journal());
    }
    EXPECT_EQ(runPass(m_dir.path(), LockScope::Block), "");
    EXPECT_EQ(rows(), kAfter);
}

// Guards J10 and W1: a table or index file that is a FIFO is refused at once, for writing and
// for reading (the report's open), before anything waits on it or reads it.
TEST_F(JournalTest, AFifoInPlaceOfATableFileIsRefusedWithoutWaiting) {
    for (const char* name : {"Cad_Clientes.DB", "Cad_Clientes.PX"}) {
        SCOPED_TRACE(name);
        fs::remove_all(m_dir.path());
        fs::create_directory(m_dir.path());
        makeRegister(m_dir.path());
        fs::remove(m_dir.path() / name);
        ASSERT_EQ(::mkfifo((m_dir.path() / name).c_str(), 0600), 0);
        for (const data::OpenMode mode : {data::OpenMode::ReadWrite, data::OpenMode::ReadOnly}) {
            const std::string error =
                engineErrorOf([&] { openTable(m_dir.path(), "Cad_Clientes", {}, mode); });
            EXPECT_EQ(error.rfind(files::texts::kNotAPlainFile, 0), 0u) << error;
            EXPECT_NE(error.find(name), std::string::npos) << error;
        }
        EXPECT_FALSE(fs::exists(journal()));
    }
}

// Guards J10: a new journal gets the table's own permissions, whatever the umask, so another
// user who may write the table may also commit and put back its steps.
TEST_F(JournalTest, TheJournalIsCreatedWithTheTablesPermissions) {
    fs::permissions(table(), fs::perms(0664));
    const mode_t umask = ::umask(077);
    stopPassInWrite(LockScope::Block, 1);
    ::umask(umask);
    ASSERT_TRUE(fs::exists(journal()));
    EXPECT_EQ(fs::status(journal()).permissions(), fs::perms(0664));
    EXPECT_EQ(fs::hard_link_count(journal()), 1u);
}
#endif

// Guards J11: a journal of the first format, left by a pass stopped in the middle of its
// table writes, is still put back where its ranges lie inside the fields a pass writes; one
// that would write elsewhere is refused.
TEST_F(JournalTest, AJournalOfTheFormerFormatIsStillPutBackWhereItsRangesMayWrite) {
    std::vector<CraftedRange> ranges;
    std::string bytes = readFile(table());
    for (int row = 0; row < 3; ++row) {
        const std::uint64_t at = recordAt(table(), row) + kCgcAt;
        ranges.push_back(
            {at, cgcAndTipo(kBefore[std::size_t(row)]), cgcAndTipo(kAfter[std::size_t(row)]), 0});
        // Rows 1 and 2 written whole, row 3 half: where the stopped pass left them.
        const std::string written = cgcAndTipo(kAfter[std::size_t(row)]);
        bytes.replace(at, row < 2 ? written.size() : written.size() / 2,
                      written.substr(0, row < 2 ? written.size() : written.size() / 2));
    }
    writeFile(table(), bytes);
    writeFile(journal(), formerJournal(ranges));
    openAndClose();
    EXPECT_EQ(rows(), kBefore);
    EXPECT_FALSE(fs::exists(journal()));

    writeFile(journal(),
              formerJournal({{6, readFile(table()).substr(6, 4), std::string(4, '\0'), 0}}));
    expectRefusedAndLeftAsItIs(m_dir.path(), journal(), files::texts::kDamagedJournal, "");
}

// Guards P3: the lock files are looked for before every step, not only at open. One that
// appears during the pass stops it before its next step writes anything; the steps committed
// before stay.
TEST_F(JournalTest, ALockFileThatAppearsDuringThePassStopsItBeforeTheNextStep) {
    struct Case {
        LockScope scope;
        int rowsCommitted;
    };
    for (const Case c : {Case{LockScope::Row, 5}, Case{LockScope::Block, 0}}) {
        SCOPED_TRACE(c.rowsCommitted);
        fs::remove_all(m_dir.path());
        fs::create_directory(m_dir.path());
        makeRegister(m_dir.path());
        const std::string error = runPass(m_dir.path(), c.scope, 4, [&] {
            writeFile(m_dir.path() / "PARADOX.LCK", std::string("\x01\x02", 2));
        });
        EXPECT_EQ(error.rfind(paradox::texts::kOriginalEngineLocks, 0), 0u) << error;
        EXPECT_NE(error.find(lockFileLineStart(m_dir.path() / "PARADOX.LCK")), std::string::npos)
            << error;
        // What the table holds: the rows whose change was kept, not the last one posted.
        const std::string holds =
            c.rowsCommitted == 0
                ? std::string(data::kNoChangeKept)
                : data::changesKeptLine(std::uint64_t(c.rowsCommitted)) + "\n" +
                      data::lastKeptLine(data::keyLine(
                          {{"Cliente", "'" + kBefore[std::size_t(c.rowsCommitted) - 1][0] + "'"}}));
        EXPECT_NE(error.find("\n" + holds + "\n" + data::kNextPressFromTheStart), std::string::npos)
            << error;
        std::vector<testsupport::Row> expected = kBefore;
        std::copy_n(kAfter.begin(), c.rowsCommitted, expected.begin());
        EXPECT_EQ(rows(), expected);
        EXPECT_EQ(readFile(m_dir.path() / "PARADOX.LCK"), std::string("\x01\x02", 2));
    }
}

// Guards P3: a stopped step that the lock files keep from being undone says so, naming them.
TEST_F(JournalTest, AStoppedStepBehindTheLockFilesNamesThem) {
    stopPassInWrite(LockScope::Block, 3);
    writeFile(m_dir.path() / "PDOXUSRS.LCK", std::string("\x01\x02", 2));
    const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "Cad_Clientes"); });
    EXPECT_EQ(error.rfind(files::texts::kStoppedMidChange, 0), 0u) << error;
    EXPECT_NE(error.find(lockFileLineStart(m_dir.path() / "PDOXUSRS.LCK")), std::string::npos)
        << error;
    EXPECT_EQ(error.find(paradox::texts::kOpenToUndo), std::string::npos) << error;
    fs::remove(m_dir.path() / "PDOXUSRS.LCK");
    openAndClose();
    EXPECT_EQ(rows(), kBefore);
}

// Guards J5 and J10: a table renamed by case keeps its journal, which the next open puts back.
TEST_F(JournalTest, ATableRenamedByCaseKeepsItsJournal) {
    stopPassInWrite(LockScope::Block, 3);
    ASSERT_TRUE(fs::exists(journal()));
    fs::rename(table(), m_dir.path() / "CAD_CLIENTES.DB");
    openAndClose();
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_EQ(testsupport::dumpTable(m_dir.path() / "CAD_CLIENTES.DB").rows, kBefore);
}

#ifndef _WIN32
// Guards J10: of two journals whose names differ only in case, neither is taken.
TEST_F(JournalTest, TwoJournalsDifferingByCaseAreBothRefused) {
    stopPassInWrite(LockScope::Block, 3);
    const fs::path other = m_dir.path() / "CAD_CLIENTES.DB-JOURNAL";
    fs::copy_file(journal(), other);
    const auto before = snapshot(m_dir.path());
    const std::string error = runPass(m_dir.path(), LockScope::Block);
    EXPECT_EQ(error.rfind(paradox::texts::kSeveralJournals, 0), 0u) << error;
    EXPECT_NE(error.find(files::texts::journalLine(journal().string())), std::string::npos)
        << error;
    EXPECT_NE(error.find(files::texts::journalLine(other.string())), std::string::npos) << error;
    EXPECT_TRUE(snapshot(m_dir.path()) == before) << "a file of the directory changed";
}
#endif

// Refuses to remove the journal, as a directory does where we may write files but not delete
// them.
class RefuseJournalRemoval final : public files::FileCalls {
  public:
    int unlink(const std::string& path) override {
        if (path.ends_with("-journal")) {
#ifdef _WIN32
            SetLastError(ERROR_ACCESS_DENIED);
#else
            errno = EACCES;
#endif
            return -1;
        }
        return files::FileCalls::unlink(path);
    }
};

// Guards J6: an empty journal that the directory does not let us remove is harmless; the pass
// reports success and the next one runs too.
TEST_F(JournalTest, AnEmptyJournalThatCannotBeRemovedIsNoFailure) {
    RefuseJournalRemoval refuse;
    const files::ScopedFileCalls calls(refuse);
    EXPECT_EQ(runPass(m_dir.path(), LockScope::Block), "");
    EXPECT_EQ(rows(), kAfter);
    ASSERT_TRUE(fs::exists(journal()));
    EXPECT_EQ(fs::file_size(journal()), 0u);
    EXPECT_EQ(runPass(m_dir.path(), LockScope::Row), "");
}

}  // namespace
}  // namespace paradox::test
