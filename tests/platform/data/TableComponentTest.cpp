// The table component's edit over a real Paradox register (made by the table maker, read back by
// the dumper): what a field reads while the row is edited, and what a refused post leaves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/ParadoxRegister.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::Row;

// The program's register with two more components, on CGC and Nome, that cut values at 30 and
// 60 characters, beyond the columns' 20 and 40: a value between the two is refused by the post.
struct WideRegister : testsupport::ParadoxRegister {
    using ParadoxRegister::ParadoxRegister;
    data::TStringField longCgc{clientes, "TClientesCGCLongo", "CGC", 30};
    data::TStringField longNome{clientes, "TClientesNomeLongo", "Nome", 60};
};

class TableComponentTest : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::makeTable(m_dir.path(), normalisation::Register::kTableName,
                               "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40",
                               {{"0001", "39053344705", "", "Jo\xC3\xA3o"},
                                {"0002", "16727230000197", "J", "Empresa"}});
    }
    std::vector<Row> rows() const {
        return testsupport::dumpTable(m_dir.path() / "Cad_Clientes.DB").rows;
    }
    testsupport::TempDir m_dir;
};

TEST_F(TableComponentTest, AFieldReadsAsTheRowHoldsItUntilItIsSet) {
    WideRegister reg(m_dir.path());
    reg.clientes.open();
    reg.clientes.edit();
    EXPECT_EQ(reg.cgc.asString(), "39053344705");
    EXPECT_TRUE(reg.tipo.isNull());
    reg.tipo.setAsString("F");
    EXPECT_FALSE(reg.tipo.isNull());
    EXPECT_EQ(reg.tipo.asString(), "F");
    EXPECT_EQ(reg.cgc.asString(), "39053344705") << "setting one field leaves the others";
    reg.clientes.cancel();
    EXPECT_TRUE(reg.tipo.isNull()) << "a cancelled edit reads the row again";
    reg.clientes.next();
    reg.clientes.edit();
    EXPECT_EQ(reg.tipo.asString(), "J") << "the next edit starts from its own row";
    reg.clientes.close();
    EXPECT_EQ(rows()[0][2], "");
}

TEST_F(TableComponentTest, ARefusedPostKeepsEveryValueSetForTheNextPost) {
    WideRegister reg(m_dir.path());
    reg.clientes.open();
    reg.clientes.edit();
    reg.tipo.setAsString("F");
    reg.longCgc.setAsString("390.533.447-05 (antigo)");
    try {
        reg.clientes.post();
        FAIL() << "a value longer than the column was posted";
    } catch (const data::EngineError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with(data::kValueTooLong)) << error.what();
    }
    EXPECT_EQ(reg.clientes.state(), data::DataSetState::Edit);
    EXPECT_EQ(reg.longCgc.asString(), "390.533.447-05 (antigo)");
    EXPECT_EQ(reg.tipo.asString(), "F");

    reg.longCgc.setAsString("390.533.447-05");
    reg.clientes.post();
    reg.clientes.close();
    EXPECT_EQ(rows()[0], (Row{"0001", "390.533.447-05", "F", "Jo\xC3\xA3o"}));
    EXPECT_EQ(rows()[1], (Row{"0002", "16727230000197", "J", "Empresa"}));
}

TEST_F(TableComponentTest, ARefusedPostLeavesTheRowAsStored) {
    WideRegister reg(m_dir.path());
    reg.clientes.open();
    reg.clientes.edit();
    reg.cgc.setAsString("390.533.447-05");  // accepted, before the field that is refused
    reg.longNome.setAsString(std::string(50, 'x'));
    EXPECT_THROW(reg.clientes.post(), data::EngineError);
    reg.clientes.cancel();
    EXPECT_EQ(reg.cgc.asString(), "39053344705") << "the refused post changed the row read";
    reg.clientes.close();
    EXPECT_EQ(rows()[0], (Row{"0001", "39053344705", "", "Jo\xC3\xA3o"}));
}

// The component's own checks speak Portuguese after its name; the texts it keeps as they were
// given stay word for word.
TEST_F(TableComponentTest, ItsOwnChecksArePortugueseAndTheKeptTextsStay) {
    const auto errorOf = [](auto&& action) {
        try {
            action();
        } catch (const data::DatabaseError& error) {
            return std::string(error.what());
        }
        return std::string("<none>");
    };
    testsupport::ParadoxRegister reg(m_dir.path());
    EXPECT_EQ(errorOf([&] { reg.clientes.edit(); }),
              "TClientes: N\xE3o \xE9 poss\xEDvel fazer esta opera\xE7\xE3o com a tabela fechada");
    reg.clientes.open();
    EXPECT_EQ(errorOf([&] { reg.clientes.setTableName("Outra"); }),
              "TClientes: N\xE3o \xE9 poss\xEDvel fazer esta opera\xE7\xE3o com a tabela aberta");
    EXPECT_EQ(errorOf([&] { reg.cgc.setAsString("1"); }),
              "TClientes: A tabela n\xE3o est\xE1 em modo de edi\xE7\xE3o ou inclus\xE3o");
    reg.clientes.close();

    data::TStringField missing{reg.clientes, "TClientesNada", "Nada", 10};
    EXPECT_EQ(errorOf([&] { reg.clientes.open(); }), "TClientes: Field 'Nada' not found");
}

}  // namespace

// The register's Cliente is read-only: setting it raises and writes nothing, and the fields that
// are not read-only are posted as ever.
TEST_F(TableComponentTest, TheRegistersReadOnlyFieldIsNeverWritten) {
    testsupport::ParadoxRegister reg(m_dir.path());
    data::TStringField nome{reg.clientes, "TClientesNome", "Nome", 40, true};
    reg.clientes.open();
    reg.clientes.edit();
    try {
        reg.cliente.setAsString("9999");
        ADD_FAILURE() << "a read-only field was set";
    } catch (const data::EngineError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("TClientes: O campo 'Cliente' \xE9 somente", 0),
                  0u)
            << error.what();
    }
    reg.cgc.setAsString("390.533.447-05");
    reg.clientes.post();
    reg.clientes.close();
    EXPECT_EQ(rows()[0], (Row{"0001", "390.533.447-05", "", "Jo\xC3\xA3o"}));
}
