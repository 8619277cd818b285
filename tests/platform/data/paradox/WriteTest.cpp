// Posting through the driver: only the changed field's bytes move, in their record, and
// every refusal leaves every file of the family byte-identical.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/paradox/FieldCodec.h"
#include "platform/data/paradox/Header.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/data/paradox/TableFamily.h"
#include "tests/platform/data/paradox/TableFiles.h"

namespace fs = std::filesystem;

namespace paradox::test {
namespace {

class WriteTest : public ::testing::Test {
  protected:
    // Makes a table with one of TableFiles' makers and returns the path of its .DB.
    fs::path make(void (*maker)(const fs::path&), const std::string& stem) {
        maker(m_dir.path());
        return m_dir.path() / (stem + ".DB");
    }

    // Edits the current row and posts one change.
    static void post(data::TableCursor& table, const std::string& column,
                     const data::FieldValue& value) {
        table.edit();
        table.post({{columnIndex(table, column), value}});
    }

    TempDir m_dir;
};

// CUSTOMER (code page 850): the first row's record starts with "1015Elkins"; "Last Name" (A15)
// starts 4 bytes into the record. Guards W1 and W2: only the changed field's bytes move, a post
// that changes nothing writes nothing, and no other file is written or made.
TEST_F(WriteTest, ChangesOnlyTheFieldBytesOfItsRecord) {
    const fs::path table = make(makeCustomer, "CUSTOMER");
    const auto before = snapshot(m_dir.path());
    const std::string original = readFile(table);
    const std::size_t record = original.find("1015Elkins");
    ASSERT_NE(record, std::string::npos);

    auto cursor = openTable(m_dir.path(), "customer");
    post(*cursor, "Last Name", "Silva");
    EXPECT_EQ(cursor->value(columnIndex(*cursor, "Last Name")), "Silva");
    cursor->next();
    post(*cursor, "Last Name", std::string("Fenton"));  // the same value: nothing written
    cursor->close();

    std::string expected = original;
    expected.replace(record + 4, 15, std::string("Silva") + std::string(10, '\0'));
    EXPECT_EQ(readFile(table), expected);
    auto after = snapshot(m_dir.path());
    after.erase(table.filename().string());
    auto unchanged = before;
    unchanged.erase(table.filename().string());
    EXPECT_EQ(after, unchanged);  // .PX and .VAL untouched, no file created

    auto reopened = openTable(m_dir.path(), "CUSTOMER");
    EXPECT_EQ(reopened->value(columnIndex(*reopened, "Last Name")), "Silva");
}

// Guards W2: each changed field is written whole, and nothing else of the record.
TEST_F(WriteTest, TwoFieldsOfARowAndNullsAreWrittenInOnePost) {
    const fs::path table = make(makeCustomer, "CUSTOMER");
    const std::string original = readFile(table);
    const std::size_t record = original.find("1015Elkins");

    auto cursor = openTable(m_dir.path(), "CUSTOMER");
    cursor->edit();
    cursor->post({{columnIndex(*cursor, "X"), std::nullopt},
                  {columnIndex(*cursor, "Credit Card #"), std::string("123")}});
    cursor->close();

    // "Credit Card #" (A20) starts at 4+15+15+30+15+2+10+12 = 103; "X" (A1) is the last byte.
    std::string expected = original;
    expected.replace(record + 103, 20, std::string("123") + std::string(17, '\0'));
    expected[record + 371] = '\0';
    EXPECT_EQ(readFile(table), expected);
}

TEST_F(WriteTest, TextIsStoredInTheTablesCodePage) {
    make(makeCustomer, "CUSTOMER");  // code page 850
    make(makeContacts, "CONTACTS");  // code page 437
    auto customers = openTable(m_dir.path(), "CUSTOMER");
    post(*customers, "City", std::string("S\xE3o Jo\xE3o"));  // "São João" in Windows-1252
    customers->close();
    EXPECT_NE(readFile(m_dir.path() / "CUSTOMER.DB").find("S\xC6o Jo\xC6o"), std::string::npos);
    auto reopened = openTable(m_dir.path(), "CUSTOMER");
    EXPECT_EQ(reopened->value(columnIndex(*reopened, "City")), "S\xE3o Jo\xE3o");

    auto contacts = openTable(m_dir.path(), "CONTACTS");
    post(*contacts, "Company", std::string("A\xE7o"));  // "Aço": 0x87 in 437
    contacts->close();
    EXPECT_NE(readFile(m_dir.path() / "CONTACTS.DB").find("A\x87o"), std::string::npos);
}

// Stored characters without a Windows-1252 form read as '?'; writing the value back as read
// must not replace them. Guards W2: a value as read changes nothing, so nothing is written.
TEST_F(WriteTest, WritingBackAValueAsReadKeepsCharactersWithoutAWindowsForm) {
    const fs::path table = make(makeContacts, "CONTACTS");
    auto first = openTable(m_dir.path(), "CONTACTS");
    const std::string company = first->value(columnIndex(*first, "Company")).value_or("");
    first->close();
    std::string bytes = readFile(table);
    const std::size_t at = bytes.find(company);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = '\xB3';  // a box-drawing line in code page 437
    writeFile(table, bytes);

    auto cursor = openTable(m_dir.path(), "CONTACTS");
    const auto asRead = cursor->value(columnIndex(*cursor, "Company"));
    ASSERT_FALSE(company.empty());
    std::string expected = company;
    expected.front() = '?';
    ASSERT_EQ(asRead, expected);
    post(*cursor, "Company", asRead);
    cursor->close();
    EXPECT_EQ(readFile(table), bytes);
}

// A refused row is named as the site's ERP shows it, whatever the types of its key: client
// 113826 of an autoincrement key, not the bytes it is stored in.
TEST_F(WriteTest, ARefusedRowIsNamedByItsKeyAsTheErpShowsIt) {
    struct Case {
        const char* name;
        const char* fields;
        testsupport::Row row;
        std::string key;
    };
    for (const Case& c : {
             Case{"autoincrement", "CdCliente:+:key,CGC:A5", {"113826", "1"}, "CdCliente = 113826"},
             Case{"long and short",
                  "Loja:I:key,Caixa:S:key,CGC:A5",
                  {"-70000", "3", "1"},
                  "Loja = -70000, Caixa = 3"},
             Case{"number and money",
                  "Peso:N:key,Valor:$:key,CGC:A5",
                  {"2.5", "1234.5", "1"},
                  "Peso = 2,5, Valor = 1234,50"},
             Case{"date and time",
                  "Dia:D:key,Hora:T:key,CGC:A5",
                  {"2024-01-31", "13:05:09", "1"},
                  "Dia = 31/01/2024, Hora = 13:05:09"},
             Case{"text", "Cliente:A6:key,CGC:A5", {"0002", "1"}, "Cliente = '0002'"},
         }) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        testsupport::makeTable(dir.path(), "Keys", c.fields, {c.row});
        auto cursor = openTable(dir.path(), "Keys");
        cursor->edit();
        const std::string error = engineErrorOf([&] {
            cursor->post({{columnIndex(*cursor, "CGC"), std::string("123456")}});
        });
        EXPECT_NE(error.find("\nChave: " + c.key + "\n"), std::string::npos) << error;
        cursor->cancel();
    }
}

// A table of a single-byte code page the program does not convert (866, DOS Cyrillic) is read
// and written as ASCII where its text is ASCII; the bytes the pass does not change stay as they
// are.
TEST_F(WriteTest, ASingleByteCodePageOfAsciiTextIsPassedByteExact) {
    testsupport::makeTable(m_dir.path(), "CP866", "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A10",
                           {{"0001", "39053344705", "", "Ivan"}});
    const fs::path table = m_dir.path() / "CP866.DB";
    std::string bytes = readFile(table);
    bytes[0x6A] = static_cast<char>(866 & 0xFF);  // the code page word, little-endian
    bytes[0x6B] = static_cast<char>(866 >> 8);
    writeFile(table, bytes);
    auto cursor = openTable(m_dir.path(), "CP866");
    EXPECT_EQ(cursor->value(columnIndex(*cursor, "Nome")), "Ivan");
    cursor->edit();
    cursor->post({{columnIndex(*cursor, "CGC"), std::string("390.533.447-05")},
                  {columnIndex(*cursor, "Tipo"), std::string("F")}});
    const std::string refused = engineErrorOf([&] {
        cursor->edit();
        cursor->post({{columnIndex(*cursor, "Nome"), std::string("\xC9rica")}});
    });
    EXPECT_EQ(refused.rfind(paradox::texts::kValueHoldsUnstorable, 0), 0u) << refused;
    cursor->cancel();
    cursor->close();

    std::string expected = bytes;
    const std::size_t cgc = expected.find("39053344705");
    ASSERT_NE(cgc, std::string::npos);
    expected.replace(cgc, 14, "390.533.447-05");
    expected[cgc + 20] = 'F';
    EXPECT_EQ(readFile(table), expected) << "only the two fields the pass wrote changed";
}

// A code page the program neither converts nor reads as ASCII is refused, naming the code pages
// it handles and what to do.
TEST_F(WriteTest, AnUnhandledCodePageNamesTheHandledOnes) {
    testsupport::makeTable(m_dir.path(), "CP936", "Cliente:A4:key,CGC:A20", {{"0001", "1"}});
    const fs::path table = m_dir.path() / "CP936.DB";
    std::string bytes = readFile(table);
    bytes[0x6A] = static_cast<char>(936 & 0xFF);
    bytes[0x6B] = static_cast<char>(936 >> 8);
    writeFile(table, bytes);
    const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "CP936"); });
    EXPECT_EQ(error, std::string(paradox::texts::kCodePageNotConverted) + "\n" +
                         data::tableLine(table.string()) + "\n" +
                         paradox::texts::codePageLine(936) + "\n" + paradox::handledCodePages() +
                         "\n" + paradox::texts::kConvertCodePage);
    EXPECT_NE(error.find("866"), std::string::npos);
}

// An unkeyed table with a non-maintained index on its first field (case.X01).
void makeUnkeyedIndexed(const fs::path& dir) {
    testsupport::makeTable(dir, "case", "C:A10,D:A10", {{"one", "1"}, {"two", "2"}},
                           {"--index", "C"});
}

// A post the driver refuses: to a field of a key or an index, or a value the field cannot hold.
// Guards W3: every check comes before anything is noted; the refusal names the field, the row and
// what to do, and writes nothing.
struct Refusal {
    std::string name;
    void (*maker)(const fs::path&);
    std::string stem;
    std::string column;
    std::string value;
    std::vector<std::string> messageParts;
};

class RefusalTest : public WriteTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, WritesNothingAndExplains) {
    const Refusal& refusal = GetParam();
    refusal.maker(m_dir.path());
    const auto before = snapshot(m_dir.path());
    {
        auto cursor = openTable(m_dir.path(), refusal.stem);
        cursor->edit();
        const std::size_t column = columnIndex(*cursor, refusal.column);
        const std::string error = engineErrorOf([&] { cursor->post({{column, refusal.value}}); });
        for (const std::string& part : refusal.messageParts) {
            EXPECT_NE(error.find(part), std::string::npos) << error;
        }
        cursor->cancel();
        cursor->close();
    }
    EXPECT_EQ(snapshot(m_dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paradox, RefusalTest,
    ::testing::Values(
        Refusal{"PrimaryKey",
                makeCustomer,
                "CUSTOMER",
                "Customer #",
                "9999",
                {data::kKeyFieldChanged, data::fieldLine("Customer #"),
                 paradox::texts::indexLine("CUSTOMER.PX"),
                 data::keyLine({{"Customer #", "'1015'"}}), paradox::texts::kTakeOutOfKey}},
        Refusal{"SecondKeyField",
                makeAmount,
                "AMOUNT",
                "Customer #",
                "9999",
                {data::kKeyFieldChanged, paradox::texts::indexLine("AMOUNT.PX")}},
        Refusal{
            "TooLong",
            makeCustomer,
            "CUSTOMER",
            "Last Name",
            "Sixteen chars xx",
            // The wording itself, once: what is wrong, where, and what to do.
            {"O valor \xE9 mais longo que o campo.\nCampo: Last Name\nTamanho do campo: 15\n"
             "Tamanho do valor: 16\n",
             "\nChave: Customer # = '1015'\nPara continuar, aumente o campo Last Name para pelo "
             "menos 16 caracteres no programa que mant\xE9m o banco de dados e pressione o "
             "bot\xE3o de novo."}},
        Refusal{"NotInCodePage",
                makeContacts,
                "CONTACTS",
                "Company",
                "Euro \x80",
                {paradox::texts::kValueHoldsUnstorable, data::fieldLine("Company"),
                 paradox::texts::codePageLine(437)}},
        Refusal{"EmbeddedNul",
                makeContacts,
                "CONTACTS",
                "Company",
                std::string("a\0b", 3),
                {paradox::texts::kValueHoldsNul, data::fieldLine("Company")}},
        Refusal{"NotText",
                makeStore,
                "STORE",
                "Opened",
                "2024-01-01",
                {paradox::texts::kNotWritableAsText, data::fieldLine("Opened"),
                 paradox::texts::typeLine("Date")}},
        Refusal{"MaintainedIndex",
                makeIndexedCustomer,
                "CUSTOMER",
                "City",
                "Campinas",
                {data::kIndexedFieldChanged, data::fieldLine("City"),
                 paradox::texts::indexLine("CUSTOMER.X05"),
                 data::keyLine({{"Customer #", "'1015'"}}), paradox::texts::kRemoveFromIndex}},
        Refusal{"CompositeIndexFirstField",
                makeIndexedCustomer,
                "CUSTOMER",
                "State",
                "RJ",
                {data::kIndexedFieldChanged, data::fieldLine("State"),
                 paradox::texts::indexLine("CUSTOMER.XG0")}},
        Refusal{"CompositeIndexLaterField",
                makeIndexedCustomer,
                "CUSTOMER",
                "Zip",
                "20000-000",
                {data::kIndexedFieldChanged, data::fieldLine("Zip"),
                 paradox::texts::indexLine("CUSTOMER.XG0")}},
        // A non-maintained index of an unkeyed table counts as much as a maintained one.
        Refusal{"NonMaintainedIndex",
                makeUnkeyedIndexed,
                "case",
                "C",
                "x",
                {data::kIndexedFieldChanged, paradox::texts::indexLine("case.X01"),
                 "\n" + data::recordLine(1) + "\n"}}),
    [](const auto& info) { return info.param.name; });

// Guards W3: a refused post keeps the row.
TEST_F(WriteTest, RefusedPostKeepsTheRowInEditSoAValidPostCanFollow) {
    const fs::path table = make(makeCustomer, "CUSTOMER");
    auto cursor = openTable(m_dir.path(), "CUSTOMER");
    cursor->edit();
    const std::size_t lastName = columnIndex(*cursor, "Last Name");
    EXPECT_FALSE(engineErrorOf([&] { cursor->post({{lastName, std::string(16, 'x')}}); }).empty());
    cursor->post({{lastName, std::string("Souza")}});
    cursor->close();
    EXPECT_NE(readFile(table).find("1015Souza"), std::string::npos);
}

TEST_F(WriteTest, WriteProtectedTableOpensReadOnly) {
    const fs::path table = make(makeStore, "STORE");
    patchByte(table, 0x38, 1);
    const auto before = snapshot(m_dir.path());
    auto cursor = openTable(m_dir.path(), "STORE");
    EXPECT_TRUE(cursor->isReadOnly());
    EXPECT_EQ(engineErrorOf([&] { cursor->edit(); }).rfind(data::kTableReadOnly, 0), 0u);
    cursor->close();
    EXPECT_EQ(snapshot(m_dir.path()), before);
}

TEST_F(WriteTest, FileWithoutWritePermissionOpensReadOnly) {
#ifndef _WIN32
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write any file";
    }
#endif
    const fs::path table = make(makeStore, "STORE");
    fs::permissions(table, fs::perms::owner_read);
#ifdef _WIN32
    // Wine run by the superuser opens a read-only file for writing as its host does.
    const HANDLE probe = CreateFileW(table.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "this system lets the user write a read-only file";
    }
#endif
    auto cursor = openTable(m_dir.path(), "STORE");
    EXPECT_TRUE(cursor->isReadOnly());
}

// Another process may have changed the row since it was read: edit re-reads it. Guards P2:
// nothing is written from a value read without the lock.
TEST_F(WriteTest, EditRereadsTheRow) {
    const fs::path table = make(makeCustomer, "CUSTOMER");
    auto cursor = openTable(m_dir.path(), "CUSTOMER");
    std::string bytes = readFile(table);
    bytes.replace(bytes.find("1015Elkins"), 10, "1015Elkinz");
    writeFile(table, bytes);
    const std::size_t lastName = columnIndex(*cursor, "Last Name");
    EXPECT_EQ(cursor->value(lastName), "Elkins");
    cursor->edit();
    EXPECT_EQ(cursor->value(lastName), "Elkinz");
}

// When another row now stands in the row's place (its key differs), or the block no longer
// reaches it, edit refuses rather than write into the wrong row.
TEST_F(WriteTest, EditRefusesARowThatMoved) {
    const fs::path table = make(makeCustomer, "CUSTOMER");
    auto cursor = openTable(m_dir.path(), "CUSTOMER");
    std::string bytes = readFile(table);
    bytes.replace(bytes.find("1015Elkins"), 4, "1016");
    writeFile(table, bytes);
    EXPECT_EQ(engineErrorOf([&] { cursor->edit(); }).rfind(data::kRowVanished, 0), 0u);
    // The failed edit holds no lock: a second cursor may edit the row.
    auto other = openTable(m_dir.path(), "CUSTOMER", {std::chrono::milliseconds(0)});
    other->edit();
}

}  // namespace
}  // namespace paradox::test
