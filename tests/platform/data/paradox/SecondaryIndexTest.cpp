// Secondary indexes: which index holds each field, read from the index headers; an index file
// that is damaged or not an index keeps the table shut. That a post to a field an index lists,
// maintained or not, single or composite, is refused and writes nothing is a case of the refusal
// table in WriteTest.cpp.

#include <gtest/gtest.h>

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileTexts.h"
#include "platform/data/paradox/Header.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/data/paradox/TableFamily.h"
#include "tests/platform/data/paradox/TableFiles.h"

namespace fs = std::filesystem;

namespace paradox::test {
namespace {

class SecondaryIndexTest : public ::testing::Test {
  protected:
    TempDir m_dir;
};

// Whether a field is indexed is read from the index header's field numbers; an index whose
// field names and numbers disagree is damaged, and the table is not opened. Guards W3.
TEST_F(SecondaryIndexTest, AnIndexWhoseFieldNamesAndNumbersDisagreeIsRefusedAsDamaged) {
    makeIndexedCustomer(m_dir.path());
    const fs::path index = m_dir.path() / "CUSTOMER.X05";
    std::string bytes = readFile(index);
    const std::size_t at = bytes.find(std::string("City\0", 5), 0x78);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, "Cxty");
    writeFile(index, bytes);
    const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "CUSTOMER"); });
    EXPECT_NE(error.find("CUSTOMER.X05"), std::string::npos) << error;
    EXPECT_NE(error.find("o seu campo 1 (\"Cxty\") aparece como o campo 5 da tabela"),
              std::string::npos)
        << error;
}

// Each field an index lists is its field, not only the one it starts with; the key fields are
// the primary index's. Guards W3.
TEST_F(SecondaryIndexTest, EachFieldIsNamedWithTheIndexThatHoldsIt) {
    testsupport::makeTable(m_dir.path(), "fk4", "ID:A4:key,FK1:A4,B1:A4,FK:A4",
                           {{"0001", "a", "b", "c"}}, {"--index", "FK1+FK"});
    const TableFamily family = findFamily(m_dir.path().string(), "fk4");
    const Header header = readHeader(files::File(family.tablePath, files::File::Mode::ReadOnly));
    EXPECT_EQ(indexOfEachField(family, header),
              (std::vector<std::string>{"fk4.PX", "fk4.XG0", "", "fk4.XG0"}));
}

// Writing an indexed field's own value again is allowed, and writes nothing. Guards W2 and W3:
// only a change of an indexed field is refused.
TEST_F(SecondaryIndexTest, IndexedFieldMayBeWrittenWithItsOwnValue) {
    makeIndexedCustomer(m_dir.path());
    const auto before = snapshot(m_dir.path());
    auto cursor = openTable(m_dir.path(), "CUSTOMER");
    cursor->edit();
    cursor->post({{columnIndex(*cursor, "City"), std::string("Santa Cruz")}});
    cursor->close();
    EXPECT_EQ(snapshot(m_dir.path()), before);
}

TEST_F(SecondaryIndexTest, IndexFilesThatAreNotIndexesAreRefused) {
    for (const std::string name : {"CUSTOMER.PX", "CUSTOMER.X05"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        makeIndexedCustomer(dir.path());
        std::string text = "2024-06-06 12:00 tracker started\n";
        text.append(200, '.');
        writeFile(dir.path() / name, text);
        const std::string error = engineErrorOf([&] { openTable(dir.path(), "CUSTOMER"); });
        EXPECT_NE(error.find(files::texts::fileLine((dir.path() / name).string())),
                  std::string::npos)
            << error;
    }
}

}  // namespace
}  // namespace paradox::test
