// The report says what the pass then does, refusals included: over registers made by the table
// maker the way real ones are (CGC in a maintained secondary index, Tipo in one, CGC in the key,
// CGC columns narrower than the written form, a write-protected table), tavelin-relatorio runs
// first, then the pass; the CSV's "interrompe" row, its reason and the count the summary gives
// before it are where, why and after how many rows the pass stops, and its "reescrito" rows are
// the rows the pass writes.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/data/Errors.h"
#include "tests/report/CaseTableReport.h"
#include "tests/report/ReportPrediction.h"
#include "tests/report/ReportProgram.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/ParadoxRegister.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using reporttest::Prediction;

struct RegisterCase {
    const char* name;
    const char* fields;
    std::vector<std::string> makeOptions;  // --index ...
    bool writeProtected;
    std::vector<testsupport::Row> rows;  // Cliente, CGC, Tipo
    Prediction expected;
};

std::ostream& operator<<(std::ostream& out, const RegisterCase& c) {
    return out << c.name;
}

// What the pass did: the key of the row it stopped at (empty when it ran through), the first
// line of its message, and the keys of the rows it changed.
struct PassOutcome {
    std::string stopKey;
    std::string firstLine;
    std::string message;
    std::set<std::string> written;
};

// The column of `name` in a dump.
std::size_t columnOf(const testsupport::Dump& dump, const std::string& name) {
    for (std::size_t i = 0; i < dump.fieldNames.size(); ++i) {
        if (dump.fieldNames[i] == name) {
            return i;
        }
    }
    ADD_FAILURE() << "no field " << name;
    return 0;
}

PassOutcome runPass(const fs::path& dir, const testsupport::Dump& before) {
    const std::size_t cliente = columnOf(before, "Cliente");
    const std::size_t cgc = columnOf(before, "CGC");
    const std::size_t tipo = columnOf(before, "Tipo");
    PassOutcome outcome;
    testsupport::ParadoxRegister reg(dir);
    std::int64_t done = 0;
    try {
        normalisation::normalizarCadastro(reg.clientes, reg.cgc, reg.tipo,
                                          [&](std::int64_t rows, std::int64_t) { done = rows; });
    } catch (const std::exception& error) {
        outcome.message = reporttest::utf8(error.what());
        outcome.firstLine = outcome.message.substr(0, outcome.message.find('\n'));
        outcome.stopKey = before.rows.at(std::size_t(done))[cliente];
    }
    const testsupport::Dump after = testsupport::dumpTable(dir / "Cad_Clientes.DB");
    for (std::size_t i = 0; i < before.rows.size(); ++i) {
        if (after.rows.at(i)[cgc] != before.rows[i][cgc] ||
            after.rows.at(i)[tipo] != before.rows[i][tipo]) {
            outcome.written.insert(after.rows[i][cliente]);
        }
    }
    return outcome;
}

class ReportPredictsThePass : public testing::TestWithParam<RegisterCase> {};

TEST_P(ReportPredictsThePass, WhereWhyAndAfterHowManyRowsThePassStops) {
    const RegisterCase& c = GetParam();
    testsupport::TempDir work;
    const fs::path dir = work.path() / "dados";
    fs::create_directories(dir);
    fs::create_directories(work.path() / "saida");
    testsupport::makeTable(dir, "Cad_Clientes", c.fields, c.rows, c.makeOptions);
    if (c.writeProtected) {
        reporttest::writeProtect(dir / "Cad_Clientes.DB");
    }
    work.write("Brivanto.ini", "[BDados]\r\nTipo=Standard\r\nCaminho=" + dir.string() + "\r\n");
    // The rows as the table holds them, in its order (a keyed table sorts them).
    const testsupport::Dump before = testsupport::dumpTable(dir / "Cad_Clientes.DB");

    const reporttest::ProgramRun run =
        reporttest::runReportProgram(work.path(), work.path() / "saida");
    ASSERT_EQ(run.status, 0) << run.output;
    const Prediction said = reporttest::predictionOf(
        reporttest::readCsv(reporttest::reportFile(work.path() / "saida", ".csv")), run.output);
    EXPECT_EQ(said, c.expected) << run.output;

    const PassOutcome pass = runPass(dir, before);
    EXPECT_EQ(pass.stopKey, said.stopKey) << pass.message;
    EXPECT_EQ(pass.firstLine, said.stopReason) << pass.message;
    EXPECT_EQ(std::int64_t(pass.written.size()), said.writtenBeforeStop);
    EXPECT_EQ(pass.written, said.rewritten);
    for (const std::string& reason : said.stopReasons) {
        EXPECT_NE(pass.message.find(reason), std::string::npos)
            << "every reason of the row at once: " << pass.message;
    }
}

using Rows = std::vector<testsupport::Row>;
constexpr const char* kKeyThenCgc = "Cliente:A4:key,CGC:A20,Tipo:A1";
// The CSV's text is UTF-8.
const std::string kTooLong = reporttest::utf8(data::kValueTooLong);
const std::string kIndexed = reporttest::utf8(data::kIndexedFieldChanged);
const std::string kKey = reporttest::utf8(data::kKeyFieldChanged);
const std::string kReadOnly = "TClientes: Cannot modify a read-only dataset.";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    MadeRegisters, ReportPredictsThePass,
    testing::Values(
        RegisterCase{"NothingStops", kKeyThenCgc, {}, false,
                     Rows{{"0001", "39053344705", ""}, {"0002", "16727230000197", "J"},
                          {"0003", "abc", ""}, {"0004", "390.533.447-05", "F"}},
                     {"", "", {}, 2, {"0001", "0002"}, {}}},
        // Filling "Tipo" leaves the indexed "CGC" as it is: that row is written.
        RegisterCase{"CgcInAMaintainedIndex", kKeyThenCgc, {"--index", "CGC"}, false,
                     Rows{{"0001", "390.533.447-05", ""}, {"0002", "39053344705", "F"},
                          {"0003", "abc", ""}, {"0004", "16727230000197", ""}},
                     {"0002", kIndexed, {kIndexed}, 1, {"0001"}, {"0002", "0004"}}},
        RegisterCase{"TipoInAnIndex", kKeyThenCgc, {"--index", "Tipo"}, false,
                     Rows{{"0001", "39053344705", "F"}, {"0002", "390.533.447-05", ""},
                          {"0003", "52998224725", "F"}},
                     {"0002", kIndexed, {kIndexed}, 1, {"0001"}, {"0002"}}},
        RegisterCase{"CgcInTheKey", "CGC:A20:key,Cliente:A4,Tipo:A1", {}, false,
                     Rows{{"11.222.333/0001-81", "0001", "J"}, {"39053344705", "0002", "F"},
                          {"52998224725", "0003", "F"}},
                     {"0002", kKey, {kKey}, 0, {}, {"0002", "0003"}}},
        RegisterCase{"CgcOf13", "Cliente:A4:key,CGC:A13,Tipo:A1", {}, false,
                     Rows{{"0001", "abc", ""}, {"0002", "39053344705", ""},
                          {"0003", "1672723000019", ""}},
                     {"0002", kTooLong, {kTooLong}, 0, {}, {"0002"}}},
        RegisterCase{"CgcOf14", "Cliente:A4:key,CGC:A14,Tipo:A1", {}, false,
                     Rows{{"0001", "39053344705", ""}, {"0002", "390.533.447-05", ""},
                          {"0003", "16727230000197", ""}, {"0004", "52998224725", ""},
                          {"0005", "11222333000181", "J"}},
                     {"0003", kTooLong, {kTooLong}, 2, {"0001", "0002"}, {"0003", "0005"}}},
        RegisterCase{"CgcOf15", "Cliente:A4:key,CGC:A15,Tipo:A1", {}, false,
                     Rows{{"0001", "39053344705", ""}, {"0002", "11222333000181", "J"},
                          {"0003", "52998224725", ""}},
                     {"0002", kTooLong, {kTooLong}, 1, {"0001"}, {"0002"}}},
        // Too narrow and indexed: both reasons in the one message.
        RegisterCase{"CgcOf14InAnIndex", "Cliente:A4:key,CGC:A14,Tipo:A1", {"--index", "CGC"}, false,
                     Rows{{"0001", "390.533.447-05", "F"}, {"0002", "16727230000197", ""}},
                     {"0002", kTooLong, {kTooLong, kIndexed}, 0, {}, {"0002"}}},
        // Refused at the first row's edit, whether that row needs a change or not.
        RegisterCase{"WriteProtected", kKeyThenCgc, {}, true,
                     Rows{{"0001", "390.533.447-05", "F"}, {"0002", "39053344705", ""}},
                     {"0001", kReadOnly, {kReadOnly}, 0, {}, {"0001"}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
