#pragma once
// Fixtures for the Paradox driver tests: tables made by the table maker in a private temporary
// directory, whole-file snapshots, and small byte edits that build damaged or unusual tables
// from them. The corpus tests alone copy tables of the corpus (never written in place).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/Errors.h"
#include "platform/data/files/FileCalls.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "tests/support/ParadoxFixture.h"

namespace paradox::test {

std::filesystem::path corpusDir();

using TempDir = testsupport::TempDir;

// The tables the driver tests write on, made in `dir` by the table maker.
//
// CUSTOMER: keyed on "Customer #" (A4), code page 850, 2 KiB blocks of 5 records of 372 bytes,
// 12 rows, the first two 1015 Elkins and 1020 Fenton. In a record "Last Name" (A15) starts at
// byte 4, "City" (A15) at 64, "Credit Card #" (A20) at 103, and "X" (A1) is the last byte. The
// first row's City is "Santa Cruz". `options` go to the maker, e.g. {"--index", "City"}.
void makeCustomer(const std::filesystem::path& dir);
void makeCustomer(const std::filesystem::path& dir, const std::vector<std::string>& options);
// CUSTOMER with a maintained index on City (field 5: CUSTOMER.X05) and a composite one on
// State and Zip (CUSTOMER.XG0).
void makeIndexedCustomer(const std::filesystem::path& dir);
// CONTACTS: unkeyed, code page 437, 2 KiB header and blocks, records of 75 bytes of four alpha
// fields ("Phone", A15, at byte 60), 55 rows in blocks 1, 2 and 3 chained in that order.
void makeContacts(const std::filesystem::path& dir);
// AMOUNT: keyed on two fields, "Invoice" (A6) and then "Customer #" (A4).
void makeAmount(const std::filesystem::path& dir);
// STORE: keyed on "Store" (A4), 4 rows, with a date field "Opened".
void makeStore(const std::filesystem::path& dir);

// Copies every file of the corpus folder `folder` whose stem is `stem` (any case) into `to`,
// with write permission; an empty stem copies the whole folder.
void copyFamily(const std::string& folder, const std::string& stem,
                const std::filesystem::path& to);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

// Every regular file of a directory with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir);

// Little-endian patches of a file, as the format describes its words.
void patchByte(const std::filesystem::path& file, std::size_t at, std::uint8_t value);
void patchWord(const std::filesystem::path& file, std::size_t at, std::uint16_t value);
std::uint16_t readWord(const std::filesystem::path& file, std::size_t at);
std::uint32_t readDword(const std::filesystem::path& file, std::size_t at);

// The path of the file open as `handle` ("" when the system does not tell).
std::string pathOfHandle(files::FileHandle handle);

// Opens `table` in `dir` through the driver, as the engine does, `mode` as it says; for a change
// of `changeableFields` only when it names any.
std::unique_ptr<data::TableCursor> openTable(const std::filesystem::path& dir,
                                             const std::string& table, DriverOptions options = {},
                                             data::OpenMode mode = data::OpenMode::ReadWrite,
                                             const std::vector<std::string>& changeableFields = {});

// The column's index by name; fails the test when absent.
std::size_t columnIndex(const data::TableCursor& cursor, const std::string& name);

// The message of the EngineError that `action` raises ("" when it raises none).
template <typename Action>
std::string engineErrorOf(Action&& action) {
    try {
        action();
    } catch (const data::EngineError& error) {
        return error.what();
    }
    return "";
}

}  // namespace paradox::test
