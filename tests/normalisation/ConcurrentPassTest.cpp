// Passes over one Paradox register from several processes at once, and a pass while another
// process rewrites rows: no update is lost, no row is torn, the table stays valid.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "normalisation/DocumentRules.h"
#include "normalisation/Register.h"
#include "platform/data/Errors.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/ParadoxRegister.h"

namespace {

using testsupport::Row;

constexpr int kRows = 3000;

std::string code(int i) {
    char text[12];
    std::snprintf(text, sizeof text, "%04d", i + 1);
    return text;
}

std::vector<Row> registerRows() {
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({code(i), std::to_string(10000000000LL + i * 13LL), "", "Nome"});
    }
    return rows;
}

// What a pass leaves for a stored CGC and an empty Tipo.
Row treated(const std::string& cliente, const std::string& cgc) {
    const auto documento = normalisation::normalizarDocumento(cgc);
    return {cliente, documento.written,
            std::string(1, normalisation::personTypeLetter(documento.kind)), "Nome"};
}

// Runs `work` in a child process; the child's exit status says whether it succeeded.
template <typename Work>
pid_t spawn(Work work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        try {
            status = work();
        } catch (const data::EngineError&) {
            status = 3;  // a lock held past the wait: the caller decides
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

class ConcurrentPassTest : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeTable(m_dir.path(), normalisation::Register::kTableName,
                               testsupport::kRegisterFields, registerRows());
    }
    std::filesystem::path dbFile() const { return m_dir.path() / "Cad_Clientes.DB"; }
    void expectValid() {
        std::string report;
        EXPECT_TRUE(testsupport::checkTable(dbFile(), &report)) << report;
    }
    testsupport::TempDir m_dir;
};

// Guards P1, L1 and L2 of the Paradox driver's design note (ParadoxDriver.cpp).
TEST_F(ConcurrentPassTest, TwoProgramsPassingAtOnceLeaveEveryRowTreatedOnce) {
    auto passOnce = [this] {
        testsupport::ParadoxRegister reg(m_dir.path());
        reg.pass();
        return 0;
    };
    const pid_t first = spawn(passOnce);
    const pid_t second = spawn(passOnce);
    EXPECT_EQ(exitStatus(first), 0);
    EXPECT_EQ(exitStatus(second), 0);

    const auto rows = testsupport::dumpTable(dbFile()).rows;
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    const auto before = registerRows();
    for (int i = 0; i < kRows; ++i) {
        ASSERT_EQ(rows[i], treated(before[i][0], before[i][1])) << "row " << i;
    }
    expectValid();
}

// Guards P1 and L2 of the Paradox driver's design note.
TEST_F(ConcurrentPassTest, APassWhileAnotherProcessRewritesRowsLosesNoUpdate) {
    // The writer rewrites every 7th row with a new bare CPF, again and again, and records each
    // value it posted; the pass runs meanwhile. Whatever the interleaving, a final pass must
    // leave each row as the treatment of the last value written to it.
    const auto log = m_dir.path() / "writer.log";
    const pid_t writer = spawn([this, &log] {
        testsupport::ParadoxRegister reg(m_dir.path());
        std::ofstream out(log);
        long long serial = 0;
        for (int round = 0; round < 3; ++round) {
            reg.clientes.open();
            for (int i = 0; i < kRows; ++i, reg.clientes.next()) {
                if (i % 7 != round) {
                    continue;
                }
                const std::string value = std::to_string(90000000000LL + ++serial);
                try {
                    reg.clientes.edit();
                    reg.cgc.setAsString(value);
                    reg.clientes.post();
                    out << i << '\t' << value << '\n' << std::flush;
                } catch (const data::EngineError&) {
                    reg.clientes.cancel();  // held by the pass past the wait: not written
                }
            }
            reg.clientes.close();
        }
        return 0;
    });
    const pid_t pass = spawn([this] {
        testsupport::ParadoxRegister reg(m_dir.path());
        reg.pass();
        return 0;
    });
    EXPECT_EQ(exitStatus(writer), 0);
    const int passStatus = exitStatus(pass);
    EXPECT_TRUE(passStatus == 0 || passStatus == 3) << passStatus;

    testsupport::ParadoxRegister last(m_dir.path());
    last.pass();

    std::map<int, std::string> lastWritten;
    std::ifstream in(log);
    int row;
    std::string value;
    while (in >> row >> value) {
        lastWritten[row] = value;
    }
    EXPECT_FALSE(lastWritten.empty());
    const auto before = registerRows();
    const auto rows = testsupport::dumpTable(dbFile()).rows;
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
        const auto written = lastWritten.find(i);
        const std::string cgc = written == lastWritten.end() ? before[i][1] : written->second;
        ASSERT_EQ(rows[i], treated(before[i][0], cgc)) << "row " << i;
    }
    expectValid();
}

// Guards P1 of the Paradox driver's design note: the waiting edit() re-reads the row.
TEST_F(ConcurrentPassTest, AValueWrittenWhileThePassWaitsForTheRowIsTheOneTreated) {
    // Another program holds the first row when the pass starts, then writes a new number into
    // it and lets go: the pass must treat the new number, not the one it saw on opening.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = spawn([this, &ready] {
        testsupport::ParadoxRegister reg(m_dir.path());
        reg.clientes.open();
        reg.clientes.edit();
        (void)!::write(ready[1], "x", 1);
        ::usleep(500 * 1000);  // the pass has opened the table and waits for the row
        reg.cgc.setAsString("16727230000197");
        reg.clientes.post();
        reg.clientes.close();
        return 0;
    });
    char signal;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    testsupport::ParadoxRegister reg(m_dir.path());
    reg.pass();
    EXPECT_EQ(exitStatus(other), 0);

    const auto rows = testsupport::dumpTable(dbFile()).rows;
    EXPECT_EQ(rows[0], (Row{code(0), "16.727.230/0001-97", "J", "Nome"}));
    expectValid();
}

}  // namespace
