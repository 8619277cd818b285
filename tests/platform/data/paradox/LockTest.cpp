// Row locks between our own processes, and what a process killed in the middle of a pass
// leaves behind.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/RowLock.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "tests/platform/data/paradox/ChildProcess.h"
#include "tests/platform/data/paradox/TableFiles.h"
#include "tests/support/ParadoxFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace paradox::test {
namespace {

constexpr DriverOptions kShortWait{50ms};
const std::string kLocked = data::kRowHeld;

std::string scopeName(LockScope scope) {
    return scope == LockScope::Row ? "row" : "block";
}

LockScope scopeNamed(const std::string& name) {
    return name == "row" ? LockScope::Row : LockScope::Block;
}

// Child: opens CUSTOMER in args[0] with the scope args[1], edits its first row, creates the
// file args[2] and waits to be killed.
int holdFirstRow(const std::vector<std::string>& args) {
    auto cursor = openTable(args[0], "CUSTOMER", {2000ms, scopeNamed(args[1])});
    cursor->edit();
    writeFile(args[2], "held");
    for (;;) {
        std::this_thread::sleep_for(1s);
    }
}

// Child: rewrites every row's Phone of CONTACTS in args[0] over and over with the scope args[1],
// alternating two values of the same length; creates the file args[2] after the first pass.
int rewritePhones(const std::vector<std::string>& args) {
    const std::string one(15, '1');
    const std::string two(15, '2');
    for (int pass = 0;; ++pass) {
        auto cursor = openTable(args[0], "CONTACTS", {2000ms, scopeNamed(args[1])});
        const std::size_t phone = columnIndex(*cursor, "Phone");
        for (std::int64_t row = 0; row < cursor->recordCount(); ++row) {
            cursor->edit();
            cursor->post({{phone, pass % 2 == 0 ? one : two}});
            cursor->next();
        }
        cursor->close();
        if (pass == 0) {
            writeFile(args[2], "done");
        }
    }
}

const std::vector<std::pair<std::string, std::string>> kRegisterStates{{"11111111111", "F"},
                                                                       {"222.222.222-22", "J"}};

// Child: runs block-scope passes over Cad_Clientes in args[0], putting every row in one of the
// two states in turn; creates the file args[1] after the first pass.
int rewriteRegister(const std::vector<std::string>& args) {
    for (int pass = 0;; ++pass) {
        auto cursor = openTable(args[0], "Cad_Clientes", {2000ms, LockScope::Block});
        const auto& [cgc, tipo] = kRegisterStates[std::size_t(pass % 2)];
        for (std::int64_t row = 0; row < cursor->recordCount(); ++row) {
            cursor->edit();
            cursor->post({{1, cgc}, {2, tipo}});
            cursor->next();
        }
        cursor->close();
        if (pass == 0) {
            writeFile(args[1], "done");
        }
    }
}

const bool kRolesRegistered = registerChildRole("hold-first-row", holdFirstRow) &&
                              registerChildRole("rewrite-phones", rewritePhones) &&
                              registerChildRole("rewrite-register", rewriteRegister);

// A child to kill at a random moment: its role, its arguments, and the file it creates once the
// moment to time the kill from has come.
struct ChildToKill {
    std::string role;
    std::vector<std::string> args;
    fs::path ready;
};

// Eight rounds: each starts the child `childOfRound(round)` describes, waits for its ready file,
// lets it run a random while of less than `longestMicroseconds` (drawn from `seed`), kills it,
// and calls `checkAfterKill(round)`. Stops at a fatal failure.
void killAtRandomMoments(std::uint32_t seed, std::uint32_t longestMicroseconds,
                         const std::function<ChildToKill(int round)>& childOfRound,
                         const std::function<void(int round)>& checkAfterKill) {
    std::mt19937 random(seed);
    for (int round = 0; round < 8; ++round) {
        const ChildToKill what = childOfRound(round);
        ChildProcess child(what.role, what.args);
        ASSERT_TRUE(child.awaitFile(what.ready));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % longestMicroseconds));
        child.kill();
        checkAfterKill(round);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

class LockTest : public ::testing::Test {
  protected:
    void SetUp() override { makeCustomer(m_dir.path()); }

    // A child process that opens the table, edits its first row and waits to be killed.
    std::unique_ptr<ChildProcess> holdFirstRowInChild(LockScope scope) {
        const fs::path ready = m_dir.path() / "held";
        auto child = std::make_unique<ChildProcess>(
            "hold-first-row",
            std::vector<std::string>{m_dir.path().string(), scopeName(scope), ready.string()});
        EXPECT_TRUE(child->awaitFile(ready));
        return child;
    }

    TempDir m_dir;
};

// Guards P1, L1 and L2: the row another process holds is refused after the wait, other rows are
// free, and the holder's death releases it.
TEST_F(LockTest, RowHeldByAnotherProcessIsRefusedUntilThatProcessDies) {
    const auto child = holdFirstRowInChild(LockScope::Row);
    auto cursor = openTable(m_dir.path(), "CUSTOMER", kShortWait);
    const std::string error = engineErrorOf([&] { cursor->edit(); });
    EXPECT_EQ(error, kLocked + "\n" + data::tableLine((m_dir.path() / "CUSTOMER.DB").string()));
    cursor->next();
    EXPECT_NO_THROW(cursor->edit());  // other rows are free
    cursor->cancel();

    child->kill();
    auto again = openTable(m_dir.path(), "CUSTOMER", kShortWait);
    EXPECT_NO_THROW(again->edit());
}

// CUSTOMER holds 5 rows in its first block. Guards L3, and L1: no byte anyone reads is locked, and
// the holder's death releases the block.
TEST_F(LockTest, BlockHeldByAnotherProcessIsRefusedUntilThatProcessDies) {
    const auto child = holdFirstRowInChild(LockScope::Block);
    auto cursor = openTable(m_dir.path(), "CUSTOMER", kShortWait);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(engineErrorOf([&] { cursor->edit(); }).rfind(kLocked, 0), 0u) << row;
        cursor->next();
    }
    EXPECT_NO_THROW(cursor->edit());  // the second block
    // The locks cover no byte of the file (a locked byte cannot be read on Windows): another
    // program reads the whole table meanwhile.
    EXPECT_EQ(testsupport::dumpTable(m_dir.path() / "CUSTOMER.DB").rows.size(), 12u);
    child->kill();
    auto again = openTable(m_dir.path(), "CUSTOMER", {50ms, LockScope::Block});
    EXPECT_NO_THROW(again->edit());
}

// A block whose rows were posted stays locked after the cursor leaves it, until the journal
// step holding them commits (at cancel() here): no other process reads them before they are in
// the table. Guards L3, W4 and J4, and P1: the other edit() re-reads the posted row.
TEST_F(LockTest, BlockScopeKeepsABlockUntilItsPostedRowsAreInTheTable) {
    auto pass = openTable(m_dir.path(), "CUSTOMER", {50ms, LockScope::Block});
    auto other = openTable(m_dir.path(), "CUSTOMER", kShortWait);
    const std::size_t lastName = columnIndex(*pass, "Last Name");
    pass->edit();
    pass->post({{lastName, std::string("Silva")}});
    EXPECT_EQ(engineErrorOf([&] { other->edit(); }).rfind(kLocked, 0), 0u);
    for (int row = 0; row < 4; ++row) {
        pass->next();
        pass->edit();
        pass->post({});
    }
    pass->next();  // into the second block
    EXPECT_EQ(engineErrorOf([&] { other->edit(); }).rfind(kLocked, 0), 0u);
    pass->edit();
    pass->cancel();  // commits the step and releases every lock
    other->edit();
    EXPECT_EQ(other->value(lastName), "Silva");
    other->cancel();
}

// A block in which nothing was posted is released as soon as the cursor leaves it. Guards L3.
TEST_F(LockTest, BlockScopeReleasesABlockWithNothingPostedWhenTheCursorLeavesIt) {
    auto pass = openTable(m_dir.path(), "CUSTOMER", {50ms, LockScope::Block});
    auto other = openTable(m_dir.path(), "CUSTOMER", kShortWait);
    pass->edit();
    pass->post({});
    EXPECT_EQ(engineErrorOf([&] { other->edit(); }).rfind(kLocked, 0), 0u);
    for (int row = 0; row < 5; ++row) {
        pass->next();
    }
    pass->edit();  // the second block
    EXPECT_NO_THROW(other->edit());
}

// The block is re-read when its lock is taken: rows changed before that are seen. Guards L3 and
// P2.
TEST_F(LockTest, BlockScopeRereadsTheBlockWhenItsLockIsTaken) {
    const fs::path table = m_dir.path() / "CUSTOMER.DB";
    auto cursor = openTable(m_dir.path(), "CUSTOMER", {50ms, LockScope::Block});
    std::string bytes = readFile(table);
    bytes.replace(bytes.find("1020Fenton"), 10, "1020Fentom");
    writeFile(table, bytes);
    cursor->edit();
    cursor->cancel();
    cursor->next();
    EXPECT_EQ(cursor->value(columnIndex(*cursor, "Last Name")), "Fentom");
}

// Guards L2 and P1: edit() waits, a bounded while, for the row to be released.
TEST_F(LockTest, EditWaitsForARowThatIsReleasedInTime) {
    auto holder = openTable(m_dir.path(), "CUSTOMER");
    holder->edit();
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        holder->cancel();
    });
    auto waiter = openTable(m_dir.path(), "CUSTOMER", DriverOptions{5000ms});
    EXPECT_NO_THROW(waiter->edit());
    release.join();
}

// Each open table has its own lock owner, also within one process; post, cancel and close
// release the row. Guards L1, L2 and P1.
TEST_F(LockTest, PostCancelAndCloseReleaseTheRow) {
    auto first = openTable(m_dir.path(), "CUSTOMER", kShortWait);
    auto second = openTable(m_dir.path(), "CUSTOMER", kShortWait);
    const std::size_t lastName = columnIndex(*first, "Last Name");

    first->edit();
    EXPECT_EQ(engineErrorOf([&] { second->edit(); }).rfind(kLocked, 0), 0u);
    first->post({{lastName, std::string("Silva")}});
    second->edit();
    EXPECT_EQ(second->value(lastName), "Silva");  // edit re-read the posted row
    EXPECT_EQ(engineErrorOf([&] { first->edit(); }).rfind(kLocked, 0), 0u);
    second->cancel();
    first->edit();
    first->close();
    EXPECT_NO_THROW(second->edit());
}

// Guards L1: the table's own lock byte (RowLock.h).
TEST_F(LockTest, TableHeldExclusivelyCannotBeOpened) {
    {
        const files::File holder((m_dir.path() / "CUSTOMER.DB").string(),
                                 files::File::Mode::ReadWrite);
        ASSERT_TRUE(
            files::tryLock(holder, {files::kTableLockOffset, 1}, files::LockKind::Exclusive));
        const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "CUSTOMER"); });
        EXPECT_EQ(error.rfind(paradox::texts::kExclusiveUse, 0), 0u) << error;
    }
    EXPECT_NO_THROW(openTable(m_dir.path(), "CUSTOMER"));
}

// The locks a step set aside are released together: exactly them, adjoining ones possibly in
// one call, and never a lock of the same open file beside them. Guards L1 and L3.
TEST_F(LockTest, LocksReleasedTogetherAreExactlyThoseNamed) {
    const std::string table = (m_dir.path() / "CUSTOMER.DB").string();
    const files::File holder(table, files::File::Mode::ReadWrite);
    const files::File other(table, files::File::Mode::ReadWrite);
    const auto range = [](files::FileOffset from, files::FileOffset length) {
        return files::LockRange{files::kRowLockBase + from, length};
    };
    // Two that adjoin, then one after a gap that the same open file holds a lock on.
    const std::vector<files::LockRange> released = {range(0, 2048), range(2048, 2048),
                                                    range(6144, 2048)};
    const files::LockRange kept = range(4096, 2048);
    for (const files::LockRange& lock : released) {
        ASSERT_TRUE(files::tryLock(holder, lock, files::LockKind::Exclusive));
    }
    ASSERT_TRUE(files::tryLock(holder, kept, files::LockKind::Exclusive));
    files::unlockAll(holder, released);
    for (const files::LockRange& lock : released) {
        EXPECT_TRUE(files::tryLock(other, lock, files::LockKind::Exclusive));
        files::unlock(other, lock);
    }
    EXPECT_FALSE(files::tryLock(other, kept, files::LockKind::Exclusive));
}

// A child rewrites every row over and over, alternating two values of the same length, and
// is killed at a random moment. Whatever the moment, the table opens and every row holds its
// original value or one of the two, never a mix. Guards C2 and J5, and L1: the dead child's locks
// are gone.
TEST_F(LockTest, KillDuringAPassLeavesEveryRowOldOrNew) {
    makeContacts(m_dir.path());
    std::vector<data::FieldValue> original;
    {
        auto cursor = openTable(m_dir.path(), "CONTACTS");
        for (std::int64_t row = 0; row < cursor->recordCount(); ++row) {
            original.push_back(cursor->value(columnIndex(*cursor, "Phone")));
            cursor->next();
        }
    }
    const std::string one(15, '1');
    const std::string two(15, '2');
    std::size_t rewritten = 0;
    const auto phoneRewriter = [&](int round) {
        const LockScope scope = round % 2 == 0 ? LockScope::Row : LockScope::Block;
        // Killed during a later pass, however slow the machine (or a sanitizer) makes the first.
        // Named piece by piece: GCC 12 at -O3 takes "..." + std::string&& for an overlapping copy
        // (a false -Wrestrict).
        fs::path firstPassDone = m_dir.path() / "first-pass-";
        firstPassDone += std::to_string(round);
        return ChildToKill{"rewrite-phones",
                           {m_dir.path().string(), scopeName(scope), firstPassDone.string()},
                           firstPassDone};
    };
    const auto checkRows = [&](int round) {
        auto cursor = openTable(m_dir.path(), "CONTACTS");
        const std::size_t phone = columnIndex(*cursor, "Phone");
        for (std::size_t row = 0; row < original.size(); ++row) {
            const auto value = cursor->value(phone);
            EXPECT_TRUE(value == original[row] || value == one || value == two)
                << "round " << round << " row " << row << ": " << value.value_or("(null)");
            rewritten += value == one || value == two;
            cursor->next();
        }
    };
    ASSERT_NO_FATAL_FAILURE(killAtRandomMoments(12345, 20000, phoneRewriter, checkRows));
    EXPECT_GT(rewritten, 0u);
}

// A child runs block-scope passes (3 KiB blocks after a 2 KiB header, so some rows' writes
// cross a page boundary) that put every row in one of two states, changing two fields of each,
// and is killed at a random moment after its first pass: once the table is opened again, every
// row is wholly in one of the two. Guards C1, C2 and J5.
TEST(KillTest, KillDuringABlockScopePassLeavesEveryRowWhole) {
    testsupport::TempDir dir;
    const fs::path table = dir.path() / "Cad_Clientes.DB";
    std::vector<testsupport::Row> original;
    for (int i = 0; i < 400; ++i) {
        char cliente[12];
        std::snprintf(cliente, sizeof cliente, "%04d", i);
        original.push_back({cliente, std::to_string(1000 + i), "", "Cliente " + std::to_string(i)});
    }
    testsupport::makeTable(dir.path(), "Cad_Clientes", "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40",
                           original, {"--block-size", "3"});
    const auto registerRewriter = [&](int round) {
        // Killed during a later pass, however slow the machine (or a sanitizer) makes the first:
        // a pass commits its one step only at close.
        fs::path firstPassDone = dir.path() / "first-pass-";
        firstPassDone += std::to_string(round);
        return ChildToKill{
            "rewrite-register", {dir.path().string(), firstPassDone.string()}, firstPassDone};
    };
    const auto checkRows = [&](int round) {
        // The next open undoes the journal step the kill stopped (J5).
        openTable(dir.path(), "Cad_Clientes")->close();

        std::string report;
        EXPECT_TRUE(testsupport::checkTable(table, &report)) << report;
        const auto rows = testsupport::dumpTable(table).rows;
        ASSERT_EQ(rows.size(), original.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            bool whole = false;  // the first pass put every row in a state
            for (const auto& [cgc, tipo] : kRegisterStates) {
                const testsupport::Row state{original[i][0], cgc, tipo, original[i][3]};
                whole = whole || rows[i] == state;
            }
            EXPECT_TRUE(whole) << "round " << round << " row " << i << ": " << rows[i][1] << " "
                               << rows[i][2];
        }
    };
    ASSERT_NO_FATAL_FAILURE(killAtRandomMoments(4321, 200000, registerRewriter, checkRows));
}

}  // namespace
}  // namespace paradox::test
