// I/O faults during a pass: the 1st, 2nd, 3rd ... read, write or sync fails (EIO, ENOSPC; on
// Windows ERROR_IO_DEVICE, ERROR_DISK_FULL), is interrupted (EINTR, POSIX only) or falls short,
// until a pass runs without meeting the fault. Whatever the
// fault, the pass either ends in a clear error or completes; the table stays valid (checked by
// paradox-check), every row holds its old or its new values (read by paradox-dump), and a
// clean pass afterwards completes with the new values. The other calls (open, unlink, stat,
// the directory listing, locks) fail too: each is an error naming what failed, never taken for
// an answer.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileCalls.h"
#include "platform/data/files/FileSystem.h"
#include "platform/data/files/FileTexts.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/os/SystemError.h"
#include "tests/platform/data/paradox/TableFiles.h"
#include "tests/support/ParadoxFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace paradox::test {
namespace {

enum class Call { Read, Write, Sync, Truncate };
enum class Fault { Eio, Enospc, Eintr, Short };

// Sets the system's error for a failure of the kind `fault`.
void setSystemError(Fault fault) {
#ifdef _WIN32
    SetLastError(fault == Fault::Eio ? ERROR_IO_DEVICE : ERROR_DISK_FULL);
#else
    errno = fault == Fault::Eio ? EIO : fault == Fault::Enospc ? ENOSPC : EINTR;
#endif
}

// The reason a message gives for a failure of the kind `fault` (Eio or Enospc).
std::string systemReason(Fault fault) {
#ifdef _WIN32
    return os::systemErrorText(fault == Fault::Eio ? ERROR_IO_DEVICE : ERROR_DISK_FULL);
#else
    return os::systemErrorText(fault == Fault::Eio ? EIO : ENOSPC);
#endif
}

// Fails the `nth` call of one kind (counting from 1) once; every other call is the system's
// (syncs excepted, below).
class FaultPlan final : public files::FileCalls {
  public:
    FaultPlan(Call call, Fault fault, int nth) : m_call(call), m_fault(fault), m_nth(nth) {}

    std::int64_t read(files::FileHandle file, void* buffer, std::size_t length,
                      files::FileOffset offset) override {
        if (hit(Call::Read, length)) {
            return m_fault == Fault::Short
                       ? files::FileCalls::read(file, buffer, length / 2, offset)
                       : fail();
        }
        return files::FileCalls::read(file, buffer, length, offset);
    }
    std::int64_t write(files::FileHandle file, const void* buffer, std::size_t length,
                       files::FileOffset offset) override {
        if (hit(Call::Write, length)) {
            return m_fault == Fault::Short
                       ? files::FileCalls::write(file, buffer, length / 2, offset)
                       : fail();
        }
        return files::FileCalls::write(file, buffer, length, offset);
    }
    // What the driver does with each call's result is the subject here, not the disk: the syncs
    // that pass return at once, so that a sweep over hundreds of calls stays quick.
    int syncData(files::FileHandle /*file*/) override {
        return hit(Call::Sync, 0) ? int(fail()) : 0;
    }
    int sync(files::FileHandle /*file*/) override { return hit(Call::Sync, 0) ? int(fail()) : 0; }
    int truncate(files::FileHandle file, files::FileOffset length) override {
        return hit(Call::Truncate, 0) ? int(fail()) : files::FileCalls::truncate(file, length);
    }

    // Calls of the planned kind made so far.
    int calls() const { return m_calls; }
    bool fired() const { return m_fired; }

  private:
    bool hit(Call call, std::size_t length) {
        if (call != m_call || ++m_calls != m_nth) {
            return false;
        }
        m_fired = m_fault != Fault::Short || length > 1;  // one byte cannot fall short
        return m_fired;
    }
    std::int64_t fail() const {
        setSystemError(m_fault);
        return -1;
    }

    Call m_call;
    Fault m_fault;
    int m_nth;
    int m_calls = 0;
    bool m_fired = false;
};

// Every call passes through; the writes are counted, the journal's apart from the table's.
class CallCounter final : public files::FileCalls {
  public:
    std::int64_t write(files::FileHandle file, const void* buffer, std::size_t length,
                       files::FileOffset offset) override {
        ++(pathOfHandle(file).ends_with("-journal") ? journalWrites : tableWrites);
        return files::FileCalls::write(file, buffer, length, offset);
    }
    int journalWrites = 0;
    int tableWrites = 0;
};

enum class OtherCall { Open, Unlink, Stat, ReadDirectory, Lock, SetPermissions };

// Fails the calls of one kind on files whose path ends with `suffix` (any file when it is "";
// a listing's entries have no path, so only "" reaches them) with EIO (ERROR_IO_DEVICE): only
// the `nth` such call (counting from 1), or every one when `nth` is 0.
class OtherCallFault final : public files::FileCalls {
  public:
    OtherCallFault(OtherCall call, std::string suffix, int nth = 0)
        : m_call(call), m_suffix(std::move(suffix)), m_nth(nth) {}

    files::FileHandle open(const std::string& path, const files::OpenFlags& how) override {
        return hit(OtherCall::Open, path) ? files::failedFileHandle()
                                          : files::FileCalls::open(path, how);
    }
    int unlink(const std::string& path) override {
        return hit(OtherCall::Unlink, path) ? -1 : files::FileCalls::unlink(path);
    }
    int stat(const std::string& path, files::FileStatus& status) override {
        return hit(OtherCall::Stat, path) ? -1 : files::FileCalls::stat(path, status);
    }
    int fstat(files::FileHandle file, files::FileStatus& status) override {
        return hit(OtherCall::Stat, pathOfHandle(file)) ? -1
                                                        : files::FileCalls::fstat(file, status);
    }
    int readDirectory(files::DirectoryHandle listing, std::string& name) override {
        return hit(OtherCall::ReadDirectory, "") ? -1
                                                 : files::FileCalls::readDirectory(listing, name);
    }
#ifndef _WIN32
    int setPermissions(files::FileHandle file, std::uint32_t permissions) override {
        return hit(OtherCall::SetPermissions, pathOfHandle(file))
                   ? -1
                   : files::FileCalls::setPermissions(file, permissions);
    }
#endif
    int lock(files::FileHandle file, files::FileOffset offset, files::FileOffset length,
             bool exclusive) override {
        return hit(OtherCall::Lock, pathOfHandle(file))
                   ? -1
                   : files::FileCalls::lock(file, offset, length, exclusive);
    }

    // Calls of the planned kind on the planned files so far, and how many of them failed.
    int calls() const {
        return m_calls;
    }
    int failed() const {
        return m_failed;
    }

  private:
    bool hit(OtherCall call, const std::string& path) {
        if (call != m_call || !path.ends_with(m_suffix)) {
            return false;
        }
        ++m_calls;
        if (m_nth != 0 && m_calls != m_nth) {
            return false;
        }
        ++m_failed;
        setSystemError(Fault::Eio);
        return true;
    }

    OtherCall m_call;
    std::string m_suffix;
    int m_nth;
    int m_calls = 0;
    int m_failed = 0;
};

constexpr const char* kFields = "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40";
constexpr int kRows = 35;  // three 1 KiB blocks of 15 records
constexpr int kChangedRows = 27;

// Rows in four kinds: CGC and Tipo change, only CGC, only Tipo (a one-byte write), nothing.
std::vector<testsupport::Row> registerRows(bool after) {
    std::vector<testsupport::Row> rows;
    for (int i = 0; i < kRows; ++i) {
        char cliente[12];
        std::snprintf(cliente, sizeof cliente, "%04d", i + 1);
        const std::string digits = std::to_string(10000000000LL + i * 7919LL);
        const std::string written = digits.substr(0, 3) + "." + digits.substr(3, 3) + "." +
                                    digits.substr(6, 3) + "-" + digits.substr(9);
        const int kind = i % 4;
        const std::string cgc = after || kind >= 2 ? written : digits;
        const std::string tipo = kind == 1 ? "J" : kind == 3 || after ? "F" : "";
        rows.push_back({cliente, cgc, tipo, "Cliente " + std::to_string(i + 1)});
    }
    return rows;
}

const std::vector<testsupport::Row>& rowsBefore() {
    static const auto rows = registerRows(false);
    return rows;
}

const std::vector<testsupport::Row>& rowsAfter() {
    static const auto rows = registerRows(true);
    return rows;
}

data::FieldValue cell(const std::string& text) {
    return text.empty() ? data::FieldValue() : data::FieldValue(text);
}

// The pass through the driver: every row edited and posted with its new CGC and Tipo. On an
// error the table is cancelled and closed (failures of that clean-up are the error's echo) and
// the error's message returned; "" when the pass completed.
std::string runPass(const fs::path& dir, LockScope scope) {
    std::unique_ptr<data::TableCursor> cursor;
    try {
        cursor = openTable(dir, "Cad_Clientes", {2000ms, scope});
        const std::size_t cgc = columnIndex(*cursor, "CGC");
        const std::size_t tipo = columnIndex(*cursor, "Tipo");
        for (std::int64_t row = 0; row < cursor->recordCount(); ++row) {
            const auto& after = rowsAfter()[std::stoul(cursor->value(0).value()) - 1];
            cursor->edit();
            cursor->post({{cgc, cell(after[1])}, {tipo, cell(after[2])}});
            cursor->next();
        }
        cursor->close();
        return "";
    } catch (const data::EngineError& error) {
        if (cursor) {
            try {
                cursor->cancel();
                cursor->close();
            } catch (const data::EngineError&) {
            }
        }
        return error.what();
    }
}

// The pass with `calls` in place of the system's while it runs; as runPass.
std::string runPassThrough(files::FileCalls& calls, const fs::path& dir, LockScope scope) {
    const files::ScopedFileCalls faults(calls);
    return runPass(dir, scope);
}

struct FaultCase {
    std::string name;
    LockScope scope;
    Call call;
    Fault fault;
};

class FileFaultTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_template = std::make_unique<testsupport::TempDir>();
        testsupport::makeTable(s_template->path(), "Cad_Clientes", kFields, rowsBefore(),
                               {"--block-size", "1"});
    }
    static void TearDownTestSuite() { s_template.reset(); }

    // A fresh copy of the register in its own directory.
    fs::path freshRegister() {
        const fs::path dir = m_dir.path() / std::to_string(++m_runs);
        fs::create_directory(dir);
        for (const auto& entry : fs::directory_iterator(s_template->path())) {
            fs::copy_file(entry.path(), dir / entry.path().filename());
        }
        return dir;
    }

    static std::unique_ptr<testsupport::TempDir> s_template;
    testsupport::TempDir m_dir;
    int m_runs = 0;
};

std::unique_ptr<testsupport::TempDir> FileFaultTest::s_template;

class FaultTest : public FileFaultTest, public ::testing::WithParamInterface<FaultCase> {};

std::string firstLineOf(Call call) {
    switch (call) {
        case Call::Read:
            return files::texts::kCannotRead;
        case Call::Write:
            return files::texts::kCannotWrite;
        case Call::Sync:
            return files::texts::kSyncFailed;
        case Call::Truncate:
            return files::texts::kCannotShorten;
    }
    return "";
}

// Guards W5, C1 and C2.
TEST_P(FaultTest, EndsInAClearErrorOrCompletesAndLeavesEachRowOldOrNew) {
    const FaultCase& c = GetParam();
    int injected = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE("fault at call " + std::to_string(nth));
        const fs::path dir = freshRegister();
        const fs::path table = dir / "Cad_Clientes.DB";
        FaultPlan plan(c.call, c.fault, nth);
        const std::string error = runPassThrough(plan, dir, c.scope);
        injected += plan.fired();
        const bool fails = plan.fired() && (c.fault == Fault::Eio || c.fault == Fault::Enospc);
        if (fails) {
            EXPECT_EQ(error.rfind(firstLineOf(c.call), 0), 0u) << error;
            EXPECT_NE(error.find("\n" + files::texts::fileLine(dir.string())), std::string::npos)
                << error;
            EXPECT_NE(error.find("\n" + data::reasonLine(systemReason(c.fault))), std::string::npos)
                << error;
        } else {
            EXPECT_EQ(error, "");
        }

        std::string report;
        EXPECT_TRUE(testsupport::checkTable(table, &report)) << report;
        const auto rows = testsupport::dumpTable(table).rows;
        ASSERT_EQ(rows.size(), std::size_t(kRows));
        for (int i = 0; i < kRows; ++i) {
            EXPECT_TRUE(rows[i] == rowsBefore()[i] || rows[i] == rowsAfter()[i]) << "row " << i;
        }
        if (!fails) {
            EXPECT_EQ(rows, rowsAfter());
        }

        EXPECT_EQ(runPass(dir, c.scope), "");
        EXPECT_EQ(testsupport::dumpTable(table).rows, rowsAfter());
        if (plan.calls() < nth) {
            break;  // the pass made fewer calls than the fault waited for
        }
    }
    EXPECT_GT(injected, 0);
    std::printf("[ faults   ] %s: %d injected\n", c.name.c_str(), injected);
}

std::vector<FaultCase> faultCases() {
#ifdef _WIN32
    // Windows calls are never interrupted.
    const std::vector<std::pair<Call, std::vector<Fault>>> kinds{
        {Call::Read, {Fault::Eio, Fault::Short}},
        {Call::Write, {Fault::Eio, Fault::Enospc, Fault::Short}},
        {Call::Sync, {Fault::Eio, Fault::Enospc}},
        {Call::Truncate, {Fault::Eio}}};
#else
    const std::vector<std::pair<Call, std::vector<Fault>>> kinds{
        {Call::Read, {Fault::Eio, Fault::Eintr, Fault::Short}},
        {Call::Write, {Fault::Eio, Fault::Enospc, Fault::Eintr, Fault::Short}},
        {Call::Sync, {Fault::Eio, Fault::Enospc, Fault::Eintr}},
        {Call::Truncate, {Fault::Eio, Fault::Eintr}}};
#endif
    const char* callNames[] = {"Read", "Write", "Sync", "Truncate"};
    const char* faultNames[] = {"Eio", "Enospc", "Eintr", "Short"};
    std::vector<FaultCase> cases;
    for (LockScope scope : {LockScope::Row, LockScope::Block}) {
        for (const auto& [call, faults] : kinds) {
            for (Fault fault : faults) {
                cases.push_back({std::string(scope == LockScope::Row ? "Row" : "Block") +
                                     callNames[int(call)] + faultNames[int(fault)],
                                 scope, call, fault});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Paradox, FaultTest, ::testing::ValuesIn(faultCases()),
                         [](const auto& info) { return info.param.name; });

// Linux reports a failed writeback once; a second fdatasync may succeed without the data on
// disk. A File whose sync failed keeps failing, without asking the system again. Guards W6.
TEST_F(FileFaultTest, ASyncThatFailedIsNeverReportedAsSuccessLater) {
    const fs::path table = freshRegister() / "Cad_Clientes.DB";
    files::File file(table.string(), files::File::Mode::ReadWrite);
    FaultPlan plan(Call::Sync, Fault::Eio, 1);
    files::ScopedFileCalls faults(plan);
    const std::string first = engineErrorOf([&] { file.syncData(); });
    EXPECT_EQ(first.rfind(firstLineOf(Call::Sync), 0), 0u) << first;
    EXPECT_EQ(engineErrorOf([&] { file.syncData(); }), first);
    EXPECT_EQ(plan.calls(), 1);
}

// After a failed write the table refuses to go on, and closing it still reports the failure:
// nothing can end the pass as if it had succeeded. Guards W5.
TEST_F(FileFaultTest, AfterAFailedWriteEveryStepAndCloseRaise) {
    for (LockScope scope : {LockScope::Row, LockScope::Block}) {
        const fs::path dir = freshRegister();
        FaultPlan plan(Call::Write, Fault::Eio, 1);
        files::ScopedFileCalls faults(plan);
        auto cursor = openTable(dir, "Cad_Clientes", {2000ms, scope});
        const std::size_t cgc = columnIndex(*cursor, "CGC");
        std::string error;
        for (int row = 0; row < kRows && error.empty(); ++row) {
            error = engineErrorOf([&] {
                cursor->edit();
                cursor->post({{cgc, std::string("1")}});
                cursor->next();
            });
        }
        if (error.empty()) {
            error = engineErrorOf([&] { cursor->cancel(); });  // block scope: the step commits here
        }
        EXPECT_EQ(error.rfind(firstLineOf(Call::Write), 0), 0u) << error;
        const std::string refused = data::kWriteFailed;
        EXPECT_EQ(engineErrorOf([&] { cursor->edit(); }).rfind(refused, 0), 0u);
        EXPECT_EQ(engineErrorOf([&] { cursor->next(); }).rfind(refused, 0), 0u);
        EXPECT_NO_THROW(cursor->cancel());
        EXPECT_EQ(engineErrorOf([&] { cursor->close(); }),
                  std::string(paradox::texts::kClosedWithChangesMissing) + "\n" +
                      data::tableLine((dir / "Cad_Clientes.DB").string()));
    }
}

// A post writes only the fields it changes, adjacent ones together: here CGC and Tipo stand side
// by side, so each changed row is one write. Row scope makes a journal step of each row; block
// scope journals the whole pass in one step. Guards W2, W4 and J2.
TEST_F(FileFaultTest, EachChangedFieldIsOneWriteAndAStepJournalsItsRowsTogether) {
    for (const auto& [scope, journalWrites] :
         {std::pair{LockScope::Row, kChangedRows}, std::pair{LockScope::Block, 1}}) {
        const fs::path dir = freshRegister();
        CallCounter counter;
        {
            files::ScopedFileCalls counting(counter);
            EXPECT_EQ(runPass(dir, scope), "");
        }
        EXPECT_EQ(counter.journalWrites, journalWrites);
        EXPECT_EQ(counter.tableWrites, kChangedRows);
        EXPECT_EQ(testsupport::dumpTable(dir / "Cad_Clientes.DB").rows, rowsAfter());
        EXPECT_FALSE(fs::exists(dir / "Cad_Clientes.DB-journal"));
    }
}

struct OtherCallCase {
    std::string name;
    OtherCall call;
    // The error of the operation when the call fails, given the file's and the directory's path
    // and the reason.
    std::string (*expected)(const std::string& file, const std::string& directory,
                            const std::string& reason);
    // The operation on a table file `file` of directory `directory`.
    void (*operation)(const std::string& file, const std::string& directory);
};

class OtherCallFaultTest : public FileFaultTest,
                           public ::testing::WithParamInterface<OtherCallCase> {};

// Every call of the file layer goes through the seam, and its failure is an error that says
// what failed and why.
TEST_P(OtherCallFaultTest, AFailedCallIsAnErrorNamingWhatFailed) {
    const OtherCallCase& c = GetParam();
    const fs::path dir = freshRegister();
    const std::string file = (dir / "Cad_Clientes.DB").string();
    const auto before = snapshot(dir);
    OtherCallFault plan(c.call, "");
    std::string error;
    {
        files::ScopedFileCalls faults(plan);
        error = engineErrorOf([&] { c.operation(file, dir.string()); });
    }
    EXPECT_EQ(error, c.expected(file, dir.string(), systemReason(Fault::Eio)));
    EXPECT_EQ(plan.failed(), 1);
    EXPECT_EQ(snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, OtherCallFaultTest,
    ::testing::Values(
        OtherCallCase{"Open", OtherCall::Open,
                      [](const std::string& file, const std::string&, const std::string& reason) {
                          return std::string(files::texts::kCannotOpen) + "\n" +
                                 files::texts::fileLine(file) + "\n" + data::reasonLine(reason);
                      },
                      [](const std::string& file, const std::string&) {
                          const files::File opened(file, files::File::Mode::ReadWrite);
                      }},
        OtherCallCase{
            "Unlink", OtherCall::Unlink,
            [](const std::string& file, const std::string&, const std::string& reason) {
                return std::string(files::texts::kCannotRemove) + "\n" +
                       files::texts::fileLine(file) + "\n" + data::reasonLine(reason);
            },
            [](const std::string& file, const std::string&) { files::File::remove(file); }},
        OtherCallCase{
            "StatOfAName", OtherCall::Stat,
            [](const std::string& file, const std::string&, const std::string& reason) {
                return std::string(files::texts::kCannotExamine) + "\n" +
                       files::texts::fileLine(file) + "\n" + data::reasonLine(reason);
            },
            [](const std::string& file, const std::string&) { files::File::sizeOf(file); }},
        OtherCallCase{"StatOfAnOpenFile", OtherCall::Stat,
                      [](const std::string& file, const std::string&, const std::string& reason) {
                          return std::string(files::texts::kCannotExamine) + "\n" +
                                 files::texts::fileLine(file) + "\n" + data::reasonLine(reason);
                      },
                      [](const std::string& file, const std::string&) {
                          files::File(file, files::File::Mode::ReadOnly).identity();
                      }},
        OtherCallCase{
            "ReadDirectory", OtherCall::ReadDirectory,
            [](const std::string&, const std::string& directory, const std::string& reason) {
                return std::string(files::texts::kCannotReadDirectory) + "\n" +
                       files::texts::directoryLine(directory) + "\n" + data::reasonLine(reason);
            },
            [](const std::string&, const std::string& directory) {
                files::listDirectory(directory);
            }},
        OtherCallCase{"Lock", OtherCall::Lock,
                      [](const std::string&, const std::string&, const std::string& reason) {
                          return std::string(files::texts::kCannotLockTable) + "\n" +
                                 data::reasonLine(reason);
                      },
                      [](const std::string& file, const std::string&) {
                          files::File(file, files::File::Mode::ReadWrite).tryLock(0, 1, true);
                      }}),
    [](const auto& info) { return info.param.name; });

// A listing that fails after any number of entries is never taken as the whole directory: the
// table is not opened (its index files and the lock files would otherwise go unseen) and
// nothing is written. Guards J10: a failed listing is an error, never an absence.
TEST_F(FileFaultTest, AListingThatFailsHalfwayKeepsTheTableShut) {
    const fs::path dir = freshRegister();
    const auto before = snapshot(dir);
    // Every entry, "." and ".." with them, and the call that says there is none left.
    const int calls = int(before.size()) + 3;
    for (int nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("the listing fails at call " + std::to_string(nth));
        OtherCallFault plan(OtherCall::ReadDirectory, "", nth);
        const std::string error = runPassThrough(plan, dir, LockScope::Row);
        EXPECT_EQ(error, std::string(files::texts::kCannotReadDirectory) + "\n" +
                             files::texts::directoryLine(dir.string()) + "\n" +
                             data::reasonLine(systemReason(Fault::Eio)));
        EXPECT_EQ(plan.failed(), 1);
        EXPECT_EQ(snapshot(dir), before);
    }
    EXPECT_EQ(runPass(dir, LockScope::Row), "");
    EXPECT_EQ(testsupport::dumpTable(dir / "Cad_Clientes.DB").rows, rowsAfter());
}

// A journal left beside the table that cannot be examined may hold the undo of a killed pass:
// the open for writing stops, saying why, instead of going on as if there were none. Guards J5
// and J10.
TEST_F(FileFaultTest, AJournalThatCannotBeExaminedStopsTheOpenForWriting) {
    const fs::path dir = freshRegister();
    writeFile(dir / "Cad_Clientes.DB-journal", "");
    const auto before = snapshot(dir);
    OtherCallFault plan(OtherCall::Stat, "-journal");
    const std::string error = runPassThrough(plan, dir, LockScope::Row);
    EXPECT_GT(plan.failed(), 0);
    EXPECT_NE(error.find("Cad_Clientes.DB-journal"), std::string::npos) << error;
    EXPECT_NE(error.find("\n" + data::reasonLine(systemReason(Fault::Eio))), std::string::npos)
        << error;
    EXPECT_EQ(snapshot(dir), before);
}

#ifndef _WIN32
// A journal made for the first step that cannot be given the table's permissions is removed
// again: the pass stops before a row is written, saying why, and leaves no file of its own that
// other users could not open. Guards J10.
TEST_F(FileFaultTest, AJournalThatCannotTakeTheTablesPermissionsIsRemovedBeforeAnyWrite) {
    const fs::path dir = freshRegister();
    const auto before = snapshot(dir);
    OtherCallFault plan(OtherCall::SetPermissions, "-journal");
    const std::string error = runPassThrough(plan, dir, LockScope::Block);
    EXPECT_EQ(plan.failed(), 1);
    EXPECT_TRUE(
        error.starts_with(std::string(files::texts::kCannotSetPermissions) + "\n" +
                          files::texts::fileLine((dir / "Cad_Clientes.DB-journal").string()) +
                          "\n" + data::reasonLine(systemReason(Fault::Eio)) + "\n"))
        << error;
    EXPECT_EQ(snapshot(dir), before);
    EXPECT_EQ(runPass(dir, LockScope::Block), "");
    EXPECT_EQ(testsupport::dumpTable(dir / "Cad_Clientes.DB").rows, rowsAfter());
}
#endif

// A file that cannot be removed (the journal of each step) never leaves a row half written,
// whether the pass reports it or not; a pass that can remove it completes. Guards J6 and C2.
TEST_F(FileFaultTest, AnUnlinkThatFailsLeavesEachRowOldOrNew) {
    for (LockScope scope : {LockScope::Row, LockScope::Block}) {
        const fs::path dir = freshRegister();
        const fs::path table = dir / "Cad_Clientes.DB";
        OtherCallFault plan(OtherCall::Unlink, "");
        const std::string error = runPassThrough(plan, dir, scope);
        EXPECT_GT(plan.failed(), 0);
        std::string report;
        EXPECT_TRUE(testsupport::checkTable(table, &report)) << report;
        const auto rows = testsupport::dumpTable(table).rows;
        ASSERT_EQ(rows.size(), std::size_t(kRows));
        for (int i = 0; i < kRows; ++i) {
            EXPECT_TRUE(rows[i] == rowsBefore()[i] || rows[i] == rowsAfter()[i]) << "row " << i;
        }
        if (error.empty()) {
            EXPECT_EQ(rows, rowsAfter());
        } else {
            EXPECT_NE(error.find("\n" + data::reasonLine(systemReason(Fault::Eio))),
                      std::string::npos)
                << error;
        }
        EXPECT_EQ(runPass(dir, scope), "");
        EXPECT_EQ(testsupport::dumpTable(table).rows, rowsAfter());
    }
}

}  // namespace
}  // namespace paradox::test
