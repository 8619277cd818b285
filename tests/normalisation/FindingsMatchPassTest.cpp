// The report's "written CGC" and "Tipo to fill" are what a pass then writes, row for row: the
// case table made into a register by the table maker, passed, and read back by the dumper.

#include <gtest/gtest.h>

#include "normalisation/ClientFindings.h"
#include "normalisation/Register.h"
#include "tests/normalisation/ClientCases.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/ParadoxRegister.h"

namespace {

TEST(FindingsMatchPassTest, WrittenCgcAndTipoToFillAreWhatThePassWrites) {
    testsupport::TempDir dir;
    std::vector<testsupport::Row> rows;
    for (const testcases::ClientCase& c : testcases::clientCases()) {
        rows.push_back({c.key, c.cgc.value_or(""), c.tipo.value_or(""), "Nome"});
    }
    testsupport::makeTable(dir.path(), normalisation::Register::kTableName,
                           testsupport::kRegisterFields, rows);
    testsupport::ParadoxRegister reg(dir.path());
    reg.pass();

    const testsupport::Dump after = testsupport::dumpTable(dir.path() / "Cad_Clientes.DB");
    ASSERT_EQ(after.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const testcases::ClientCase& c = testcases::clientCases()[i];
        SCOPED_TRACE(c.key);
        const normalisation::ClientFindings findings = normalisation::examineClient(c.cgc, c.tipo);
        const std::string& written = findings.write.documento.written;
        EXPECT_EQ(after.rows[i][1], written.empty() ? rows[i][1] : written);
        EXPECT_EQ(after.rows[i][2], findings.write.tipoFilled
                                        ? std::string(1, *findings.write.tipoFilled)
                                        : rows[i][2]);
    }
}

}  // namespace
