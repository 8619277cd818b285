#pragma once
// Paradox tables for tests, made and read back by the developer tools paradox-make and
// paradox-dump: an implementation of the format independent of the driver under test.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace testsupport {

using Row = std::vector<std::string>;  // UTF-8 cells; an empty cell is null

// Runs paradox-make: `fields` as "Cliente:A4:key,CGC:A20,Tipo:A1"; extra options (block size,
// code page) go before the arguments.
void makeTable(const std::filesystem::path& dir, const std::string& table,
               const std::string& fields, const std::vector<Row>& rows,
               const std::vector<std::string>& options = {});

// A register for a long pass that ends in an error, in the columns of kRegisterOfARefusedEnd:
// `count` rows with a CPF to write, the last one instead with a CNPJ whose written form is longer
// than its CGC column, so that its post is refused ("Value is longer than the field.").
constexpr const char* kRegisterOfARefusedEnd = "Cliente:A7:key,CGC:A14,Tipo:A1";
std::vector<Row> registerOfARefusedEnd(int count);

// The table as paradox-dump prints it: the field names, then the rows in logical order.
struct Dump {
    Row fieldNames;
    std::vector<Row> rows;
};
Dump dumpTable(const std::filesystem::path& dbFile);

// Runs paradox-check; returns its output, and whether it found the table valid.
bool checkTable(const std::filesystem::path& dbFile, std::string* report = nullptr);

std::string readFileBytes(const std::filesystem::path& file);

// Runs a command line; returns its exit status and what it printed on standard output.
int runCommand(const std::vector<std::string>& argv, const std::string& input, std::string* output);

// Copies a table family (every file of the stem, any extension) from the shared corpus.
void copyCorpusFamily(const std::string& corpusRelativeDb, const std::filesystem::path& toDir);

std::filesystem::path buildTool(const std::string& name);

}  // namespace testsupport
